// Controllers assembled from others: eSRPCombineCtrl (a transform from a
// scale, a rotation and a position controller), eXYZPoint3Ctrl (a point from
// three float controllers) and eXYZEulerRotation (a rotation from three Euler
// angles in radians, in a chosen axis order). Children are counted and
// shared: a clone refers to the same children.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Ref.h"

class eArchive;

class eSRPCombineCtrl : public eCtrl<eSRP>
{
    E_TYPE(eSRPCombineCtrl)
public:
    eSRPCombineCtrl() = default;
    eSRPCombineCtrl(eSRPCombineCtrl& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isAnimated() override;
    bool equals(eObject* other) override;
    unsigned int hashcode() const override;

    // Missing children give position (0, 0, 0), the identity rotation and
    // scale 1.
    eSRP getValue(float t) override;
    eSRP getValue(eAnimate* player) override;
    using eCtrl<eSRP>::getDelta;

    eRef<eCtrl<float>> scaleCtrl;
    eRef<eCtrl<eQuat>> rotationCtrl;
    eRef<eCtrl<ePoint3>> positionCtrl;
};

class eXYZPoint3Ctrl : public eCtrl<ePoint3>
{
    E_TYPE(eXYZPoint3Ctrl)
public:
    eXYZPoint3Ctrl() = default;
    eXYZPoint3Ctrl(eXYZPoint3Ctrl& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isAnimated() override;
    bool equals(eObject* other) override;
    unsigned int hashcode() const override;

    // A missing child (only a damaged file leaves one out) gives 0.
    ePoint3 getValue(float t) override;
    using eCtrl<ePoint3>::getValue;

    eRef<eCtrl<float>> xCtrl, yCtrl, zCtrl;
};

class eXYZEulerRotation : public eCtrl<eQuat>
{
    E_TYPE(eXYZEulerRotation)
public:
    // The axis-order word: bits 0-1, 2-3 and 4-5 the first, second and
    // third axis (0 x, 1 y, 2 z); bit 6 odd parity; bit 7 rotating frame
    // (first and third angle swap roles); bit 8 the first axis repeated last.
    enum : int
    {
        ORDER_XYZ = 0x24,
        PARITY_ODD = 0x40,
        FRAME_ROTATING = 0x80,
        REPETITION = 0x100
    };

    eXYZEulerRotation() : order(ORDER_XYZ) {}
    eXYZEulerRotation(eXYZEulerRotation& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isAnimated() override;
    // The three children; the order word is not compared.
    bool equals(eObject* other) override;
    unsigned int hashcode() const override;

    // The quaternion (a[0], a[1], a[2], -w): its w comes out negated, which
    // stored animations were made with.
    eQuat getValue(float t) override;
    using eCtrl<eQuat>::getValue;

    eRef<eCtrl<float>> xCtrl, yCtrl, zCtrl;
    int order;
};

extern unsigned int eSRPCombineCtrl_ClassID;
extern unsigned int eXYZPoint3Ctrl_ClassID;
extern unsigned int eXYZEulerRotation_ClassID;
