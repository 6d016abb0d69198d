/*
 * Carries the melee exchange between an enemy and the heroes. begin subscribes three listeners on
 * the actor and caches the eEnemyKiller of each player slot. The listeners check the message's
 * content and pass it to heroStartsAttack, checkIfZunHit or combatResolver, which raise script
 * events on the actor and write results into the hero's killer or send them to the hero.
 * receivedAttack and lastAttacker hold what the last announcement or hit check left, for scripts
 * and controllers to read later. getStatus works from the cached killers, so most of its answers
 * need begin to have run.
 */
#include "game/combat/melee/ZunKiller.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/groups/GroupCtrl.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "game/combat/melee/EnemyKiller.h"
#include "game/input/PadGadget.h"
#include "game/physics/ParentListener.h"
#include "game/powerup/PowerUpManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

#include <cmath>
#include <iomanip>
#include <ostream>

E_TYPE_IMPL(eZunKiller, Gadget, 0x2F552, TYPE_CLASS, &eZunKiller::handler, nullptr, 0)

namespace
{
// The hero's local forward is -y; checkIfZunHit turns it by the hero's rotation.
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

// Indexed by attack kind, with an empty slot for kind 0, no attack. The order must match
// kStartEvents and the kind numbers of eEnemyKiller: kind 8 gives "jumpAttack" here and
// "startingJumpAttack" there.
const char* const kHitEvents[] = {nullptr,       "punchAttack", "leftHandAttack", "rightHandAttack", "leftLegAttack",
                                  "rightLegAttack", "tailAttack", "legAttack",   "jumpAttack",     "rollAttack",
                                  "infinityRollAttack", "stealthMode", "monumentMode"};
const char* const kStartEvents[] = {nullptr,
                                    "startingPunchAttack",
                                    "startingLeftHandAttack",
                                    "startingRightHandAttack",
                                    "startingLeftLegAttack",
                                    "startingRightLegAttack",
                                    "startingTailAttack",
                                    "startingLegAttack",
                                    "startingJumpAttack",
                                    "startingRollAttack",
                                    "startingInfinityRollAttack",
                                    "startingStealthMode",
                                    "startingMonumentMode"};
// This table has no empty slot, so entry k stands for kind k + 1: "isJumpAttacking" is entry 7 and
// kind 8.
const char* const kKindStatuses[] = {"isPunching",        "isLeftHandAttack", "isRightHandAttack",     "isLeftLegAttack",
                                     "isRightLegAttack",  "isTailAttacking",  "isLegAttacking",        "isJumpAttacking",
                                     "isRollAttacking",   "isInfinityRollAttacking", "isStealthMode",  "isMonumentMode"};

// The hero that counts as leader when allowLeaderContactsOnly is set. Null without a game
// application.
Actor* applicationHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

// Capped at 8, the size of heroKillers, so a loop up to this count stays inside the array.
int players()
{
    return theMPGame.numViewports < 8 ? theMPGame.numViewports : 8;
}

// The number in the message is the attack kind; the attacking killer is the message's sender, not
// its parameter.
int onHeroStartsAttack(eObject* self, eMsg* msg)
{
    eZunKiller* g = static_cast<eZunKiller*>(static_cast<Gadget*>(self));
    int attack = 0;
    if (!eGetMessageInt(msg, attack))
        return -1;
    return g->heroStartsAttack(attack, msg->sender);
}

// The parameter's type is tested before the casts, since the message alone does not prove that it
// carries an eEnemyKiller.
int onAttackedByTavik(eObject* self, eMsg* msg)
{
    eZunKiller* g = static_cast<eZunKiller*>(static_cast<Gadget*>(self));
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (!v || !v->instanceOf(&eEnemyKiller::_TypeInfo))
        return -1;
    g->checkIfZunHit(static_cast<eEnemyKiller*>(static_cast<Gadget*>(v)));
    return 1;
}

// Gives -1 in each case, even after the hero was hurt, unlike the other two listeners, which
// answer 1 for a message they take.
int onTouch(eObject* self, eMsg* msg)
{
    eZunKiller* g = static_cast<eZunKiller*>(static_cast<Gadget*>(self));
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (v && v->instanceOf(&Actor::_TypeInfo) && static_cast<Actor*>(v)->isKindOf("Hero"))
        g->combatResolver(static_cast<Actor*>(v));
    return -1;
}
} // namespace

