/*
 * Drives timed UI animation by handing a signed step down a tree of effects and passing back up
 * whatever part of it was not used. Leaf effects clamp a clock with eUIAdvanceTime, bend it
 * through a curve and apply the result with setAt. Composites act on their children's leftovers:
 * the parallel one answers the smallest, the serial one feeds it to the neighbouring child, and
 * the loop turns or restarts the child with it. Clocks, the serial index and the loop directions
 * persist between updates, so restart has to reach the whole tree before a replay.
 */
#include "engine/ui/UIEffect.h"

#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/ui/UINode.h"

#include <cmath>

namespace
{
// Live UI effects, counted over the program's life.
struct UIEffectCountState
{
    int instanceCounterUIEffect = 0;
};
UIEffectCountState g_uiEffectCount;
} // namespace

namespace
{
// The names stand in the order of the InterpolationType values; a new curve needs its name at the
// same index here and its own case in interpolate.
const char* const kInterpolationNames[] = {"LINEAR", "SINUSOID", "LINEAR_PEAK", "EASE"};
const eNgSimpleRangedEnum theInterpolationTypeEnumDesc("InterpolationType", 0, 4, kInterpolationNames);

const ePropDesc s_effectProps[] = {
    ePropDesc::field("_name", PT_STRING, E_OFFSETOF(eUIEffect, _name)),
};
// _time is not listed because it is running state, owned by update and restart.
const ePropDesc s_durationProps[] = {
    ePropDesc::field("_duration", PT_FLOAT, E_OFFSETOF(eUIEffectWithDuration, _duration)),
};
const ePropDesc s_simpleProps[] = {
    ePropDesc::field("_node", PT_WEAKPTR, E_OFFSETOF(eUISimpleEffect, _node), &eUINode::_TypeInfo),
    ePropDesc::field("_interpolationType", PT_ENUM, E_OFFSETOF(eUISimpleEffect, _interpolationType),
                     &theInterpolationTypeEnumDesc),
};
const ePropDesc s_multiProps[] = {
    ePropDesc::field("_effects", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eUIMultiEffect, _effects),
                     &eUIEffect::_TypeInfo),
};
const ePropDesc s_loopProps[] = {
    ePropDesc::field("_pingPong", PT_BOOL, E_OFFSETOF(eUILoopEffect, _pingPong)),
};
} // namespace

E_TYPE_IMPL(eUIEffect, eRefCounter, 0x9032615, TYPE_ABSTRACT, &eObject::handler, s_effectProps,
            E_COUNTOF(s_effectProps))
E_TYPE_IMPL(eUIEffectWithDuration, eUIEffect, 0x062AD438, TYPE_ABSTRACT, &eObject::handler, s_durationProps,
            E_COUNTOF(s_durationProps))
E_TYPE_IMPL(eUISimpleEffect, eUIEffectWithDuration, 0x9032620, TYPE_ABSTRACT, &eObject::handler, s_simpleProps,
            E_COUNTOF(s_simpleProps))
E_TYPE_IMPL(eUIEmptyEffect, eUIEffectWithDuration, 0x9032633, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eUIMultiEffect, eUIEffect, 0x9033022, TYPE_ABSTRACT, &eObject::handler, s_multiProps,
            E_COUNTOF(s_multiProps))
E_TYPE_IMPL(eUIParallelEffect, eUIMultiEffect, 0x9033024, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eUISerialEffect, eUIMultiEffect, 0x9033025, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eUILoopEffect, eUIMultiEffect, 0x9042324, TYPE_CLASS, &eObject::handler, s_loopProps,
            E_COUNTOF(s_loopProps))

// ---------------------------------------------------------------------------
// eUIEffect

eUIEffect::eUIEffect()
{
    ++g_uiEffectCount.instanceCounterUIEffect;
}

// The parent stores its reference while only this base part is constructed, so addEffect must not
// call virtual methods of the new effect. The counter is raised here too because the destructor
// lowers it whichever constructor ran.
eUIEffect::eUIEffect(eUIMultiEffect* parent)
{
    ++g_uiEffectCount.instanceCounterUIEffect;
    if (parent)
        parent->addEffect(this);
}

eUIEffect::~eUIEffect()
{
    --g_uiEffectCount.instanceCounterUIEffect;
}

eUIEffect* eUIEffect::searchEffectByType(const eTypeInfo* type)
{
    return instanceOf(type) ? this : nullptr;
}

