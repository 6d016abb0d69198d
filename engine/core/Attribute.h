// Editor hints hung on property descriptors: hidden, deprecated, and numeric
// ranges with a step. The running game keeps them but never consults them.
#pragma once

#include "engine/core/Object.h"

// Lifetime goes by the reference count inherited from eRefCounter, so one attribute can have
// several holders.
class eAttribute : public eRefCounter
{
    E_TYPE(eAttribute)
};

// Carries no data: the object's type is itself the hint.
class eDeprecatedAttribute : public eAttribute
{
    E_TYPE(eDeprecatedAttribute)
};

class eHiddenAttribute : public eAttribute
{
    E_TYPE(eHiddenAttribute)
};

// Holds no numbers, because the int and float ranges store them in different types. Code holding
// this base must find the concrete class before it reads a range.
class eMinMaxStepAttribute : public eAttribute
{
    E_TYPE(eMinMaxStepAttribute)
};

class eIntMinMaxStepAttribute : public eMinMaxStepAttribute
{
    E_TYPE(eIntMinMaxStepAttribute)
public:
    eIntMinMaxStepAttribute() : min(0), max(0), step(0) {}
    // Values are kept exactly as passed, in the order min, max, step.
    eIntMinMaxStepAttribute(int min_, int max_, int step_) : min(min_), max(max_), step(step_) {}

    int min, max, step;
};

// Floats hold whole numbers exactly only up to 16777216, so larger integer limits belong in the
// int class.
class eFloatMinMaxStepAttribute : public eMinMaxStepAttribute
{
    E_TYPE(eFloatMinMaxStepAttribute)
public:
    eFloatMinMaxStepAttribute() : min(0.0f), max(0.0f), step(0.0f) {}
    eFloatMinMaxStepAttribute(float min_, float max_, float step_) : min(min_), max(max_), step(step_) {}

    float min, max, step;
};

extern unsigned int eAttribute_ClassID;
extern unsigned int eDeprecatedAttribute_ClassID;
extern unsigned int eHiddenAttribute_ClassID;
extern unsigned int eMinMaxStepAttribute_ClassID;
extern unsigned int eIntMinMaxStepAttribute_ClassID;
extern unsigned int eFloatMinMaxStepAttribute_ClassID;
