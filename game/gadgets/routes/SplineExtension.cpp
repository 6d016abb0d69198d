/*
 * Lets the physics move a body along a route instead of freely. The installed hooks forward to
 * translate, which turns a horizontal displacement into a new route time, and to rollBack, which
 * returns to the previous time. Both rewrite only x and y of the position they are given. commit
 * and restoreCommited save and reload the three times as one set, and restart resumes from that
 * saved set rather than from time 0.
 */
#include "game/gadgets/routes/SplineExtension.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/camera/CameraShaker.h"
#include "game/physics/BasePhysics.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eSplineExtension, eSplineBase, 0x12345678, TYPE_CLASS, eSplineExtension::handler, nullptr, 0)

namespace
{
// How far the time is kept from the previous time after a move, so that a
// roll-back always has somewhere to return to.
constexpr float kTimeGap = 0.00001f;
// A move is split into at most this many steps; a curve that never reaches
// the distance (a malformed route) ends with the last time reached.
constexpr int kMaxOffsetSteps = 10000;

eSplineExtension* asExtension(Gadget* g)
{
    // The hooks receive a plain Gadget, so null and other gadget types are filtered out here and
    // leave the position untouched.
    return g && g->instanceOf(&eSplineExtension::_TypeInfo) ? static_cast<eSplineExtension*>(g) : nullptr;
}

void rollBackHook(Gadget* g, ePoint3& position)
{
    if (eSplineExtension* e = asExtension(g))
        e->rollBack(position);
}

void translateHook(Gadget* g, ePoint3& position, const ePoint3& by)
{
    if (eSplineExtension* e = asExtension(g))
        e->translate(position, by);
}
} // namespace

void installSplineExtension()
{
    eBasePhysics::_Hooks.splineRollBack = &rollBackHook;
    eBasePhysics::_Hooks.splineTranslate = &translateHook;
}

eSplineExtension::eSplineExtension()
    : committedTime(0.0f), committedPrevTime(0.0f), committedBackTime(0.0f), backTime(0.0f), movementEnabled(false),
      registered(false), lastSteps(0)
{
}

eSplineExtension::~eSplineExtension()
{
    // Covers a gadget destroyed without end having run; end clears the flag, so removal is not
    // repeated.
    if (registered && eApplication::_Current)
        eApplication::_Current->removeCommitable(this);
}

int eSplineExtension::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("enableMovement", nullptr);
            e->enumMsg("disableMovement", nullptr);
            e->enumStatus("isMovementEnabled", nullptr);
        }
        return eSplineBase::handler(self, msg);
    }
    if (!self)
        return eSplineBase::handler(self, msg);
    eSplineExtension* g = static_cast<eSplineExtension*>(static_cast<Gadget*>(self));
    if (msg->equals("enableMovement"))
    {
        g->movementEnabled = true;
        return 1;
    }
    if (msg->equals("disableMovement"))
    {
        g->movementEnabled = false;
        return 1;
    }
    if (msg->equals("setSpline"))
    {
        // The route is set once; a later one is ignored.
        if (g->spline)
            return 1;
        eBezierSplineNode* node = splineFromMessage(msg);
        if (node && eisKeyToggled(0x77))
            getSplineFromMsg(msg, 0, false);
        g->spline = node;
        // The committed times are used here, not time 0 as in the base, so a route that arrives
        // late picks up the saved place.
        g->time = g->committedTime;
        g->prevTime = g->committedPrevTime;
        g->backTime = g->committedBackTime;
        g->setActorPosAndRot();
        return 1;
    }
    return eSplineBase::handler(self, msg);
}

void eSplineExtension::begin(Actor* a, State* s)
{
    eSplineBase::begin(a, s);
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addCommitable(this);
        registered = true;
    }
    // Leaves time one gap ahead of prevTime, so a restore before the first commit still has a
    // distinct time to roll back to.
    committedTime = kTimeGap;
    committedPrevTime = 0.0f;
    committedBackTime = 0.0f;
}

void eSplineExtension::end(Actor* a, State* s)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removeCommitable(this);
    registered = false;
    eSplineBase::end(a, s);
}

int eSplineExtension::getStatus(const eString& name, eObject* argument)
{
    if (name == "isMovementEnabled")
        return movementEnabled;
    return eSplineBase::getStatus(name, argument);
}

// Deliberately skips the base update, which would set prevTime to time and close the gap that
// rollBack relies on.
void eSplineExtension::update(eAnimate*) {}

void eSplineExtension::commit()
{
    dprintf("eSplineExtension::commit ()\n");
    committedTime = time;
    committedPrevTime = prevTime;
    committedBackTime = backTime;
}