eUIEffect* eUIEffect::searchEffectByName(const eString& name)
{
    return _name == name ? this : nullptr;
}

// ---------------------------------------------------------------------------
// eUIEffectWithDuration

eUIEffectWithDuration::eUIEffectWithDuration() : _time(0.0f), _duration(SEC)
{
}

// Half a second becomes a _duration of 15 frames.
eUIEffectWithDuration::eUIEffectWithDuration(eUIMultiEffect* parent, float seconds)
    : eUIEffect(parent), _time(0.0f), _duration(seconds * SEC)
{
}

// Landing exactly on an end leaves 0.0 over, so the end is reported only by a further step. With
// duration 30, time 28 and step 5 stop the clock at 30 with 3 left; time 2 and step -5 stop it at
// 0 with -3 left.
float eUIAdvanceTime(float& time, float step, float duration)
{
    time += step;
    float leftover = 0.0f;
    if (time > duration)
    {
        leftover = time - duration;
        time = duration;
    }
    if (time < 0.0f)
    {
        leftover = time;
        time = 0.0f;
    }
    return leftover;
}

float eUIEffectWithDuration::update(float step)
{
    return eUIAdvanceTime(_time, step, _duration);
}

// Only the clock goes back; nothing is applied to a node until the next update.
void eUIEffectWithDuration::restart()
{
    _time = 0.0f;
}

// ---------------------------------------------------------------------------
// eUISimpleEffect

eUISimpleEffect::eUISimpleEffect() : _interpolationType(LINEAR), _node(nullptr)
{
}

eUISimpleEffect::eUISimpleEffect(eUIMultiEffect* parent, eUINode* node, float seconds)
    : eUIEffectWithDuration(parent, seconds), _interpolationType(LINEAR), _node(node)
{
}

const eINgEnumDesc& eUISimpleEffect::interpolationTypeDesc()
{
    return theInterpolationTypeEnumDesc;
}

// The duration must not be zero, because the curves divide by it. On false, position is left
// unwritten and must not be read.
bool eUISimpleEffect::interpolate(int type, float time, float duration, float& position)
{
    const float x = time / duration;
    switch (type)
    {
    case LINEAR:
        position = x;
        return true;
    case SINUSOID:
        // A quarter sine wave: quick at first and slowing towards the end, with about 0.71 reached
        // at half time.
        position = std::sin(1.5707964f * time / duration);
        return true;
    case LINEAR_PEAK:
        // Rises to 1.0 at half time and falls back to 0.0, so the effect ends on its start value.
        // With duration 30, time 22.5 gives 1 - 7.5 / 15 = 0.5.
        position = x <= 0.5f ? 2.0f * x : 1.0f - (time - 0.5f * duration) / (0.5f * duration);
        return true;
    case EASE:
        position = ease(x, 0.5f, 0.5f);
        return true;
    default:
        return false;
    }
}

// Without a node the clock stands still and the whole step is handed back, so a serial parent
// moves straight on to the next child.
float eUISimpleEffect::update(float step)
{
    if (!_node)
        return step;
    // The clock is clamped before the value is applied, so a step past the end still puts the node
    // at the final position.
    const float leftover = eUIEffectWithDuration::update(step);
    if (_duration > 0.0f)
    {
        float position;
        if (interpolate(_interpolationType, _time, _duration, position))
            setAt(position);
    }
    else
        setAt(0.0f);
    return leftover;
}

bool eUISimpleEffect::postEdit()
{
    // A warning already under way (its text may come back here through the
    // log) does not start a second one.
    static bool warning = false;
    if (!_node && !warning)
    {
        warning = true;
        warningf("[%s] '%s': Affected node is not set.", getType()->name, _name.c_str());
        warning = false;
    }
    return eUIEffectWithDuration::postEdit();
}

// ---------------------------------------------------------------------------
// Composites

void eUIMultiEffect::addEffect(eUIEffect* e)
{
    // List order is the playing order in a serial effect and decides which child a search finds
    // first.
    _effects.add(eRef<eUIEffect>(e));
}

void eUIMultiEffect::restart()
{
    for (eRef<eUIEffect>& e : _effects)
        if (e)
            e->restart();
}

// Depth first: a nested composite is searched through before its next sibling.
eUIEffect* eUIMultiEffect::searchEffectByType(const eTypeInfo* type)
{
    for (eRef<eUIEffect>& e : _effects)
        if (e)
            if (eUIEffect* found = e->searchEffectByType(type))
                return found;
    return nullptr;
}

