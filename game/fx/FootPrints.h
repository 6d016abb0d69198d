// eFootPrints: the gadget that leaves footprints and kicks up surface dust
// under up to four feet of an actor (rider or horse). When a foot comes down
// it finds what it stands on (snow, sand, grass, wood, stone, metal, water),
// plays that surface's effect at the foot and, where the surface takes
// prints, lays the next print of a fixed pool at the contact point, tilted
// to the ground and turned with the actor. In water it fires a wake effect
// at a fixed rate through the effect player, a gadget of a higher module
// reached through a hook.
#pragma once

#include "engine/collision/Probes.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "engine/core/String.h"

class eGroup;
class eHistory;
class eOde_horse;
class eParticleEmiter;
class eTransform;

class eFootPrints : public Gadget
{
    E_TYPE(eFootPrints)
    E_HANDLER(eFootPrints)
public:
    enum
    {
        NUM_FEET = 4,
        NUM_SURFACES = 6
    };
    // Surface codes of ground materials and the contact history.
    enum : int
    {
        SST_GRASS = 0,
        SST_SAND = 0x0001,
        SST_WOOD = 0x1000,
        SST_METAL = 0x2000,
        SST_STONE = 0x4000,
        SST_SNOW = 0x8000
    };
    // Slots of `dust`, by surface.
    enum
    {
        DUST_SNOW,
        DUST_SAND,
        DUST_GRASS,
        DUST_WOOD,
        DUST_STONE,
        DUST_METAL
    };

    // The effect player above this module plays the wake.
    struct Hooks
    {
        // Plays the "waterFX" gadget's effect at a placement.
        void (*attachAndPlayAt)(Gadget* effectPlayer, const eSRP& at) = nullptr;
    };
    static Hooks _Hooks;

    eFootPrints();
    ~eFootPrints() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // A foot came down (virtual so that a test can watch the steps).
    virtual void addNewFoot(int foot);
    void emitParticles(int surfaceCode, int foot);
    // The effect "particle/" + name under the foot, or null when the disc
    // lacks it.
    eParticleEmiter* attachParticleEmiter(eString name, eTransform* foot);
    bool checkIfIsUnderWater(ePoint3& waterPoint, eTransform* node);
    void updateWater();
    int getUnderWaterCount();

    // The surface effect of a terrain spot: texel bytes of the brightness
    // map (A) and the detail map (B), the actor's speed, whether the foot is
    // in water; the effect's surface code, or -1 for none.
    static int terrainSurface(const unsigned char a[3], const unsigned char b[3], float speed, bool inWater);

    // --- Fields ---
    eArray<eRef<eTransform>> prints;
    eString boneName[NUM_FEET];
    eString meshName;
    int numPrints;
    eTransform* feet[NUM_FEET]; // not counted
    float offsetX, offsetY;
    float timeFire;
    int nextPrint;
    eRef<eTransform> waterMarks[NUM_FEET];
    eVerticalTrace trace;
    eRef<eParticleEmiter> dust[NUM_SURFACES][NUM_FEET];
    eString grassParticleName, woodParticleName, stoneParticleName, snowParticleName, metalParticleName,
        sandParticleName;
    bool canUseHistory;
    eHistory* history;
    float footHeights[NUM_FEET];
    unsigned char footInWater[NUM_FEET];
    Gadget* waterFX;
    ePoint3 lastPrintPoint;
    int standCount;
    eGroup* printsGroup; // a scene node; not counted
    float waterTimer;
    eOde_horse* horse;

    // The last steps of addNewFoot: print nextPrint at the hit, tilted to
    // the normal, under the transform of the ground it lies on.
    void layPrint(const ePoint3& hit, const ePoint3& normal, eNode* hitGeometry);

private:
    float actorSpeed() const;
};

extern unsigned int eFootPrints_ClassID;