// The range is tested before the cast because converting a float outside the target's range is
// undefined in C++. The bound is 2^32 itself, as a float cannot hold 2^32 - 1 exactly. The
// fraction is dropped: 12.9 gives 12.
uint32_t eFloatToUint(float f)
{
    if (!(f > 0.0f))
        return 0; // negative, zero or NaN
    if (f >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return uint32_t(f);
}

// Zero-filled, apart from the energy the script's default replaces.
eZunKiller::eZunKiller()
    : energyDecrease(20.0f), canHurt(false), forceHurt(false), skipSideCheck(false), hurtType(0),
      allowLeaderContactsOnly(false), showPacPending(false), lastAttacker(nullptr), receivedAttack(0), heroKillers{},
      groupCtrl(nullptr), isBlocking(false)
{
}

eZunKiller::~eZunKiller() = default;

int eZunKiller::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumIConst("Hurt_FALLBACK", Hurt_FALLBACK);
            e->enumIConst("Hurt_SPLASH", Hurt_SPLASH);
            // The last arguments are the script's defaults and differ from the constructor's
            // values in three places: hurtType 1 against 0, energyDecrease 1 against 20, canHurt
            // true against false.
            e->enumAutoIProp3("hurtType", E_OFFSETOF(eZunKiller, hurtType), 1);
            e->enumAutoFProp3("energyDecrease", E_OFFSETOF(eZunKiller, energyDecrease), 1.0f);
            e->enumAutoBProp3("canHurt", E_OFFSETOF(eZunKiller, canHurt), true);
            e->enumAutoBProp3("forceHurt", E_OFFSETOF(eZunKiller, forceHurt), false);
            e->enumAutoBProp3("skipSideCheck", E_OFFSETOF(eZunKiller, skipSideCheck), false);
            e->enumEvent("hit", nullptr);
            e->enumStatus("breakZunAttack", nullptr);
            e->enumAutoGProp3("groupCtrl", E_OFFSETOF(eZunKiller, groupCtrl), &eGroupCtrl::_TypeInfo);
            for (int k = 1; k <= 10; ++k)
                e->enumEvent(kHitEvents[k], nullptr);
            e->enumEvent("anyAttack", nullptr);
            for (int k = 1; k <= 12; ++k)
                e->enumEvent(kStartEvents[k], nullptr);
            e->enumEvent("startingAnyAttack", nullptr);
            for (const char* s : {"isAttacking", "isAnticipating", "isImmortal", "isInvisibleForEnemies", "isDead"})
                e->enumStatus(s, nullptr);
            e->enumMsg("breakZunAttack", nullptr);
            e->enumStatus("isLinked", nullptr);
            e->enumStatus("isLinkedTo", &eString2::_TypeInfo);
            for (const char* s : {"isSteeringEnabled", "isHeroMoving", "isEasyKilling"})
                e->enumStatus(s, nullptr);
            e->enumAutoBProp3("allowLeaderContactsOnly", E_OFFSETOF(eZunKiller, allowLeaderContactsOnly), false);
            e->enumAutoBProp3("isBlocking", E_OFFSETOF(eZunKiller, isBlocking), false);
            for (const char* s : kKindStatuses)
                e->enumStatus(s, nullptr);
            enumMethod<&eZunKiller::getAttackFlags>(e, "getAttackFlags", &_TypeInfo);
            enumMethod<&eZunKiller::getAttackStrength>(e, "getAttackStrength", &_TypeInfo);
            enumMethod<&eZunKiller::setAttackStrength>(e, "setAttackStrength", &_TypeInfo);
            enumMethod<&eZunKiller::printAttackInfo>(e, "printAttackInfo", &_TypeInfo);
            enumMethod<&eZunKiller::showPac>(e, "showPac", &_TypeInfo);
            enumMethod<&eZunKiller::getPos>(e, "getPos", &_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    if (self && msg->equals("breakZunAttack"))
        errorf("< NOT implemented!!! >");
    return eObject::handler(self, msg);
}

void eZunKiller::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor)
        return;
    actor->addListener(this, &onHeroStartsAttack, "hero_starts_attack", &eInt::_TypeInfo);
    actor->addListener(this, &onAttackedByTavik, "attacked_by_tavik", &eEnemyKiller::_TypeInfo);
    actor->addListener(this, &onTouch, "touch", &Actor::_TypeInfo);
    int index = -1;
    for (int i = 0; i < 8; ++i)
    {
        // Cleared first, so the slot of an absent player stays null. Code that reads heroKillers
        // has to test for that.
        heroKillers[i] = nullptr;
        Actor* hero = i < players() ? theMPGame.getPlayer(i) : nullptr;
        if (!hero)
            continue;
        if (index < 0)
        {
            index = findGadgetIndex(hero, &eEnemyKiller::_TypeInfo);
            if (index < 0)
                error("no eEnemyKiller in hero.");
        }
        // The index found on the first hero is checked on every other one;
        // a hero with another layout is searched instead.
        Gadget* k = index < hero->gadgets.length() ? hero->gadgets[index].get() : nullptr;
        if (!k || !k->instanceOf(&eEnemyKiller::_TypeInfo))
            k = hero->findGadget(&eEnemyKiller::_TypeInfo);
        heroKillers[i] = static_cast<eEnemyKiller*>(k);
    }
    // Raised for the time between begin and end; end lowers it again.
    actor->setNeedAttackMsg(true);
}

