// Autonomous agents: non-player characters that walk on their own between
// named places.
//
// eAATarget: one place, a transform node registered under a kind name
// (several nodes may share a kind). eAutonomusAgentManager keeps the
// places; the one every agent asks is theAAManager. eAutonomusAgent is the
// gadget on a character: it asks for a free place of a kind, sends its
// actor's follow-leader gadget there with "trackerGoto", and tells its
// script "targetReached" once the script reports the arrival. Choosing a
// place does not take it: the script locks it while the character holds it.
//
// The navigation world lives above this module; it answers through the
// manager's hooks, which the navigation's owner installs at start-up.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class Actor;
class eTransform;

class eAATarget : public eRefCounter
{
public:
    eAATarget(const eString& name, eTransform* node);
    ~eAATarget() override;

    eString name;
    // The place, not counted: the level owns it. The manager drops its
    // targets before the level goes.
    eTransform* node;
    bool locked;
    // Cleared when the manager drops the target, so that an agent still
    // holding it lets go instead of reaching a dead place.
    bool registered;
};

class eAutonomusAgentManager : public Gadget
{
    E_TYPE(eAutonomusAgentManager)
    E_HANDLER(eAutonomusAgentManager)
public:
    // What the agents need of the navigation world.
    struct Hooks
    {
        // out = p moved onto the walkable surfaces; p itself when there are
        // none. Unset: p itself.
        void (*moveToBoundary)(ePoint3& out, const ePoint3& p) = nullptr;
        // Whether `to` can be walked to from `from`. Unset: never.
        bool (*isReachable)(const ePoint3& from, const ePoint3& to) = nullptr;
    };
    static Hooks _Hooks;

    // A target lies on the walkable surface when its surface point lies
    // exactly under or over it, within these heights (the lift included).
    static constexpr float SURFACE_LIFT = 64.0f, MAX_HEIGHT = 512.0f;

    eAutonomusAgentManager();
    ~eAutonomusAgentManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    // Drops every target; the agents stay registered.
    void restart() override;

    // Script-callable.
    void empty();
    void addTarget(eString name, eTransform* node);
    void registerAgent(Actor* agent);

    // A free target of that kind, chosen with one draw of the shared
    // generator; null when there is none.
    eAATarget* getFreeTarget(const eString& name);
    void lockTarget(eAATarget* t);
    void unlockTarget(eAATarget* t);

    eArray<eRef<eAATarget>> targets; // in registration order
    eArray<Actor*> agents;           // not counted; kept for scripts

private:
    void dropTargets();
};

extern eAutonomusAgentManager theAAManager;

class eAutonomusAgent : public Gadget
{
    E_TYPE(eAutonomusAgent)
    E_HANDLER(eAutonomusAgent)
public:
    eAutonomusAgent();
    ~eAutonomusAgent() override;

    void restart() override;
    void update(eAnimate* clock) override;

    // Script-callable.
    bool goToTarget(eString name);
    void unlockTarget();
    void lockTarget();
    void destinationReached();

    bool moving;
    // Counted, so that a target the manager dropped is still safe to look
    // at; one no longer registered is let go (see eAATarget::registered).
    eRef<eAATarget> target;

private:
    eAATarget* liveTarget();
};

extern unsigned int eAutonomusAgentManager_ClassID;
extern unsigned int eAutonomusAgent_ClassID;
