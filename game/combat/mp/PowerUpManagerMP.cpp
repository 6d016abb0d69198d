/*
 * Keeps one player's inventory and condition in a multiplayer match: item counts by slot, a cursor
 * on the current slot, timed effects, a shield and a frag count. Orders arrive as messages in
 * handler or as presses and releases in handlePadUse, and mostly leave again as named events on
 * the actor, for its scripts to act on. update runs the timers down and follows the weapon choices
 * of players on other machines through the network hooks. Damage and the using up of charges are
 * decided away from network clients, which get the results as net data blocks or as recorded calls
 * that dispatch replays. begin has to find the history and the pad gadget and build the weapon
 * view first; end lets go of them.
 */
#include "game/combat/mp/PowerUpManagerMP.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/fx/Shaft.h"
#include "game/combat/projectiles/MultiEggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/powerup/PowerUp.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "engine/ui/UIManager.h"

#include <cstddef>
#include <cstdio>
#include <ostream>

E_TYPE_IMPL(ePowerUpManagerMP, ePowerUpManager, 0x2F561, TYPE_CLASS, ePowerUpManagerMP::handler, nullptr, 0)

ePowerUpManagerMP::NetHooks ePowerUpManagerMP::_NetHooks;

namespace
{
ePowerUpManagerMP* asManager(eObject* self)
{
    // Unchecked: self must already be known to be an ePowerUpManagerMP.
    return static_cast<ePowerUpManagerMP*>(static_cast<Gadget*>(self));
}

eRefCounter* carried(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}

float carriedFloat(eMsg* msg)
{
    // A message without a number reads as 0, so "fakeHandlePadUse" without one counts as a
    // release.
    float x = 0.0f;
    eGetMessageNumber(msg, x);
    return x;
}

Gadget* carriedGadget(eMsg* msg)
{
    // Null for another kind of parameter, which slotOf() turns into -1, so that giving such a
    // thing has no effect.
    eRefCounter* v = carried(msg);
    return v && v->instanceOf(&Gadget::_TypeInfo) ? static_cast<Gadget*>(v) : nullptr;
}

// Indexed by slot, so the order here must follow the slot constants. Later slots take their names
// from the weapon view.
const char* const kItemNames[ePowerUpManagerMP::FIRST_WEAPON_SLOT] = {
    "empty", "binoculars", "magnet", "mpgoal", "fire_flamer", "camera", "electrical_current", "chariot_wheels",
    "chariot_speedup"};

// Only the "enum" branch of handler reads this list. sendEvent() takes a name as it is, so a new
// event has to be added here as well to be listed.
const char* const kEvents[] = {"magnetActivated",
                               "magnetInactivated",
                               "enterAngryMode",
                               "leaveAngryMode",
                               "fireFlamerActivated",
                               "fireFlamerInactivated",
                               "mushroomEaten",
                               "mushroomStopWork",
                               "hasteActivate",
                               "hasteDeactivate",
                               "quadDamageDisable",
                               "quadDamageEnable",
                               "throwItem",
                               "enterSubjectiveView",
                               "leaveSubjectiveView",
                               "displayPowerArrow",
                               "hideThePowerArrow",
                               "takesGoal",
                               "throwsGoal",
                               "chariotWheelsActivated",
                               "chariotWheelsInactivated",
                               "chariotSpeedupActivated",
                               "chariotSpeedupInactivated"};

int onThrowOutTheGoal(eObject*, eMsg*)
{
    // No goal is ever carried: nothing to throw out.
    return 1;
}

int onTouch(eObject* self, eMsg* msg)
{
    eObject* sender = msg->sender;
    // Remembers who touched the owner, so that weighHit() can apply that actor's attack multiplier
    // to the damage that follows.
    if (sender && sender->instanceOf(&Actor::_TypeInfo))
        asManager(self)->setLastTouchSender(static_cast<Actor*>(sender));
    return -1;
}

// The network roles of the match.
bool isClient()
{
    return theMPGame.isMPClient();
}

bool isServer()
{
    return theMPGame.isMPServer();
}

int convertAvatarToPlayer(int avatar)
{
    // Without the hooks the avatar number doubles as the player number and the local client is 0,
    // so player 0 counts as the local one.
    return ePowerUpManagerMP::_NetHooks.convertAvatarToPlayer ? ePowerUpManagerMP::_NetHooks.convertAvatarToPlayer(avatar)
                                                              : avatar;
}

int clientIndex()
{
    return ePowerUpManagerMP::_NetHooks.getClientIndex ? ePowerUpManagerMP::_NetHooks.getClientIndex() : 0;
}

void setWeaponByte(int player, int slot)
{
    if (ePowerUpManagerMP::_NetHooks.setWeapon && player >= 0 && player < eMPGame::MAX_VIEWPORTS)
        ePowerUpManagerMP::_NetHooks.setWeapon(player, (unsigned char)slot);
}

Actor* topmostActor(Actor* a)
{
    // Climbs the owners, so that something a hero owns is weighed with the hero's own multiplier.
    // The argument must not be null.
    while (Actor* up = a->getOwner())
        a = up;
    return a;
}
} // namespace

ePowerUpManagerMP::ePowerUpManagerMP()
    : itemCounts{}, slotIncrementCounts{}, factory(nullptr), frags{}, hurtGiveWeaponFeatureEnabled(false),
      giveCount(0), playerIndex(-1), canChangeWeapon(true), numWeaponKinds(0), currentSlot(0), reservedNetBlock{},
      throwVector(4.0f, 4.0f, 40.0f), numCoinsToThrow(20), quadTimer(0.0f), magnetActive(false),
      fireFlamerActive(false), ownGadgetIndex(-1), quadMultiplier(3.0f), hasteTimer(0.0f), mushroomTimer(0.0f),
      shield(0), flamerTimer(0.0f), magnetTimer(0.0f), electricityEnabled(false), backIconRootName("*/+item"),
      coinThrower(nullptr), history(nullptr), defaultSlot(FIRST_WEAPON_SLOT), defaultCount(200), lastRemoteSlot(0),
      countDown(0.0f), powerArrowHidden(true), angryModeEnable(false), chariotWheelsActive(false), wheelsTimer(0.0f),
      chariotSpeedupActive(false), speedupTimer(0.0f), weapons(nullptr), ownsWeaponsView(false)
{
    // The same two defaults of 1 are listed for the properties in handler, and the pairs have to
    // change together.
    slotIncrementCounts[SLOT_FIRE_FLAMER] = 1;
    slotIncrementCounts[SLOT_SHAFT] = 1;
}

