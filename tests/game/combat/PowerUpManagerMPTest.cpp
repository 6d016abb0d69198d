// The multiplayer hero's power-up manager: inventory and cursor, the use of
// the selected item with its events, damage through the shield, frags,
// replication and replayed calls, and the companions it cannot begin
// without.
#include "PowerUpMPWorld.h"

#include "engine/core/KeyToggles.h"
#include "game/combat/projectiles/MultiEggsFactory.h"
#include "game/input/PadGadget.h"

#include <sstream>

// Begin gives slots 9-11 200 each and selects 9; the factory's order is the
// order of preference; a "shaft" gadget is slot 6 even when a sub-factory
// has that name; empty slots cannot be selected; a gift moves the cursor
// only off an empty slot.
TEST(PowerUpManagerMP, InventoryAndCursor)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    for (int i = 0; i < ePowerUpManagerMP::NUM_SLOTS; ++i)
        EXPECT_EQ(m->itemCounts[i], i >= 9 && i <= 11 ? 200 : 0) << i;
    EXPECT_EQ(m->currentSlot, 9);
    EXPECT_EQ(m->numWeaponKinds, 4);
    EXPECT_EQ(m->getItemName(11), "Dynamite");
    EXPECT_EQ(m->getItemName(14), "empty");
    EXPECT_EQ(m->getItemName(6), "electrical_current");

    // Weapons in 11 and 9: 9 wins; when 9 is already selected nothing
    // happens.
    m->itemCounts[10] = 0;
    m->setCursor(1, true);
    m->selectBestWeapon();
    EXPECT_EQ(m->currentSlot, 9);
    EXPECT_EQ(w.weapons.selections, std::vector<int>{0});
    m->selectBestWeapon();
    EXPECT_EQ(w.weapons.selections.size(), 1u);

    Gadget* shaft = w.weapons.subs[3].get();
    EXPECT_EQ(m->slotOf(shaft), 6);
    EXPECT_EQ(m->slotOf(w.weapons.subs[1].get()), 10);
    eRef<Gadget> stranger = new Gadget();
    stranger->setName("Boomerang");
    EXPECT_EQ(m->slotOf(stranger.get()), -1);
    EXPECT_FALSE(m->hasWeapon(w.weapons.subs[1].get()));

    // Selecting an empty slot changes nothing.
    m->selectWeapon(w.weapons.subs[1].get());
    m->selectWeapon(14);
    EXPECT_EQ(m->currentSlot, 9);

    // A gift while the selected slot still has a count keeps the cursor; a
    // gift onto an empty selection moves it.
    sendTo(m, "setIncrementCount", 3.0f);
    m->giveWeapon(w.weapons.subs[1].get());
    EXPECT_EQ(m->itemCounts[10], 3);
    EXPECT_EQ(m->currentSlot, 9);
    m->itemCounts[9] = 0;
    m->itemCounts[6] = 0;
    m->giveWeapon(shaft);
    EXPECT_EQ(m->itemCounts[6], 3);
    EXPECT_EQ(m->currentSlot, 6);
    EXPECT_EQ(m->getNumOwnedWeapons(), 2); // 10 and 11
}

// Slots outside 0..19 never become the cursor, whether a script or another
// machine names them; a count of 255 is unlimited and 0 never wraps.
TEST(PowerUpManagerMP, CountsAndCursorStayInRange)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    for (int slot : {20, 255, -1})
    {
        m->setCursor(slot, false);
        EXPECT_EQ(m->currentSlot, 9) << slot;
    }
    m->setCursorAsIthFactory(11);
    EXPECT_EQ(m->currentSlot, 9);
    m->setCursorAsIthFactory(2);
    EXPECT_EQ(m->currentSlot, 11);

    struct Row
    {
        int before;
        int after;
    };
    const Row rows[] = {{255, 255}, {0, 0}, {1, 0}, {200, 199}};
    for (const Row& r : rows)
    {
        m->itemCounts[11] = uint8_t(r.before);
        EXPECT_EQ(sendTo(m, "decreaseGloveNum"), 1);
        EXPECT_EQ(m->itemCounts[11], r.after) << r.before;
    }
    // Not on a network client.
    playMatch(false);
    m->itemCounts[11] = 5;
    m->decreaseGloveNum();
    EXPECT_EQ(m->itemCounts[11], 5);
}

