/*
 * Links one enemy's script to the shared group manager, passing its own actor and hero slot along
 * with each request. Script input arrives as messages in handler, as named queries in getStatus or
 * as the enumerated methods. The hero slot ties these together: chooseHero sets it, die and
 * restart clear it to -1, and the manager may change it through enemyReassignedTo. Attack
 * permission is given back in a loop: the gadget sends "setAttackSemaphoreF" to its actor, and the
 * manager's count drops only when a setSemaphoreF message returns through handler.
 */
#include "game/ai/groups/GroupCtrl.h"

#include "game/ai/groups/GroupManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eGroupCtrl, Gadget, 0xfa013020, TYPE_CLASS, &eGroupCtrl::handler, nullptr, 0)

namespace
{
// The string a status or message carries; false without one.
bool stringOf(eObject* o, eString& out)
{
    if (!o || !o->instanceOf(&eString2::_TypeInfo))
        return false;
    out = static_cast<eString2*>(o)->value;
    return true;
}

// a starts at 0, so an argument from which no number is read counts as 0.
float numberOf(eObject* o)
{
    float a = 0.0f;
    eGetNumber(o, a);
    return a;
}
} // namespace

// A new gadget starts zero-filled: hero 0 until the first restart.
eGroupCtrl::eGroupCtrl() : hero(0), attacking(false), dead(false), useGlobalGM(false) {}
eGroupCtrl::~eGroupCtrl() = default;

// Answers "enum" with the lists of statuses, messages and methods, and handles the three semaphore
// messages itself. A semaphore message without a string parameter falls through to the base
// handler.
int eGroupCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // The second argument declares the type of the status argument; nullptr marks a status
            // that takes none. Names added here need a matching branch in getStatus.
            e->enumStatus("meGet", &eString2::_TypeInfo);
            e->enumStatus("anyGet", &eString2::_TypeInfo);
            e->enumStatus("notifyDanger", nullptr);
            e->enumStatus("overtakeCoin", nullptr);
            e->enumStatus("relieveCoin", nullptr);
            e->enumStatus("overtakeAttack", nullptr);
            e->enumStatus("disableCanAttack", nullptr);
            e->enumStatus("enableCanAttack", nullptr);
            e->enumStatus("canAttackBeOvertaken", &eFloat::_TypeInfo);
            e->enumStatus("isHeroAttackedByOther", nullptr);
            e->enumStatus("requestNewPos", nullptr);
            e->enumStatus("requestNewPos4Predator", nullptr);
            e->enumStatus("requestNewPosSkipHero", nullptr);
            e->enumStatus("nowAttackingGT", &eFloat::_TypeInfo);
            e->enumStatus("sendToNmPt", nullptr);
            e->enumStatus("setLAT", nullptr);
            e->enumStatus("canAnt", &eFloat::_TypeInfo);
            e->enumStatus("checkSemaphore", &eString2::_TypeInfo);
            e->enumStatus("getMyName", &eString2::_TypeInfo);
            e->enumMsg("setSemaphoreT", &eString2::_TypeInfo);
            e->enumMsg("setSemaphoreF", &eString2::_TypeInfo);
            e->enumMsg("defineSemaphore", &eString2::_TypeInfo);
            enumMethod<&eGroupCtrl::setIsAttacking>(e, "setIsAttacking", &_TypeInfo);
            enumMethod<&eGroupCtrl::die>(e, "die", &_TypeInfo);
            enumMethod<&eGroupCtrl::reborn>(e, "reborn", &_TypeInfo);
            enumMethod<&eGroupCtrl::incAttackersAmount>(e, "incAttackersAmount", &_TypeInfo);
            enumMethod<&eGroupCtrl::restoreDefaultAttackersAmount>(e, "restoreDefaultAttackersAmount", &_TypeInfo);
            enumMethod<&eGroupCtrl::timeToRotate>(e, "timeToRotate", &_TypeInfo);
            enumMethod<&eGroupCtrl::calcFuzzyDelay>(e, "calcFuzzyDelay", &_TypeInfo);
            e->enumAutoBProp3("useGlobalGM", E_OFFSETOF(eGroupCtrl, useGlobalGM), false);
            e->enumEvent("setAttackSemaphoreF", nullptr);
        }
        return eObject::handler(self, msg);
    }
    eGroupCtrl* g = self ? static_cast<eGroupCtrl*>(static_cast<Gadget*>(self)) : nullptr;
    const bool t = msg->equals("setSemaphoreT"), f = msg->equals("setSemaphoreF"), d = msg->equals("defineSemaphore");
    if (g && (t || f || d) && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eString name;
        if (stringOf(static_cast<eRefMsg*>(msg)->getParam(), name))
        {
            // Defining needs no assigned hero: it uses slot 0 with state false. The set messages
            // use the enemy's own slot, and with hero -1 the manager just logs a warning.
            if (d)
                theGroupManager.setSemaphore(name, 0, false);
            else
                theGroupManager.setSemaphore(name, g->hero, t);
            return 1;
        }
    }
    return eObject::handler(self, msg);
}

// The base's begin runs first, and the registration then uses the member actor, not the parameter.
// Repeated begins are harmless to the manager's list, which refuses duplicates.
void eGroupCtrl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    theGroupManager.registerActor(actor);
}

void eGroupCtrl::restart()
{
    Gadget::restart();
    hero = -1;
    attacking = false;
    dead = false;
}

