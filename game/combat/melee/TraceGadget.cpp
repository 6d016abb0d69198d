/*
 * Answers an actor's questions about free paths and nearby surfaces by sending one segment at a
 * time through the shared trace. canTraceTo and trace both reset it, work out a segment and pass
 * it to run(), which fills in the floor and ceiling surfaces met. The point and collision statuses
 * read what the last query left, so a canTraceTo between a trace and its status replaces the
 * probe's answer. begin has to pick the start node before trace can cast anything. The flock
 * controllers reach the same test through the hooks set at the end.
 */
#include "game/combat/melee/TraceGadget.h"

#include "game/ai/flock/FlockEx.h"
#include "engine/script/actor/GadgetIndex.h"

#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"

#include <cmath>

E_TYPE_IMPL(eTraceGadget, Gadget, 0x3BD8476A, TYPE_CLASS, eTraceGadget::handler, nullptr, 0)

namespace
{
const int kWaterBit = 0x10000000;
// The hero is aimed at this far above its position.
const float kHeroAimHeight = 70.0f;

// Null when the current application is not an eGameApplication or has no hero, so callers must
// test the result.
Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

// A zero vector comes back unchanged, which avoids a division by zero. (3, 0, 4) has length 5 and
// gives (0.6, 0, 0.8).
ePoint3 normalized(const ePoint3& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? ePoint3(v.x / l, v.y / l, v.z / l) : v;
}

// The local direction of a probe axis: 0..5 are +x, -x, +y, -y, +z, -z.
ePoint3 axisDirection(int k)
{
    switch (k)
    {
    case 0: return ePoint3(1.0f, 0.0f, 0.0f);
    case 1: return ePoint3(-1.0f, 0.0f, 0.0f);
    case 2: return ePoint3(0.0f, 1.0f, 0.0f);
    case 3: return ePoint3(0.0f, -1.0f, 0.0f);
    case 4: return ePoint3(0.0f, 0.0f, 1.0f);
    case 5: return ePoint3(0.0f, 0.0f, -1.0f);
    // With a zero direction the probe starts out with no length, ending at its own start node.
    default: return ePoint3(0.0f, 0.0f, 0.0f);
    }
}
} // namespace

eTraceGadget::eTraceGadget()
    : _startNode(nullptr), traceAxsis(-1.0f), targetZOffset(0.0f), autotargetingZ(false), excludeHero(false),
      clampTraceToTargetDistant(false), interpolationFactorAtStart(0.0f)
{
    _trace.visitAll = 1;
}

// A "trace" message carries the probe length as its number and is answered here with 1. The rest
// goes on to Gadget::handler, "enum" included once the properties, statuses and messages are
// listed.
int eTraceGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("startPoint", ENUM_PROP_QUERIED, "");
            e->enumStatus("isWaterPoint", nullptr);
            e->enumStatus("isAnyPoint", nullptr);
            e->enumStatus("isCollision", nullptr);
            e->enumStatus("canTraceTo", &eTransform::_TypeInfo);
            e->enumStatus("canTraceToHero", nullptr);
            e->enumMsg("trace", &eFloat::_TypeInfo);
            e->enumAutoFProp3("traceAxsis", E_OFFSETOF(eTraceGadget, traceAxsis), -1.0f);
            e->enumAutoBProp3("clampTraceToTargetDistant", E_OFFSETOF(eTraceGadget, clampTraceToTargetDistant), false);
            e->enumAutoBProp3("excludeHero", E_OFFSETOF(eTraceGadget, excludeHero), false);
            e->enumAutoFProp3("targetZOffset", E_OFFSETOF(eTraceGadget, targetZOffset), 0.0f);
            e->enumAutoFProp3("interpolationFactorAtStart", E_OFFSETOF(eTraceGadget, interpolationFactorAtStart),
                              0.0f);
            e->enumAutoBProp3("autotargetingZ", E_OFFSETOF(eTraceGadget, autotargetingZ), false);
        }
        return Gadget::handler(self, msg);
    }
    if (self && msg->equals("trace"))
    {
        float d = 0.0f;
        eGetMessageNumber(msg, d);
        static_cast<eTraceGadget*>(static_cast<Gadget*>(self))->trace(d);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eTraceGadget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    const eString start = s ? s->getStringProp(this, "startPoint", eString("")) : eString("");
    // The actor itself is the start node unless the state names a startPoint, which must be a
    // transform found under the actor.
    _startNode = a;
    if (start.length() == 0 || !a)
        return;
    eNode* n = a->findNode(start);
    if (!n || !n->instanceOf(&eTransform::_TypeInfo))
        error("no start node '%s' under actor '%s'", start.c_str(), a->getName().c_str());
    _startNode = static_cast<eTransform*>(n);
}

// canTraceTo and canTraceToHero run a new trace; the three point statuses only read the last one.
// An argument that is not a transform answers 0, the same as a blocked path.
int eTraceGadget::getStatus(const eString& name, eObject* argument)
{
    if (name == "isWaterPoint")
        return isWaterPoint();
    if (name == "isAnyPoint")
        return isAnyPoint();
    if (name == "isCollision")
        return isCollision();
    if (name == "canTraceTo")
    {
        eTransform* t = argument && argument->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(argument)
                                                                                  : nullptr;
        return t ? canTraceTo(t) : 0;
    }
    if (name == "canTraceToHero")
        return canTraceToHero();
    return Gadget::getStatus(name, argument);
}