void eZunKiller::end(Actor* a, State* s)
{
    // Done before Gadget::end, while the actor is still at hand.
    if (actor)
        actor->setNeedAttackMsg(false);
    Gadget::end(a, s);
}

void eZunKiller::restart()
{
    Gadget::restart();
    // Gives the enemy controllers an attacker to read before the first blow falls. It is null when
    // there is no application hero.
    lastAttacker = applicationHero();
    receivedAttack = 0;
    showPacPending = false;
}

// Kinds 1 to 10 are attacks and must come from an eEnemyKiller. Kinds 11 and 12, stealth and
// monument mode, only raise their own starting event and leave receivedAttack and lastAttacker
// alone.
int eZunKiller::heroStartsAttack(int k, eObject* sender)
{
    if (k < 1 || k > 12)
        return -1;
    if (k <= 10)
    {
        if (!sender || !sender->instanceOf(&eEnemyKiller::_TypeInfo))
            return -1;
        eEnemyKiller* from = static_cast<eEnemyKiller*>(static_cast<Gadget*>(sender));
        // The low 16 bits are the strength and the high 16 the flags; only the strength is scaled.
        // 0x00030014 with multiplier 1.5 turns 20 into 30 and gives 0x0003001E.
        const uint32_t s = from->attackStrength;
        // Scripts read both halves: the scaled strength is OR-ed into the
        // flags as it comes, converted by the console's rule.
        receivedAttack = eFloatToUint(float(s & 0xFFFFu) * from->attackStrengthMultiplier) | (s & 0xFFFF0000u);
        lastAttacker = from->getActor();
        // Sent after receivedAttack and lastAttacker are stored, so a script that answers the
        // event reads the values of this attack.
        sendv(actor, "startingAnyAttack");
    }
    sendv(actor, kStartEvents[k]);
    return 1;
}

