/*
 * Lets an actor pick up an object from the shared pool, carry it in a hand node, aim it and throw
 * it. takeObjectNow fills the carried slot, and from then on postUpdate draws the object to the
 * hand. startAim restarts the aim clock that update advances, while throwObject merely leaves a
 * request. postUpdate launches the object once that clock has reached startFrame, by sending it a
 * fixed series of messages. The target is chosen afresh at launch, by the same search that drives
 * the indicator during carrying.
 */
#include "game/combat/smashing/ObjectThrower.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/anim/Animate.h"
#include "engine/core/Array.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/smashing/ObjectThrowerPool.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"

#include <cmath>

E_TYPE_IMPL(eObjectThrower, Gadget, 0x2F0F0, TYPE_CLASS, &eObjectThrower::handler, nullptr, 0)

namespace
{
const char* const kDefaultHand = "reka";
// The pick search starts above any squared distance a level holds.
constexpr float kFarAway = 3.37e38f;
// A target at this distance or farther is never aimed at.
constexpr float kTargetRange = 1000000.0f;
// atan2 answers in radians, while autoAimingAngle is in degrees.
constexpr float kDegrees = 180.0f / 3.14159265358979f;

eObjectThrower* throwerOf(eObject* self)
{
    return static_cast<eObjectThrower*>(static_cast<Gadget*>(self));
}

// A plain message with no sender, as a script's own send would arrive.
void tell(eObject* target, const char* name)
{
    eMsg m{eString(name)};
    target->vhandler(&m);
}
} // namespace

eObjectThrower::eObjectThrower()
    : _carryTime(-1.0f), _carryStartPos(0.0f), _carryStartRot(eQuat::identityQuat), _aiming(false), setMaxTime(2.0f),
      _aimTime(0.0f), startFrame(0.0f), _throwRequested(false), _powerL(0.0f), _powerZ(0.0f), _hand(nullptr),
      _handName(kDefaultHand), catchDist(80.0f), autoAimingAngle(15.0f), _registered(false)
{
}