ePowerUpManagerMP::~ePowerUpManagerMP()
{
    dropWeaponFactoryView();
}

int ePowerUpManagerMP::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // Each property is listed with its byte offset in the class and a default that repeats
            // the constructor's value. Change one and the other must follow.
            e->enumAutoBProp3("hurtGiveWeaponFeatureEnabled",
                              int(offsetof(ePowerUpManagerMP, hurtGiveWeaponFeatureEnabled)), false);
            e->enumAutoFProp3("throwVector.x", int(offsetof(ePowerUpManagerMP, throwVector.x)), 4.0f);
            e->enumAutoFProp3("throwVector.y", int(offsetof(ePowerUpManagerMP, throwVector.y)), 4.0f);
            e->enumAutoFProp3("throwVector.z", int(offsetof(ePowerUpManagerMP, throwVector.z)), 40.0f);
            e->enumAutoSProp3("backIconRootName", int(offsetof(ePowerUpManagerMP, backIconRootName)), "*/+item");
            e->enumAutoBProp3("magnetActive", int(offsetof(ePowerUpManagerMP, magnetActive)), false);
            e->enumAutoBProp3("fireFlamerActive", int(offsetof(ePowerUpManagerMP, fireFlamerActive)), false);
            e->enumAutoBProp3("angryModeEnable", int(offsetof(ePowerUpManagerMP, angryModeEnable)), false);
            e->enumAutoGProp3("coinThrower", int(offsetof(ePowerUpManagerMP, coinThrower)),
                              &eMultiTargetThrower::_TypeInfo);
            e->enumAutoFProp3("quadMultiplier", int(offsetof(ePowerUpManagerMP, quadMultiplier)), 3.0f);
            e->enumAutoGProp3("factory", int(offsetof(ePowerUpManagerMP, factory)), &eMultiEggsFactory::_TypeInfo);
            for (int k = 1; k <= MAX_WEAPON_KINDS; ++k)
            {
                // The names must outlive the class model: one static table.
                static char names[MAX_WEAPON_KINDS][32];
                std::snprintf(names[k - 1], sizeof names[k - 1], "weaponIncrementCount%02i", k);
                // Index 8 + k puts weaponIncrementCount01 at 9, the first weapon slot, and later
                // numbers on the slots after it.
                e->enumAutoIProp3(names[k - 1],
                                  int(offsetof(ePowerUpManagerMP, slotIncrementCounts)) + int(sizeof(int)) * (8 + k), 0);
            }
            e->enumAutoIProp3("weaponIncrementCountShaft",
                              int(offsetof(ePowerUpManagerMP, slotIncrementCounts)) + int(sizeof(int)) * SLOT_SHAFT, 1);
            e->enumAutoIProp3("weaponIncrementCountWaterBuble",
                              int(offsetof(ePowerUpManagerMP, slotIncrementCounts)) +
                                  int(sizeof(int)) * SLOT_FIRE_FLAMER,
                              1);
            e->enumIConst("MAGNET", SLOT_MAGNET);
            e->enumIConst("BINOCULARS", SLOT_BINOCULARS);
            e->enumStatus("isCursorOn", &Gadget::_TypeInfo);
            e->enumStatus("isCursorOn", &eFloat::_TypeInfo);
            e->enumStatus("hasWeapon", &Gadget::_TypeInfo);
            e->enumStatus("areChariotWheelsActive", nullptr);
            for (const char* m : {"showWeaponPanel", "hideWeaponPanel"})
                e->enumMsg(m, nullptr);
            for (const char* m : {"setIncrementCount", "setNumCoinsToThrow", "decreaseEnergy", "fakeHandlePadUse",
                                  "startToCountDown"})
                e->enumMsg(m, &eFloat::_TypeInfo);
            e->enumMsg("mushroomEat", nullptr);
            e->enumMsg("throwCoins", nullptr);
            e->enumMsg("resetCoins", nullptr);
            e->enumMsg("setAttackMultiplier", &eFloat::_TypeInfo);
            e->enumMsg("giveWeapon", &Gadget::_TypeInfo);
            e->enumMsg("giveHurtWeapon", &Gadget::_TypeInfo);
            e->enumMsg("electricityEnabled", nullptr);
            e->enumMsg("electricityDisabled", nullptr);
            e->enumMsg("reincarnateMpGoal", &eFloat::_TypeInfo);
            e->enumMsg("resetChariotPowerUpsOnRespawn", nullptr);
            for (const char* ev : kEvents)
                e->enumEvent(ev, nullptr);
            enumMethod<&ePowerUpManagerMP::setCursorAsIthFactory>(e, "setCursorAsIthFactory",
                                                                   &ePowerUpManagerMP::_TypeInfo);
            // What a panel shows: a slot's count, the frags and the shield;
            // and the shield a pick-up gives.
            enumMethod<&ePowerUpManagerMP::getItemCount>(e, "getItemCount", &ePowerUpManagerMP::_TypeInfo);
            enumMethod<&ePowerUpManagerMP::getFrags>(e, "getFrags", &ePowerUpManagerMP::_TypeInfo);
            enumMethod<&ePowerUpManagerMP::getShield>(e, "getShield", &ePowerUpManagerMP::_TypeInfo);
            enumMethod<&ePowerUpManagerMP::setShield>(e, "setShield", &ePowerUpManagerMP::_TypeInfo);
            e->enumListener3("throwOutTheGoal", &onThrowOutTheGoal, nullptr);
            e->enumListener3("touch", &onTouch, nullptr);
        }
        return ePowerUpManager::handler(self, msg);
    }
    if (!self)
        return ePowerUpManager::handler(self, msg);
    ePowerUpManagerMP* m = asManager(self);
    // Both names are accepted and have no effect here.
    if (msg->equals("showWeaponPanel") || msg->equals("hideWeaponPanel"))
        return 1;
    // giveWeapon() writes giveCount into the slot, so this message has to come before
    // "giveWeapon". The value stays for later gifts until it is set again or reincarnateMP()
    // clears it.
    if (msg->equals("setIncrementCount"))
        m->giveCount = eFloatToInt(carriedFloat(msg));
    else if (msg->equals("setNumCoinsToThrow"))
    {
        m->numCoinsToThrow = eFloatToInt(carriedFloat(msg));
        return ePowerUpManager::handler(self, msg);
    }
    else if (msg->equals("decreaseEnergy"))
        m->decreaseEnergy(eFloatToInt(carriedFloat(msg)), false);
    else if (msg->equals("fakeHandlePadUse"))
        m->handlePadUse(carriedFloat(msg) > 0.0f);
    else if (msg->equals("startToCountDown"))
        m->countDown = carriedFloat(msg);
    else if (msg->equals("mushroomEat"))
    {
        // update() puts the stick back when the 450 time units are over, and reincarnateMP() does
        // so earlier if the player comes back to life first.
        if (m->padGadget)
            m->padGadget->reverseXStick = true;
        m->sendEvent("mushroomEaten");
        m->mushroomTimer = 450.0f;
    }
    else if (msg->equals("throwCoins"))
        m->throwCoins(m->throwVector, m->numCoinsToThrow);
    else if (msg->equals("resetCoins"))
        m->frags[0] = m->frags[1] = 0;
    else if (msg->equals("setAttackMultiplier"))
    {
        if (m->actor)
            m->actor->setAttackMultiplier(carriedFloat(msg));
    }
    else if (msg->equals("giveWeapon"))
        m->giveWeapon(carriedGadget(msg));
    else if (msg->equals("giveHurtWeapon"))
    {
        // Same as "giveWeapon", but it obeys the property, so a level can switch off weapons
        // gained through hits.
        if (m->hurtGiveWeaponFeatureEnabled)
            m->giveWeapon(carriedGadget(msg));
    }
    else if (msg->equals("electricityEnabled"))
        m->electricityEnabled = true;
    else if (msg->equals("electricityDisabled"))
        m->electricityEnabled = false;
    else if (msg->equals("reincarnateMpGoal"))
    {
        if (!isClient())
            logStream() << " if (msg->equals(reincarnateMpGoal)) " << std::endl;
        m->goal = nullptr;
    }
    else if (msg->equals("resetChariotPowerUpsOnRespawn"))
    {
        // The events go out only for an effect that was running, so scripts are not told twice of
        // an end. The message then goes on to the base class too.
        if (m->chariotWheelsActive)
        {
            m->chariotWheelsActive = false;
            m->sendEvent("chariotWheelsInactivated");
        }
        if (m->chariotSpeedupActive)
        {
            m->chariotSpeedupActive = false;
            m->sendEvent("chariotSpeedupInactivated");
        }
        return ePowerUpManager::handler(self, msg);
    }
    else if (msg->equals("decreaseGloveNum"))
        m->decreaseGloveNum();
    else if (msg->equals("reincarnateMe"))
        m->reincarnateMP();
    else
        return ePowerUpManager::handler(self, msg);
    // Branches that fall through to here have dealt with the message fully; those whose message
    // the base class must see as well return on their own.
    return 1;
}

