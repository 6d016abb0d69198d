// eHorseStroking: while the player strokes the horse, moves the rider's hand
// (an inverse-kinematics goal of the owning actor) along a stroke spline
// laid on the horse (the application's hero). The pointer's height picks
// the point on the spline; a constraint controller on the goal's parent pins
// it there. The script gives the spline, the direction it is run in and
// switches the constraint.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eBezierSplineNode;
class eConstrainCtrl;
class eNode;
class eSpline3D;
class eTransform;

class eHorseStroking : public Gadget
{
    E_TYPE(eHorseStroking)
    E_HANDLER(eHorseStroking)
public:
    eHorseStroking();
    ~eHorseStroking() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Script methods.
    void setSpline(eSpline3D* spline);
    void activate();
    void deactivate();
    void setOffset(ePoint3 p) { offset = p; }
    void setSplineParent(eTransform* t);
    void setInvertParameter(bool on) { invert = on; }

    // ease(1 - pointer y, 0.5, 0), or 1 minus that when inverted.
    float getSplineParameter() const;
    // The transform of that name on the owner (onOwner) or the hero; none
    // with no hero or when the hero is the owner. A required one that is
    // missing is reported.
    eTransform* findTransform(const char* property, const eString& name, bool onOwner, bool optional);

    // --- Fields, in order ---
    eRef<eBezierSplineNode> splineNode;
    eRef<eSpline3D> spline;
    ePoint3 offset;
    eString horseSplineParentName;
    eString ikTargetName;
    eString ikGoalParentName;
    bool isInitialActive;
    eRef<eTransform> splineParent;
    eRef<eTransform> horseSplineParent;
    eRef<eTransform> ikTarget;
    eRef<eTransform> ikGoalParent;
    eConstrainCtrl* constraint; // owned by the goal parent's node, kept by ikGoalParent
    bool invert;
};

extern unsigned int eHorseStroking_ClassID;
