// eUIEffect: the effects that animate UI nodes over time, and the composites
// that run them side by side (eUIParallelEffect), one after another
// (eUISerialEffect) or in a loop (eUILoopEffect). Leaf effects change one
// property of one target node; the property effects live in UIEffects.h.
//
// Time is counted in frames of 1/30 second; a step is a signed number of
// frames, positive forward and negative backward. update returns the
// leftover: 0.0 exactly while the effect is inside its time range, the part
// of the step beyond the end (positive) or beyond the start (negative) once
// it has run past one. Owners take any other leftover than 0.0 as the end.
// Layout documents give durations in frames; code-built effects take seconds.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eUIMultiEffect;
class eUINode;
class eINgEnumDesc;

class eUIEffect : public eRefCounter
{
    E_TYPE(eUIEffect)
public:
    eUIEffect();
    // Appends the new effect to parent's children when parent is not null.
    explicit eUIEffect(eUIMultiEffect* parent);
    ~eUIEffect() override;

    virtual float update(float step) = 0;
    virtual void restart() = 0;
    // This effect when it is an instance of type; composites search their
    // children only.
    virtual eUIEffect* searchEffectByType(const eTypeInfo* type);
    // This effect when its name equals name exactly; composites search their
    // children only.
    virtual eUIEffect* searchEffectByName(const eString& name);

    const eString& getName() const { return _name; }
    void setName(const eString& name) { _name = name; }

    eString _name;
};

// Moves time by step within [0, duration]; answers what step had left over
// past either end (negative before the start).
float eUIAdvanceTime(float& time, float step, float duration);

class eUIEffectWithDuration : public eUIEffect
{
    E_TYPE(eUIEffectWithDuration)
public:
    static constexpr float SEC = 30.0f; // frames per second

    eUIEffectWithDuration();
    eUIEffectWithDuration(eUIMultiEffect* parent, float seconds);

    float update(float step) override;
    void restart() override;

    void setDurationSeconds(float seconds) { _duration = seconds * SEC; }
    void setDuration(float frames) { _duration = frames; }
    float getDuration() const { return _duration; }
    float getTime() const { return _time; }

    float _time;
    float _duration; // frames
};

class eUISimpleEffect : public eUIEffectWithDuration
{
    E_TYPE(eUISimpleEffect)
public:
    enum InterpolationType : int
    {
        LINEAR = 0,
        SINUSOID = 1,
        LINEAR_PEAK = 2,
        EASE = 3
    };

    eUISimpleEffect();
    eUISimpleEffect(eUIMultiEffect* parent, eUINode* node, float seconds);

    float update(float step) override;
    bool postEdit() override;
    // Applies the value at a position from 0.0 (start) to 1.0 (end).
    virtual void setAt(float position) = 0;

    void setNode(eUINode* node) { _node = node; }
    eUINode* getNode() const { return _node; }
    void setInterpolationType(InterpolationType t) { _interpolationType = t; }

    // The curve's position at time out of duration; false for a type
    // outside the table.
    static bool interpolate(int type, float time, float duration, float& position);
    static const eINgEnumDesc& interpolationTypeDesc();

    int _interpolationType;
    eUINode* _node; // weak
};

// Lets its duration pass: a pause inside a serial effect.
class eUIEmptyEffect : public eUIEffectWithDuration
{
    E_TYPE(eUIEmptyEffect)
public:
    eUIEmptyEffect() = default;
    eUIEmptyEffect(eUIMultiEffect* parent, float seconds) : eUIEffectWithDuration(parent, seconds) {}
};

class eUIMultiEffect : public eUIEffect
{
    E_TYPE(eUIMultiEffect)
public:
    eUIMultiEffect() = default;
    explicit eUIMultiEffect(eUIMultiEffect* parent) : eUIEffect(parent) {}

    void restart() override;
    eUIEffect* searchEffectByType(const eTypeInfo* type) override;
    eUIEffect* searchEffectByName(const eString& name) override;

    void addEffect(eUIEffect* e);
    int getNumEffects() const { return _effects.count; }
    eUIEffect* getEffect(int i) const { return _effects[i]; }

    eArray<eRef<eUIEffect>> _effects;
};

class eUIParallelEffect : public eUIMultiEffect
{
    E_TYPE(eUIParallelEffect)
public:
    eUIParallelEffect() = default;
    explicit eUIParallelEffect(eUIMultiEffect* parent) : eUIMultiEffect(parent) {}

    float update(float step) override;
};

class eUISerialEffect : public eUIMultiEffect
{
    E_TYPE(eUISerialEffect)
public:
    eUISerialEffect() = default;
    explicit eUISerialEffect(eUIMultiEffect* parent) : eUIMultiEffect(parent) {}

    float update(float step) override;
    void restart() override;

    int _current = 0;
};

class eUILoopEffect : public eUIMultiEffect
{
    E_TYPE(eUILoopEffect)
public:
    eUILoopEffect();
    explicit eUILoopEffect(eUIMultiEffect* parent);

    float update(float step) override;
    void restart() override;
    bool postEdit() override;

    void setPingPong(bool on) { _pingPong = on; }

    bool _pingPong;
    bool _ending;
    // One entry per child: 1.0 forward, -1.0 backward, 0.0 stopped.
    eArray<float> _directions;

private:
    // Children may be added in code after construction: the directions
    // follow the child count (new entries forward).
    void syncDirections();
};

extern unsigned int eUIEffect_ClassID;
extern unsigned int eUIEffectWithDuration_ClassID;
extern unsigned int eUISimpleEffect_ClassID;
extern unsigned int eUIEmptyEffect_ClassID;
extern unsigned int eUIMultiEffect_ClassID;
extern unsigned int eUIParallelEffect_ClassID;
extern unsigned int eUISerialEffect_ClassID;
extern unsigned int eUILoopEffect_ClassID;
