/*
 * Fills two eShaft hooks with captureless lambdas, so the shaft code can find an actor's
 * multiplayer power-up manager and record a sender without naming that class.
 */
#include "game/combat/PowerUpManagerMP.h"

#include "fx/Shaft.h"
#include "script/actor/Actor.h"
#include "script/actor/GadgetIndex.h"

E_TYPE_IMPL(ePowerUpManagerMP, ePowerUpManager, 0x2F561, TYPE_CLASS, ePowerUpManager::handler, nullptr, 0)

ePowerUpManagerMP::ePowerUpManagerMP() : lastTouchSender(nullptr) {}

ePowerUpManagerMP::~ePowerUpManagerMP() = default;

void installShaftCombatServices()
{
    eShaft::_Hooks.findPowerUpManagerMP = [](Actor* a) -> Gadget* {
        const int i = findGadgetIndex(a, &ePowerUpManagerMP::_TypeInfo);
        return i >= 0 ? a->gadgets[i].get() : nullptr;
    };
    eShaft::_Hooks.setLastTouchSender = [](Gadget* manager, Actor* sender) {
        // The type test guards the cast; null or another gadget is ignored.
        if (manager && manager->instanceOf(&ePowerUpManagerMP::_TypeInfo))
            static_cast<ePowerUpManagerMP*>(manager)->setLastTouchSender(sender);
    };
}
