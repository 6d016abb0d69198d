/*
 * Lets a player collect an item by touching it and announces the collection as an "eaten" event on
 * the item's actor. begin looks up the power-up manager of each player slot; the touch listener
 * then hands the toucher to touchedBy, which finds its slot and offers the item to that manager.
 * The event is sent only if the manager accepts. eat itself does not hide the item: setInvisible
 * does that, and restart undoes it.
 */
#include "game/powerup/PowerUp.h"
#include "engine/core/Log.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/powerup/PowerUpManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cstddef>
#include <iostream>

E_TYPE_IMPL(ePowerUp, Gadget, 0x2F550, TYPE_CLASS, ePowerUp::handler, nullptr, 0)

bool ePowerUp::_MPForceEatReported = false;

namespace
{
// Unchecked cast, so self must be the item whose handler or listener is being called. It goes
// through Gadget, the base that the type is registered under.
ePowerUp* asItem(eObject* self)
{
    return static_cast<ePowerUp*>(static_cast<Gadget*>(self));
}

Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

// The listener's message carries the touching actor (its type was checked
// before the call). Always -1: other listeners see the touch too.
int onTouch(eObject* self, eMsg* msg)
{
    eRefCounter* toucher = static_cast<eRefMsg*>(msg)->getParam();
    if (toucher && toucher->instanceOf(&Actor::_TypeInfo))
        asItem(self)->touchedBy(static_cast<Actor*>(toucher));
    return -1;
}

int onForceEat(eObject* self, eMsg*)
{
    asItem(self)->forceEat();
    return 1;
}

// Selects the stricter rule in touchedBy. More than one requested player, or a viewport mode other
// than SPLIT_SCREEN, makes it false.
bool isLocalSinglePlayer()
{
    return theMPGame.requestedPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN;
}
} // namespace

ePowerUp::ePowerUp()
    : type(-1), incrementCount(1), managers{}, cost(0), canCollideOthers(false), denyEatToObrunt(false)
{
}

ePowerUp::~ePowerUp() = default;

int ePowerUp::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoIProp3("type", int(offsetof(ePowerUp, type)), -1);
            e->enumAutoIProp3("incrementCount", int(offsetof(ePowerUp, incrementCount)), 1);
            e->enumAutoIProp3("cost", int(offsetof(ePowerUp, cost)), 0);
            e->enumAutoBProp3("denyEatToObrunt", int(offsetof(ePowerUp, denyEatToObrunt)), false);
            e->enumAutoBProp3("canCollideOthers", int(offsetof(ePowerUp, canCollideOthers)), false);
            e->enumEvent("eaten", nullptr);
            e->enumMsg("setInvisible", nullptr);
            e->enumMsg("forceEat", nullptr);
            e->enumEvent("costTooHigh", nullptr);
            e->enumEvent("forbidden", nullptr);
            e->enumStatus("isNumPlayers", &eFloat::_TypeInfo);
            // Installed on the item's actor when its state begins.
            e->enumListener3("touch", &onTouch, &Actor::_TypeInfo);
            e->enumListener3("forceEat", &onForceEat, nullptr);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    ePowerUp* item = asItem(self);
    if (msg->equals("setInvisible"))
    {
        item->setInvisible();
        return 1;
    }
    if (msg->equals("forceEat"))
    {
        item->forceEat();
        return 1;
    }
    // Asked by collectors that count items by kind.
    if (msg->equals("getItemToCollectTypeTo"))
    {
        eSetMessageInt(msg, item->type);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void ePowerUp::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Slots without a player are skipped below and stay null, and offerTo relies on that to refuse
    // them.
    for (ePowerUpManager*& m : managers)
        m = nullptr;
    const int slots = theMPGame.numViewports < int(MAX_PLAYERS) ? theMPGame.numViewports : int(MAX_PLAYERS);
    for (int i = 0; i < slots; ++i)
    {
        Actor* player = theMPGame.getPlayer(i);
        if (!player)
            continue;
        // Looked up once per begin, so a manager that a player gains later is not noticed until
        // the item's state begins again.
        managers[i] = static_cast<ePowerUpManager*>(player->findGadget(&ePowerUpManager::_TypeInfo));
        if (!managers[i])
            warn("no ePowerUpManager in hero");
    }
    if (a)
        a->setNoCollisionFlags(collisionFlags());
}