// The power arrow: a press on an owned weapon with a free egg shows it, the
// release throws; a release with no arrow shown throws nothing; a count-down
// that runs out releases.
TEST(PowerUpManagerMP, ThrowingAWeapon)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    m->handlePadUse(false);
    EXPECT_EQ(w.messages(), "");
    w.weapons.free[0] = false;
    m->handlePadUse(true);
    EXPECT_EQ(w.messages(), "") << "no free egg";
    w.weapons.free[0] = true;

    sendTo(m, "fakeHandlePadUse", 1.0f);
    EXPECT_EQ(w.messages(), "displayPowerArrow");
    EXPECT_FALSE(m->powerArrowHidden);
    sendTo(m, "fakeHandlePadUse", 0.0f);
    EXPECT_EQ(w.messages(), "hideThePowerArrow throwItem");
    EXPECT_TRUE(m->powerArrowHidden);
    m->handlePadUse(false);
    EXPECT_EQ(w.messages(), "");

    // The held weapon goes by itself when the count-down runs out: the
    // count-down's own "hideThePowerArrow", then the release.
    m->handlePadUse(true);
    sendTo(m, "startToCountDown", 2.0f);
    w.messages();
    w.frames(1);
    EXPECT_EQ(w.messages(), "");
    w.frames(1);
    EXPECT_EQ(w.messages(), "hideThePowerArrow hideThePowerArrow throwItem");
    EXPECT_EQ(m->countDown, 0.0f);

    // Dynamite: thrown while the factory has a free egg (no changing weapons
    // until it blows), blown up when it has none.
    m->setCursor(11, true);
    m->handlePadUse(true);
    m->handlePadUse(false);
    EXPECT_EQ(w.messages(), "displayPowerArrow hideThePowerArrow throwItem");
    EXPECT_FALSE(m->canChangeWeapon);
    w.weapons.selectedFree = false;
    m->handlePadUse(true);
    m->handlePadUse(false);
    EXPECT_EQ(w.messages(), "displayPowerArrow hideThePowerArrow forwardToThrown");
    EXPECT_TRUE(m->canChangeWeapon);
}

// Held items and timed effects raise their events in order; chariot items
// need a count; the server drains what is held and ticks the chariot.
TEST(PowerUpManagerMP, ItemEffects)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    struct Row
    {
        int slot;
        const char* events;
        bool changeWhileHeld;
    };
    const Row rows[] = {{1, "enterSubjectiveView leaveSubjectiveView", true},
                        {2, "magnetActivated magnetInactivated", false},
                        {4, "fireFlamerActivated fireFlamerInactivated", false},
                        {6, "enableShaft throwItem", true},
                        {7, "", true}, // no wheels
                        {5, "", true}};
    for (const Row& r : rows)
    {
        m->setCursor(r.slot, true);
        m->handlePadUse(true);
        EXPECT_EQ(m->canChangeWeapon, r.changeWhileHeld) << r.slot;
        m->handlePadUse(false);
        EXPECT_TRUE(m->canChangeWeapon) << r.slot;
        EXPECT_EQ(w.messages(), r.events) << r.slot;
    }
    sendTo(m, "electricityEnabled");
    m->setCursor(6, true);
    m->handlePadUse(true);
    EXPECT_EQ(w.messages(), "") << "the shaft is blocked";

    // Wheels for 2 ticks of 30 frames on a server.
    playMatch(true);
    m->itemCounts[7] = 2;
    m->setCursor(7, true);
    m->handlePadUse(true);
    EXPECT_EQ(w.messages(), "chariotWheelsActivated");
    EXPECT_EQ(m->getStatus(eString("areChariotWheelsActive"), nullptr), 1);
    w.frames(30);
    EXPECT_EQ(m->itemCounts[7], 1);
    w.frames(30);
    EXPECT_EQ(m->itemCounts[7], 0);
    EXPECT_EQ(w.messages(), "chariotWheelsInactivated");

    // A magnet held on the server drains one unit every 50 frames until it
    // is empty.
    m->itemCounts[2] = 2;
    m->magnetActive = true;
    m->magnetTimer = 0.5f;
    m->setCursor(2, true);
    w.frames(1);
    EXPECT_EQ(m->itemCounts[2], 1);
    w.frames(51);
    EXPECT_EQ(m->itemCounts[2], 0);
    EXPECT_EQ(w.messages(), "magnetInactivated");

    // Mushroom and its timer; "resetChariotPowerUpsOnRespawn".
    sendTo(m, "mushroomEat");
    EXPECT_TRUE(m->padGadget->reverseXStick);
    w.frames(450);
    EXPECT_FALSE(m->padGadget->reverseXStick);
    EXPECT_EQ(w.messages(), "mushroomEaten mushroomStopWork");
}