eUIEffect* eUIMultiEffect::searchEffectByName(const eString& name)
{
    for (eRef<eUIEffect>& e : _effects)
        if (e)
            if (eUIEffect* found = e->searchEffectByName(name))
                return found;
    return nullptr;
}

// The group is over only when its slowest child is. Step 5 with leftovers 3 and 0 answers 0; step
// -5 with -5 and -2 answers -2. Without children the whole step comes back.
float eUIParallelEffect::update(float step)
{
    float result = step;
    for (eRef<eUIEffect>& e : _effects)
    {
        if (!e)
            continue;
        const float r = e->update(step);
        if (step > 0.0f && r < result)
            result = r;
        else if (step < 0.0f && r > result)
            result = r;
    }
    return result;
}

// One step may cross several children: with children of 10 and 20 frames at their start, step 15
// ends the first with 5 over and moves the second to 5.
float eUISerialEffect::update(float step)
{
    const int n = _effects.count;
    float inHand = step;
    for (;;)
    {
        if (_current >= n)
        {
            // The index stays on the last child so that a later backward step starts there.
            _current = n - 1;
            return inHand;
        }
        if (_current < 0)
        {
            _current = 0;
            return inHand;
        }
        eUIEffect* child = _effects[_current];
        // A missing child passes the step on as if it had ended at once.
        const float r = child ? child->update(inHand) : inHand;
        if (r > 0.0f)
            ++_current;
        else if (r < 0.0f)
            --_current;
        else
            return 0.0f;
        inHand = r;
    }
}

void eUISerialEffect::restart()
{
    _current = 0;
    eUIMultiEffect::restart();
}

eUILoopEffect::eUILoopEffect() : _pingPong(true), _ending(false)
{
}

eUILoopEffect::eUILoopEffect(eUIMultiEffect* parent) : eUIMultiEffect(parent), _pingPong(true), _ending(false)
{
}

// addEffect does not touch _directions, so this runs before an index is used for both arrays.
void eUILoopEffect::syncDirections()
{
    while (_directions.count < _effects.count)
        _directions.add(1.0f);
    if (_directions.count > _effects.count)
        _directions.resize(_effects.count);
}

bool eUILoopEffect::postEdit()
{
    syncDirections();
    return eUIMultiEffect::postEdit();
}

void eUILoopEffect::restart()
{
    syncDirections();
    eUIMultiEffect::restart();
    _ending = false;
    for (float& d : _directions)
        d = 1.0f;
}

float eUILoopEffect::update(float step)
{
    syncDirections();
    float magnitude = step;
    float result = step;
    if (_ending && step > 0.0f)
    {
        // A forward step cancels the finish: stopped children set off again, while those still
        // running back keep their direction.
        for (float& d : _directions)
            if (d == 0.0f)
                d = 1.0f;
        _ending = false;
    }
    else if (step < 0.0f)
    {
        // A backward step never runs the loop backward: it asks it to finish.
        magnitude = -step;
        _ending = true;
    }
    for (int i = 0; i < _effects.count; ++i)
    {
        eUIEffect* child = _effects[i];
        if (!child)
            continue;
        if (_pingPong)
        {
            // A stopped child leaves result alone, so once all have stopped the full backward step
            // is returned and the owner sees the end.
            float& dir = _directions[i];
            if (dir == 0.0f)
                continue;
            const float r = child->update(magnitude * dir);
            if (r == 0.0f)
            {
                result = 0.0f;
                continue;
            }
            dir = -dir;
            // Both values compared below are negative or zero, so the smallest leftover wins: step
            // -5 with 3 frames unused answers -3, unless another child is still moving and holds
            // the result at 0.
            if (_ending && dir > 0.0f)
            {
                // Back at its start while the loop finishes: it stops there.
                if (r > result)
                    result = r;
                dir = 0.0f;
            }
            else
            {
                // The unused part is run in the new direction: with duration 30, time 28 and step
                // 5, 3 frames are left and the clock goes back to 27.
                child->update(std::fabs(r) * dir);
                result = 0.0f;
            }
        }
        else
        {
            result = 0.0f;
            const float r = child->update(magnitude);
            // Wraps round: time 28 of 30 with step 5 restarts the child and puts it at 3. While
            // the loop is finishing, the child is not restarted and stays at its end.
            if (r != 0.0f && !_ending)
            {
                child->restart();
                child->update(r);
            }
        }
    }
    return result;
}