// ---------------------------------------------------------------------------
// Lifecycle

void ePowerUpManagerMP::setWeaponFactoryView(eWeaponFactoryView* view, bool owned)
{
    // Setting the same view again must not delete it, so the old one is dropped only when the
    // pointer differs.
    if (view != weapons)
        dropWeaponFactoryView();
    weapons = view;
    ownsWeaponsView = owned && view;
    numWeaponKinds = 0;
    // Counts up to the first missing sub-factory, so the kinds must fill the indexes without gaps:
    // with factories at 0, 1 and 3 the count is 2.
    if (weapons)
        while (numWeaponKinds < MAX_WEAPON_KINDS && weapons->getSubFactory(numWeaponKinds))
            ++numWeaponKinds;
}

void ePowerUpManagerMP::dropWeaponFactoryView()
{
    // Both fields are cleared afterwards, so end() and the destructor can both call this and the
    // second call finds nothing to delete.
    if (ownsWeaponsView)
        delete weapons;
    weapons = nullptr;
    ownsWeaponsView = false;
}

void ePowerUpManagerMP::begin(Actor* a, State* s)
{
    ePowerUpManager::begin(a, s);
    history = a ? static_cast<eHistory*>(a->findGadget(&eHistory::_TypeInfo)) : nullptr;
    if (!history)
        error("eHistory required.");
    // From here on the history can call packBytes() and unpackBytes() on this object, so end() has
    // to detach it again.
    history->attachRplClient(static_cast<eReplicationClient*>(this));
    canChangeWeapon = true;
    if (coinThrower)
    {
        // The coins are balls that carry an item.
        if (const char* missing = checkCoinThrowerEggs(coinThrower))
            error("%s", missing);
    }
    // The view made here belongs to this object. The call also sets numWeaponKinds, which the loop
    // over the selection samples below needs.
    setWeaponFactoryView(factory ? makeWeaponFactoryView(factory) : nullptr, true);

    // The selection sounds play on the hero's emitter.
    soundEmitter = nullptr;
    // A node of that name on the hero wins, then the emitters of his model, and only a hero with
    // neither gets a new one. While soundEmitter is null, getSndEmiter() looks at the model's
    // emitter.
    if (eNode* n = a->findNode(eString("SoundEmiter01")))
        soundEmitter = n;
    else if (a->modelCache)
        a->modelCache->checkSoundEmiters(this);
    else
    {
        eSndEmiterOmni* omni = new eSndEmiterOmni();
        omni->setRadiuses(500.0f, 2000.0f);
        a->attachChild(omni, -1);
        soundEmitter = omni;
    }

    eScene* scene = eScene::current();
    if (!scene || !scene->findNode(eString("OrthoNode")))
        error("Cannot find ortho node!");
    // The UI has its static switch group (one group a player) only in a
    // multiplayer game; a single-player level may carry the manager for its
    // other users (the enemies' hero notificator) without it.
    if (theGame.isMPMode() &&
        (!theUIManager.getSwitchNode() || !theUIManager.getSwitchNode()->instanceOf(&eStaticSwitch::_TypeInfo)))
        error("Cannot find eStaticSwitch!");

    // setNumFrags() uses this index to look into the other players' gadget lists, so it counts on
    // the heroes carrying the manager at the same place.
    ownGadgetIndex = findGadgetIndex(a, static_cast<Gadget*>(this));
    // Has to be known before setupDefaultWeapon(), which publishes the weapon byte for this player
    // and skips it when the index is negative.
    playerIndex = theMPGame.findPlayer(a);

    // The order matters: this sets the default slot and count, resetWeapons() fills the slots from
    // them, and setCursor() then goes to the default slot without a sound.
    setupDefaultWeapon();
    resetWeapons();
    for (int i = 0; i < numWeaponKinds + FIRST_WEAPON_SLOT && i < NUM_SLOTS; ++i)
        selectSamples[i] = nullptr;
    currentSlot = 0;
    setCursor(defaultSlot, true);

    padGadget = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
    if (!padGadget)
        error("Need ePadGadget...");

    attachNetBlocks();
}

