// Sampled controllers: one sample per fixed step of frames from the start of
// a range, interpolated linearly between neighbours (rotations by normalised
// linear interpolation or by slerp). Cheaper to evaluate than keys (no
// search) and compact: rotation samples keep 16-bit components.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Array.h"
#include "engine/core/Box.h"

class eArchive;

class eSimplePoint3Ctrl : public eCtrl<ePoint3>
{
    E_TYPE(eSimplePoint3Ctrl)
public:
    eSimplePoint3Ctrl();
    // Copies range, step and samples. Equality and hash are the base's
    // (identity and class id).
    eSimplePoint3Ctrl(eSimplePoint3Ctrl& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    // Some sample lies farther than 0.1 from the first.
    bool isAnimated() override;

    ePoint3 getValue(float t) override;
    using eCtrl<ePoint3>::getValue;

    eInterval range;
    int step; // frames between samples, at least 1
    eArray<ePoint3> samples;
};

class eSimpleRotationCtrl : public eCtrl<eQuat>
{
    E_TYPE(eSimpleRotationCtrl)
public:
    // Where the low-quality switch of the global settings is read (the
    // application installs it; without it the low-quality blend is used).
    static bool (*_IsAnimLowQuality)();

    eSimpleRotationCtrl();
    eSimpleRotationCtrl(eSimpleRotationCtrl& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    // Some sample turns more than 0.1 degree from the first, or about
    // another axis.
    bool isAnimated() override;

    eQuat getValue(float t) override;
    using eCtrl<eQuat>::getValue;

    eInterval range;
    int step;
    eArray<eQuat16> samples;
};

extern unsigned int eSimplePoint3Ctrl_ClassID;
extern unsigned int eSimpleRotationCtrl_ClassID;