// Covers a gadget destroyed without end: the application would otherwise go on calling a freed
// object. The application itself may already be gone, hence the second test.
eObjectThrower::~eObjectThrower()
{
    if (_registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

// Static, so self may be null, and then only "enum" and the base's messages are served. The
// methods listed with enumMethod are not dispatched in the chain below.
int eObjectThrower::handler(eObject* self, eMsg* msg)
{
    typedef eObjectThrower T;
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            const eTypeInfo* t = &_TypeInfo;
            e->enumEvent("timeOut", nullptr);
            e->enumAutoFProp3("setMaxTime", E_OFFSETOF(T, setMaxTime), 2.0f);
            e->enumAutoFProp3("startFrame", E_OFFSETOF(T, startFrame), 0.0f);
            enumMethod<&T::isCarryingThrowable>(e, "isCarryingThrowable", t);
            enumMethod<&T::isObjectNearHand>(e, "isObjectNearHand", t);
            enumMethod<&T::isObjectInFront>(e, "isObjectInFront", t);
            enumMethod<&T::takeObjectNow>(e, "takeObjectNow", t);
            e->enumMsg("startAim", nullptr);
            e->enumMsg("throw", nullptr);
            e->enumMsg("lookAtPartner", nullptr);
            e->enumMsg("detachObject", nullptr);
            e->enumMsg("sendMsgToCarriedObject", &eString2::_TypeInfo);
            e->enumAutoSProp3("handName", E_OFFSETOF(T, _handName), kDefaultHand);
            e->enumEvent("objectThrowed", nullptr);
            e->enumAutoFProp3("catchDist", E_OFFSETOF(T, catchDist), 80.0f);
            e->enumAutoFProp3("autoAimingAngle", E_OFFSETOF(T, autoAimingAngle), 15.0f);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eObjectThrower* g = throwerOf(self);
    if (msg->equals("startAim"))
        g->startAim();
    else if (msg->equals("throw"))
        g->throwObject();
    else if (msg->equals("lookAtPartner"))
        g->lookAtPartner();
    else if (msg->equals("detachObject"))
        g->detachObject();
    else if (msg->equals("sendMsgToCarriedObject"))
    {
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        // A value of another type is dropped without a word, yet the message still counts as
        // handled and answers 1.
        if (v && v->instanceOf(&eString2::_TypeInfo))
            g->sendMsgToCarriedObject(static_cast<eString2*>(v)->value);
    }
    else
        return Gadget::handler(self, msg);
    return 1;
}

// ---------------------------------------------------------------------------
// Lifecycle

void eObjectThrower::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    // The flag keeps a repeated begin from registering the callback twice.
    if (eApplication::_Current && !_registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        _registered = true;
    }
    // Has to come before the search below, which uses the name. Without a state the name already
    // held is kept.
    if (state)
        _handName = state->getStringProp(this, "handName", eString(kDefaultHand));
    eNode* hand = a ? findNodeByNameAndType(a, _handName, &eTransform::_TypeInfo) : nullptr;
    _hand = static_cast<eTransform*>(hand);
    // The gadget stays usable without a hand, but takeObjectNow then refuses every pickup.
    if (!_hand)
        error("no hand node named: '%s'", _handName.c_str());
    _throwRequested = false;
    _aiming = false;
}

void eObjectThrower::end(Actor* a, State* state)
{
    if (_registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    // Cleared so that a later begin registers again and the destructor does not remove the
    // callback a second time.
    _registered = false;
    Gadget::end(a, state);
}

void eObjectThrower::restart()
{
    _throwableObject = nullptr;
    _throwRequested = false;
    _aiming = false;
    // A value that is not positive keeps setObjectPositionIfLinked from moving anything;
    // takeObjectNow sets it to 0 to begin a carry.
    _carryTime = -1.0f;
    _powerL = _powerZ = 0.0f;
    _targetIndicator = nullptr;
}

void eObjectThrower::update(eAnimate* clock)
{
    // The clock also runs with empty hands, and only startAim sets it back. A throw without
    // startAim is therefore measured from the last one.
    _aimTime += clock ? clock->getDelta() : 0.0f;
    if (!carried())
        return;
    sendEventsToObject();
    updateTargetIndicators();
}

void eObjectThrower::sendEventsToObject()
{
    // _aiming is not cleared here, so once setMaxTime is reached "timeOut" goes out on every
    // update with an object in hand, until a throw, a detach or a restart ends the aiming.
    if (_aiming && _aimTime >= setMaxTime && actor)
        sendv(actor, "timeOut");
}

void eObjectThrower::postUpdate()
{
    Actor* o = carried();
    if (!o)
        return;
    // Placed before the launch test, so that on the frame of the throw the object is first brought
    // to the hand's present placement.
    setObjectPositionIfLinked();
    // An early request waits: with startFrame 5 and a throw asked for at 3, the object is held
    // until the clock reaches 5.
    if (!(_aimTime >= startFrame && _throwRequested))
        return;
    // The object's script runs inside each of these and may free the
    // object: the rest go only while it lives.
    eWeakHandle<Actor> held;
    held = o;
    tell(o, "prepareToFly");
    if (held.get())
        sendr(o, "eagle", actor);
    if (held.get())
        sendr(o, "position", _hand);
    // Sent even when no target qualifies, then with null, so the receiver can tell that there is
    // nothing to aim at.
    if (held.get())
        sendr(o, "aim_to", getBestTarget());
    if (held.get())
        sendf(o, "powerL", _powerL);
    if (held.get())
        sendf(o, "powerZ", _powerZ);
    if (held.get())
        tell(o, "startFly");
    // The slot is emptied before "objectThrowed" is sent, so a script that takes the next object
    // in answer does not have it wiped here. Resetting the powers makes the values of
    // lookAtPartner serve for one throw.
    _throwableObject = nullptr;
    _throwRequested = false;
    _powerL = _powerZ = 0.0f;
    delayedHideTargetIndicator();
    if (actor)
        tell(actor, "objectThrowed");
}

// ---------------------------------------------------------------------------
// Carrying

void eObjectThrower::setObjectPositionIfLinked()
{
    Actor* o = carried();
    if (!o || !_hand)
        return;
    // On the first call after a pickup the time is 0 and the object stays put; only the clock
    // moves on.
    if (_carryTime > 0.0f)
    {
        // The object glides to the hand over 3 units of scene time: at 1.5 it is halfway between
        // its starting placement and where the hand is now. From 3 on it copies the hand exactly.
        // World values go into the local placement, which suits an object whose parent adds no
        // transform.
        const float t = _carryTime / 3.0f;
        const ePoint3 handPos = _hand->worldSRP.position;
        const eQuat handRot = _hand->worldSRP.rotation;
        if (t >= 1.0f)
        {
            o->localSRP.position = handPos;
            o->localSRP.rotation = handRot;
        }
        else
        {
            o->localSRP.position = _carryStartPos + (handPos - _carryStartPos) * t;
            o->localSRP.rotation.slerp(_carryStartRot, handRot, t);
        }
        o->dirtySphBound();
    }
    eScene* s = eScene::current();
    _carryTime += s ? s->anim.getDelta() : 0.0f;
}

bool eObjectThrower::takeObjectNow()
{
    if (!_hand)
        return false;
    Actor* o = pickBestObject(_hand->worldSRP.position);
    if (!o)
        return false;
    // The object can refuse by answering anything but 1. Nothing has changed by then, and the next
    // nearest object is not tried.
    if (sendr(o, "start_carrying", _hand) != 1)
        return false;
    _throwableObject = o;
    // A throw asked for with empty hands stays pending, and without this line the new object would
    // be launched by it.
    _throwRequested = false;
    _carryTime = 0.0f;
    // Read after "start_carrying", so the glide begins from whatever placement the object's own
    // handler has left.
    _carryStartPos = o->localSRP.position;
    _carryStartRot = o->localSRP.rotation;
    return true;
}

Actor* eObjectThrower::pickBestObject(const ePoint3& p)
{
    Actor* best = nullptr;
    float bestS = kFarAway;
    const eArray<Actor*>& pool = theObjectThrowerPool.objects;
    for (int i = 0; i < pool.length(); ++i)
    {
        Actor* a = pool[i];
        if (!a)
            continue;
        const ePoint3 q = a->worldSRP.position;
        // Height counts for a fifth, so objects well above or below the point are still found.
        // With catchDist 80, one 300 units straight above scores 60 and is in reach, while one 81
        // units to the side is not.
        const float dx = q.x - p.x, dy = q.y - p.y, dz = (q.z - p.z) / 5.0f;
        const float s = dx * dx + dy * dy + dz * dz;
        if (s < bestS)
        {
            bestS = s;
            best = a;
        }
    }
    // Both sides are squared, which saves a root. An empty pool leaves best null, and of two
    // equally near objects the earlier in the pool wins.
    return best && bestS <= catchDist * catchDist ? best : nullptr;
}

bool eObjectThrower::isCarryingThrowable() { return carried() != nullptr; }

bool eObjectThrower::isObjectNearHand() { return _hand && pickBestObject(_hand->worldSRP.position); }

// Searches round a point d ahead of the actor, not along the way to it. For an unscaled actor, d =
// 100 and catchDist 80 cover objects from 20 to 180 units straight ahead at its own height.
bool eObjectThrower::isObjectInFront(float d)
{
    if (!actor)
        return false;
    // The actor faces -y.
    return pickBestObject(actor->localSRP * ePoint3(0.0f, -d, 0.0f)) != nullptr;
}

void eObjectThrower::detachObject()
{
    // The object hears "crash" while it is still in the slot; afterwards the gadget no longer
    // knows it.
    if (Actor* o = carried())
        sendv(o, "crash");
    _throwableObject = nullptr;
    _throwRequested = false;
    _aiming = false;
}

void eObjectThrower::sendMsgToCarriedObject(const eString& name)
{
    if (Actor* o = carried())
        tell(o, name.c_str());
}

// ---------------------------------------------------------------------------
// Aiming

void eObjectThrower::startAim()
{
    // Restarted before the check, so even a call with empty hands sets the clock back.
    _aimTime = 0.0f;
    Actor* o = carried();
    if (!o)
    {
        warn("startAim() called, but no _throwableObject present.");
        return;
    }
    sendr(o, "start_aiming", this);
    // Aiming anew cancels a throw that was requested but not yet carried out.
    _throwRequested = false;
    _aiming = true;
}

// Only notes the wish. The launch happens in postUpdate, so the script may call this at any point
// of the frame.
void eObjectThrower::throwObject()
{
    _aiming = false;
    _throwRequested = true;
}

bool eObjectThrower::checkCone(ePoint3 d)
{
    if (!actor)
        return false;
    const ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    const float a = std::atan2(f.y, f.x) * kDegrees;
    const float b = std::atan2(d.y, d.x) * kDegrees;
    const float e = std::fabs(b - a);
    // Compares headings in the ground plane; height is ignored. The second test handles the jump
    // at 180 degrees: facing 175 with the target at -175 gives 350, which is above 345 and so
    // within 15 degrees.
    return e < autoAimingAngle || e > 360.0f - autoAimingAngle;
}

eEggTarget* eObjectThrower::getBestTarget() { return getBestTarget(eMultiTargetThrower::_Targets); }

eEggTarget* eObjectThrower::getBestTarget(const eArray<eEggTarget*>& targets)
{
    if (!actor)
        return nullptr;
    eEggTarget* best = nullptr;
    float bestDist = kTargetRange;
    for (int i = 0; i < targets.length(); ++i)
    {
        eEggTarget* t = targets[i];
        Actor* owner = t ? t->getActor() : nullptr;
        // A null target gives a null owner, so the first test also guards the later uses of t. The
        // actor's own target is left out.
        if (!owner || !owner->isEnabled() || !t->isEnabled() || owner == actor || !isTargetVisible(owner))
            continue;
        const ePoint3 d = t->getTargetPos() - actor->worldSRP.position;
        if (!checkCone(d))
            continue;
        // The distance includes height, although the cone does not. Of equally near targets the
        // first in the list wins.
        const float dist = d.length();
        if (dist < bestDist)
        {
            bestDist = dist;
            best = t;
        }
    }
    return best;
}

void eObjectThrower::updateTargetIndicators()
{
    eEggTarget* t = getBestTarget();
    if (t == indicated())
        return;
    // Messages go out only when the choice changes. The old indicator must be hidden first, as
    // hiding clears the slot that showing fills.
    hideTargetIndicator();
    showTargetIndicator(t);
}

void eObjectThrower::showTargetIndicator(eEggTarget* t)
{
    _targetIndicator = t;
    if (t && t->getActor())
        sendv(t->getActor(), "showTargetIndicator");
}

void eObjectThrower::hideTargetIndicator()
{
    eEggTarget* t = indicated();
    if (t && t->getActor())
        sendv(t->getActor(), "hideTargetIndicator");
    _targetIndicator = nullptr;
}

// Used at launch in place of the immediate hide. Emptying the slot means a later change of target
// sends this one no second message.
void eObjectThrower::delayedHideTargetIndicator()
{
    eEggTarget* t = indicated();
    if (t && t->getActor())
        sendv(t->getActor(), "delayedHideTargetIndicator");
    _targetIndicator = nullptr;
}

void eObjectThrower::lookAtPartner()
{
    // A second player slot without an actor counts as no second player.
    Actor* p0 = theMPGame.numPlayers >= 2 ? theMPGame.getPlayer(0) : nullptr;
    Actor* p1 = theMPGame.numPlayers >= 2 ? theMPGame.getPlayer(1) : nullptr;
    // An actor that is neither player gets the first player as partner.
    Actor* partner = actor && actor == p0 ? p1 : p0;
    if (!actor || !_hand || !p0 || !p1 || !partner)
    {
        // Without a partner the throw goes straight on with fixed powers, and the actor is not
        // turned.
        _powerL = 200.0f;
        _powerZ = 0.0f;
        return;
    }
    // The hand is taken in the actor's own frame before the turn, so that its place after the turn
    // can be worked out below without waiting for the hand node to be updated.
    const ePoint3 h = actor->localSRP.inverse() * _hand->worldSRP.position;
    const ePoint3 d = partner->worldSRP.position - actor->worldSRP.position;
    // The direction is negated because the actor faces -y.
    const float toPartner[2] = {-d.x, -d.y};
    actor->localSRP.rotation = buildYawQuatFromDir2D(toPartner);
    actor->dirtySphBound();
    const ePoint3 w = actor->localSRP * h;
    const ePoint3 target = partner->worldSRP.position + ePoint3(0.0f, 0.0f, 200.0f);
    // Measured from the hand, which sits off the actor's axis, to a point 200 above the partner's
    // origin. The second turn lines the actor up with this path instead of the line between the
    // two origins.
    const ePoint3 v = target - w;
    const float toTarget[2] = {-v.x, -v.y};
    actor->localSRP.rotation = buildYawQuatFromDir2D(toTarget);
    actor->dirtySphBound();
    // Copied at once so that code reading the world placement in this frame sees the turn. It
    // holds for an actor whose parent adds no transform.
    actor->worldSRP = actor->localSRP;
    const float horizontal = std::sqrt(v.x * v.x + v.y * v.y);
    // The horizontal power is the distance itself, but at least 60; the vertical one is the height
    // difference and may be negative. For v = (30, 40, 150) the distance is 50, so the powers are
    // 60 and 150.
    _powerL = horizontal > 60.0f ? horizontal : 60.0f;
    _powerZ = v.z;
}