bool eTraceGadget::isWaterPoint() const
{
    // The sign test is needed because -1, the value for no floor, has every bit set and would
    // otherwise pass as water.
    return _trace.floorSurface >= 0 && (_trace.floorSurface & kWaterBit) != 0;
}

bool eTraceGadget::isAnyPoint() const
{
    return _trace.floorSurface >= 0;
}

bool eTraceGadget::isCollision() const
{
    return _trace.floorSurface != -1 || _trace.ceilSurface != -1;
}

// The caller resets the trace first. Without a box nothing is iterated, and the surfaces of the
// previous query would still be read as the answer.
void eTraceGadget::run(const ePoint3& from, const ePoint3& to, eNode* excluded)
{
    _trace.setFromTo(from, to);
    _trace.ignoreWater = 0;
    _trace.ignoreHurt = 0;
    _trace.aboveZ = _trace.belowZ = to.z;
    _trace.ignoreNode = excluded;
    // An actor out of the collision has no box and so no colliders to meet.
    if (eALBox* box = actor ? actor->getALBox() : nullptr)
        _trace.iterateColliders(box);
}

bool eTraceGadget::canTraceTo(const ePoint3& a, const ePoint3& b)
{
    const ePoint3 o(0.0f, 0.0f, targetZOffset);
    const ePoint3 from = a + o, to = b + o;
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (box)
    {
        // Only the far end is checked against the box. The warning does not stop the query, which
        // then sees just the colliders that box lists.
        const eBox3 bb = box->getBox();
        if (to.x < bb.min.x || to.y < bb.min.y || to.z < bb.min.z || to.x > bb.max.x || to.y > bb.max.y ||
            to.z > bb.max.z)
            warn("albox is too small");
    }
    _trace.reset();
    run(from, to, nullptr);
    return _trace.floorSurface == -1 && _trace.ceilSurface == -1;
}

bool eTraceGadget::canTraceTo(eTransform* t)
{
    return t && actor && canTraceTo(actor->getPos(), t->getPos());
}

bool eTraceGadget::canTraceTo(const ePoint3& p, eTransform* t)
{
    return t && canTraceTo(p, t->getPos());
}

bool eTraceGadget::canTraceToHero()
{
    Actor* hero = currentHero();
    if (!hero || !actor)
        return false;
    // Both heights add up at the hero's end: with targetZOffset 30 the segment runs from 30 above
    // the actor's position to 100 above the hero's.
    return canTraceTo(actor->getPos(), hero->getPos() + ePoint3(0.0f, 0.0f, kHeroAimHeight));
}

void eTraceGadget::trace(float d)
{
    // Resetting before the start node test makes a probe without a node report nothing instead of
    // the previous result.
    _trace.reset();
    if (!_startNode)
        return;
    const ePoint3 S = _startNode->getPos();
    Actor* H = currentHero();
    ePoint3 E;
    // The value -1 selects a probe along world z, where a negative d points down. Aiming, clamping
    // and targetZOffset do not apply to it.
    if (traceAxsis == -1.0f)
        E = S + ePoint3(0.0f, 0.0f, d);
    else
    {
        // Truncated toward zero; out-of-range values (NaN included) give no
        // direction.
        const int k = std::isfinite(traceAxsis) && std::fabs(traceAxsis) < 8.0f ? int(traceAxsis) : -1;
        // The start node's rotation turns the local axis: traceAxsis 3 with d 200 ends 200 units
        // along the node's own -y.
        const ePoint3 dir = _startNode->getRot() * axisDirection(k);
        E = S + dir * d;
        const ePoint3 target = H ? H->getPos() + ePoint3(0.0f, 0.0f, targetZOffset) : ePoint3(0.0f);
        // Any positive factor, whatever its size, puts the end on the hero's position raised by
        // targetZOffset. Without a hero the axis probe stays as it is.
        if (interpolationFactorAtStart > 0.0f)
        {
            if (H)
                E = target;
        }
        else if (autotargetingZ)
        {
            // Only the height follows the hero; x and y stay on the axis. For a target 300 away on
            // the level and 400 up, d 100 raises the end by 80.
            if (H)
                E.z = S.z + normalized(target - S).z * d;
        }
        else
            E.z += targetZOffset;
        if (clampTraceToTargetDistant && H)
        {
            // Keeps the probe from reaching past the hero: with d 500 and a target 300 away, it
            // keeps its direction and ends 300 from the start.
            const ePoint3 v = target - S;
            const float r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (r < d)
                E = S + normalized(E - S) * r;
        }
    }
    run(S, E, excludeHero && H ? static_cast<eNode*>(H) : nullptr);
}

// An index that is out of range or names another gadget type counts as a free path, so actors
// without a trace gadget are not held back.
void installFlockTrace()
{
    theFlockTraceHooks.traceGadgetIndex = [](Actor* a) { return a ? findGadgetIndex(a, &eTraceGadget::_TypeInfo) : -1; };
    theFlockTraceHooks.canTraceTo = [](Actor* a, int index, const ePoint3& from, const ePoint3& to) {
        if (!a || index < 0 || index >= a->gadgets.length())
            return true;
        Gadget* g = a->gadgets[index].get();
        if (!g || !g->instanceOf(&eTraceGadget::_TypeInfo))
            return true;
        return static_cast<eTraceGadget*>(g)->canTraceTo(from, to);
    };
}
