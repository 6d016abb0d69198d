/*
 * Bends a limb of two or three bones toward a target and orders the scene tree so that the target
 * is placed first. On evaluation the slave with index 0 fills every slave's result from its own
 * animation, then solve overwrites rotations and positions in those same results; the other slaves
 * just hand theirs out. The geometry sits in a chain proxy shared by the slaves, and solve uses it
 * as scratch space, so it puts the axes and frame back before it returns. sortIKChains works on
 * the tree alone and has to run before evaluation for the targets' world placements to be current.
 */
#include "engine/anim/IKLimb.h"

#include "engine/anim/AnimMath.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"

#include <cmath>

E_TYPE_IMPL(eIKLimbChainProxy, eCtrl<float>, 0x77021003, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eIKLimbSlaveCtrl, eCtrl<eSRP>, 0x77021002, TYPE_CLASS, &eObject::handler, nullptr, 0)

using eAnimMath::buildQuat;
using eAnimMath::cross;
using eAnimMath::hamilton;

namespace
{
float clampUnit(float c)
{
    // Rounding can push a cosine slightly past 1, for which acos answers NaN.
    return c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c;
}

// The world placement of the transform above a node (identity at the root).
eSRP parentWorld(eNode* n)
{
    eTransform* t = n ? n->getParentTransform() : nullptr;
    return t ? t->worldSRP : eSRP(eCtorIDENTITY);
}
} // namespace

// ---------------------------------------------------------------------------
// The solver

void eIKLimbSolver::solve(float su, float sl)
{
    const ePoint3 p(axisX % target, axisY % target, axisZ % target);
    const float l1 = upperLength * su;
    const float l2 = lowerLength * su * sl;
    const float d = p.length();
    // atan2 stays defined for a target on the joint itself, where p is zero and pitch and yaw come
    // out as 0. A p of (0, 1, 1) gives a pitch of 45 degrees and a yaw of 90.
    pitch = std::atan2(p.z, std::sqrt(p.x * p.x + p.y * p.y));
    if (d >= l1 + l2 || (flags & STRAIGHT_TWO_NODES))
    {
        rootAngle = 0.0f;
        jointAngle = 0.0f;
    }
    else if (d <= std::fabs(l1 - l2))
    {
        // Folded: no triangle of these sides exists (this also covers a
        // lower bone longer than the upper one and a target at the joint).
        rootAngle = 0.0f;
        jointAngle = 3.14159265f;
    }
    else
    {
        // Here d lies strictly between |l1 - l2| and l1 + l2, which rules out zero for d, l1 and
        // l2 and so for both divisors. Two bones of length 1 with a target at distance 1.414 give
        // a rootAngle of 45 degrees and a jointAngle of 180 - 90 = 90.
        rootAngle = std::acos(clampUnit((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d)));
        jointAngle = 3.14159265f - std::acos(clampUnit((l1 * l1 + l2 * l2 - d * d) / (2.0f * l1 * l2)));
    }
    yaw = std::atan2(p.y, p.x);
}

// ---------------------------------------------------------------------------
// The chain proxy

eIKLimbChainProxy::eIKLimbChainProxy()
{
    solver = eIKLimbSolver{};
    solver.axisX = ePoint3(1.0f, 0.0f, 0.0f);
    solver.axisY = ePoint3(0.0f, 1.0f, 0.0f);
    solver.axisZ = ePoint3(0.0f, 0.0f, 1.0f);
    solver.frame = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}

// The copy shares the twist controller with its source but sends linkRef through the cloner.
eIKLimbChainProxy::eIKLimbChainProxy(eIKLimbChainProxy& s, eCloner& cloner)
    : eCtrl<float>(s, cloner), twistCtrl(s.twistCtrl), solver(s.solver)
{
    linkRef = static_cast<eRefCounter*>(cloner.cloneObject(s.linkRef));
}

eObject* eIKLimbChainProxy::clone(eCloner& cloner)
{
    return new eIKLimbChainProxy(*this, cloner);
}

