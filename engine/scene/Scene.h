// eScene: the root node of every loaded scene archive (a level, a shared
// sub-scene, an actor's asset file). It is a pivot that also owns the three
// services every node of its tree relies on: the collision manager, the event
// system that schedules latent actions and the visibility manager; and it
// holds the background and ambient colours, the portal-visibility records
// and the name of the file the scene was exported from.
//
// One scene is current at any time: a new scene makes itself current, and
// loaders switch the current scene while they build another one.
#pragma once

#include "engine/core/EventSys.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Portal.h"
#include "engine/scene/VisMgr.h"

class eBox2;
class eDrawContext;
class eObserver;
class eSphere;

class eScene : public ePivot
{
    E_TYPE(eScene)
public:
    enum : int
    {
        AR_VERSION_MINIMAL = 139,
        AR_VERSION_CURRENT = 177
    };

    static eScene* currentScene; // not counted; null when none

    // Named "$", current at once, its clock at frame 0.
    eScene();
    // Copies the pivot part and the colours; fresh managers, no visibility
    // data. A copy does not become current.
    eScene(eScene& source, eCloner& cloner);
    ~eScene() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void commit() override;
    // Restarts the event system and the pivot part on the scene's own clock.
    void restart(eAnimate* unused) override;

    using ePivot::update;
    // One simulation sub-step: the event system, then the tree from the root.
    void update(float dt, float t);

    static eScene* current() { return currentScene; }
    void setAsCurrent() { currentScene = this; }
    eString getSourceName() const { return sourceName; }
    // Empties the scene so that it can be loaded again or destroyed.
    void discard();

    // Loads a scene archive and returns its "xref-pivot" child (else its
    // first actor child), detached; the current scene is left as it was.
    static eRef<eNode> loadXref(const char* path);

    // Drawing with one camera: the draw context is set up for the observer,
    // the visible sets are evaluated, then the tree is drawn in its two
    // passes (opaque, then transparent) and an optional debug pass.
    void draw(eDrawContext* dc, eObserver* observer);
    void draw2Passes(eDrawContext* dc, eObserver* observer);

    // Portal visibility: the sets (bit i for set i) that the draw context's
    // observer sees through the portals, starting from the sets holding the
    // eye; -1 (every set) without sets, for an orthographic camera or an eye
    // outside every set.
    unsigned int evalVis(eDrawContext* dc);
    // One step of the walk: mask extended by what the set shows through the
    // window (normalised device coordinates).
    unsigned int recursiveEvalVis(unsigned int mask, unsigned int visited, const eBox2& window, int set,
                                  unsigned long long excluded);
    // True when the portal's projection overlaps the window; out receives
    // the overlap.
    bool canSeeThrough(eBox2& out, ePortal& portal, const eBox2& window);
    // The sets (0..31) whose localizers hold the point, or hold or cross the
    // sphere.
    unsigned int evalPtVisMask(const ePoint3& p);
    unsigned int evalSphVisMask(const eSphere& s);

    // The scene's boundary: what it needs of the tools above it; each may be
    // unset, and its step then does nothing.
    struct Hooks
    {
        // The debug dump stream of the tools ('^' writes the passes' headers).
        void (*dumpLine)(const char* text) = nullptr;
    };
    static Hooks _Hooks;

    eCollisionMgr collisionMgr;
    eEventSys eventSys;
    float backgroundColor[3];
    ePoint4 globalAmbient;
    eString auxName;
    eString sourceName;
    eVisMgr visMgr;
    eArray<ePortal> portals;
    eArray<eVisSet> visSets;
    eArray<ePoint3> visPointsA;
    eArray<ePoint3> visPointsB;
    int visBuildInfo[3];
    float visBuildError;
    eArray<eDebugLine> debugLines;
    eArray<eBadPortal> badPortals;
};

extern unsigned int eScene_ClassID;
