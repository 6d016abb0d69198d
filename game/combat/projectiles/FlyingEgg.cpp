/*
 * Moves an egg through the states kept in _flyState, which messages set and update acts on.
 * Target, eagle and orientation can be sent to the gadget or to its actor, and both routes end in
 * the same functions. Velocity is handed from state to state: measured while carried, joined with
 * the push while released, then reduced to a direction while flying. Each update works out the new
 * position first, tests for collision there, and writes it to the actor last.
 */
#include "game/combat/projectiles/FlyingEgg.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/ProjectileMath.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eFlyingEgg, Gadget, 0x3BF45DDF, TYPE_CLASS, eFlyingEgg::handler, nullptr, 0)

namespace
{
const ePoint3 kAxisX(1.0f, 0.0f, 0.0f);
const ePoint3 kAxisZ(0.0f, 0.0f, 1.0f);

// The egg's sphere: every actor it meets hears "touch" from the egg.
class EggSphereIsect : public eSphereIsectAction
{
public:
    EggSphereIsect(float r, const ePoint3& c, Actor* egg) : eSphereIsectAction(r, c), egg(egg) {}

    int isectActor(ePivot* a) override
    {
        // Cleared so that contact tells about this actor alone; otherwise, after one hit, each
        // later actor would get "touch" as well. The earlier result is merged back below: a hit
        // before and a miss now still leave 1.
        const unsigned char before = contact;
        contact = 0;
        const int r = eSphereIsectAction::isectActor(a);
        if (contact && egg && a != egg)
            egg->sendv(a, "touch");
        contact = before || contact ? 1 : 0;
        return r;
    }

    Actor* egg;
};

eRefCounter* valueOf(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}

eFlyingEgg* eggOf(eObject* self)
{
    return static_cast<eFlyingEgg*>(static_cast<Gadget*>(self));
}

int onAimTo(eObject* self, eMsg* msg)
{
    eRefCounter* v = valueOf(msg);
    eggOf(self)->setTarget(v && v->instanceOf(&eEggTarget::_TypeInfo) ? static_cast<eEggTarget*>(v) : nullptr);
    return -1;
}

int onEagle(eObject* self, eMsg* msg)
{
    eRefCounter* v = valueOf(msg);
    eggOf(self)->setEagle(v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr);
    return -1;
}

int onOrientation(eObject* self, eMsg* msg)
{
    eRefCounter* v = valueOf(msg);
    // Copies the world rotation as it is now; later turns of that transform are not followed. A
    // wrong or absent value keeps the old rotation, whereas for the target and the eagle it clears
    // them.
    if (v && v->instanceOf(&eTransform::_TypeInfo))
        eggOf(self)->_orientation = static_cast<eTransform*>(v)->worldSRP.rotation;
    return -1;
}

float hypot2(float x, float y)
{
    return std::sqrt(x * x + y * y);
}
} // namespace

eFlyingEgg::eFlyingEgg()
    : _flyState(IDLE), _orientation(eQuat::identityQuat), _speed(0.0f), maxVelocity(400.0f), acceleration(10.0f),
      _zVelocity(0.0f), startZVelocity(400.0f), endZVelocity(400.0f), extraVelocity(400.0f), _releaseTimer(0.0f),
      releaseTime(100.0f), _dt(0.0f), _lastPos(0.0f), _velocity(0.0f), autoTargeting(false), maxDistance(10000.0f),
      _worldCollision(false)
{
}