void eIKLimbChainProxy::setAxes(const ePoint3& z, const ePoint3& x)
{
    // z and x are stored as given and only y is normalised, so the caller must pass perpendicular
    // unit vectors for the frame to be a pure rotation.
    solver.axisZ = z;
    solver.axisX = x;
    solver.axisY = cross(z, x).normalize();
    const ePoint3 rows[3] = {solver.axisX, solver.axisY, solver.axisZ};
    eAnimMath::eQuat_eCoords(solver.frame, rows);
}

void eIKLimbChainProxy::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    eIKLimbSolver& s = solver;
    ar << s.upperLength << s.lowerLength << s.axisZ.x << s.axisZ.y << s.axisZ.z << s.axisX.x << s.axisX.y
       << s.axisX.z << s.flags;
    ar << twistCtrl << linkRef;
    // The record holds only z and x of the frame; y and the quaternion are derived again here, or
    // they would keep their values from before the load.
    if (ar.isLoading())
        setAxes(s.axisZ, s.axisX);
}

// ---------------------------------------------------------------------------
// The bones' controllers

eIKLimbSlaveCtrl::eIKLimbSlaveCtrl()
    : slaveIndex(0), targetNode(nullptr), poleNode(nullptr), result(eCtorIDENTITY), rootNode(nullptr),
      slaves{nullptr, nullptr, nullptr}
{
}

eIKLimbSlaveCtrl::eIKLimbSlaveCtrl(eIKLimbSlaveCtrl& s, eCloner& cloner)
    : eCtrl<eSRP>(s, cloner), slaveIndex(s.slaveIndex), targetNode(nullptr), poleNode(nullptr), result(s.result),
      rootNode(nullptr), slaves{nullptr, nullptr, nullptr}
{
    chain = static_cast<eIKLimbChainProxy*>(cloner.cloneObject(s.chain));
    targetNode = static_cast<eTransform*>(cloner.cloneObject(s.targetNode));
    poleNode = static_cast<eTransform*>(cloner.cloneObject(s.poleNode));
    rootNode = static_cast<eTransform*>(cloner.cloneObject(s.rootNode));
    for (int i = 0; i < 3; ++i)
        slaves[i] = static_cast<eIKLimbSlaveCtrl*>(cloner.cloneObject(s.slaves[i]));
    // A default pass shares ordinary animation and clones only nested limbs;
    // every other pass clones the bone's animation too.
    eCtrl<eSRP>* fk = s.fkCtrl;
    if (cloner.isDefaultType() && !(fk && fk->instanceOf(&_TypeInfo)))
        fkCtrl = fk;
    else
        fkCtrl = static_cast<eCtrl<eSRP>*>(cloner.cloneObject(fk));
}

eIKLimbSlaveCtrl::~eIKLimbSlaveCtrl()
{
    fkCtrl = nullptr;
}

eObject* eIKLimbSlaveCtrl::clone(eCloner& cloner)
{
    return new eIKLimbSlaveCtrl(*this, cloner);
}

template <class Fk, class Twist>
eSRP eIKLimbSlaveCtrl::evaluate(Fk getFk, Twist getTwist)
{
    // A slave other than the master does no work, so the master has to be evaluated first;
    // otherwise this is the pose of the previous solve.
    if (slaveIndex != 0)
        return result;
    // slaves[0] is expected to be the master itself: that is how its own result receives the
    // forward pose that solve reads. A slave without fkCtrl keeps its earlier result, and a
    // straight chain leaves slaves[2] untouched.
    const int n = chain && (chain->solver.flags & eIKLimbSolver::STRAIGHT_TWO_NODES) ? 2 : 3;
    for (int i = 0; i < n; ++i)
        if (eIKLimbSlaveCtrl* s = slaves[i])
            if (s->fkCtrl)
                s->result = getFk(s->fkCtrl.get());
    // A limb whose set-up is incomplete keeps its forward pose.
    if (!chain || !targetNode || !rootNode)
        return result;
    const float twist = chain->twistCtrl ? getTwist(chain->twistCtrl.get()) : 0.0f;
    solve(twist);
    return result;
}

