/*
 * Answers a script's questions about the hero, and turns and moves the actor, through three
 * controllers that build on one another. Each class's handler declares its own properties and
 * passes the message on to its base; getStatus computes the hero tests from current poses, using
 * the eye node when one is set. On update, eTargeting first runs eEmptyCtrl::update to walk, then
 * takes a rate-limited heading from calculateETargetingRotation and blends the actor's rotation
 * towards it. Without an actor or a hero the tests give 0 and no turn towards the hero takes
 * place.
 */
#include "game/ai/enemies/BaseCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Pivot.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eBaseCtrl, Gadget, 0xf0010020, TYPE_CLASS, eBaseCtrl::handler, nullptr, 0)
E_TYPE_IMPL(eEmptyCtrl, eBaseCtrl, 0xf0010029, TYPE_CLASS, eEmptyCtrl::handler, nullptr, 0)
E_TYPE_IMPL(eTargeting, eEmptyCtrl, 0xf002a029, TYPE_CLASS, eTargeting::handler, nullptr, 0)

namespace
{
const ePoint3 kForward(0.0f, -1.0f, 0.0f);
constexpr float kDegrees = 57.2958f;       // radians to degrees
constexpr float kRadians = 0.0174533f;     // degrees to radians
// A full turn is 65536 units: 65536 / 360 = 182.04 per degree and 65536 / (2 pi) = 10430.38 per
// radian, so 90 degrees is 16384.
constexpr float kUnitsPerDegree = 182.04445f;
constexpr float kUnitsPerRadian = 10430.378f;

// Gives null for a message without a reference or with an object that is no transform, so such a
// "setEyeSource" clears the eye.
eTransform* msgNode(eMsg* msg)
{
    if (!msg->instanceOf(&eRefMsg::_TypeInfo))
        return nullptr;
    eRefCounter* o = static_cast<eRefMsg*>(msg)->getParam();
    return o && o->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(o) : nullptr;
}

float statusArgument(eObject* argument)
{
    float a = 0.0f;
    eGetNumber(argument, a);
    return a;
}
} // namespace

Actor* eCurrentHero()
{
    // The cast gives null both when no application is current and when the current one is of
    // another type.
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

eBaseCtrl::eBaseCtrl() : maxTurnAngle(0.0f) {}
eBaseCtrl::~eBaseCtrl() = default;

int eBaseCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumStatus("heroInside", &eFloat::_TypeInfo);
            e->enumStatus("heroInsight", &eFloat::_TypeInfo);
            e->enumStatus("meInsight", &eFloat::_TypeInfo);
            e->enumStatus("heroAtHeight", &eFloat::_TypeInfo);
            e->enumStatus("heroBelow", &eFloat::_TypeInfo);
            e->enumStatus("heroInside2D", &eFloat::_TypeInfo);
            e->enumAutoFProp3("maxTurnAngle", E_OFFSETOF(eBaseCtrl, maxTurnAngle), 32.0f);
            e->enumMsg("rotate", &eFloat::_TypeInfo);
            e->enumMsg("setEyeSource", &eTransform::_TypeInfo);
            e->enumMsg("restartPosition", nullptr);
        }
        return eObject::handler(self, msg);
    }
    // self may be null when only the class is being asked, hence the test of g before each
    // message.
    eBaseCtrl* g = self ? static_cast<eBaseCtrl*>(static_cast<Gadget*>(self)) : nullptr;
    if (g && msg->equals("rotate"))
    {
        float v = 0.0f;
        eGetMessageNumber(msg, v);
        g->rotate(v);
        return 1;
    }
    if (g && msg->equals("setEyeSource"))
    {
        g->setEyeSource(msgNode(msg));
        return 1;
    }
    if (g && msg->equals("restartPosition"))
    {
        g->restartPosition();
        return 1;
    }
    return eObject::handler(self, msg);
}

void eBaseCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // The animation no longer moves the actor by itself: controllers that
    // want that motion read it through getRelativeCtrlDelta.
    if (actor)
        actor->flags &= ~ePivot::RELATIVE_CTRL;
}

void eBaseCtrl::restart()
{
    Gadget::restart();
    _eye = nullptr;
}

