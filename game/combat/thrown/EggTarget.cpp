/*
 * Holds the state that decides whether and where an actor can be aimed at. While the gadget runs
 * it stands in the throwers' shared list, but the searches there take it only once a message has
 * enabled it. A thrower marks its choice through setAsCurrentTarget, and update lets that mark
 * lapse unless it is renewed. Disabling and restarting both drop the marks, and a restart leaves
 * the target disabled. The aim point is worked out on each request from the node found in begin.
 */
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/MultiTargetThrower.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"

// All three classes share one handler, as the derived ones add no messages or properties.
E_TYPE_IMPL(eEggTarget, Gadget, 0x3BF45DCD, TYPE_CLASS, eEggTarget::handler, nullptr, 0)
E_TYPE_IMPL(eWaterTarget, eEggTarget, 0x3BFA6DCD, TYPE_CLASS, eEggTarget::handler, nullptr, 0)
// Its record's parent is the egg target: the registry does not count it as a
// water target.
E_TYPE_IMPL(eGloveTarget, eEggTarget, 0x3DEABEDF, TYPE_CLASS, eEggTarget::handler, nullptr, 0)

namespace
{
// The multi-target throwers' global list.
void joinTargetList(eEggTarget* t)
{
    eMultiTargetThrower::addTarget(t);
}
void leaveTargetList(eEggTarget* t)
{
    eMultiTargetThrower::removeTarget(t);
}
} // namespace

eEggTarget::eEggTarget()
    : _isCurrentTarget(false), _isEggTarget(false), _currentTime(0.0f), maxCurrentTime(5.0f), xOffset(0.0f),
      yOffset(0.0f), zOffset(0.0f), _offset(0.0f), offsetInLocal(false), _bone(nullptr), priority(1.0f),
      targetHorizontaly(true), _enabled(false)
{
}

int eEggTarget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eEggTarget T;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("maxCurrentTime", E_OFFSETOF(T, maxCurrentTime), 5.0f);
            e->enumMsg("setEnabled", nullptr);
            e->enumMsg("setDisabled", nullptr);
            e->enumMsg("setInvisible", nullptr);
            e->enumStatus("isEggTarget", nullptr);
            e->enumAutoBProp3("offsetInLocal", E_OFFSETOF(T, offsetInLocal), false);
            e->enumAutoFProp3("priority", E_OFFSETOF(T, priority), 0.0f);
            e->enumAutoFProp3("xOffset", E_OFFSETOF(T, xOffset), 0.0f);
            e->enumAutoFProp3("yOffset", E_OFFSETOF(T, yOffset), 0.0f);
            e->enumAutoFProp3("zOffset", E_OFFSETOF(T, zOffset), 0.0f);
            e->enumAutoBProp3("targetHorizontaly", E_OFFSETOF(T, targetHorizontaly), true);
            e->enumAutoSProp3("boneName", E_OFFSETOF(T, boneName), "");
        }
        return Gadget::handler(self, msg);
    }
    // self can be null, and then the messages below fall through to the base handler.
    eEggTarget* g = self ? static_cast<eEggTarget*>(static_cast<Gadget*>(self)) : nullptr;
    if (g && msg->equals("setEnabled"))
    {
        g->enableTarget(true);
        return 1;
    }
    if (g && msg->equals("setDisabled"))
    {
        g->enableTarget(false);
        return 1;
    }
    if (g && msg->equals("setInvisible"))
    {
        if (g->actor)
        {
            // Hides the actor and changes its collision flags but leaves the target's enabled
            // state alone; restart undoes both.
            g->actor->setVisible(false);
            g->actor->setNoCollisionFlags(255);
        }
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eEggTarget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    joinTargetList(this);
    _bone = actor;
    if (actor && !boneName.isEmpty())
    {
        eNode* n = actor->findNode(boneName);
        // A name that matches no transform leaves this null, and getTargetPos then aims at the
        // actor itself.
        _bone = n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n) : nullptr;
        if (!_bone)
        {
            actor->dump(logStream(), 0);
            error("no bone was found : '%s'. actor was dumped to log.", boneName.c_str());
        }
    }
    maxCurrentTime = s ? s->getFloatProp(this, "maxCurrentTime", 5.0f) : 5.0f;
    // Combined once here, so a later change to xOffset, yOffset or zOffset has no effect on the
    // aim until begin runs again.
    _offset = ePoint3(xOffset, yOffset, zOffset);
    offsetInLocal = s ? s->getBoolProp(this, "offsetInLocal", false) : false;
    priority = s ? s->getFloatProp(this, "priority", 1.0f) : 1.0f;
}

void eEggTarget::end(Actor* a, State* s)
{
    // Also takes this target out of each thrower's acquired list, so no raw pointer to it stays
    // there.
    leaveTargetList(this);
    Gadget::end(a, s);
}

int eEggTarget::getStatus(const eString& name, eObject* argument)
{
    if (name == "isEggTarget")
        return _isEggTarget;
    if (name == "isCurrentTarget")
        return _isCurrentTarget;
    return Gadget::getStatus(name, argument);
}

void eEggTarget::update(eAnimate* clock)
{
    _currentTime += clock ? clock->getDelta() : 0.0f;
    // The count runs whether marked or not, and marking sets it to zero. With the limit at 5 and a
    // delta of 1 the mark lapses on the fifth update. Only the mark goes; the thrower's own index
    // is not touched.
    if (_isCurrentTarget && _currentTime >= maxCurrentTime)
        _isCurrentTarget = false;
}

void eEggTarget::restart()
{
    enableTarget(false);
    _isCurrentTarget = false;
    _isEggTarget = false;
    if (actor)
    {
        // Takes back what "setInvisible" did.
        actor->setVisible(true);
        actor->setNoCollisionFlags(0);
    }
    _currentTime = 0.0f;
    _enabled = false;
}

// Marking an already marked target starts its time afresh, while clearing leaves the count as it
// is.
void eEggTarget::setAsCurrentTarget(bool on)
{
    _isCurrentTarget = on;
    if (on)
        _currentTime = 0.0f;
}

void eEggTarget::setAsEggTarget(bool on)
{
    _isEggTarget = on;
}

void eEggTarget::enableTarget(bool on)
{
    _enabled = on;
    if (!on)
    {
        // A disabled target keeps neither mark, so both are dropped through the virtual setters,
        // which a derived class may extend.
        setAsCurrentTarget(false);
        setAsEggTarget(false);
    }
}

ePoint3 eEggTarget::getTargetPos()
{
    eTransform* node = _bone ? _bone : actor;
    if (!node)
        return _offset;
    // An offset of (0, -10, 0) is ten units ahead of the node when local, whichever way it turns;
    // otherwise it is ten units along the world's negative Y. The node's scale is not applied.
    if (offsetInLocal)
        return node->worldSRP.position + node->worldSRP.rotation * _offset;
    return node->worldSRP.position + _offset;
}

void eGloveTarget::restart()
{
    eEggTarget::restart();
    // The pointer is not counted, so it is dropped here rather than carried over to a projectile
    // that may be gone.
    _bullet = nullptr;
}
