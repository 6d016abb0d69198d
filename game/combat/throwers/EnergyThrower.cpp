/*
 * Turns a number sent by script into a burst of physics items borrowed from another gadget's pool.
 * begin finds the pool and remembers where the physics gadget sits in an egg. throwEnergyItems
 * then runs once per message: for each item it fetches an egg, asks forceOf for the push and
 * gravity, and lets the thrower release it. begin has to run before the message, since
 * physicsIndex is -1 until then and an item without its physics gadget is skipped.
 */
#include "game/combat/throwers/EnergyThrower.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/thrown/SphereBasedPhysics.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eEnergyThrower, Gadget, 0xfa22b113, TYPE_CLASS, eEnergyThrower::handler, nullptr, 0)

namespace
{
const float kRadians = 0.0174533f;
}

eEnergyThrower::eEnergyThrower()
    : powerUpThrower(false), forwardDirection(false), minPitch(15.0f), maxPitch(20.0f), gravity(2.0f),
      physicsIndex(-1), power(1.5f), thrower(nullptr)
{
}

eEnergyThrower::~eEnergyThrower() = default;

int eEnergyThrower::handler(eObject* self, eMsg* msg)
{
    typedef eEnergyThrower E;
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoGProp3("thrower", E_OFFSETOF(E, thrower), &eMultiTargetThrower::_TypeInfo);
            e->enumAutoFProp3("power", E_OFFSETOF(E, power), 1.5f);
            e->enumAutoBProp3("powerUpThrower", E_OFFSETOF(E, powerUpThrower), false);
            e->enumAutoBProp3("forwardDirection", E_OFFSETOF(E, forwardDirection), false);
            e->enumAutoFProp3("minPitch", E_OFFSETOF(E, minPitch), 15.0f);
            e->enumAutoFProp3("maxPitch", E_OFFSETOF(E, maxPitch), 20.0f);
            e->enumAutoFProp3("gravity", E_OFFSETOF(E, gravity), 2.0f);
            e->enumMsg("throwEnergy", &eFloat::_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    if (self && msg->equals("throwEnergy"))
    {
        // x starts at 0, so if no number is written to it the burst is empty.
        float x = 0.0f;
        eGetMessageNumber(msg, x);
        static_cast<E*>(static_cast<Gadget*>(self))->throwEnergyItems(eFloatToInt(x));
        return 1;
    }
    return eObject::handler(self, msg);
}

void eEnergyThrower::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!thrower)
        error("'prop %s.thrower' not specified.", name.c_str());
    // The thrower finds its pool in its own begin; one that has not begun
    // has none to lend.
    eEggsFactory* factory = thrower->getFactory();
    if (!factory)
        error("'prop %s.thrower': the thrower '%s' has no eggs factory yet: declare it before this gadget.",
              name.c_str(), thrower->getName().c_str());
    // An empty pool answers 0 here and passes the check below; throwEnergyItems then finds no free
    // slot and throws nothing.
    physicsIndex = factory->getEggGadgetIndex(&eSphereBasedPhysics::_TypeInfo);
    if (physicsIndex < 0)
        error("no eSphereBasedPhysics");
}

void eEnergyThrower::end(Actor* a, State* s)
{
    Gadget::end(a, s);
}

ePoint3 eEnergyThrower::forceOf(int i, int count, float baseAngle, float& gravityOut)
{
    if (powerUpThrower && forwardDirection)
    {
        // A fan ten degrees either side of straight ahead, each item a
        // little off its place.
        const float c = float(count - 1) / 2.0f;
        // Five items give c = 2 and spreads of -10, -5, 0, 5 and 10 degrees. A single item has c =
        // 0 and would divide 0 by 0, hence its own case.
        const float spread = count == 1 ? 0.0f : 10.0f * (float(i) - c) / c;
        const float speed = eRnd::uniformf(15.0f, 20.0f);
        const float pitch = eRnd::uniformf(minPitch, maxPitch);
        const float yaw = spread + eRnd::uniformf(-3.0f, 3.0f);
        dprintf("i=%d, baseYaw = %f, yaw=%f\n", i, spread, yaw);
        const ePoint3 up = buildQuat(1.0f, 0.0f, 0.0f, pitch * kRadians) * ePoint3(0.0f, -speed, 0.0f);
        gravityOut = gravity;
        // Yaw comes after pitch, because pitching an already turned push about the fixed X axis
        // would skew the fan.
        return buildQuat(0.0f, 0.0f, 1.0f, yaw * kRadians) * up;
    }
    if (powerUpThrower)
    {
        const float r1 = eRnd::ranf();
        const float r2 = eRnd::ranf();
        gravityOut = gravity;
        // Sine and cosine take separate draws, so x and y vary independently between -1 and 1
        // instead of lying on a circle: r1 = 0.25 and r2 = 0.5 give (1, -1, 6). The power property
        // plays no part here.
        return ePoint3(std::sin(360.0f * r1 * kRadians), std::cos(360.0f * r2 * kRadians), 6.0f);
    }
    // The ring has a fixed gravity; the gravity property serves the two patterns above.
    gravityOut = 2.5f;
    if (count <= 1)
        return ePoint3(6.0f, 6.0f, 12.0f) * power;
    // Dividing by count rather than count - 1 keeps the last item off the first: four items from a
    // base of 30 degrees go to 30, 120, 210 and 300.
    const float theta = (baseAngle + float(i) * 360.0f / float(count)) * kRadians;
    return ePoint3(6.0f * std::sin(theta), 6.0f * std::cos(theta), 12.0f) * power;
}

void eEnergyThrower::throwEnergyItems(int n)
{
    eEggsFactory* factory = thrower ? thrower->getFactory() : nullptr;
    if (!factory)
        return;
    const int free = factory->getNumFreeSlots();
    // Asking for 10 with 4 free eggs throws 4; a zero or negative n throws none. forceOf receives
    // this reduced count, so the ring is spaced evenly for it.
    const int count = n < free ? n : free;
    // Drawn once per burst so that the whole ring turns together.
    const float baseAngle = 90.0f * eRnd::ranf();
    for (int i = 0; i < count; ++i)
    {
        if (!factory->hasFreeSlot())
        {
            warn("no free egg in factory...");
            continue;
        }
        thrower->showObjectAtBone();
        Actor* egg = thrower->getEggToBeThrown();
        // The index was taken from the pool's first egg, so it is checked against this egg's list,
        // and the type is checked again before the cast.
        Gadget* g = egg && physicsIndex >= 0 && physicsIndex < egg->gadgets.length() ? egg->gadgets[physicsIndex].get()
                                                                                       : nullptr;
        if (!g || !g->instanceOf(&eSphereBasedPhysics::_TypeInfo))
        {
            warn("no free egg in factory...");
            continue;
        }
        eSphereBasedPhysics* body = static_cast<eSphereBasedPhysics*>(g);
        float g2 = 0.0f;
        const ePoint3 v = forceOf(i, count, baseAngle, g2);
        body->setForceVector(v);
        body->setGravityFactor(g2);
        body->setDumpFactor(0.55f);
        body->setRotationAttenuation(5.0f);
        egg->enableSRPInheritance(false);
        egg->localSRP.scale = 1.0f;
        // Force, gravity and damping are set before this message and the throw, so both find the
        // body prepared.
        sendv(egg, "activate");
        thrower->throwObject();
    }
}