void ePowerUpManagerMP::attachNetBlocks()
{
    if (!_NetHooks.attachPublicNetData)
        return;
    // The frags are copied in as they come: a plain big-endian number.
    _NetHooks.attachPublicNetData(nullptr, frags, int(sizeof frags));
    // Blocks given with this object as mutator arrive through updateNetData(), which acts on
    // itemCounts and ignores the reserved block.
    _NetHooks.attachPublicNetData(static_cast<eNetDataMutator*>(this), reservedNetBlock, int(sizeof reservedNetBlock));
    _NetHooks.attachPublicNetData(static_cast<eNetDataMutator*>(this), itemCounts, int(sizeof itemCounts));
}

void ePowerUpManagerMP::end(Actor* a, State* s)
{
    // Detached while the pointer is still held, so that the history keeps no reference to a gadget
    // that has ended.
    if (history)
        history->detachRplClient(static_cast<eReplicationClient*>(this));
    history = nullptr;
    padGadget = nullptr;
    lastTouchSender = nullptr;
    goal = nullptr;
    dropWeaponFactoryView();
    // Has to drop to 0 together with the view, because the loops up to numWeaponKinds use weapons
    // without testing it for null.
    numWeaponKinds = 0;
    ePowerUpManager::end(a, s);
}

void ePowerUpManagerMP::restart()
{
    ePowerUpManager::restart();
    numCoinsToThrow = 20;
    canChangeWeapon = true;
    resetWeapons();
    lastTouchSender = nullptr;
    frags[0] = frags[1] = 0;
    shield = 0;
    setCursor(defaultSlot, true);
    // Counts the default as already seen, so update() moves the cursor only when the remote weapon
    // byte differs from it.
    lastRemoteSlot = defaultSlot;
    electricityEnabled = false;
    countDown = 0.0f;
    powerArrowHidden = true;
    goal = nullptr;
    resetChariotWeapons();
}

void ePowerUpManagerMP::reincarnateMP()
{
    canChangeWeapon = true;
    giveCount = 0;
    // In a match the start point is chosen away from the clients, which wait to be placed. Outside
    // a match the base class does the whole return to life.
    if (theMPGame.isMP())
    {
        wasReincarnate = true;
        if (!isClient())
            chooseStartPoint();
    }
    else
        reincarnate();
    setEnergyAndUpdateUI(eFloatToInt(initialEnergyCount));
    shield = 0;
    // With the timers at 0 update() no longer ends these effects, so the movement rate and the
    // stick are put back by hand below, and the quad damage event is sent from here.
    quadTimer = hasteTimer = mushroomTimer = 0.0f;
    if (padGadget)
    {
        padGadget->movementRate = 1.0f;
        padGadget->reverseXStick = false;
    }
    sendEvent("quadDamageDisable");
    resetWeapons();
    setCursor(defaultSlot, true);
    electricityEnabled = false;
    resetChariotWeapons();
}

// ---------------------------------------------------------------------------
// Inventory and cursor

eString ePowerUpManagerMP::getItemName(int slot)
{
    if (slot >= 0 && slot < FIRST_WEAPON_SLOT)
        return eString(kItemNames[slot]);
    if (slot >= FIRST_WEAPON_SLOT && slot < NUM_SLOTS && weapons)
        if (Gadget* f = weapons->getSubFactory(slot - FIRST_WEAPON_SLOT))
            return f->getName();
    // Reached for a number out of range and for a weapon slot that has no sub-factory.
    return eString("empty");
}

int ePowerUpManagerMP::slotOf(Gadget* g)
{
    if (!g)
        return -1;
    int slot = -1;
    // Matches by name and not by pointer, so another gadget with a sub-factory's name finds the
    // same slot. With two equal names the lower index wins.
    for (int i = 0; i < numWeaponKinds && slot < 0; ++i)
        if (Gadget* f = weapons->getSubFactory(i); f && f->getName() == g->getName())
            slot = FIRST_WEAPON_SLOT + i;
    // The shaft has a slot of its own, whatever a sub-factory is called.
    if (g->getName() == "shaft")
        slot = SLOT_SHAFT;
    return slot;
}

void ePowerUpManagerMP::giveWeapon(Gadget* g)
{
    // Taken before the count changes: a gift to the current slot itself would otherwise hide that
    // it had run out. Slot 0 holds nothing and does not count as run out.
    const bool wasEmpty = currentSlot > 0 && currentSlot < NUM_SLOTS && itemCounts[currentSlot] == 0;
    const int s = slotOf(g);
    if (s < 0)
        return;
    // The count replaces the old one and is not added to it. Only the low byte is kept, so a
    // giveCount of 300 is stored as 44.
    itemCounts[s] = uint8_t(giveCount & 0xFF);
    if (wasEmpty)
        setCursor(s, false);
}

void ePowerUpManagerMP::selectBestWeapon()
{
    // The best weapon is simply the lowest index with something left, so the order of the
    // sub-factories is the ranking. When none has any left, the cursor stays.
    for (int i = 0; i < numWeaponKinds; ++i)
    {
        if (itemCounts[FIRST_WEAPON_SLOT + i] == 0)
            continue;
        if (currentSlot != FIRST_WEAPON_SLOT + i)
        {
            setCursor(FIRST_WEAPON_SLOT + i, false);
            weapons->setIndex(i);
        }
        return;
    }
}

