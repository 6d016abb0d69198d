// Two-bone limb IK: an arm or leg of up to three bones (upper, lower, end)
// bends by the law of cosines so that its end reaches a target node, with an
// optional pole node that fixes the plane of the bend.
//
// Each bone's transform gets an eIKLimbSlaveCtrl as its controller. The
// master (the upper bone's) first evaluates the bones' own animation (the
// forward pose), then solves the limb and writes every bone's result; the
// other slaves return what was written. The limb's geometry and its twist
// controller live in a shared eIKLimbChainProxy, a float controller that
// stands in a node's visibility slot and always answers 1.
//
// Each bone's local x axis points along the bone (a child bone sits at
// (length, 0, 0) of its parent) and the limb bends about the local z axis.
// Bones must be updated after their targets: sortIKChains orders the tree.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/Ref.h"

class eArchive;
class eNode;
class eTransform;

// The limb's geometry and the solve's inputs and outputs.
struct eIKLimbSolver
{
    enum : unsigned char
    {
        FOLLOW_TARGET_PARENT = 1, // the frame turns with the target's parent
        STRAIGHT_TWO_NODES = 2    // a two-node chain kept straight
    };

    float upperLength;
    float lowerLength;
    ePoint3 axisX, axisY, axisZ; // rows of the limb frame: x toward the target, z the bend axis
    eQuat frame;                 // the same frame as a quaternion
    unsigned char flags;
    ePoint3 target; // relative to the upper joint, in its parent's space
    float twist;    // roll of the limb plane about x, radians
    float yaw, rootAngle, jointAngle, pitch;

    // yaw, pitch, rootAngle and jointAngle from target, with the bones
    // scaled by su (both) and sl (the lower one).
    void solve(float su, float sl);
};

class eIKLimbChainProxy : public eCtrl<float>
{
    E_TYPE(eIKLimbChainProxy)
public:
    eIKLimbChainProxy();
    eIKLimbChainProxy(eIKLimbChainProxy& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    bool isAnimated() override { return true; }

    float getValue(float) override { return 1.0f; }
    float getValue(eAnimate*) override { return 1.0f; }

    // The axis rows and frame from z and x (y = z x x).
    void setAxes(const ePoint3& z, const ePoint3& x);

    eRef<eCtrl<float>> twistCtrl;
    eRef<eRefCounter> linkRef; // archived and cloned; the solve does not read it
    eIKLimbSolver solver;
};

class eIKLimbSlaveCtrl : public eCtrl<eSRP>
{
    E_TYPE(eIKLimbSlaveCtrl)
public:
    eIKLimbSlaveCtrl();
    eIKLimbSlaveCtrl(eIKLimbSlaveCtrl& source, eCloner& cloner);
    ~eIKLimbSlaveCtrl() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    bool isAnimated() override { return true; }

    // The master solves and returns its result; the others return theirs.
    eSRP getValue(float t) override;
    eSRP getValue(eAnimate* player) override;
    using eCtrl<eSRP>::getDelta;

    // Solves the limb and writes the slaves' results (the master's forward
    // pose must be in place).
    void solve(float twist);

    eRef<eIKLimbChainProxy> chain; // counted: the limb's slaves share it
    int slaveIndex;                // 0 for the master
    eTransform* targetNode;        // not counted (nodes belong to the tree)
    eTransform* poleNode;          // may be null
    eRef<eCtrl<eSRP>> fkCtrl;      // the bone's own animation; may be null
    eSRP result;
    eTransform* rootNode;          // the upper bone's node
    eIKLimbSlaveCtrl* slaves[3];   // upper (the master), lower, end; not counted

private:
    // The master's evaluation: forward pose, twist, solve. getFk gives a
    // slave's forward value and getTwist the twist.
    template <class Fk, class Twist>
    eSRP evaluate(Fk getFk, Twist getTwist);
};

// Orders the tree under root so that every IK target (and pole) is updated
// before the bone that reaches for it.
void sortIKChains(eNode* root);

extern unsigned int eIKLimbChainProxy_ClassID;
extern unsigned int eIKLimbSlaveCtrl_ClassID;