void eBaseCtrl::setEyeSource(eTransform* eye)
{
    _eye = eye;
}

eTransform* eBaseCtrl::getEyeSource() const
{
    return _eye.get();
}

eSRP eBaseCtrl::getRelativeCtrlDelta()
{
    return actor ? actor->getSRPCtrlDelta() : eSRP(eCtorIDENTITY);
}

bool eBaseCtrl::angleTest(const ePoint3& f, const ePoint3& d, float a)
{
    const float phiF = std::atan2(f.y, f.x) * kDegrees;
    const float phiD = std::atan2(d.y, d.x) * kDegrees;
    // The raw difference runs from 0 to 360. With a = 30, headings of 170 and -170 differ by 340,
    // which is over 330 and passes, though they are really 20 apart.
    const float delta = std::fabs(phiD - phiF);
    return delta < a || delta > 360.0f - a;
}

int eBaseCtrl::getStatus(const eString& name, eObject* argument)
{
    const bool inside = name == "heroInside", inside2D = name == "heroInside2D";
    const bool atHeight = name == "heroAtHeight", below = name == "heroBelow";
    const bool heroSight = name == "heroInsight", meSight = name == "meInsight";
    // Other names go to the base before the hero is looked up, so they are answered even when
    // there is no hero.
    if (!(inside || inside2D || atHeight || below || heroSight || meSight))
        return Gadget::getStatus(name, argument);
    const float a = statusArgument(argument);
    Actor* hero = eCurrentHero();
    if (!hero || !actor)
        return 0;
    const ePoint3 h = hero->getPos(), me = actor->getPos();
    // This limit is inclusive; the remaining tests are strict, so with a = 0 they fail even on an
    // exact match.
    if (inside)
        return dist(h, me) <= a ? 1 : 0;
    if (inside2D)
        return length2D(h - me) < a ? 1 : 0;
    if (atHeight)
        return std::fabs(me.z - h.z) < a ? 1 : 0;
    // The difference is signed: with a = 100 the hero may stand up to 100 above the actor, and
    // passes at any depth below it.
    if (below)
        return h.z - me.z < a ? 1 : 0;
    eTransform* eye = _eye.get();
    if (heroSight)
    {
        const ePoint3 f = eye ? eye->getRot() * kForward : actor->getLocalRot() * kForward;
        const ePoint3 p = eye ? eye->getPos() : actor->getLocalPos();
        return angleTest(f, hero->getLocalPos() - p, a) ? 1 : 0;
    }
    // Here the roles are swapped: the cone is the hero's, and the eye, or else the actor, is the
    // point looked for.
    const eTransform* e = eye ? eye : static_cast<eTransform*>(actor);
    return angleTest(hero->getLocalRot() * kForward, e->getLocalPos() - hero->getLocalPos(), a) ? 1 : 0;
}

void eBaseCtrl::rotate(float degrees)
{
    if (!actor)
        return;
    const eQuat r(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), eFloatToInt(degrees * kUnitsPerDegree), true));
    const eQuat q = r * actor->localSRP.rotation;
    actor->localSRP.rotation = q;
    // The world rotation is written together with the local one, so a direct read of it already
    // gives the turned value.
    actor->worldSRP.rotation = q;
    actor->dirtySphBound();
}

// Puts back position and rotation only; the actor's scale stays as it is.
void eBaseCtrl::restartPosition()
{
    if (!actor)
        return;
    actor->localSRP.position = actor->initialSRP.position;
    actor->dirtySphBound();
    actor->localSRP.rotation = actor->initialSRP.rotation;
    actor->dirtySphBound();
}

eQuat eBaseCtrl::calculateETargetingRotation(const ePoint3& d, float dt)
{
    const float target = std::atan2(d.x, d.y);
    const float step = maxTurnAngle * dt;
    float heading = target;
    // A step of 179 degrees or more, or a missing actor, takes the target heading at once.
    // Otherwise the heading moves by at most the step: with maxTurnAngle 90 and dt 0.1 that is 9
    // degrees, even if the target is 30 away. A limit of 0 holds the current heading.
    if (step < 179.0f && actor)
    {
        const float s = step * kRadians;
        const float cur = computeYaw(actor->localSRP.rotation);
        float delta = normalizeAngle(target - cur);
        delta = delta < -s ? -s : (delta > s ? s : delta);
        heading = cur + delta;
    }
    // Built from the heading alone, so the result carries none of the actor's pitch or roll.
    return buildQuat(0.0f, 0.0f, 1.0f, heading);
}

