/*
 * Keeps the clock and the announcement of the hero's attack and lends the hero's killer to the
 * physics code. startAttack restarts the clock and arms a flag; the next update tells the touched
 * enemies, drops the flag and advances the clock, which isInAttackTime compares with the frame
 * window. installEnemyKiller fills the hook tables of eTavikIA and eWalkingPhysics, through which
 * the enemy list is filled, emptied and copied out. attackType has to be set before startAttack,
 * since that call reads it.
 */
#include "game/combat/melee/EnemyKiller.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/melee/ZunKiller.h"
#include "game/input/PadGadget.h"
#include "game/physics/ParentListener.h"
#include "game/physics/TavikIA.h"
#include "game/physics/WalkingPhysics.h"
#include "game/powerup/PowerUpManager.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eEnemyKiller, Gadget, 0x2F553, TYPE_CLASS, &eEnemyKiller::handler, nullptr, 0)

eEnemyKiller::eEnemyKiller()
    : attackType(NONE), attackStrength(0), receivedHurtType(0), startFrame(0.0f), endFrame(0.0f), attackTime(0.0f),
      lastEnemy(nullptr), attackStarted(false), hitLanded(false), showContact(false), powerUpManager(nullptr),
      parentListener(nullptr), padGadget(nullptr), canAttackLeader(false), attackStrengthMultiplier(0.0f)
{
}

eEnemyKiller::~eEnemyKiller() = default;

int eEnemyKiller::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoIProp3("attackStrength", E_OFFSETOF(eEnemyKiller, attackStrength), 0);
            e->enumAutoIProp3("attackType", E_OFFSETOF(eEnemyKiller, attackType), 0);
            static const char* const kKinds[] = {"NONE", "PUNCH",    "LEFT_HAND", "RIGHT_HAND",    "LEFT_LEG",
                                                 "RIGHT_LEG", "TAIL", "LEG",       "JUMP",          "ROLL",
                                                 "INFINITY_ROLL", "STEALTH", "MONUMENT", "BLOCK"};
            // The table is indexed by the enum value, so a new kind needs its name at the same
            // position, and the loop bound must remain the last kind.
            for (int k = 0; k <= BLOCK; ++k)
                e->enumIConst(kKinds[k], k);
            e->enumAutoFProp3("startFrame", E_OFFSETOF(eEnemyKiller, startFrame), 0.0f);
            // A negative endFrame means no window at all: with the registered -1, isInAttackTime
            // answers true at every time.
            e->enumAutoFProp3("endFrame", E_OFFSETOF(eEnemyKiller, endFrame), -1.0f);
            e->enumEvent("breakAttack", nullptr);
            e->enumStatus("splashHurt", nullptr);
            e->enumStatus("fallBackHurt", nullptr);
            enumMethod<&eEnemyKiller::clearLastEnemy>(e, "clearLastEnemy", &_TypeInfo);
            enumMethod<&eEnemyKiller::startAttack>(e, "startAttack", &_TypeInfo);
            enumMethod<&eEnemyKiller::isLastEnemyBlocking>(e, "isLastEnemyBlocking", &_TypeInfo);
            enumMethod<&eEnemyKiller::setAttackStrengthMultiplier>(e, "setAttackStrengthMultiplier", &_TypeInfo);
            e->enumAutoBProp3("canAttackLeader", E_OFFSETOF(eEnemyKiller, canAttackLeader), false);
        }
        return eObject::handler(self, msg);
    }
    eEnemyKiller* g = self ? static_cast<eEnemyKiller*>(static_cast<Gadget*>(self)) : nullptr;
    // Turns the message break_attack into the script event breakAttack on the hero. It counts as
    // handled, with answer 1, even when no actor is attached.
    if (g && msg->equals("break_attack"))
    {
        if (g->actor)
            g->sendv(g->actor, "breakAttack");
        return 1;
    }
    return eObject::handler(self, msg);
}

void eEnemyKiller::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    powerUpManager = actor ? static_cast<ePowerUpManager*>(actor->findGadget(&ePowerUpManager::_TypeInfo)) : nullptr;
    if (!powerUpManager)
        error("No ePowerUpManager.");
    parentListener = static_cast<eParentListener*>(actor->findGadget(&eParentListener::_TypeInfo));
    padGadget = static_cast<ePadGadget*>(actor->findGadget(&ePadGadget::_TypeInfo));
}

void eEnemyKiller::end(Actor* a, State* s)
{
    // The list holds plain pointers, so it is dropped with the state and does not carry actors
    // over into the next one.
    enemies.empty();
    Gadget::end(a, s);
}

