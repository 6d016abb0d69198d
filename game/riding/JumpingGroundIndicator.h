// eJumpingGroundIndicator: a train of arrow meshes lying on the ground along
// the course spline, running from the last obstacle passed towards (and a
// little beyond) the next one, fading in at its tail and out at its head,
// and starting again after a pause. It sits in the ridden horse's state
// beside eOde_horse, whose course spline, obstacle list and next obstacle it
// follows; "start" and "stop" switch it on and off.
//
// The path is sampled once at begin, every `dist` units along the spline,
// with the number of samples before each obstacle kept in `bounds`; each
// frame only places the arrows on samples. The arrows hang in a group of
// their own under the scene's "global_env" and are held for the life of the
// gadget; scene-wide traversals reach them through the "traverse" message.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "engine/script/gadgets/InstanceContainer.h"

class eBezierSplineNode;
class eGroup;
class eOde_horse;
class eTransform;

class eJumpingGroundIndicator : public eInstanceContainer
{
    E_TYPE(eJumpingGroundIndicator)
    E_HANDLER(eJumpingGroundIndicator)
public:
    eJumpingGroundIndicator();
    ~eJumpingGroundIndicator() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    int getNumInstances() const override { return numIndicators; }
    eString getInstanceDescription() const override { return meshName; }

    // Script-callable.
    void start() { running = true; }
    void stop() { running = false; }

    // The path along spline from parameter 0: samples `dist` apart, and the
    // sample count before each obstacle parameter of `stops` (ascending),
    // then the count up to the end, then the total once more. A step that
    // does not move the search on ends its stretch.
    void samplePath(eBezierSplineNode* spline, const float* stops, int numStops);
    // One frame of the train with the obstacle k to jump next of
    // numObstacles (k == numObstacles: all jumped).
    void advance(float dt, int k, int numObstacles);
    // The opacity of arrow i of n with the train's head at `head`.
    static float arrowAlpha(int i, int n, float head);

    eOde_horse* horse;
    eString meshName;
    int numIndicators;
    eArray<eTransform*> indicators;
    float dist;
    eArray<eSRP> samples;
    eArray<int> bounds;
    float head;
    int lo, hi;
    float speed;
    int lastObstacle;
    int numInactivesEasy;
    int numInactivesHard;
    float offsetZ;
    bool running;

private:
    void buildArrows();
    void hideArrows();
    // Keeps the arrows alive: the group holds them in the scene, these
    // references hold them when the level drops the group.
    eRef<eGroup> root;
    eArray<eRef<eTransform>> held;
};

extern unsigned int eJumpingGroundIndicator_ClassID;