// ---------------------------------------------------------------------------

eEmptyCtrl::eEmptyCtrl() : speed(0.0f) {}
eEmptyCtrl::~eEmptyCtrl() = default;

int eEmptyCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoFProp3("speed", E_OFFSETOF(eEmptyCtrl, speed), 0.0f);
    return eBaseCtrl::handler(self, msg);
}

void eEmptyCtrl::update(eAnimate* clock)
{
    // Written as a negated comparison so that a speed that is not a number also means no motion.
    if (!actor || !(speed > 0.0f))
        return;
    const ePoint3 f = actor->getRot() * kForward;
    const float dt = clock ? clock->getDelta() : 0.0f;
    actor->localSRP.position += f * (dt * speed);
    actor->dirtySphBound();
}

// ---------------------------------------------------------------------------

eTargeting::eTargeting() : pitchInterpolationFactor(0.0f) {}
eTargeting::~eTargeting() = default;

int eTargeting::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoFProp3("pitchInterpolationFactor",
                                                    E_OFFSETOF(eTargeting, pitchInterpolationFactor), 0.0f);
    return eEmptyCtrl::handler(self, msg);
}

void eTargeting::update(eAnimate* clock)
{
    // Walking comes first and so uses the facing left by the previous update. It may do nothing at
    // speed 0, but the turn below still runs.
    eEmptyCtrl::update(clock);
    Actor* hero = eCurrentHero();
    if (!hero || !actor)
        return;
    // A negative step would turn the clamp limits in calculateETargetingRotation inside out, so
    // only its size is used.
    const float dt = std::fabs(clock ? clock->getDelta() : 0.0f);
    // The vector runs from the hero to the actor because the returned rotation faces along its
    // opposite.
    eQuat q = calculateETargetingRotation(actor->getPos() - hero->getLocalPos(), dt);
    if (pitchInterpolationFactor > 0.0f)
    {
        ePoint3 d = hero->getLocalPos() - actor->getLocalPos();
        const float len = d.length();
        if (len > 0.0f)
            d = d / len;
        const float h = std::sqrt(d.x * d.x + d.y * d.y);
        // A hero straight above or below (or on the actor) gives no pitch.
        if (h > 0.005f)
        {
            // Zero for a hero at the same height and positive for one above: with h and d.z both
            // 0.707, atan2 gives -45 degrees and the quarter turn added makes it +45.
            const float pitch = std::atan2(-h, d.z) + 1.570796f;
            ePoint3 axis = q * ePoint3(1.0f, 0.0f, 0.0f);
            const float al = axis.length();
            if (al > 0.0f)
                axis = axis / al;
            const eQuat p(eAxisAngle(axis, eFloatToInt(pitch * kUnitsPerRadian), true));
            const eQuat r = q * p;
            eQuat blended;
            blended.slerp(q, r, pitchInterpolationFactor);
            q = blended;
        }
    }
    // Half of the remaining gap each update, the shorter way round.
    const eQuat c = actor->getRot();
    // q and -q are the same rotation. A negative dot product flips q, so the two halves add up
    // instead of cancelling. With a heading gap of 40 degrees and a step limit of 10, q lies 10
    // ahead and the actor turns 5.
    const float s = c.x * q.x + c.y * q.y + c.z * q.z + c.w * q.w >= 0.0f ? 0.5f : -0.5f;
    eQuat n(0.5f * c.x + s * q.x, 0.5f * c.y + s * q.y, 0.5f * c.z + s * q.z, 0.5f * c.w + s * q.w);
    // Averaging shortens the quaternion, to as little as 0.707 for unit inputs, so it is brought
    // back to unit length before it is stored.
    const float nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z + n.w * n.w);
    if (nl > 0.0f)
        n = eQuat(n.x / nl, n.y / nl, n.z / nl, n.w / nl);
    actor->localSRP.rotation = n;
    actor->dirtySphBound();
}