void ePowerUpManagerMP::selectWeapon(int slot)
{
    if (slot >= 0 && slot < NUM_SLOTS && itemCounts[slot] != 0)
        setCursor(slot, false);
}

void ePowerUpManagerMP::selectWeapon(Gadget* g)
{
    const int s = slotOf(g);
    if (s < 0 || itemCounts[s] == 0)
        return;
    setCursor(s, false);
    // The view is moved along with the cursor. The overload that takes a slot leaves the view
    // alone, and handlePadUse() sets it before a throw anyway.
    if (s >= FIRST_WEAPON_SLOT && weapons)
        weapons->setIndex(s - FIRST_WEAPON_SLOT);
}

bool ePowerUpManagerMP::hasWeapon(Gadget* g)
{
    const int s = slotOf(g);
    return s > -1 && itemCounts[s] != 0;
}

int ePowerUpManagerMP::getNumOwnedWeapons()
{
    int n = 0;
    for (int i = 0; i < numWeaponKinds; ++i)
        if (itemCounts[FIRST_WEAPON_SLOT + i] != 0)
            ++n;
    return n;
}

bool ePowerUpManagerMP::isDynamite(int i)
{
    // Guards the use of weapons below, since callers pass indexes worked out from the cursor.
    if (!validWeaponIndex(i))
        return false;
    Gadget* f = weapons->getSubFactory(i);
    return f && f->getName() == "Dynamite";
}

void ePowerUpManagerMP::setCursor(int slot, bool silent)
{
    // Slots come from scripts and other machines: only the 20 there are.
    if (slot < 0 || slot >= NUM_SLOTS)
        return;
    currentSlot = slot;
    // The empty slot becomes current but is neither published nor heard.
    if (slot == SLOT_EMPTY)
        return;
    const int player = convertAvatarToPlayer(playerIndex);
    // Only the local player's choice is published. When update() moves the cursor of another
    // machine's player, nothing is written back over that player's own byte.
    if (player >= 0 && player == clientIndex())
        setWeaponByte(player, slot);
    if (!silent && theMPGame.isMP())
        if (eNode* e = getSndEmiter(); e && e->instanceOf(&eSndEmiter::_TypeInfo))
            static_cast<eSndEmiter*>(e)->play(selectSamples[slot].get(), static_cast<eSoundCallback*>(nullptr));
}

void ePowerUpManagerMP::setCursorAsIthFactory(int i)
{
    logStream() << "setCursorAsIthFactory(): " << i << std::endl;
    // Checked before the addition, so that a huge number cannot overflow. With nine slots ahead of
    // the weapons, -9 gives slot 0 and 0 gives slot 9.
    if (i < -FIRST_WEAPON_SLOT || i >= NUM_SLOTS - FIRST_WEAPON_SLOT)
        return;
    setCursor(i + FIRST_WEAPON_SLOT, true);
}

void ePowerUpManagerMP::setupDefaultWeapon()
{
    defaultSlot = FIRST_WEAPON_SLOT;
    // An ordinary count that decreaseGloveNum() uses up, unlike 255, which reads as unlimited.
    defaultCount = 200;
    if (playerIndex >= 0)
        setWeaponByte(playerIndex, FIRST_WEAPON_SLOT);
}

void ePowerUpManagerMP::resetWeapons()
{
    for (uint8_t& c : itemCounts)
        c = 0;
    const uint8_t n = uint8_t(defaultCount & 0xFF);
    if (defaultSlot >= 0 && defaultSlot < NUM_SLOTS)
        itemCounts[defaultSlot] = n;
    // The first three weapon kinds get the default count whichever slot is the default.
    itemCounts[9] = itemCounts[10] = itemCounts[11] = n;
    // When the default slot is the flamer or the magnet, its first charge lasts as long as
    // defaultCount; update() gives later charges 50 time units.
    if (defaultSlot == SLOT_FIRE_FLAMER)
        flamerTimer = float(defaultCount);
    if (defaultSlot == SLOT_MAGNET)
        magnetTimer = float(defaultCount);
}

void ePowerUpManagerMP::resetChariotWeapons()
{
    // Silent, unlike "resetChariotPowerUpsOnRespawn", which sends the end events but leaves the
    // timers alone.
    chariotWheelsActive = false;
    chariotSpeedupActive = false;
    wheelsTimer = 0.0f;
    speedupTimer = 0.0f;
}

// ---------------------------------------------------------------------------
// Use

void ePowerUpManagerMP::sendEvent(const char* name)
{
    if (actor)
        sendv(actor, name);
}

