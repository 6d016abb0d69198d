// The power-up manager's view of its multi-egg factory and of the coin
// thrower's eggs.
#include "game/combat/mp/PowerUpManagerMP.h"

#include "game/combat/projectiles/MultiEggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/thrown/SphereBasedPhysics.h"
#include "game/powerup/PowerUp.h"

namespace
{
class MultiEggsView : public eWeaponFactoryView
{
public:
    explicit MultiEggsView(eMultiEggsFactory* f) : factory(f) {}
    Gadget* getSubFactory(int i) override
    {
        return i >= 0 && i < eMultiEggsFactory::MAX_FACTORIES ? factory->_factories[i] : nullptr;
    }
    bool subFactoryHasFreeSlot(int i) override
    {
        eEggsFactory* f = i >= 0 && i < eMultiEggsFactory::MAX_FACTORIES ? factory->_factories[i] : nullptr;
        return f && f->hasFreeSlot();
    }
    bool hasFreeSlot() override { return factory->hasFreeSlot(); }
    void setIndex(int i) override { factory->setIndex(i); }

private:
    eMultiEggsFactory* factory; // a gadget of the scene; not counted
};
} // namespace

eWeaponFactoryView* makeWeaponFactoryView(eMultiEggsFactory* factory)
{
    return factory ? new MultiEggsView(factory) : nullptr;
}

const char* checkCoinThrowerEggs(eMultiTargetThrower* thrower)
{
    // The thrower takes its factory from its property when it begins, which
    // may come after the manager.
    eEggsFactory* f = thrower ? thrower->getFactory() : nullptr;
    if (!f && thrower && thrower->factoryProp && thrower->factoryProp->instanceOf(&eEggsFactory::_TypeInfo))
        f = static_cast<eEggsFactory*>(thrower->factoryProp);
    if (!f)
        return nullptr;
    if (f->getEggGadgetIndex(&eSphereBasedPhysics::_TypeInfo) < 0)
        return "no eSphereBasedPhysics";
    if (f->getEggGadgetIndex(&ePowerUp::_TypeInfo) < 0)
        return "no ePowerUp gadget in coin.";
    return nullptr;
}