// Compares the name with each known status in turn and leaves unknown names to the base class.
// Boolean answers are returned as 1 or 0, and the string queries answer 0 when the argument is not
// a string.
int eGroupCtrl::getStatus(const eString& name, eObject* argument)
{
    eGroupManager& m = theGroupManager;
    eString s;
    if (name == "meGet")
        return stringOf(argument, s) ? eGroupManager::meGet(actor, s) : 0;
    if (name == "anyGet")
        return stringOf(argument, s) ? m.anyGet(s) : 0;
    if (name == "notifyDanger")
        return m.notify(6, actor, hero);
    if (name == "overtakeCoin")
        return m.overtakeCoin(actor, hero);
    if (name == "relieveCoin")
        return m.relieveCoin(actor, hero);
    if (name == "overtakeAttack")
        return m.overtakeAttack(actor, hero);
    if (name == "disableCanAttack")
        return m.setCanAttack(actor, hero, false);
    if (name == "enableCanAttack")
        return m.setCanAttack(actor, hero, true);
    if (name == "canAttackBeOvertaken")
        return m.canAttackBeOvertaken(actor, hero, numberOf(argument)) ? 1 : 0;
    if (name == "isHeroAttackedByOther")
        return m.isHeroAttackedByOther(actor, hero);
    if (name == "requestNewPos")
        return m.requestNewPos(actor, hero, false, 1, true, true, true, true) ? 1 : 0;
    if (name == "requestNewPos4Predator")
        return m.requestNewPos(actor, hero, true, 0, false, true, false, true) ? 1 : 0;
    if (name == "requestNewPosSkipHero")
        return m.requestNewPos(actor, hero, false, 0, false, true, true, false) ? 1 : 0;
    // Strictly greater: with two attackers an argument of 1 gives 1, and an argument of 2 gives 0.
    if (name == "nowAttackingGT")
        return float(m.getNowAttackingNum()) > numberOf(argument) ? 1 : 0;
    if (name == "sendToNmPt")
        return m.sendToNmPt(actor) ? 1 : 0;
    if (name == "setLAT")
        return m.setLAT();
    if (name == "canAnt")
        return m.canAnt(numberOf(argument));
    if (name == "checkSemaphore")
    {
        // Without a hero each semaphore reads as taken, so an unassigned enemy gets no permission
        // from it.
        if (hero < 0)
            return 1;
        stringOf(argument, s);
        return m.getSemaphore(s, hero);
    }
    // Tests whether the actor has the given name; it does not return the name.
    if (name == "getMyName")
        return stringOf(argument, s) && actor && actor->getName() == s ? 1 : 0;
    return Gadget::getStatus(name, argument);
}

// Keeps the current hero while that hero is on the given mesh and inside the box of the enemy's
// owner. Otherwise it asks the manager for another, which may be -1. A dead enemy gets -1 until
// reborn or restart.
int eGroupCtrl::chooseHero(eNaviMesh* mesh)
{
    if (dead)
        return -1;
    eGroupManager& m = theGroupManager;
    if (hero >= 0)
    {
        if (m.matchHeroNmesh(hero, mesh) && eGroupManager::isHeroInsideBox(hero, actor ? actor->getOwner() : nullptr, 0.0f))
            return hero;
        // Sent while hero still holds the old slot, so a setSemaphoreF that comes back during the
        // call is counted for the old hero and not for the new one.
        sendSetAttackSemaphoreF();
    }
    hero = m.chooseHero(mesh, this);
    return hero;
}

// A hero off the mesh gets the raised quota that -1 stands for (10), one on it the default. The
// semaphore is derived from the quota, so it must be recomputed after either change.
void eGroupCtrl::updateAttackersAmountAndSemaState(bool heroOnMesh)
{
    if (hero < 0)
        return;
    if (heroOnMesh)
        theGroupManager.restoreDefaultAttackersAmount(hero);
    else
        theGroupManager.setAttackersAmount(hero, -1);
    theGroupManager.update_AttackSemaState(hero);
}

// Asks the script to give up its attack when too many of the hero's enemies are at least as near
// as this one.
void eGroupCtrl::checkEnemyIsRedundantAttacker()
{
    if (hero >= 0 && !theGroupManager.enemyCanAttackHero(this, hero))
        sendSetAttackSemaphoreF();
}

void eGroupCtrl::sendSetAttackSemaphoreF()
{
    if (actor)
        sendv(actor, "setAttackSemaphoreF");
}

int eGroupCtrl::getDesolatedSide()
{
    return theGroupManager.getDesolatedSide(this);
}

// The slot must be given to the manager before it is cleared, or the enemy would stay in the
// hero's list and go on counting in the balance. A slot of -1 is accepted and changes nothing.
void eGroupCtrl::die()
{
    theGroupManager.unassignFromHero(hero, this);
    hero = -1;
    dead = true;
}

// Sets the quota to exactly 2 instead of adding to it, so repeated calls have no further effect.
void eGroupCtrl::incAttackersAmount()
{
    if (hero < 0)
        return;
    theGroupManager.setAttackersAmount(hero, 2);
    theGroupManager.update_AttackSemaState(hero);
}

// The quota goes first, because the semaphore state is computed from it.
void eGroupCtrl::restoreDefaultAttackersAmount()
{
    if (hero < 0)
        return;
    theGroupManager.restoreDefaultAttackersAmount(hero);
    theGroupManager.update_AttackSemaState(hero);
    theGroupManager.checkEveryEnemyIsRedundantAttacker(hero);
}

int eGroupCtrl::timeToRotate()
{
    return theGroupManager.timeToRotate(actor, hero);
}

int eGroupCtrl::calcFuzzyDelay()
{
    return theGroupManager.calcFuzzyDelay(actor);
}
