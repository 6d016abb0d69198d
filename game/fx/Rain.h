// eRain: the weather field with rain's parameters, plus a looping rain sound
// on the scene's ambient emitter whose volume follows the field's
// visibility, and drops and splash bursts where the rain hits the ground.
// Drops and splashes come from fixed pools built once at the scene's begin
// and recycled through free stacks; at most one hit is spawned per update,
// found by one vertical trace at a random point of a rain volume that moves
// with the camera and the leading player.
//
// eRainSoundCallback glides the rain sound's volume toward the field's
// visibility.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "game/fx/Snow.h"
#include "game/sound/snd.h"

class eEnvironment;
class eParticleEmiter;
class eSndEmiter;
class eSound;
class eTransform;

class eRainSoundCallback : public eSoundCallback
{
    E_TYPE(eRainSoundCallback)
public:
    eRainSoundCallback();
    ~eRainSoundCallback() override;
    bool update(eSound* sound, eAnimate* clock, float delta, float time) override;

    float targetVolume;
    float volume;
};

class eRain : public eSnow
{
    E_TYPE(eRain)
    E_HANDLER(eRain)
public:
    enum
    {
        NUM_DROPS = 61,
        NUM_SPLASHES = 11
    };

    eRain();
    eRain(eSnow& source, eCloner& cloner);
    ~eRain() override;

    eObject* clone(eCloner& cloner) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    int traverse(eTraverseAction& action) override;
    void begin() override;
    void restart(eAnimate* clock) override;
    void ofsFunction(ePoint3& out, float t, int group) override;
    void create(bool loading) override;
    void setUpMaterial() override;

    // The pools from one drop transform and one splash transform (either may
    // be null: that pool stays empty); each prototype becomes the last entry
    // of its pool after the clones.
    void buildPools(eTransform* dropPrototype, eTransform* splashPrototype);
    // Steps 6 and 7 of an update: a drop (and a splash when one is free) at
    // the hit point, tilted to the ground.
    void spawnAt(const ePoint3& hit, ePoint3 normal);
    // Steps 8 and 9: ages the shown drops and splashes by step frames and
    // returns the finished ones to their free stacks.
    void stepPools(float step);
    // The emitter that plays a splash transform's effect, or null.
    static eParticleEmiter* splashEmiter(eTransform* splash);

    // --- Fields, in order ---
    eSndEmiter* ambientEmitter; // not counted
    eSound* rainSound;          // not owned: the sound's own lifetime
    eRef<eRainSoundCallback> soundCallback;
    eArray<eRef<eTransform>> drops;
    eArray<float> dropTimes;
    eArray<int> activeDrops;
    eArray<int> freeDrops;
    eArray<eRef<eTransform>> splashes;
    eArray<float> splashTimes;
    eArray<int> activeSplashes;
    eArray<int> freeSplashes;
    eRef<eEnvironment> rainGroup;
    bool soundStarted;

private:
    void setRainDefaults();
    void playSound();
};

// The rotation that lays an object on ground of normal n (flipped when it
// points down): about y by -atan2(n.x, n.z), then about x by
// atan2(n.y, |n.z|), each angle quantised to 1/65536 of a turn.
eQuat eGroundTilt(ePoint3 n);

extern unsigned int eRain_ClassID;
