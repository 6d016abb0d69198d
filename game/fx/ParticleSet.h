// eParticleSet: one population of particles of an effect, always a child of
// an eParticleEmiter. At each step of its emitter it gives birth to the
// particles due at its rate (the emitter's kind places them), ages them and
// retires those past their lifetime; once per drawn frame its four shared
// controllers turn the live records into the colour, rotation and
// position-and-size arrays that the particle geometry draws. An image list
// (".ifl") may animate its texture.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/fx/Particle.h"
#include "game/fx/ParticleGeometry.h"

class eParticleEmiter;
class ePosCtrl;
class eRotCtrl;
class eColorCtrl;
class eOscilationCtrl;
class eIfl;
class eMaterial;

class eParticleSet : public eParticleGeometry
{
    E_TYPE(eParticleSet)
public:
    static int _InstanceCount;

    eParticleSet();
    eParticleSet(eParticleSet& source, eCloner& cloner);
    ~eParticleSet() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext* dc) override;
    void restart(eAnimate* clock) override;
    void setMaterial(eMaterial* m) override;
    void compileDList() override;
    // Capacity n, at most MAX_LIVE_PARTICLES (the scratch has one entry per
    // live particle); the record array is brought to exactly that many.
    void setTotalCount(int n) override;
    int computeSize() override;

    // Births due at this step of the emitter.
    void addParticles(eGlobalParams& params);
    // Ageing and retirement without drawing (pre-warm).
    void liveParticle(eGlobalParams& params);
    // Ageing, retirement and the controllers into the geometry's arrays.
    void prepare(eGlobalParams& params, eDrawContext* dc);
    // Births resume from now on, without making up those owed meanwhile.
    void startEmit(eGlobalParams& params);
    void finishEmit() { emissionFinished = true; }
    int getActiveCount() const { return liveCount; }
    // Loads the image list when one is named and none is loaded.
    void loadIfl();
    void uploadIfl();

    // The emitter this set hangs under, or null.
    eParticleEmiter* getEmiter() const;

    // --- Fields, in order ---
    eArray<eParticle> particles; // the first liveCount are alive
    eRef<ePosCtrl> posCtrl;
    eRef<eRotCtrl> rotCtrl;
    eRef<eColorCtrl> colorCtrl;
    eRef<eOscilationCtrl> oscilationCtrl;
    float rate;           // births a frame
    int maxCount;         // most particles alive at once
    int deadCount;        // retired since the last start; the births' baseline
    int emittedCount;     // born since the last restart
    float lifetime;       // frames
    float sizeVariation;
    float lifetimeVariation;
    float speedVariation;
    float rotationSpeedVariation;
    int spareWord0, spareWord1;
    float spareFloat0;
    int spareWord2;
    bool continuous; // goes on after maxCount births, and pre-warms
    bool rotationEnabled;
    bool spareByte0, spareByte1;
    bool colorFlag;
    bool spareByte2;
    bool oscilationEnabled;
    int spareWord3;
    float spareFloat1, spareFloat2;
    bool rotationReset; // the rotations were set to none once
    bool emissionFinished;
    eString iflName;
    eRef<eIfl> ifl;
    float iflFps;
    bool iflOwnClock;
    float iflClock;

private:
    // Ages every live particle, retires the dead and fills the scratch.
    void agePass(const eGlobalParams& params);
};

extern unsigned int eParticleSet_ClassID;

// The texture reload pass loads the image lists of particle sets (installed
// by the effects' registration).
void installParticleImageLists();