// The shield weighs a hit: amount × (800 − 3 × shield) / 1000, and wears
// down by (5 × (hit + 5)) / 10; the attacker's multiplier comes first.
TEST(PowerUpManagerMP, ShieldAndMultiplier)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    struct Row
    {
        int shield, hit, multiplier10, amount, shieldAfter;
        bool immortal;
    };
    const Row rows[] = {{50, 40, 10, 26, 28, false},  {100, 40, 10, 20, 78, false}, {3, 10, 10, 7, 0, false},
                        {0, 40, 10, 40, 0, false},    {50, 40, 10, 40, 50, true},   {0, 40, 25, 100, 0, false},
                        {50, 30, 20, 39, 18, false}};
    eRef<Actor> attacker = new Actor();
    for (const Row& r : rows)
    {
        m->shield = r.shield;
        m->immortal = r.immortal;
        attacker->setAttackMultiplier(float(r.multiplier10) / 10.0f);
        m->setLastTouchSender(r.multiplier10 != 10 ? attacker.get() : nullptr);
        EXPECT_EQ(m->weighHit(r.hit), r.amount) << r.shield << " " << r.hit;
        EXPECT_EQ(m->shield, r.shieldAfter) << r.shield << " " << r.hit;
    }
    m->immortal = false;

    // Through the message: the touch is forgotten after the hit, and angry
    // mode answers every hit (energy reads 1).
    m->angryModeEnable = true;
    m->shield = 50;
    attacker->sendv(w.actor, "touch");
    EXPECT_EQ(m->lastTouchSender.get(), attacker.get());
    sendTo(m, "decreaseEnergy", 40.0f);
    EXPECT_EQ(m->shield, 8) << "the multiplier of 2 makes the 40 an 80, which wears the shield by 42";
    EXPECT_FALSE(m->lastTouchSender);
    EXPECT_EQ(w.messages(), "touch enterAngryMode");
}

// Frags: a kill costs one, outside the 16-bit range nothing changes, and
// during warm-up "die" is raised while the count stays. The count is kept
// high byte first.
TEST(PowerUpManagerMP, Frags)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    m->setNumFrags(3);
    m->setNumFrags(40000);
    EXPECT_EQ(m->getFrags(), 3);
    m->setNumFrags(-2);
    EXPECT_EQ(m->frags[0], 0xFF);
    EXPECT_EQ(m->frags[1], 0xFE);
    EXPECT_EQ(m->getFrags(), -2);
    sendTo(m, "kill");
    EXPECT_EQ(m->getFrags(), -3);
    EXPECT_EQ(w.messages(), "die");

    static bool warmup = true;
    ePowerUpManagerMP::_NetHooks.isWarmup = [] { return warmup; };
    sendTo(m, "kill");
    EXPECT_EQ(m->getFrags(), -3);
    EXPECT_EQ(w.messages(), "die");
    sendTo(m, "resetCoins");
    EXPECT_EQ(m->getFrags(), 0);

    // The local player of a server hears "die" twice.
    warmup = false;
    static Actor* local = nullptr;
    local = w.actor;
    ePowerUpManagerMP::_NetHooks.getLocalPlayerActor = [] { return local; };
    playMatch(true);
    sendTo(m, "kill");
    EXPECT_EQ(w.messages(), "die die");
    EXPECT_EQ(m->getFrags(), -1);
    // A client leaves frags and "die" to the server.
    playMatch(false);
    ePowerUpManagerMP::_NetHooks.getLocalPlayerActor = nullptr;
    sendTo(m, "kill");
    EXPECT_EQ(w.messages(), "");
    EXPECT_EQ(m->getFrags(), -1);
}