void ePowerUpManagerMP::handlePadUse(bool pressed)
{
    // Read once, so that an event sent below cannot switch the slot halfway through a press or
    // release.
    const int c = currentSlot;
    if (pressed)
    {
        switch (c)
        {
        case SLOT_BINOCULARS:
            sendEvent("enterSubjectiveView");
            break;
        case SLOT_SHAFT:
            // While the electricity is on, a press does nothing. Otherwise the shaft is enabled
            // before the throw is announced, and it leaves on the press, not on the release.
            if (!electricityEnabled)
            {
                if (actor)
                    sendv(actor, "enableShaft");
                sendEvent("throwItem");
            }
            break;
        case SLOT_MAGNET:
            // Held until the release or until the charges run out. Meanwhile neither a remote
            // choice in update() nor a refilled slot moves the cursor off the magnet.
            canChangeWeapon = false;
            // Only the event goes out here. magnetActive, which makes update() use up charges, is
            // a property this method does not set.
            sendEvent("magnetActivated");
            break;
        case SLOT_FIRE_FLAMER:
            canChangeWeapon = false;
            sendEvent("fireFlamerActivated");
            break;
        case SLOT_CHARIOT_WHEELS:
            // Only with wheels to use: an empty slot would run its count
            // below zero.
            if (!chariotWheelsActive && itemCounts[SLOT_CHARIOT_WHEELS] != 0)
            {
                chariotWheelsActive = true;
                // One wheel lasts 30 time units. The count is not touched now; update() takes the
                // wheel off when the time is over.
                wheelsTimer = 30.0f;
                sendEvent("chariotWheelsActivated");
            }
            break;
        case SLOT_CHARIOT_SPEEDUP:
            if (!chariotSpeedupActive && itemCounts[SLOT_CHARIOT_SPEEDUP] != 0)
            {
                chariotSpeedupActive = true;
                speedupTimer = 30.0f;
                sendEvent("chariotSpeedupActivated");
            }
            break;
        default:
            break;
        }
        if (c >= FIRST_WEAPON_SLOT && c < NUM_SLOTS && weapons)
        {
            const int i = c - FIRST_WEAPON_SLOT;
            // The arrow appears only if something is left and the sub-factory can take another
            // throw. Showing it is also what arms the release: without it the release branch below
            // throws nothing.
            const bool usable = validWeaponIndex(i) && weapons->subFactoryHasFreeSlot(i);
            if (itemCounts[c] != 0 && usable)
            {
                sendEvent("displayPowerArrow");
                powerArrowHidden = false;
            }
        }
        return;
    }
    if (c >= FIRST_WEAPON_SLOT && c < NUM_SLOTS)
    {
        const int i = c - FIRST_WEAPON_SLOT;
        if (weapons && !powerArrowHidden && validWeaponIndex(i))
        {
            // Has to come before hasFreeSlot() and "throwItem", so that both deal with the weapon
            // under the cursor.
            weapons->setIndex(i);
            // Cancels a countdown still running, which would otherwise make update() report a
            // second release.
            countDown = 0.0f;
            sendEvent("hideThePowerArrow");
            if (isDynamite(i))
            {
                // Dynamite has two outcomes: with a free slot it is thrown and the weapon choice
                // is locked, and without one explodeDynamite() is called, which unlocks the
                // choice.
                if (weapons->hasFreeSlot())
                {
                    sendEvent("throwItem");
                    canChangeWeapon = false;
                }
                else
                    explodeDynamite();
            }
            else
                sendEvent("throwItem");
            // Disarms the release, so that a second one without a new press does nothing.
            powerArrowHidden = true;
        }
        return;
    }
    switch (c)
    {
    case SLOT_BINOCULARS:
        sendEvent("leaveSubjectiveView");
        break;
    case SLOT_MAGNET:
        canChangeWeapon = true;
        sendEvent("magnetInactivated");
        break;
    case SLOT_FIRE_FLAMER:
        canChangeWeapon = true;
        sendEvent("fireFlamerInactivated");
        break;
    default:
        break;
    }
}

void ePowerUpManagerMP::decreaseGloveNum()
{
    // On a client the counts come from updateNetData(), so using one up here as well would count
    // it twice.
    if (isClient() || currentSlot < 0 || currentSlot >= NUM_SLOTS)
        return;
    uint8_t& n = itemCounts[currentSlot];
    // Unlimited stays so; an empty slot stays empty rather than wrapping to
    // 255, which would read as unlimited.
    if (n == UNLIMITED || n == 0)
        return;
    --n;
    // The charge comes off the current slot, so the cursor has to stay on the flamer or magnet
    // while it runs; canChangeWeapon is false during that time and is released here with the last
    // charge.
    if (n == 0 && fireFlamerActive)
    {
        canChangeWeapon = true;
        sendEvent("fireFlamerInactivated");
    }
    if (n == 0 && magnetActive)
    {
        canChangeWeapon = true;
        sendEvent("magnetInactivated");
    }
}

void ePowerUpManagerMP::explodeDynamite()
{
    // The order to the thrown stick is given away from the clients, but the weapon choice is
    // unlocked on each machine that gets here.
    if (!isClient() && actor)
    {
        eRef<eString2> what(new eString2(eString("wybuch")));
        sendr(actor, "forwardToThrown", what.get());
    }
    canChangeWeapon = true;
}

void ePowerUpManagerMP::chooseStartPoint()
{
    if (history)
    {
        history->chooseStartPoint();
        history->putMeOnTracePoint();
    }
}