void ePowerUp::end(Actor* a, State* s)
{
    // These are plain pointers that keep nothing alive, so they are dropped with the state.
    for (ePowerUpManager*& m : managers)
        m = nullptr;
    Gadget::end(a, s);
}

void ePowerUp::restart()
{
    targetActor = nullptr;
    if (actor)
    {
        // Reverses setInvisible, so that an item already collected can be seen and touched again.
        actor->setVisible(true);
        actor->setNoCollisionFlags(collisionFlags());
    }
}

int ePowerUp::getStatus(const eString& name, eObject* argument)
{
    if (name == "isNumPlayers")
    {
        float x = 0.0f;
        eGetNumber(argument, x);
        // Counts enabled players, not requested ones. With 2 requested and 4 viewports, slots 0
        // and 1 are examined; if only one of those players is enabled, the status is true for an
        // argument of 1 and false for 2.
        const int limit = theMPGame.requestedPlayers < theMPGame.numViewports ? theMPGame.requestedPlayers
                                                                              : theMPGame.numViewports;
        int enabled = 0;
        for (int i = 0; i < limit && i < int(MAX_PLAYERS); ++i)
            if (Actor* player = theMPGame.getPlayer(i); player && player->isEnabled())
                ++enabled;
        return enabled == eFloatToInt(x);
    }
    return Gadget::getStatus(name, argument);
}

void ePowerUp::eat()
{
    if (actor)
        sendv(actor, "eaten");
}

Actor* ePowerUp::getTargetActor() const
{
    // Falls back to the current hero, which is itself null when the running application is not an
    // eGameApplication.
    return targetActor ? targetActor.get() : currentHero();
}

void ePowerUp::setInvisible()
{
    if (!actor)
        return;
    actor->setNoCollisionFlags(INVISIBLE_FLAGS);
    actor->setVisible(false);
}

bool ePowerUp::offerTo(int slot)
{
    // The order of the tests matters: the range check guards the array access, and the null check
    // guards the call. A slot of -1 therefore simply means that nobody takes the item.
    return slot >= 0 && slot < int(MAX_PLAYERS) && managers[slot] && managers[slot]->eatPowerUp(this);
}

void ePowerUp::touchedBy(Actor* toucher)
{
    // Clients leave the decision to the server; otherwise an item could be collected twice.
    if (theMPGame.isMPClient())
        return;
    // In a local single-player game other actors, such as enemies, cannot collect the item.
    if (isLocalSinglePlayer() && toucher != currentHero())
        return;
    int slot = theMPGame.findPlayer(toucher);
    if (denyEatToObrunt && slot == 1)
    {
        if (actor)
            actor->sendv(actor, "forbidden");
        // Makes offerTo refuse, so slot 1 gets the "forbidden" event but neither the item nor
        // "eaten".
        slot = -1;
    }
    if (!offerTo(slot))
        return;
    // The record names the item, which has no replicated calls of its own:
    // the other machines learn of the eat through the item's state.
    if (theMPGame.isMPServer())
        theReplicator.record(managers[slot]->getActor(), this, 1, this, RPL_DISPATCH);
    eat();
}

// Gives the item to the current hero without a touch, so the denyEatToObrunt rule of touchedBy is
// not applied. The manager can still refuse, and then no event is sent.
void ePowerUp::forceEat()
{
    if (theGame.isMPMode())
    {
        // The flag is static, so the warning appears once for all items together, not once per
        // item.
        if (!_MPForceEatReported)
        {
            _MPForceEatReported = true;
            warningf("ePowerUp.forceEat() not supported in mp-game");
        }
        return;
    }
    if (offerTo(theMPGame.findPlayer(currentHero())))
        eat();
}