// The replication byte and the replayed calls: a record shorter than the
// byte and a call without a number change nothing.
TEST(PowerUpManagerMP, ReplicationAndReplayedCalls)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    unsigned char b[4] = {7, 7, 7, 7};
    m->canChangeWeapon = false;
    EXPECT_EQ(m->packBytes(b), 1);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 7);
    const unsigned char one[3] = {1, 9, 9};
    m->unpackBytes(one, 0);
    EXPECT_FALSE(m->canChangeWeapon);
    m->unpackBytes(one, 3);
    EXPECT_TRUE(m->canChangeWeapon);
    std::ostringstream dump;
    m->dumpBytes(dump, one, 1);
    m->dumpBytes(dump, b, 1);
    EXPECT_EQ(dump.str(), "pummp.canChangeWeapon = T\npummp.canChangeWeapon = F\n");

    eRef<eFloat> shield(new eFloat(42.9f));
    EXPECT_EQ(m->dispatch(ePowerUpManagerMP::CALL_SET_SHIELD, shield.get()), 1);
    EXPECT_EQ(m->shield, 42);
    eRef<eFloat> big(new eFloat(40000.0f));
    m->setNumFrags(5);
    EXPECT_EQ(m->dispatch(ePowerUpManagerMP::CALL_SET_FRAGS, big.get()), 1);
    EXPECT_EQ(m->getFrags(), 5);
    eRef<eString2> text(new eString2(eString("9")));
    EXPECT_EQ(m->dispatch(ePowerUpManagerMP::CALL_SET_FRAGS, text.get()), -1);
    EXPECT_EQ(m->dispatch(ePowerUpManagerMP::CALL_SET_SHIELD, nullptr), -1);
    EXPECT_EQ(m->getFrags(), 5);
    EXPECT_EQ(m->shield, 42);
    EXPECT_EQ(m->dispatch(7, shield.get()), -1);
}

// Another player's weapon byte selects the slot while changes are allowed;
// a byte past the 20 slots is dropped.
TEST(PowerUpManagerMP, RemoteSelection)
{
    MPHeroWorld w;
    ePowerUpManagerMP* m = w.mgr();
    ASSERT_TRUE(m);
    static unsigned char weapon = 10;
    ePowerUpManagerMP::_NetHooks.getWeapon = [](int) { return weapon; };
    ePowerUpManagerMP::_NetHooks.getClientIndex = [] { return 3; };
    theGame.setMPMode(true);
    struct Row
    {
        unsigned char weapon;
        bool canChange;
        int slot;
    };
    const Row rows[] = {{10, true, 10}, {20, true, 10}, {255, true, 10}, {11, false, 10}, {11, true, 11}};
    for (const Row& r : rows)
    {
        weapon = r.weapon;
        m->canChangeWeapon = r.canChange;
        w.frames(1);
        EXPECT_EQ(m->currentSlot, r.slot) << int(r.weapon);
    }
    // Outside the level list's multiplayer mode (this game's party levels)
    // a network match still carries the byte; a local game has none.
    theGame.setMPMode(false);
    weapon = 9;
    w.frames(1);
    EXPECT_EQ(m->currentSlot, 11) << "a local game";
    theMPGame.setActiveViewport(0);
    theMPGame.isServer = false;
    w.frames(1);
    EXPECT_EQ(m->currentSlot, 9) << "a network client";
}