eSRP eIKLimbSlaveCtrl::getValue(float t)
{
    return evaluate([t](eCtrl<eSRP>* c) { return c->getValue(t); }, [t](eCtrl<float>* c) { return c->getValue(t); });
}

eSRP eIKLimbSlaveCtrl::getValue(eAnimate* a)
{
    return evaluate([a](eCtrl<eSRP>* c) { return c->getValue(a); }, [a](eCtrl<float>* c) { return c->getValue(a); });
}

void eIKLimbSlaveCtrl::solve(float twist)
{
    if (!chain || !targetNode || !rootNode)
        return;
    eIKLimbSolver& S = chain->solver;
    // The pole and follow branches below overwrite the shared axes and frame. Without the restore
    // at the end, the follow branch would multiply its turn onto the frame again at each
    // evaluation and the limb would spin.
    const ePoint3 keptX = S.axisX, keptY = S.axisY, keptZ = S.axisZ;
    const eQuat keptFrame = S.frame;

    // The solve runs in the space of the upper bone's parent.
    const eSRP space = parentWorld(rootNode);
    const eSRP toSpace = space.inverse();
    // The target is measured from the upper joint, whose position comes from the forward pose;
    // solve changes only rotations and the positions of the later bones, so that joint stays where
    // the animation put it.
    const ePoint3 target = toSpace * targetNode->worldSRP.position - result.position;

    if (S.flags & eIKLimbSolver::STRAIGHT_TWO_NODES)
        twist = 0.0f;
    else if (poleNode)
    {
        twist = 0.0f;
        // x runs to the target, z is normal to the plane through target and pole, and y is the
        // side of x on which the pole lies. Since the target lies on x, the solver finds a yaw and
        // pitch of 0 and the frame alone does the aiming.
        const ePoint3 pole = toSpace * poleNode->worldSRP.position - result.position;
        const ePoint3 dx = target.normalize();
        const ePoint3 dz = cross(dx, pole).normalize();
        const ePoint3 dy = cross(dz, dx).normalize();
        S.axisX = dx;
        S.axisY = dy;
        S.axisZ = dz;
        const ePoint3 rows[3] = {dx, dy, dz};
        eAnimMath::eQuat_eCoords(S.frame, rows);
    }
    else if (S.flags & eIKLimbSolver::FOLLOW_TARGET_PARENT)
    {
        // r is the rotation of the target's parent as seen from the limb's space. It is the
        // identity when both parents are turned alike, and the frame then stays as it was set up.
        const eQuat r = hamilton(parentWorld(targetNode).rotation, space.rotation.inverse());
        S.frame = hamilton(S.frame, r);
        S.frame.xform(S.axisX, ePoint3(1.0f, 0.0f, 0.0f));
        S.frame.xform(S.axisY, ePoint3(0.0f, 1.0f, 0.0f));
        S.frame.xform(S.axisZ, ePoint3(0.0f, 0.0f, 1.0f));
    }

    S.target = target;
    S.twist = twist;
    // The scales come from the forward pose, so this must follow it. With su 2 and sl 0.5, bones
    // of length 10 are solved as 20 and 10.
    const float su = slaves[0] ? slaves[0]->result.scale : 1.0f;
    const float sl = slaves[1] ? slaves[1]->result.scale : 1.0f;
    S.solve(su, sl);

    // The root angle is innermost, then twist, pitch, yaw and the frame. The twist therefore rolls
    // the bent limb about the line from joint to target: it swings the middle joint around but
    // leaves the end where it is.
    const eQuat b1 = buildQuat(0.0f, 0.0f, 1.0f, -S.yaw);
    const eQuat b2 = buildQuat(0.0f, -1.0f, 0.0f, -S.pitch);
    const eQuat b3 = buildQuat(1.0f, 0.0f, 0.0f, -twist);
    const eQuat b4 = buildQuat(0.0f, 0.0f, 1.0f, -S.rootAngle);
    const eQuat upper = hamilton(hamilton(hamilton(hamilton(b4, b3), b2), b1), S.frame);
    if (slaves[0])
        slaves[0]->result.rotation = upper;
    if (S.flags & eIKLimbSolver::STRAIGHT_TWO_NODES)
    {
        // Only the position is set: the second node keeps the rotation of its own animation.
        if (slaves[1])
            slaves[1]->result.position = ePoint3(S.lowerLength, 0.0f, 0.0f);
    }
    else
    {
        if (slaves[1])
        {
            slaves[1]->result.position = ePoint3(S.upperLength, 0.0f, 0.0f);
            // The joint angle keeps its sign while the root angle was negated, so the bones turn
            // against each other: 45 degrees one way, then 90 back, brings the end onto the target
            // line. The positions are local and unscaled.
            slaves[1]->result.rotation = buildQuat(0.0f, 0.0f, 1.0f, S.jointAngle);
        }
        if (slaves[2])
            slaves[2]->result.position = ePoint3(S.lowerLength, 0.0f, 0.0f);
    }

    S.axisX = keptX;
    S.axisY = keptY;
    S.axisZ = keptZ;
    S.frame = keptFrame;
}

void eIKLimbSlaveCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << chain << slaveIndex;
    ar.serializeObject(targetNode);
    ar << fkCtrl << result;
    ar.serializeObject(rootNode);
    for (eIKLimbSlaveCtrl*& s : slaves)
        ar.serializeObject(s);
    // Records before version 174 hold no pole, and trying to read one would consume the data that
    // follows.
    if (ar.getVersion() >= 174)
        ar.serializeObject(poleNode);
    else if (ar.isLoading())
        poleNode = nullptr;
}

// ---------------------------------------------------------------------------
// Ordering the tree

// Collects the transforms driven by an IK controller.
class eIKLimbSortAction : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        // The transforms are gathered first and moved later, so the tree does not change while it
        // is being traversed.
        if (eTransform* t = dynamic_cast<eTransform*>(node))
            if (t->srpCtrl && t->srpCtrl->instanceOf(&eIKLimbSlaveCtrl::_TypeInfo))
                transforms.add(t);
        return CONTINUE;
    }

    eArray<eTransform*> transforms;
};

namespace
{
// Moves the branch holding node before the branch holding bone, among the
// children of their first common parent.
void putBefore(eNode* node, eNode* bone)
{
    for (eNode* a = node; a; a = a->getParent())
        for (eNode* b = bone; b; b = b->getParent())
        {
            eGroup* g = a->getParent();
            if (!g || g != b->getParent())
                continue;
            // a == b means that one node is an ancestor of the other, which no reordering of
            // siblings can alter. Otherwise, with the bone's branch at 0 and the node's at 2, the
            // node's branch is reinserted at 0; taking it out from behind leaves ib valid.
            const int ia = g->indexOfChild(a), ib = g->indexOfChild(b);
            if (a == b || ia < ib)
                return;
            eRef<eNode> keep = a; // the group's reference goes with the detach
            g->detachChild(a);
            g->attachChild(a, ib);
            return;
        }
}
} // namespace

void sortIKChains(eNode* root)
{
    if (!root)
        return;
    eIKLimbSortAction collect;
    root->traverse(collect);
    for (eTransform* t : collect.transforms)
    {
        int depth = 0;
        // Limbs can be nested through fkCtrl, and each level has its own target and pole. The
        // limit of 64 ends the walk should the controllers form a loop.
        for (eCtrl<eSRP>* c = t->srpCtrl; c && c->instanceOf(&eIKLimbSlaveCtrl::_TypeInfo) && depth < 64; ++depth)
        {
            eIKLimbSlaveCtrl* s = static_cast<eIKLimbSlaveCtrl*>(c);
            if (s->targetNode)
                putBefore(s->targetNode, t);
            if (s->poleNode)
                putBefore(s->poleNode, t);
            c = s->fkCtrl;
        }
    }
}
