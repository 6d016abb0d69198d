// Free helpers about actors that the AI's gadgets, the combat gadgets and
// the effects share: whether two characters are partners (they never target
// or damage each other), whether one actor stands in another's view cone,
// which camera the player of an actor looks through, and whether an actor
// is really shown (itself and every ancestor visible and enabled). They
// hold no state.
#pragma once

class Actor;
class eObserver;

// A fixed list of three pairs of script class names, tried in order; the
// first pair one of whose names a is (its script is or extends it) decides:
// the answer is whether b is of the other name. Two actors of one class are
// no pair; a null actor pairs with nothing.
bool isActorPair(Actor* a, Actor* b);

// Whether b stands inside a's view cone: within maxYaw degrees of a's
// forward direction (its world rotation applied to (0, -1, 0)) in the
// plane, and, when maxPitch > 0, within maxPitch degrees of a's horizontal
// plane. Both limits are inclusive. yawOut, when given, receives the
// horizontal angle (0..180 degrees) whether or not b is inside.
bool checkIfActorInCone(Actor* a, Actor* b, float maxYaw, float* yawOut, float maxPitch);

// The observer of the player slot of a in theMPGame; none when a is no
// player. In a network match (an active viewport selected while the
// network manager runs a match) the slot is first converted from the
// avatar to the player; a negative result gives none.
eObserver* getObserverFromActor(Actor* a);

// a and each of its ancestors has both its visible and its enabled flag.
bool isTargetVisible(Actor* a);

// What getObserverFromActor needs of the network manager, which lies above
// this module. Unset: no match runs.
struct eActorHelperNetHooks
{
    bool (*isMatchRunning)() = nullptr;
    int (*convertAvatarToPlayer)(unsigned char avatar) = nullptr;
};
extern eActorHelperNetHooks theActorHelperNetHooks;

// What the enemy controllers here ask of melee combat, which lies above this
// module: whether an actor carries an enemy's combat state, and the hero
// that attacked it last (null for none). Unset: no actor has one.
struct eActorCombatHooks
{
    bool (*hasEnemyCombatState)(Actor* a) = nullptr;
    Actor* (*lastAttackerOf)(Actor* a) = nullptr;
};
extern eActorCombatHooks theActorCombatHooks;
