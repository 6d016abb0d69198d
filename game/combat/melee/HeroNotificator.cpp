/*
 * Watches two conditions by polling and sends the actor an event when one of them changes: whether
 * its own eZunKiller allows steering, and whether the hero is invisible to enemies. begin stores
 * the gadget indices and the starting values; each update moves the now value to before, samples
 * again and compares. Because gadget lists can change, a stored index is checked for range and
 * type before it is used.
 */
#include "game/combat/melee/HeroNotificator.h"

#include "engine/core/EnumMsg.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/combat/melee/ZunKiller.h"
#include "game/shell/GameApplication.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

E_TYPE_IMPL(eHeroNotificator, Gadget, 0x7B331DAC, TYPE_CLASS, &eHeroNotificator::handler, nullptr, 0)

namespace
{
// The dynamic_cast gives null both without an application and for one of another type, so callers
// have to expect no hero.
Actor* applicationHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}
} // namespace

eHeroNotificator::eHeroNotificator()
    : steeringBefore(false), steeringNow(false), invisibilityBefore(false), invisibilityNow(false), killerIndex(-1),
      powerUpIndex(-1)
{
}

eHeroNotificator::~eHeroNotificator() = default;

int eHeroNotificator::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumEvent("steeringNowEnabled", nullptr);
        e->enumEvent("steeringNowDisabled", nullptr);
        e->enumEvent("heroInvisibility", nullptr);
        // This text must stay identical to the one update sends, or the declared event and the
        // sent one no longer match.
        e->enumEvent("endHeroInvisiblity", nullptr);
    }
    return eObject::handler(self, msg);
}

// Steering counts as enabled whenever the killer cannot be asked: no actor, an index out of range
// (index 3 with 3 gadgets left), or another gadget in that place. If the killer vanishes while
// steering was off, update therefore reports it as enabled again.
bool eHeroNotificator::steering() const
{
    if (!actor || killerIndex < 0 || killerIndex >= actor->gadgets.length())
        return true;
    Gadget* g = actor->gadgets[killerIndex].get();
    return !g || !g->instanceOf(&eZunKiller::_TypeInfo) ||
           static_cast<eZunKiller*>(g)->getStatus(eString("isSteeringEnabled"), nullptr) != 0;
}

Gadget* eHeroNotificator::heroPowerUps(Actor* hero) const
{
    if (!hero)
        return nullptr;
    // The stored index is the quick path; if the gadget there is of another type, the hero is
    // searched anew. Only the upper bound is tested, so the caller must make sure that the index
    // is not negative, as update does.
    Gadget* g = powerUpIndex < hero->gadgets.length() ? hero->gadgets[powerUpIndex].get() : nullptr;
    if (g && g->instanceOf(&ePowerUpManagerMP::_TypeInfo))
        return g;
    return hero->findGadget(&ePowerUpManagerMP::_TypeInfo);
}

void eHeroNotificator::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    steeringBefore = steeringNow = true;
    invisibilityBefore = invisibilityNow = false;
    killerIndex = actor ? findGadgetIndex(actor, &eZunKiller::_TypeInfo) : -1;
    // Starts from the killer's real answer, so a state that already holds at begin is not reported
    // as a change. Invisibility starts as false instead, so a hero who is already invisible is
    // announced at the first update.
    if (killerIndex >= 0)
        steeringNow = steeringBefore = steering();
    Actor* hero = applicationHero();
    // Decided once per begin: if there is no hero or no manager at this point, the index stays -1
    // and update does not watch invisibility until the next begin.
    powerUpIndex = hero ? findGadgetIndex(hero, &ePowerUpManagerMP::_TypeInfo) : -1;
}

void eHeroNotificator::update(eAnimate*)
{
    if (!actor)
        return;
    if (killerIndex >= 0)
    {
        // The old value must be kept before the new sample. Going from true to false sends
        // steeringNowDisabled once; the next update compares false with false and stays silent.
        steeringBefore = steeringNow;
        steeringNow = steering();
        if (steeringNow != steeringBefore)
            sendv(actor, steeringNow ? "steeringNowEnabled" : "steeringNowDisabled");
    }
    Actor* hero = applicationHero();
    if (powerUpIndex >= 0 && hero)
    {
        Gadget* g = heroPowerUps(hero);
        // Leaves before the values move, so a change that happens while the manager is absent is
        // still noticed once it is found again.
        if (!g)
            return;
        invisibilityBefore = invisibilityNow;
        invisibilityNow = static_cast<ePowerUpManagerMP*>(g)->invisibleForEnemy;
        if (invisibilityNow != invisibilityBefore)
            sendv(actor, invisibilityNow ? "heroInvisibility" : "endHeroInvisiblity");
    }
}