// Companions the manager needs are fatal at begin with their texts (the
// UI's switch group only in a multiplayer game).
TEST(PowerUpManagerMP, MissingCompanions)
{
    struct Row
    {
        std::string source;
        bool overlay, uiSwitch;
        const char* text;
    };
    const Row rows[] = {
        {"actor Hero {\n  gadget eHistory history\n  gadget ePowerUpManagerMP mgr\n}\n", true, true,
         "Need ePadGadget..."},
        {"actor Hero {\n  gadget ePadGadget pad\n  gadget ePowerUpManagerMP mgr\n}\n", true, true,
         "eHistory required."},
        {kMPHero, true, false, "Cannot find eStaticSwitch!"},
        {kMPHero, false, true, "Cannot find ortho node!"},
        // The coin thrower's eggs must be balls.
        {"actor Hero {\n  gadget ePadGadget pad\n  gadget eHistory history\n"
         "  gadget eEggsFactory coins\n  prop coins.meshName = \"?actor coin { prop misc.box.x = 5 }\"\n"
         "  gadget ePowerUpManagerMP mgr\n  prop mgr.coinThrower = thrower\n"
         "  gadget eMultiTargetThrower thrower\n  prop thrower.factory = coins\n}\n",
         true, true, "no eSphereBasedPhysics"},
    };
    for (const Row& r : rows)
    {
        MPHeroWorld w(r.source, false, r.overlay, r.uiSwitch);
        theGame.setMPMode(true);
        const std::string text = FATAL_TEXT(w.begin());
        EXPECT_EQ(text.substr(0, text.find('\n')), r.text);
    }
    // A single-player level has no switch group and needs none.
    MPHeroWorld sp(kMPHero, false, true, false);
    sp.begin();
    EXPECT_EQ(sp.mgr()->currentSlot, 9);
}

// Weapons from a real multi-egg factory: the sub-factories' gadget names
// name the slots, a pool without a free egg shows no arrow, and a throw or a
// selection selects the pool in the factory.
TEST(PowerUpManagerMP, WeaponsOfAMultiEggFactory)
{
    std::string source = "actor Hero {\n  gadget ePadGadget pad\n  gadget eHistory history\n";
    const char* const pools[] = {"Egg", "Water", "Empty"};
    for (int i = 0; i < 3; ++i)
        source += std::string("  gadget eEggsFactory ") + pools[i] + "\n  prop " + pools[i] +
                  ".maxEggs = " + (i == 2 ? "0" : "2") + "\n  prop " + pools[i] + ".meshName = \"?actor egg" +
                  std::to_string(i) + " { prop misc.box.x = 5 }\"\n";
    source += "  gadget eMultiEggsFactory multi\n  prop multi.factory01 = Egg\n  prop multi.factory02 = Water\n"
              "  prop multi.factory03 = Empty\n  gadget ePowerUpManagerMP mgr\n  prop mgr.factory = multi\n}\n";
    MPHeroWorld w(source, false);
    w.ScriptActorWorld::begin();
    ePowerUpManagerMP* m = w.mgr();
    eMultiEggsFactory* multi = w.gadget<eMultiEggsFactory>();
    ASSERT_TRUE(m && multi);
    theHeroMessages.clear();
    EXPECT_EQ(m->numWeaponKinds, 3);
    EXPECT_EQ(m->getItemName(10), "Water");

    m->setCursor(10, true);
    m->handlePadUse(true);
    m->handlePadUse(false);
    EXPECT_EQ(MPHeroWorld::messages(), "displayPowerArrow hideThePowerArrow throwItem");
    EXPECT_EQ(multi->_index, 1);
    m->setCursor(11, true);
    m->itemCounts[11] = 5;
    m->handlePadUse(true);
    EXPECT_EQ(MPHeroWorld::messages(), "") << "the third pool has no egg";
    m->selectWeapon(multi->_factories[0]);
    EXPECT_EQ(m->currentSlot, 9);
    EXPECT_EQ(multi->_index, 0);
    EXPECT_EQ(m->getStatus(eString("isCursorOn"), multi->_factories[0]), 1);
}