void eSplineExtension::restoreCommited()
{
    time = committedTime;
    prevTime = committedPrevTime;
    backTime = committedBackTime;
}

void eSplineExtension::restart()
{
    eSplineBase::restart();
    movementEnabled = false;
    // Must follow the base restart, which sets the times to 0. The actor was placed at time 0
    // there, so its position is computed again below from the restored time.
    restoreCommited();
    if (spline && actor)
    {
        const ePoint3 p = spline->getWSPoint(time);
        actor->worldSRP.position = p;
        actor->setPos(p);
        actor->dirtySphBound();
    }
    if (actor)
    {
        const ePoint3 w = actor->getPos();
        dprintf("eSplineExtension::restart : (%f, %f, %f)\n", double(w.x), double(w.y), double(w.z));
    }
}

// Walks the curve in steps until its progress along D's horizontal direction reaches D's
// horizontal length. D must not be horizontally zero, since it is divided by that length;
// translate filters this out. The early returns leave p as the caller set it.
float eSplineExtension::integrateOffset(float t, const ePoint3& D, ePoint3& p)
{
    lastSteps = 0;
    eSpline3D* C = spline ? spline->getSpline() : nullptr;
    if (!C)
        return t;
    float d = std::sqrt(D.x * D.x + D.y * D.y);
    const ePoint3 u(D.x / d, D.y / d, 0.0f);
    const float cosine = spline->getWSDeriv(t).normalize() % u;
    // Below 0.1 the route runs more than about 84 degrees away from the push, so the push is
    // ignored.
    if (std::fabs(cosine) < 0.1f)
        return t;
    // A push against the route's direction makes t run down.
    if (cosine < 0.0f)
        d = -d;
    const float dist = std::fabs(d);
    ePoint3 q = C->getValue(t);
    const float L = C->length;
    // With L = 1000 and dist = 10 the step is 0.006, about 6 units on an evenly timed curve. The
    // second step would reach 12, so it is undone and halved to 3, reaching 9, and so on toward
    // 10.
    float step = L < 100.0f ? 0.1f : (dist < 1.0f ? 1.0f / L : 0.6f * dist / L);
    if (d < 0.0f)
        step = -step;
    float a = 0.0f;
    ePoint3 x = q;
    while (lastSteps < kMaxOffsetSteps)
    {
        ++lastSteps;
        t += step;
        x = C->getValue(t);
        float g = std::fabs((x.x - q.x) * u.x + (x.y - q.y) * u.y);
        // No measurable progress ends the walk, as further steps might never add up to the
        // distance.
        if (g <= 0.000001f)
        {
            p = x;
            return t;
        }
        // Past either end the walk stops at that end.
        if ((t >= 1.0f || t <= 0.0f) && a + g < dist)
        {
            const float end = t >= 1.0f ? 1.0f : 0.0f;
            p = spline->getValue(end);
            return end;
        }
        if (a + g >= dist)
        {
            // Tests what was still missing before this step; once that is under 0.01, the small
            // overshoot is accepted.
            if (std::fabs(dist - a) < 0.01f)
            {
                p = x;
                return t;
            }
            // Undoes the step: with g at 0 and x back at q, the two lines after this block change
            // nothing, and the next pass tries half the step.
            t -= step;
            g = 0.0f;
            step *= 0.5f;
            x = q;
        }
        a += g;
        q = x;
    }
    p = x;
    return t;
}

void eSplineExtension::translate(ePoint3& position, const ePoint3& displacement)
{
    if (std::sqrt(displacement.x * displacement.x + displacement.y * displacement.y) < 0.000001f)
        return;
    // Starts as the current position, so a push that integrateOffset ignores leaves x and y
    // unchanged.
    ePoint3 p = position;
    time = integrateOffset(time, displacement, p);
    position.x = p.x;
    position.y = p.y;
    // prevTime trails the new time by a fixed gap and does not keep the time before the move: from
    // 0.5 a roll-back goes to 0.49999.
    if (time > kTimeGap)
        prevTime = time - kTimeGap;
    else
    {
        prevTime = time;
        time = time - kTimeGap;
    }
}

void eSplineExtension::rollBack(ePoint3& position)
{
    // time must take prevTime before that is overwritten. Without a spline the times still roll
    // back, but the position is kept.
    time = prevTime;
    prevTime = backTime;
    if (!spline)
        return;
    const ePoint3 w = spline->getWSPoint(time);
    position.x = w.x;
    position.y = w.y;
}