// Decides whether the killer's current attack lands on this enemy, raises the matching events and
// marks the hit on the killer. An attackType of 0 means no attack is under way, and nothing
// changes.
void eZunKiller::checkIfZunHit(eEnemyKiller* killer)
{
    if (!killer)
        return;
    const int k = killer->attackType;
    if (k == 0)
        return;
    Actor* hero = killer->getActor();
    if (!hero || !actor)
        return;
    if (allowLeaderContactsOnly && hero != applicationHero())
        return;
    // Stored before the side check, so a hero whose blow misses still counts as the last attacker.
    lastAttacker = hero;
    const ePoint3 d = actor->getPos() - hero->getPos();
    const ePoint3 f = hero->getRot() * kForward;
    // The dot product is positive when the enemy is in the half space ahead of the hero. An
    // unrotated hero at the origin faces -y: an enemy at (50, -100, 0) gives 100 and is in front,
    // one at (0, 80, 0) gives -80 and is not. Exactly sideways gives 0 and fails.
    const bool front = (d % f) > 0.0f;
    if (!(front || k == eEnemyKiller::TAIL || k == eEnemyKiller::JUMP || skipSideCheck))
    {
        // A blow from the wrong side raises no event, and scripts then read strength and flags as
        // 0.
        receivedAttack = 0;
        return;
    }
    // Stealth and monument contacts raise their own event but do not count as an attack.
    if (k != eEnemyKiller::STEALTH && k != eEnemyKiller::MONUMENT)
        sendv(actor, "anyAttack");
    if (k >= 1 && k <= 12)
        sendv(actor, kHitEvents[k]);
    killer->hitLanded = true;
    // A showPac call marks the contact of one landed hit. Clearing the flag afterwards makes the
    // next hit need a new call.
    killer->showContact = showPacPending;
    showPacPending = false;
    killer->lastEnemy = this;
}

// Hurts a hero that touches the enemy. An actor without a player slot, or whose slot has no
// killer, is ignored.
void eZunKiller::combatResolver(Actor* hero)
{
    const int i = hero ? theMPGame.findPlayer(hero) : -1;
    if (i < 0 || i >= 8 || !heroKillers[i] || !actor)
        return;
    eEnemyKiller* k = heroKillers[i];
    // An attacking hero is spared unless forceHurt is set; canHurt false rules out the damage even
    // then.
    if (!canHurt || (k->isAttacking() && !forceHurt))
        return;
    // The hurt type, the death type and the position go ahead of "decrease_energy", so they are in
    // place when the hero's energy is reduced.
    k->receivedHurtType = hurtType;
    sendi(hero, "death_type", 1);
    send3f(hero, "decrease_energy_position", actor->getPos());
    sendi(hero, "decrease_energy", eFloatToInt(energyDecrease));
    sendv(actor, "hit");
}

// With two players a persistent value picks the slot: 0 gives slot 0, anything else slot 1. A
// single player is slot 0. Other player counts give null, which makes isSteeringEnabled answer 0.
eEnemyKiller* eZunKiller::steeringKiller() const
{
    const int n = theMPGame.numPlayers;
    if (n == 2)
        return heroKillers[theGame.getPersistentFloat(10) != 0.0f ? 1 : 0];
    if (n == 1)
        return heroKillers[0];
    return nullptr;
}

