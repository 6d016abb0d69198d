// eSplineBase: the base gadget of every actor placed on a Bézier route. It
// owns the link between its actor and one spline node: begin finds the node
// (up the actor's "#" groups, or through its path-constraint controller),
// and the gadget keeps the route parameter ("time": 0 at the first key, 1 at
// the last) and the time at the start of the current update. It places the
// actor's local position and heading at a time or at a named key, and
// answers whether the walk stands at the end or passed a named key.
//
// The walkers (eSplineWalk, eDoubleSplineWalk) and the physics constraint
// eSplineExtension derive from it; on its own it never moves the actor after
// begin: scripts move it with messages.
//
// The spline first chosen is remembered for restart without a count; it is
// kept as a weak handle through the object table, so a node freed since
// reads as null rather than dangling.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"

class eBezierSplineNode;
class eSRP;

// The rotation about the world's up axis by the angle a (radians), through
// the 16-bit angle units (quantised to two units, reduced to one turn).
eQuat splineHeadingRotation(float a);

class eSplineBase : public Gadget
{
    E_TYPE(eSplineBase)
    E_HANDLER(eSplineBase)
public:
    eSplineBase();
    ~eSplineBase() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void setAtTime(float t);
    void setAtNavi(const eString& name);
    void computeActorPos(ePoint3& position, eQuat& rotation);
    void setActorPosAndRot();
    eSRP getRelativeCtrlDelta();
    // The node chosen by begin, or null once it has been freed.
    eBezierSplineNode* getInitialSpline() const;
    void setInitialSpline(eBezierSplineNode* node);
    // The carried node becomes the spline (counted swap), then time 0.
    void setSpline(eBezierSplineNode* node);
    // The actor as the transform whose placement the gadget writes.
    class ePivot* pivot() const;

    eBezierSplineNode* initialSpline; // not counted; read through getInitialSpline
    unsigned int initialSplineIndex;  // its slot in the object table
    eRef<eBezierSplineNode> spline;
    float time;
    float prevTime;
    bool useDefaultSpline;
    bool takeSplineFromCtrl;
};

// The node a message carries, when it is a spline node.
eBezierSplineNode* splineFromMessage(eMsg* msg);
// The text a message carries (a string message or a boxed string), or "".
eString splineMessageString(eMsg* msg);

extern unsigned int eSplineBase_ClassID;