// Forgets the last enemy and sets the multiplier to 1 in place of the constructor's 0. The attack
// clock, the armed flag and the hit feedback are left as they are.
void eEnemyKiller::restart()
{
    Gadget::restart();
    lastEnemy = nullptr;
    attackStrengthMultiplier = 1.0f;
}

int eEnemyKiller::getStatus(const eString& name, eObject* argument)
{
    if (name == "splashHurt")
        return receivedHurtType == eZunKiller::Hurt_SPLASH ? 1 : 0;
    if (name == "fallBackHurt")
        return receivedHurtType == eZunKiller::Hurt_FALLBACK ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

// The clock restarts for every kind, but only PUNCH to INFINITY_ROLL (1..10) clear the feedback
// and arm the announcement. ROLL (9) does both; BLOCK (13) merely sets attackTime to 0.
void eEnemyKiller::startAttack()
{
    attackTime = 0.0f;
    if (!isAttacking())
        return;
    hitLanded = false;
    showContact = false;
    attackStarted = true;
}

void eEnemyKiller::update(eAnimate* clock)
{
    if (attackStarted)
    {
        // The list may change under a handler (it belongs to the hero's
        // shape): walk a copy.
        eArray<Actor*> list;
        for (int i = 0; i < enemies.count; ++i)
            list.add(enemies[i]);
        for (int i = 0; i < list.count; ++i)
        {
            Actor* e = list[i];
            // Checked at the moment of sending, since a handler called earlier in this loop may
            // have changed the state of an actor further down the copy.
            if (e && e->isCollide() && e->needsAttackMsg())
                sendi(e, "hero_starts_attack", attackType);
        }
        // One arming gives one announcement. It is used up even when the list was empty, so an
        // enemy touched later in the same attack does not hear it.
        attackStarted = false;
    }
    // Advanced after the announcement, so the first update after startAttack leaves attackTime at
    // one delta. A null clock adds nothing.
    attackTime += clock ? clock->getDelta() : 0.0f;
}

bool eEnemyKiller::isInAttackTime() const
{
    if (endFrame < 0.0f)
        return true;
    eScene* s = eScene::current();
    // Half a step of tolerance at both ends keeps a short window from falling between two updates.
    // With a step of 0.04 and a window of 0.50 to 0.51, clock values 0.48 and 0.52 would both
    // miss; h = 0.02 widens it to 0.48 to 0.53 and 0.52 counts. Without a scene h is 0.
    const float h = 0.5f * (s ? s->getAnimate()->getDelta() : 0.0f);
    return startFrame - h <= attackTime && attackTime <= endFrame + h;
}

bool eEnemyKiller::isLastEnemyBlocking()
{
    // False without a last enemy, for instance after clearLastEnemy or restart.
    return lastEnemy && lastEnemy->isBlocking;
}

namespace
{
// The hero shape holds its killer as a plain gadget: anything else answers
// as no killer.
eEnemyKiller* asKiller(Gadget* g)
{
    return g && g->instanceOf(&eEnemyKiller::_TypeInfo) ? static_cast<eEnemyKiller*>(g) : nullptr;
}
} // namespace

// The hooks are static and take the killer as a plain Gadget, so the physics classes need not know
// this type; asKiller checks it again on each use. The lambdas capture nothing, so they depend on
// no object's lifetime.
void installEnemyKiller()
{
    eTavikIA::_Hooks.enemyKillerOf = [](Actor* a) -> Gadget* {
        return a ? a->findGadget(&eEnemyKiller::_TypeInfo) : nullptr;
    };
    eTavikIA::_Hooks.isJumpAttacking = [](Gadget* g) {
        eEnemyKiller* k = asKiller(g);
        return k && k->isJumpAttacking();
    };
    eTavikIA::_Hooks.isAttacking = [](Gadget* g) {
        eEnemyKiller* k = asKiller(g);
        return k && k->isAttacking();
    };
    // The actor is appended without a test for null or for duplicates; update skips null entries
    // itself.
    eTavikIA::_Hooks.addEnemy = [](Gadget* g, Actor* e) {
        if (eEnemyKiller* k = asKiller(g))
            k->addEnemy(e);
    };
    eTavikIA::_Hooks.releaseEnemies = [](Gadget* g) {
        if (eEnemyKiller* k = asKiller(g))
            k->releaseEnemies();
    };
    // Appends to out without clearing it. False means that the actor is null or has no killer;
    // true with nothing added means that the killer's list is empty.
    eWalkingPhysics::_Hooks.enemies = [](Actor* a, eArray<Actor*>& out) {
        eEnemyKiller* k = a ? asKiller(a->findGadget(&eEnemyKiller::_TypeInfo)) : nullptr;
        if (!k)
            return false;
        for (int i = 0; i < k->enemies.count; ++i)
            out.add(k->enemies[i]);
        return true;
    };
}