int eZunKiller::getStatus(const eString& name, eObject* argument)
{
    for (int k = 0; k < 12; ++k)
        if (name == kKindStatuses[k])
        {
            // One hero in any slot performing the kind is enough for 1.
            for (eEnemyKiller* h : heroKillers)
                if (h && h->attackType == k + 1)
                    return 1;
            return 0;
        }
    if (name == "isAttacking" || name == "isAnticipating")
    {
        // The group controller names the slot of the hero it deals with; without a controller slot
        // 0 is used. A number outside 0..7 finds no killer and answers 0.
        const int h = groupCtrl ? groupCtrl->hero : 0;
        eEnemyKiller* k = h >= 0 && h < 8 ? heroKillers[h] : nullptr;
        if (!k)
            return 0;
        if (name == "isAttacking")
            return k->isAttacking() ? 1 : 0;
        // Anticipating means that an attack has been chosen but its time has not reached
        // startFrame: with startFrame 12, an attackTime of 5 gives 1 and 12 gives 0.
        return k->endFrame >= 0.0f && k->attackType != 0 && k->attackTime < k->startFrame ? 1 : 0;
    }
    if (name == "isSteeringEnabled")
    {
        eEnemyKiller* k = steeringKiller();
        if (!k)
            return 0;
        // Steering counts as disabled only if a pad gadget says so and canAttackLeader does not
        // override it.
        return !k->padGadget || !k->padGadget->steeringDisabled || k->canAttackLeader ? 1 : 0;
    }
    if (name == "isLinked" || name == "isLinkedTo")
    {
        // Links are reported for a single player only, from the parent that the listener of slot 0
        // holds. "isLinkedTo" also compares the parent's kind with the argument.
        if (theMPGame.numPlayers > 1 || !heroKillers[0] || !heroKillers[0]->parentListener)
            return 0;
        Actor* parent = heroKillers[0]->parentListener->parent.get();
        if (!parent)
            return 0;
        if (name == "isLinked")
            return 1;
        return argument && argument->instanceOf(&eString2::_TypeInfo) &&
                       parent->isKindOf(static_cast<eString2*>(argument)->value.c_str())
                   ? 1
                   : 0;
    }
    if (name == "isImmortal")
        return 0;
    if (name == "isDead" || name == "isInvisibleForEnemies")
    {
        const bool dead = name == "isDead";
        // One matching hero is enough: with two players, "isDead" answers 1 as soon as either has
        // no energy left.
        for (eEnemyKiller* h : heroKillers)
            if (h && h->powerUpManager &&
                (dead ? h->powerUpManager->getEnergy() <= 0 : h->powerUpManager->invisibleForEnemy))
                return 1;
        return 0;
    }
    if (name == "isHeroMoving")
    {
        Actor* hero = applicationHero();
        // Compares the position with the one in prevWorldSRP; the threshold keeps tiny differences
        // from counting as movement.
        return hero && dist(hero->getPos(), hero->prevWorldSRP.position) > 0.01f ? 1 : 0;
    }
    if (name == "isEasyKilling")
        return theGame.cheatCode.isEnabled(eCheatCode::EASY_KILLING) ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

// Prints receivedAttack whole, flags included, so 0x0003001E shows as 196638. Type and time come
// from slot 0, whichever hero attacked.
void eZunKiller::printAttackInfo(eString name)
{
    eEnemyKiller* k = heroKillers[0];
    std::ostream& out = logStream();
    out << ewhite << "attack: " << name.c_str() << "  strength=" << receivedAttack
        << ", type=" << (k ? k->attackType : 0) << ", time=" << std::fixed << std::setprecision(1)
        << (k ? k->attackTime : 0.0f) << "   " << eendl;
    // Fixed notation and precision stay set on a stream, so both are put back to the standard
    // defaults for later log output.
    out.unsetf(std::ios::floatfield);
    out << std::setprecision(6);
}

// The position of the hero in player slot 0, not of this enemy. Without that hero it is the
// origin.
ePoint3 eZunKiller::getPos()
{
    Actor* hero = players() > 0 ? theMPGame.getPlayer(0) : nullptr;
    return hero ? hero->getPos() : ePoint3(0.0f, 0.0f, 0.0f);
}

// Both hooks search the actor's gadgets at each call and accept a null actor. An actor without an
// eZunKiller has no last attacker.
void installZunKiller()
{
    theActorCombatHooks.hasEnemyCombatState = [](Actor* a) {
        return a && a->findGadget(&eZunKiller::_TypeInfo) != nullptr;
    };
    theActorCombatHooks.lastAttackerOf = [](Actor* a) -> Actor* {
        eZunKiller* k = a ? static_cast<eZunKiller*>(a->findGadget(&eZunKiller::_TypeInfo)) : nullptr;
        return k ? k->lastAttacker : nullptr;
    };
}
