/*
 * Hands out named navigation points to agents and tells them when they arrive. Points are
 * registered with the one manager; an agent asks it for a free point by name, checks that it can
 * be reached and sends its actor there with "trackerGoto". Locks are separate: goToTarget skips
 * locked points but takes no lock itself, so the script has to call lockTarget. Agents hold
 * counted references to their points, and the registered flag tells them when the manager has
 * dropped one.
 */
#include "game/riding/AutonomusAgent.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eAutonomusAgentManager, Gadget, 0x76A27D2, TYPE_CLASS, eAutonomusAgentManager::handler, nullptr, 0)
E_TYPE_IMPL(eAutonomusAgent, Gadget, 0x7A730D2, TYPE_CLASS, eAutonomusAgent::handler, nullptr, 0)

eAutonomusAgentManager::Hooks eAutonomusAgentManager::_Hooks;

// The manager every agent asks. It lives as long as the program; the game's
// package registration makes it a global gadget, so it begins, restarts
// and ends with every level.
eAutonomusAgentManager theAAManager;

eAATarget::eAATarget(const eString& n, eTransform* t) : name(n), node(t), locked(false), registered(true) {}

eAATarget::~eAATarget() = default;

// --- The manager ---------------------------------------------------------

eAutonomusAgentManager::eAutonomusAgentManager()
{
    setName("theAAManager");
}

eAutonomusAgentManager::~eAutonomusAgentManager()
{
    dropTargets();
}

int eAutonomusAgentManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eAutonomusAgentManager::empty>(e, "empty", t);
        enumMethod<&eAutonomusAgentManager::addTarget>(e, "addTarget", t);
        enumMethod<&eAutonomusAgentManager::registerAgent>(e, "registerAgent", t);
    }
    return Gadget::handler(self, msg);
}

void eAutonomusAgentManager::begin(Actor*, State*) {}
void eAutonomusAgentManager::end(Actor*, State*) {}
void eAutonomusAgentManager::update(eAnimate*) {}

// The flag is cleared before the list is emptied, because an agent may still hold a point;
// liveTarget sees the flag and lets go. Without it the agent would go on with a point the manager
// no longer knows.
void eAutonomusAgentManager::dropTargets()
{
    for (eRef<eAATarget>& t : targets)
        if (t)
            t->registered = false;
    targets.empty();
}

// Unlike empty, this keeps the registered agents.
void eAutonomusAgentManager::restart()
{
    dropTargets();
}

void eAutonomusAgentManager::empty()
{
    dropTargets();
    agents.empty();
}

// A point is accepted when the boundary hook leaves its x and y exactly as they were and the
// height differs by less than MAX_HEIGHT; otherwise it is left out with a warning. Without the
// hook R is 0 and H is just the lift. Several points may share a name, and getFreeTarget then
// picks among them.
void eAutonomusAgentManager::addTarget(eString name, eTransform* node)
{
    if (!node)
        return;
    const ePoint3 p = node->worldSRP.position;
    ePoint3 q = p;
    if (_Hooks.moveToBoundary)
        _Hooks.moveToBoundary(q, p);
    q.z += SURFACE_LIFT;
    const float R = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
    const float H = std::fabs(q.z - p.z);
    if (R == 0.0f && H < MAX_HEIGHT)
        targets.add(eRef<eAATarget>(new eAATarget(name, node)));
    else
        warningf(" Navi point %s is out of boundaty ! R = %.1f, H = %.1f", node->getName().c_str(), double(R),
                 double(H));
}

void eAutonomusAgentManager::registerAgent(Actor* agent)
{
    agents.add(agent);
}

eAATarget* eAutonomusAgentManager::getFreeTarget(const eString& name)
{
    // Candidates in registration order; the count first, so that the
    // common case builds no list.
    int count = 0;
    for (const eRef<eAATarget>& t : targets)
        count += !t->locked && t->name == name;
    if (count == 0)
        return nullptr;
    // With 3 candidates and a random value of 0.5 the product is 49999.5, cut to 49999, and the
    // remainder 1 picks the second one. The return for a count of 0 above also keeps this from
    // dividing by zero.
    const int pick = eFloatToInt(99999.0f * eRnd::ranf()) % count;
    int k = 0;
    // The short circuit matters: k moves on just for points that pass the same test as in the
    // count.
    for (const eRef<eAATarget>& t : targets)
        if (!t->locked && t->name == name && k++ == pick)
            return t.get();
    return nullptr;
}

// A lock records no owner, so any agent holding the point can release it.
void eAutonomusAgentManager::lockTarget(eAATarget* t)
{
    if (t)
        t->locked = true;
}

void eAutonomusAgentManager::unlockTarget(eAATarget* t)
{
    if (t)
        t->locked = false;
}

// --- The agent -----------------------------------------------------------

eAutonomusAgent::eAutonomusAgent() : moving(false) {}

eAutonomusAgent::~eAutonomusAgent() = default;

int eAutonomusAgent::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eAutonomusAgent::goToTarget>(e, "goToTarget", t);
        enumMethod<&eAutonomusAgent::unlockTarget>(e, "unlockTarget", t);
        enumMethod<&eAutonomusAgent::lockTarget>(e, "lockTarget", t);
        e->enumEvent("targetReached", nullptr);
        enumMethod<&eAutonomusAgent::destinationReached>(e, "destinationReached", t);
    }
    return Gadget::handler(self, msg);
}

// The other methods go through here instead of reading target, so a point dropped by the manager
// is never locked, unlocked or reported as reached.
eAATarget* eAutonomusAgent::liveTarget()
{
    if (target && !target->registered)
        target = nullptr;
    return target.get();
}

void eAutonomusAgent::restart()
{
    Gadget::restart();
    target = nullptr;
}

void eAutonomusAgent::update(eAnimate*) {}

bool eAutonomusAgent::goToTarget(eString name)
{
    eAATarget* t = theAAManager.getFreeTarget(name);
    if (!t || !actor)
        return false;
    const ePoint3 from = actor->worldSRP.position;
    const ePoint3 to = t->node->worldSRP.position;
    // Without the isReachable hook no point counts as reachable and the agent stays where it is.
    if (eAutonomusAgentManager::_Hooks.isReachable && eAutonomusAgentManager::_Hooks.isReachable(from, to))
    {
        // Sending runs other code, which may make the manager drop its points; this reference
        // keeps t alive until it is stored. The agent's own fields are set after the send, so they
        // describe the new trip whatever happened during it.
        eRef<eAATarget> keep(t);
        eRefMsg go(eString("trackerGoto"), t->node);
        send(actor, &go);
        target = keep;
        moving = true;
        return true;
    }
    dprintf(" Cant reach target %s\n", t->node->getName().c_str());
    return false;
}

// The agent also forgets the point, so a later destinationReached raises nothing until the next
// successful goToTarget.
void eAutonomusAgent::unlockTarget()
{
    if (eAATarget* t = liveTarget())
    {
        theAAManager.unlockTarget(t);
        target = nullptr;
    }
}

void eAutonomusAgent::lockTarget()
{
    if (eAATarget* t = liveTarget())
        theAAManager.lockTarget(t);
}

void eAutonomusAgent::destinationReached()
{
    if (liveTarget() && moving)
    {
        // Cleared before the event, so that a script answering "targetReached" with a new
        // goToTarget keeps the flag that call sets. It also limits the event to one per trip. The
        // target itself stays, so the script can still lock or unlock it on arrival.
        moving = false;
        sendv(actor, "targetReached");
    }
}