eNode* ePowerUpManagerMP::getSndEmiter()
{
    if (soundEmitter)
        return soundEmitter.get();
    if (actor && actor->modelCache && actor->modelCache->model)
        return actor->modelCache->model->sndEmiter.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Update

void ePowerUpManagerMP::update(eAnimate* clock)
{
    ePowerUpManager::update(clock);
    eScene* scene = eScene::current();
    // The scene's clock is preferred, the one passed in stands in for it, and with neither the
    // timers stand still.
    const float dt = scene ? scene->getAnimate()->getDelta() : clock ? clock->getDelta() : 0.0f;

    // Forgets a touch made while the owner cannot be hurt, so that it is not charged against later
    // damage.
    if (immortal)
        lastTouchSender = nullptr;

    if (countDown > 0.0f)
    {
        // A countdown that runs out acts like letting go of the button, so a weapon whose arrow is
        // showing is thrown then.
        countDown -= dt;
        if (countDown <= 0.0f)
        {
            if (!isClient())
                sendEvent("hideThePowerArrow");
            handlePadUse(false);
        }
    }

    // Another machine's choice of weapon also reaches a network match that
    // runs outside the level list's multiplayer mode (this game's party
    // levels): without it a client's copy of that player kept its default
    // weapon and threw another thing than the server.
    if (playerIndex >= 0 && (theGame.isMPMode() || isClient() || isServer()))
    {
        const int p = convertAvatarToPlayer(playerIndex);
        // A choice that arrives while canChangeWeapon is false is not lost: lastRemoteSlot stays
        // as it was, so the difference is found again once the flag is back.
        if (p >= 0 && p != clientIndex() && canChangeWeapon && _NetHooks.getWeapon)
        {
            const int w = _NetHooks.getWeapon(p);
            // A weapon byte is another machine's: a slot outside the 20 is
            // dropped, as setCursor would.
            if (w != lastRemoteSlot && w < NUM_SLOTS)
            {
                setCursor(w, false);
                lastRemoteSlot = w;
            }
        }
    }

    // The three effects below follow one pattern: the timer is set to exactly 0 at its end, so the
    // closing event goes out once and later updates skip the block.
    if (hasteTimer > 0.0f)
    {
        hasteTimer -= dt;
        if (hasteTimer <= 0.0f)
        {
            hasteTimer = 0.0f;
            if (padGadget)
                padGadget->movementRate = 1.0f;
            sendEvent("hasteDeactivate");
        }
    }
    if (mushroomTimer > 0.0f)
    {
        mushroomTimer -= dt;
        if (mushroomTimer <= 0.0f)
        {
            mushroomTimer = 0.0f;
            if (padGadget)
                padGadget->reverseXStick = false;
            sendEvent("mushroomStopWork");
        }
    }
    if (quadTimer > 0.0f)
    {
        quadTimer -= dt;
        if (quadTimer <= 0.0f)
        {
            sendEvent("quadDamageDisable");
            quadTimer = 0.0f;
            // Undoes "setAttackMultiplier" along with the quad damage, so later hits count singly
            // again.
            if (actor)
                actor->setAttackMultiplier(1.0f);
        }
    }
    // Below here charges are used up, and only where isServer() is true. The clients learn the new
    // counts through updateNetData().
    if (!isServer())
        return;
    if (fireFlamerActive)
    {
        // The timer starts at 0, so the first update with the flamer on takes a charge at once and
        // then one every 50 time units. It stands still while the flamer is off, so the rest of a
        // charge is kept for the next use.
        flamerTimer -= dt;
        if (flamerTimer < 0.0f)
        {
            flamerTimer = 50.0f;
            decreaseGloveNum();
        }
    }
    if (magnetActive)
    {
        magnetTimer -= dt;
        if (magnetTimer < 0.0f)
        {
            magnetTimer = 50.0f;
            decreaseGloveNum();
        }
    }
    struct Chariot
    {
        // References, so that the loop changes the members themselves and not copies of them.
        bool& active;
        float& timer;
        int slot;
        const char* event;
    };
    Chariot chariots[] = {{chariotWheelsActive, wheelsTimer, SLOT_CHARIOT_WHEELS, "chariotWheelsInactivated"},
                          {chariotSpeedupActive, speedupTimer, SLOT_CHARIOT_SPEEDUP, "chariotSpeedupInactivated"}};
    for (Chariot& c : chariots)
    {
        if (!c.active)
            continue;
        c.timer -= dt;
        if (c.timer > 0.0f)
            continue;
        uint8_t& n = itemCounts[c.slot];
        if (n != UNLIMITED && n != 0)
            --n;
        // Added and not set, so that time overrun is kept: a timer at -0.5 goes on from 29.5. With
        // one wheel left, the count reaches 0 after 30 units and the effect ends just below.
        c.timer += 30.0f;
        if (n == 0)
        {
            c.active = false;
            sendEvent(c.event);
        }
    }
}

// ---------------------------------------------------------------------------
// Statuses

int ePowerUpManagerMP::getStatus(const eString& name, eObject* argument)
{
    if (name == "isCursorOn")
    {
        if (argument && argument->instanceOf(&Gadget::_TypeInfo))
        {
            const int i = currentSlot - FIRST_WEAPON_SLOT;
            // Compares the pointer with the sub-factory itself, whereas hasWeapon() goes by name,
            // so a thrown copy that only shares the name does not match.
            return validWeaponIndex(i) && weapons->getSubFactory(i) == static_cast<Gadget*>(argument) ? 1 : 0;
        }
        // A number is taken as a slot and not as a weapon index, so the first weapon is asked for
        // by its slot number.
        if (float slot = 0.0f; eGetNumber(argument, slot))
            return currentSlot == eFloatToInt(slot) ? 1 : 0;
        return 0;
    }
    if (name == "hasWeapon")
        return argument && argument->instanceOf(&Gadget::_TypeInfo) && hasWeapon(static_cast<Gadget*>(argument)) ? 1
                                                                                                                  : 0;
    if (name == "areChariotWheelsActive")
        return chariotWheelsActive ? 1 : 0;
    if (name == "canThrowGlove")
    {
        // An empty slot refuses a throw only while the weapon choice is free; with the choice
        // locked, the disabled time alone decides.
        if (canChangeWeapon && currentSlot >= 0 && currentSlot < NUM_SLOTS && itemCounts[currentSlot] == 0)
            return 0;
        return throwDisabledTime <= 0.0f ? 1 : 0;
    }
    return ePowerUpManager::getStatus(name, argument);
}

// ---------------------------------------------------------------------------
// Damage and frags

void ePowerUpManagerMP::recordCall(int call, float value)
{
    if (!isServer() || !actor)
        return;
    eRef<eFloat> v(new eFloat(value));
    // Recorded against the actor and this gadget, so that the replay comes back into dispatch()
    // with the same call number and value.
    theReplicator.record(actor, this, call, v.get(), RPL_DISPATCH);
}

void ePowerUpManagerMP::setEnergyAndUpdateUI(int n)
{
    setEnergy(n);
    Actor* local = _NetHooks.getLocalPlayerActor ? _NetHooks.getLocalPlayerActor() : nullptr;
    // Only the machine whose own player this is announces the death. Without the hook local is
    // null and nothing is sent.
    if (actor && local == actor && n <= 0)
        sendEvent("die");
}

void ePowerUpManagerMP::notifyGuestAboutEnergyChange()
{
    recordCall(CALL_SET_ENERGY, float(getEnergy()));
}

int ePowerUpManagerMP::weighHit(int amount)
{
    if (lastTouchSender)
    {
        Actor* k = topmostActor(lastTouchSender.get());
        // The limit of 0 to 100 applies only to a hit with a known sender; damage from elsewhere
        // goes on as it came.
        float a = float(amount) * k->getAttackMultiplier();
        a = a < 0.0f ? 0.0f : (a > 100.0f ? 100.0f : a);
        amount = int(a);
    }
    if (shield > 0 && !energyDecreaseDisabled && !immortal)
    {
        const int a = amount;
        // For a hit of 40 and a shield of 100 the energy loses 40 * 500 / 1000 = 20, and the
        // shield loses 5 * 45 / 10 = 22 and drops to 78. Even a shield of nearly nothing takes off
        // about a fifth.
        amount = a * (800 - 3 * shield) / 1000;
        shield -= (5 * (a + 5)) / 10;
        if (shield <= 0)
            shield = 0;
        recordCall(CALL_SET_SHIELD, float(shield));
    }
    return amount;
}

void ePowerUpManagerMP::decreaseEnergy(int amount, bool hit)
{
    // Clients do not work out damage; they get the final energy from the call recorded at the end.
    if (isClient())
        return;
    amount = weighHit(amount);
    ePowerUpManager::decreaseEnergy(amount, hit);
    if (angryModeEnable)
    {
        const int e = getEnergy();
        // Sent after each hit while the property is on, not only on a change, so a script may get
        // the same event several times in a row.
        sendEvent(e > 0 && e < 30 ? "enterAngryMode" : "leaveAngryMode");
    }
    // Cleared with each hit, so that later damage without a touch, such as a "decreaseEnergy"
    // message, is not weighed with this sender's multiplier.
    lastTouchSender = nullptr;
    recordCall(CALL_SET_ENERGY, float(getEnergy()));
}

void ePowerUpManagerMP::kill()
{
    ePowerUpManager::kill();
    // Dying costs a frag, so the count can fall below zero.
    if (!isClient())
        setNumFrags(getFrags() - 1);
}

void ePowerUpManagerMP::setNumFrags(int n)
{
    // Nothing is scored in the warm-up, not even a replayed count.
    if (_NetHooks.isWarmup && _NetHooks.isWarmup())
        return;
    // The count is stored in two bytes, and a number that does not fit a signed 16-bit value is
    // dropped rather than cut.
    if (n < -32768 || n > 32767)
        return;
    // Stored in the byte order it is sent in: 300 becomes 0x01 0x2C and -1 becomes 0xFF 0xFF.
    putBE16(frags, uint16_t(n));
    if (!actor || theMPGame.findPlayer(actor) < 0)
        return;
    std::ostream& os = logStream();
    os << ewhite << "fragCount: ";
    for (int i = 0; i < theMPGame.numViewports; ++i)
    {
        Actor* p = theMPGame.getPlayer(i);
        // The own index is tried on the other player's list, so both its range and, below, the
        // type are checked before the cast.
        if (!p || ownGadgetIndex < 0 || ownGadgetIndex >= p->gadgets.length())
            continue;
        Gadget* g = p->gadgets[ownGadgetIndex].get();
        if (!g || !g->instanceOf(&ePowerUpManagerMP::_TypeInfo))
            continue;
        os << "[" << ered << static_cast<ePowerUpManagerMP*>(g)->getFrags() << ewhite << "] ";
    }
    os << std::endl;
}

void ePowerUpManagerMP::setLastTouchSender(Actor* a)
{
    lastTouchSender = a;
}

bool ePowerUpManagerMP::hasGoal() const
{
    return goal != nullptr;
}

bool ePowerUpManagerMP::eatPowerUp(ePowerUp* item)
{
    return ePowerUpManager::eatPowerUp(item);
}

int ePowerUpManagerMP::dispatch(int call, eObject* parameter)
{
    if (call == CALL_SET_FRAGS || call == CALL_SET_ENERGY || call == CALL_SET_SHIELD)
    {
        // Replayed from another machine or a demo: the value must be a
        // number.
        float number = 0.0f;
        if (!eGetNumber(parameter, number))
        {
            warn("replicated call %i without a number", call);
            return -1;
        }
        const int v = eFloatToInt(number);
        // The numbers are final results, so they go straight to the setters and are not weighed
        // again as a hit would be.
        if (call == CALL_SET_FRAGS)
            setNumFrags(v);
        else if (call == CALL_SET_ENERGY)
            setEnergyAndUpdateUI(v);
        else
            setShield(v);
        return 1;
    }
    return ePowerUpManager::dispatch(call, parameter);
}

// ---------------------------------------------------------------------------
// Network data and replication

void ePowerUpManagerMP::updateNetData(void* block, const void* data, int size)
{
    // Told apart by address, as the same mutator serves two blocks.
    if (block != itemCounts || !data)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // A shorter block leaves the remaining counts as they are, and a longer one is read only as
    // far as there are slots.
    const int n = size < NUM_SLOTS ? size : NUM_SLOTS;
    for (int i = 0; i < n; ++i)
    {
        const uint8_t r = in[i];
        if (r > itemCounts[i])
        {
            // Stored before the call: if slot i is the current one, its count is no longer 0 by
            // then and the cursor stays. A lowered count is only copied.
            itemCounts[i] = r;
            updatePanelAndMaybeAutoSwitch(i);
        }
        else if (r < itemCounts[i])
            itemCounts[i] = r;
    }
}

void ePowerUpManagerMP::updatePanelAndMaybeAutoSwitch(int i)
{
    // Moves to the slot that has just been filled only when the current one has run out and the
    // choice is not locked, so a pick-up does not take a usable weapon out of the player's hand.
    if (canChangeWeapon && currentSlot > 0 && currentSlot < NUM_SLOTS && itemCounts[currentSlot] == 0)
        setCursor(i, false);
}

int ePowerUpManagerMP::packBytes(unsigned char* out)
{
    // The one byte written here is what unpackBytes() and dumpBytes() read back, and the return
    // value is its size, so the three must change together.
    out[0] = canChangeWeapon ? 1 : 0;
    return 1;
}

void ePowerUpManagerMP::unpackBytes(const unsigned char* data, int size)
{
    // A record shorter than its byte leaves the flag; extra bytes are not
    // this client's.
    if (!data || size < 1)
        return;
    canChangeWeapon = data[0] != 0;
}

void ePowerUpManagerMP::dumpBytes(std::ostream& os, const unsigned char* data, int size)
{
    os << "pummp.canChangeWeapon = ";
    if (data && size >= 1)
        os << (data[0] == 1 ? "T" : data[0] == 0 ? "F" : "?");
    os << std::endl;
}

// ---------------------------------------------------------------------------

void installShaftCombatServices()
{
    // The shaft code gets the manager as a plain Gadget, or null for an actor that has none.
    eShaft::_Hooks.findPowerUpManagerMP = [](Actor* a) -> Gadget* {
        const int i = findGadgetIndex(a, &ePowerUpManagerMP::_TypeInfo);
        return i >= 0 ? a->gadgets[i].get() : nullptr;
    };
    eShaft::_Hooks.setLastTouchSender = [](Gadget* manager, Actor* sender) {
        // The type is tested again because the hook takes any gadget, and null is simply ignored.
        if (manager && manager->instanceOf(&ePowerUpManagerMP::_TypeInfo))
            static_cast<ePowerUpManagerMP*>(manager)->setLastTouchSender(sender);
    };
}
