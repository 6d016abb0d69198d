// Rings on water. eWaterCircle is one ring pool: ring meshes cloned once
// from an archive, spawned at a point no more often than an interval, growing,
// turning slowly and fading, then recycled through a free stack.
//
// eWaterCircles is the gadget scripts attach to an actor that wades: a trail
// of rings while it moves (fewer while it stands), and on a splash a burst of
// small rings, a few big ones, a splash effect, an animated splash mesh and a
// sound. All gadgets of a level share five groups of these effects; a gadget
// borrows a group for as long as its rings live and returns it afterwards.
// The shared groups are built by the first gadget to begin and torn down with
// the last one to end, so no gadget is left holding a group that is gone.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eGroup;
class eHistory;
class eNode;
class ePivot;
class eSample;
class eSndEmiter;
class eTransform;

class eWaterCircle : public eRefCounter
{
public:
    eWaterCircle();
    ~eWaterCircle() override;

    // count + 1 rings from the named object under group; a missing file
    // leaves the pool empty.
    void init(eString name, int count, eGroup* group);
    void update(float time, float step, ePoint3 position, eQuat rotation, bool spawn);
    void restart();
    // Releases every ring and the group.
    void clear();
    bool hasLiveRings() const { return !activeRings.isEmpty(); }

    eArray<eRef<eTransform>> rings;
    eArray<float> ringAges;
    eArray<int> freeRings;
    eArray<int> activeRings;
    eRef<eGroup> ringGroup;
    float lastSpawnTime;
    float startScale;
    float growth;
    float lifetime;
    float spawnInterval;
};

class eWaterCircles : public Gadget
{
    E_TYPE(eWaterCircles)
    E_HANDLER(eWaterCircles)
public:
    enum
    {
        NUM_GROUPS = 5
    };

    // The effects every gadget of the level shares; built by the first
    // gadget's begin.
    struct Shared
    {
        eRef<eWaterCircle> circles[NUM_GROUPS];
        eRef<eWaterCircle> smallCircles[NUM_GROUPS];
        eRef<eWaterCircle> bigCircles[NUM_GROUPS];
        eRef<eGroup> wcGroups[NUM_GROUPS];
        eRef<eTransform> splashParticle[NUM_GROUPS];
        eRef<ePivot> splashPivot[NUM_GROUPS];
        eArray<int> freeGroups;
        eSndEmiter* soundEmiter = nullptr; // a scene node; not counted
        eSample* sample = nullptr;         // the sample cache's
        bool firstRestart = false;
        int liveGadgets = 0; // begun and not yet ended
    };
    // Never destroyed: its nodes must not outlive the object registry at
    // program exit.
    static Shared& _Shared;

    eWaterCircles();
    ~eWaterCircles() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // A splash at a world point (the actor's or a bone's).
    void splash(const ePoint3& at);
    // The trail, splash rings and group bookkeeping of one update.
    void step(float time, float step, const ePoint3& trailPoint, const eQuat& heroRotation);

    // Properties, in the order scripts see them.
    bool splashAtBoneOnly;
    eRef<eNode> circlesGroup;
    eString boneName;
    int numCircles;
    eTransform* bone; // not counted
    bool trailOn;
    bool smallOn;
    float smallTime;
    bool bigOn;
    float bigTime;
    ePoint3 splashPoint;
    bool begun;
    bool playSound;
    int groupIndex;
    ePoint3 lastPoint;
    float zOffset;
    float splashAge;
    float bigCirclesTime;
    float bigCirclesScale;
    float smallCirclesTime;
    float smallCirclesScale;
    eHistory* history;
    eString waterSplashName;

private:
    void applyRingParameters();
    void resetGroup(int g);
    void returnGroup();
    void playSplashSound();
    static void tearDownShared(Gadget* reporter, const eString& splashName);
};

extern unsigned int eWaterCircles_ClassID;
