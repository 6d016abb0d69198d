// Paths: cubic Bézier splines and the nodes and controllers that use them.
//
// eSpline3D holds the named knots of one spline and evaluates points and
// tangents by a global parameter running from 0 at the first knot to 1 at
// the last (each segment takes an equal share of it); outside that range the
// path continues along its end tangents. eBezierSplineNode puts splines into
// the scene tree, so that a path follows its parent transform, and answers
// the gameplay's questions: world points and tangents, moving along the path
// by a distance, the parameter nearest a point, the knot just passed.
// ePathConstrainCtrl is a point controller whose value is the point of a
// spline node at a parameter given by a second, float controller.
//
// A spline needs two knots to have a shape. With one knot every point is that
// knot and every tangent zero; with none, the origin and zero.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/Node.h"

class eSpline3D : public eRefCounter
{
    E_TYPE(eSpline3D)
    E_HANDLER(eSpline3D)
public:
    struct Knot
    {
        ePoint3 pos;
        ePoint3 outCtrl; // absolute position of the control point towards the next knot
        ePoint3 inCtrl;  // absolute position of the control point from the previous knot
        eString name;
    };

    eSpline3D() = default;
    eSpline3D(eSpline3D& source, eCloner& cloner);
    ~eSpline3D() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    ePoint3 getValue(float t) const;
    // The tangent by the segment's own parameter (not scaled by the segment
    // count), t clamped to [0, 1].
    ePoint3 derivative(float t) const;
    // Note the order: the incoming control point comes first.
    void addKnot(ePoint3 pos, ePoint3 inCtrl, ePoint3 outCtrl, eString name);
    // The sum of 10000 chords over the whole parameter range.
    void calculateSplineLength();
    bool isLooped() const;
    int numKnots() const { return knots.count; }

    eArray<Knot> knots;
    float length = 0.0f;

private:
    // Segment and its own parameter for t in [0, 1].
    void locate(float t, int& k, float& u) const;
};

class eBezierSplineNode : public eNode
{
    E_TYPE(eBezierSplineNode)
public:
    static int _InstanceCount;

    eBezierSplineNode();
    eBezierSplineNode(eBezierSplineNode& source, eCloner& cloner);
    ~eBezierSplineNode() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void innerDebugDraw(eDrawContext*) override {}
    void recomputeSphBound() override;

    // --- After the node's slots ---
    // The box of every knot of every spline (control points left out); the
    // box stays as it was without splines.
    virtual void computeBoxBound(eBox3& box);

    // The first spline's point and tangent in the parent transform's space.
    ePoint3 getValue(float t) const;
    ePoint3 derivative(float t) const;
    // Through the parent transform's world placement; the tangent is only
    // rotated.
    ePoint3 getWSPoint(float t);
    ePoint3 getWSDeriv(float t);
    // Moves from t0 along the path by a signed distance (measured in x and y
    // only when planar); returns the parameter reached and writes its point to
    // out (left alone when the search gives up).
    float integrate(float t0, float distance, ePoint3& out, float tolerance, bool planar);
    float findNearestPoint(ePoint3 q, float tolerance, bool planar);
    // The name of the knot passed between two parameters, or "".
    eString getNaviPoint(float t1, float t2);

    eSpline3D* getSpline() const { return splines.count ? splines[0].get() : nullptr; }
    void addSpline(eSpline3D* s) { splines.add(eRef<eSpline3D>(s)); }

    eArray<eRef<eSpline3D>> splines;
};

class ePathConstrainCtrl : public eCtrl<ePoint3>
{
    E_TYPE(ePathConstrainCtrl)
public:
    ePathConstrainCtrl() = default;
    ePathConstrainCtrl(ePathConstrainCtrl& source, eCloner& cloner);
    ~ePathConstrainCtrl() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isAnimated() override { return true; }
    using eCtrl<ePoint3>::getValue;
    ePoint3 getValue(float t) override;

    eBezierSplineNode* getPath() const { return path; }

    eRef<eBezierSplineNode> path;
    eRef<eCtrl<float>> percentCtrl;
};

extern unsigned int eSpline3D_ClassID;
extern unsigned int eBezierSplineNode_ClassID;
extern unsigned int ePathConstrainCtrl_ClassID;