int eFlyingEgg::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eFlyingEgg T;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("release", nullptr);
            e->enumMsg("fly", &eFloat::_TypeInfo);
            e->enumMsg("stop", nullptr);
            e->enumMsg("setVisible", nullptr);
            e->enumMsg("setInvisible", nullptr);
            e->enumEvent("released", nullptr);
            e->enumStatus("anyWorldCollision", nullptr);
            e->enumAutoFProp3("acceleration", E_OFFSETOF(T, acceleration), 10.0f);
            e->enumAutoFProp3("maxVelocity", E_OFFSETOF(T, maxVelocity), 400.0f);
            e->enumAutoFProp3("releaseTime", E_OFFSETOF(T, releaseTime), 100.0f);
            e->enumAutoFProp3("extraVelocity", E_OFFSETOF(T, extraVelocity), 400.0f);
            e->enumAutoFProp3("startZVelocity", E_OFFSETOF(T, startZVelocity), 400.0f);
            e->enumAutoFProp3("endZVelocity", E_OFFSETOF(T, endZVelocity), 400.0f);
            e->enumAutoFProp3("maxDistance", E_OFFSETOF(T, maxDistance), 10000.0f);
            e->enumAutoBProp3("autoTargeting", E_OFFSETOF(T, autoTargeting), false);
            // What a thrower tells the projectile's actor, also as the
            // gadget's messages, so that a carrier's script can drop or
            // aim it without a thrower.
            e->enumMsg("aim_to", &eEggTarget::_TypeInfo);
            e->enumMsg("eagle", &Actor::_TypeInfo);
            e->enumMsg("orientation", &eTransform::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    eFlyingEgg* g = self ? eggOf(self) : nullptr;
    if (!g)
        return Gadget::handler(self, msg);
    if (msg->equals("release"))
    {
        g->_releaseTimer = 0.0f;
        g->_flyState = RELEASED;
        g->_zVelocity = g->startZVelocity;
        return 1;
    }
    if (msg->equals("fly"))
    {
        float f = 0.0f;
        eGetMessageNumber(msg, f);
        // FLYING_AT_TARGET needs both a non-zero number and a live target: "fly" with 1 after the
        // target was freed gives FLYING.
        g->_flyState = f != 0.0f && g->_target.get() ? FLYING_AT_TARGET : FLYING;
        return 1;
    }
    if (msg->equals("stop"))
    {
        g->_flyState = IDLE;
        return 1;
    }
    if (msg->equals("setVisible"))
    {
        if (g->actor)
        {
            g->actor->setNoCollisionFlags(0);
            g->actor->setVisible(true);
        }
        // Showing the egg also ends a flight, so it goes back to measuring the velocity it is
        // carried with. Hiding it leaves _flyState alone.
        g->_flyState = IDLE;
        return 1;
    }
    if (msg->equals("setInvisible"))
    {
        if (g->actor)
            g->actor->setVisible(false);
        return 1;
    }
    if (msg->equals("albox"))
    {
        eRefCounter* v = valueOf(msg);
        g->_albox = v && v->instanceOf(&eALBox::_TypeInfo) ? static_cast<eALBox*>(v) : nullptr;
        return 1;
    }
    if (msg->equals("aim_to"))
    {
        onAimTo(self, msg);
        return 1;
    }
    if (msg->equals("eagle"))
    {
        onEagle(self, msg);
        return 1;
    }
    if (msg->equals("orientation"))
    {
        onOrientation(self, msg);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eFlyingEgg::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (actor)
    {
        actor->addListener(this, &onAimTo, "aim_to", &eEggTarget::_TypeInfo);
        actor->addListener(this, &onEagle, "eagle", &Actor::_TypeInfo);
        actor->addListener(this, &onOrientation, "orientation", &eTransform::_TypeInfo);
        _albox = actor->getALBox();
    }
    _flyState = IDLE;
}

void eFlyingEgg::restart()
{
    _flyState = IDLE;
    _target = nullptr;
    _speed = 0.0f;
    _releaseTimer = 0.0f;
    if (!actor)
        return;
    _albox = actor->getALBox();
    if (Actor* eagle = _eagle.get())
    {
        actor->localSRP.position = actor->worldSRP.position = eagle->worldSRP.position;
        actor->dirtySphBound();
    }
}

int eFlyingEgg::getStatus(const eString& name, eObject* argument)
{
    if (name == "anyWorldCollision")
        return anyWorldCollision();
    return Gadget::getStatus(name, argument);
}

bool eFlyingEgg::anyWorldCollision()
{
    Actor* eagle = _eagle.get();
    // Being too far from the eagle counts as a collision too, so a shot that meets nothing still
    // reports an end: with maxDistance 10000, a distance of 10001 answers true. Without an eagle,
    // only the last update's sphere test counts.
    if (eagle && actor && (actor->worldSRP.position - eagle->worldSRP.position).length() > maxDistance)
        return true;
    return _worldCollision;
}

void eFlyingEgg::setTarget(eEggTarget* t)
{
    _target = t;
    if (t)
        t->setAsEggTarget(true);
}

void eFlyingEgg::update(eAnimate* clock)
{
    if (!actor)
        return;
    const float dt = clock ? clock->getDelta() : 0.0f;
    _dt = dt;
    const ePoint3 p = actor->worldSRP.position;
    ePoint3 n = p;
    eEggTarget* target = _target.get();

    // Checked before the states are handled, so a target that lost its mark changes the flight in
    // this same update.
    if (target && !target->_isEggTarget && _flyState == FLYING_AT_TARGET)
        _flyState = FLYING;

    if (_flyState == IDLE)
    {
        // A paused clock has no velocity to measure.
        if (dt > 0.0f)
        {
            _velocity = (p - _lastPos) / dt;
            _speed = _velocity.length();
        }
        _lastPos = p;
    }
    else if (_flyState == RELEASED)
    {
        _releaseTimer += dt;
        // A release time of 0 is over at once.
        float z = releaseTime > 0.0f
                      ? startZVelocity + _releaseTimer * (endZVelocity - startZVelocity) / releaseTime
                      : endZVelocity;
        // Keeps the blend from running past its end, since this state lasts until a message
        // changes it. From 400 to 200 over 100, time 50 gives 300, while time 150 gives 100 and is
        // raised to 200.
        if (z < endZVelocity)
            z = endZVelocity;
        else if (z > startZVelocity)
            z = startZVelocity;
        _zVelocity = z;
        // In the egg's own space forward is -Y and down is -Z, so a positive z drops it, and both
        // parts turn with _orientation. The inherited _velocity is already in world space and is
        // added unrotated.
        const ePoint3 w = _orientation * ePoint3(0.0f, -extraVelocity, -z);
        const ePoint3 m = _velocity + w;
        n = p + m * dt;
        actor->localSRP.rotation = actor->worldSRP.rotation = _orientation;
        actor->dirtySphBound();
        // Only the horizontal part becomes the starting speed of FLYING, so the drop does not make
        // the launch faster: m of (300, -400, -900) gives 500.
        _speed = hypot2(m.x, m.y);
        if (_releaseTimer >= releaseTime)
        {
            _velocity = m;
            eMsg released{eString("released")};
            // _flyState is read again after this. If a script answers with "fly" during the send,
            // the sphere test runs in this same update; if it answers with "stop", the new
            // position is not written.
            send(actor, &released);
        }
    }
    else if (_flyState == FLYING)
    {
        _speed += acceleration * dt;
        if (_speed < 0.0f)
            _speed = 0.0f;
        else if (_speed > maxVelocity)
            _speed = maxVelocity;
        // Only the direction is kept, as _speed holds the magnitude. The branches below leave
        // either a unit vector or one update's step in _velocity, and this evens out the
        // difference next time.
        _velocity = _velocity.normalize();
        ePoint3 u = _velocity;
        if (target && autoTargeting && target->_isEggTarget)
        {
            const ePoint3 g = (target->getTargetPos() - p).normalize();
            // A quarter of the new direction comes from the target on each update, whatever dt is,
            // so the egg curves instead of snapping round: flying along (0, -1, 0) with the target
            // along (1, 0, 0), it turns about 18 degrees.
            u = (u * 0.75f + g * 0.25f).normalize();
            _velocity = u * _speed * dt;
            n = p + _velocity;
        }
        else
            n = p + (_orientation * ePoint3(0.0f, -_speed, 0.0f)) * dt;

        // Turned along the motion; the constants are the egg's own.
        const ePoint3 v = _velocity;
        eQuat q = _orientation;
        const float h = hypot2(v.x, v.y);
        // The added angles make the model's -Y face the motion. For v of (0, -1, 0) the heading
        // comes to about 6.28, a full turn, and the pitch to about 0, so the model stays unturned.
        if (h > 0.001f)
            q = eBinaryRotation(kAxisZ, 3.14f + std::atan2(v.x, v.y));
        if (v.length() > 0.001f)
            q = eBinaryRotation(kAxisX, 1.57f + std::atan2(-h, v.z)) * q;
        _orientation = q;
        actor->localSRP.rotation = actor->worldSRP.rotation = q;
        actor->dirtySphBound();
    }

    _worldCollision = false;
    eALBox* box = _albox.get();
    if (_flyState >= FLYING && box)
    {
        // Tests only the place the egg is about to reach, not the path to it. At speed 400 and a
        // dt of 1 the centres lie 400 apart, so spheres of 200 just meet. The eagle is ignored, or
        // the egg would hit its own carrier at launch.
        EggSphereIsect q(200.0f, n, actor);
        q.setNoCollideMask(0x80);
        q.ignoreNode = _eagle.get();
        q.iterateColliders(box);
        if (q.isCollision())
        {
            _worldCollision = true;
            // The hit may have freed the target.
            target = _target.get();
            // Taking the mark off stops the steering from the next update on. The hit itself does
            // not change _flyState: the egg flies on until a message stops it.
            if (target && target->_isEggTarget)
                target->setAsEggTarget(false);
        }
    }

    // An idle egg is placed by its carrier, so its position is left alone here.
    if (_flyState != IDLE)
    {
        actor->localSRP.position = actor->worldSRP.position = n;
        actor->dirtySphBound();
    }
}
