// The collectable item on compiled scripts: who may eat it by touch, the
// forced eat, its visibility and collision switches, and its statuses.
#include "PowerUpWorld.h"

#include "engine/script/actor/Replicator.h"

namespace
{
// Eating hides the item, as item scripts do.
const char* const kEatenItem = "actor Star {\n"
                               "  gadget ePowerUp item\n"
                               "  int _eaten\n"
                               "  when item.eaten() {\n"
                               "    _eaten = _eaten + 1\n"
                               "    item.setInvisible()\n"
                               "  }\n"
                               "}\n";

const char* const kDeniedItem = "actor Star {\n"
                                "  gadget ePowerUp item\n"
                                "  prop item(denyEatToObrunt = true canCollideOthers = true type = 7)\n"
                                "}\n";

enum Mode
{
    SINGLE,       // one local player
    SPLIT_SCREEN, // two local players
    SERVER,       // a network match, this machine serves
    CLIENT        // a network match, this machine joined
};

void setMode(Mode m)
{
    theMPGame.requestedPlayers = m == SINGLE ? 1 : 2;
    theMPGame.activeViewport = m == SERVER || m == CLIENT ? 0 : eMPGame::SPLIT_SCREEN;
    theMPGame.isServer = m == SERVER;
}
} // namespace

// Who eats by touching. The hero is player 0 unless the row puts a second
// player before it; "other" is an actor that is no player, "second" a player
// without a manager.
TEST(PowerUp, TouchesAreOfferedToThePlayersManager)
{
    struct Row
    {
        const char* what;
        Mode mode;
        const char* source;
        bool heroSecond; // the hero is player slot 1
        const char* toucher;
        const char* messages;
        bool eaten;
    };
    const Row rows[] = {
        {"the hero eats", SINGLE, kEatenItem, false, "hero", "star:touch star:eaten", true},
        {"a stranger in single player", SINGLE, kEatenItem, false, "other", "star:touch", false},
        {"a player without a manager", SPLIT_SCREEN, kEatenItem, false, "second", "star:touch", false},
        {"the hero on split screen", SPLIT_SCREEN, kEatenItem, false, "hero", "star:touch star:eaten", true},
        {"slot 1 on a denied item", SPLIT_SCREEN, kDeniedItem, true, "hero", "star:touch star!:forbidden", false},
        {"slot 0 on a denied item", SPLIT_SCREEN, kDeniedItem, false, "hero", "star:touch star:eaten", true},
        {"a network client", CLIENT, kEatenItem, false, "hero", "star:touch", false},
        {"a network server", SERVER, kEatenItem, false, "hero", "star:touch star:eaten", true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        PowerUpWorld w(r.source, kPlainHero, false);
        ASSERT_TRUE(w.hero && w.actor);
        eRef<Actor> other(new Actor());
        other->setName("other");
        eRef<Actor> second;
        setMode(r.mode);
        if (r.heroSecond)
        {
            theMPGame.detachAllPlayers();
            second = w.player("second");
            theMPGame.attachPlayer(w.hero, nullptr);
        }
        else if (r.mode != SINGLE)
            second = w.player("second");
        testing::internal::CaptureStdout();
        w.begin();
        testing::internal::GetCapturedStdout();

        eRplBuffer frame;
        theReplicator.beginFrame(&frame);
        Actor* toucher = std::string(r.toucher) == "hero" ? w.hero : std::string(r.toucher) == "other" ? other.get()
                                                                                                         : second.get();
        w.touch(toucher);
        // The eat is the frame's first record (the item script's own message
        // may follow): a replicated call, flag bit 0.
        const bool recorded = frame.writePos > 2 && (frame.data[2] & 1) != 0;
        theReplicator.endFrame();

        EXPECT_EQ(w.messages(), std::string(r.messages));
        EXPECT_EQ(w.item()->targetActor.get(), r.eaten ? w.hero : nullptr);
        if (r.source == kEatenItem)
        {
            EXPECT_EQ(w.compiled->intField("_eaten"), r.eaten ? 1 : 0);
        }
        // Only a server writes the eat down for the other machines.
        EXPECT_EQ(recorded, r.mode == SERVER);
    }
}

// Every player actor without a manager is reported when the item begins, and
// its touches do nothing; an item nobody ate points at the hero.
TEST(PowerUp, PlayersWithoutManagerAreReported)
{
    PowerUpWorld w(kEatenItem, "actor Hero { }\n", false);
    ASSERT_TRUE(w.hero && w.actor);
    testing::internal::CaptureStdout();
    w.begin();
    const std::string err = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("no ePowerUpManager in hero"), std::string::npos) << err;
    EXPECT_NE(err.find("gadget: ePowerUp item"), std::string::npos) << err;
    w.touch(w.hero);
    EXPECT_EQ(w.messages(), "star:touch");
    EXPECT_EQ(w.item()->getTargetActor(), w.hero);
    EXPECT_EQ(w.compiled->intField("_eaten"), 0);
}

// Hidden after eating (the script's "setInvisible"), out of every collision
// until the restart, which also forgets the eater.
TEST(PowerUp, InvisibleUntilRestart)
{
    PowerUpWorld w(kEatenItem, kPlainHero);
    ASSERT_TRUE(w.hero && w.actor);
    EXPECT_EQ(w.actor->noCollisionFlags, 0xD0u);
    EXPECT_TRUE(w.actor->flags & eNode::VISIBLE);
    w.touch(w.hero);
    EXPECT_EQ(w.compiled->intField("_eaten"), 1);
    EXPECT_EQ(w.actor->noCollisionFlags, 255u);
    EXPECT_FALSE(w.actor->flags & eNode::VISIBLE);
    w.step(3);
    EXPECT_FALSE(w.actor->flags & eNode::VISIBLE);
    EXPECT_EQ(w.item()->getTargetActor(), w.hero);

    w.scene->restart(nullptr);
    EXPECT_EQ(w.actor->noCollisionFlags, 0xD0u);
    EXPECT_TRUE(w.actor->flags & eNode::VISIBLE);
    EXPECT_EQ(w.item()->targetActor.get(), nullptr);

    // The other flags, and the kind asked by collectors.
    PowerUpWorld d(kDeniedItem, kPlainHero);
    EXPECT_EQ(d.actor->noCollisionFlags, 0x50u);
    eIntMsg ask(eString("getItemToCollectTypeTo"), 0);
    EXPECT_EQ(d.actor->send(d.item(), &ask), 1);
    EXPECT_EQ(numberIn(&ask), 7);
}

// "forceEat", sent to the item's actor (as another actor's script sends it)
// or to the gadget by the item's own script: the hero eats in single player;
// a multi-player level refuses it with one line for the whole run.
TEST(PowerUp, ForceEat)
{
    PowerUpWorld w("actor Star {\n"
                   "  gadget ePowerUp item\n"
                   "  void force() { item.forceEat() }\n"
                   "}\n",
                   kPlainHero);
    ASSERT_TRUE(w.hero && w.actor);
    EXPECT_EQ(w.hero->sendv(w.actor, "forceEat"), 1);
    EXPECT_EQ(w.messages(), "star:forceEat star:eaten");
    EXPECT_EQ(w.item()->targetActor.get(), w.hero);
    w.scene->restart(nullptr);
    w.compiled->run("force");
    EXPECT_EQ(w.messages(), "star:eaten");
    EXPECT_EQ(w.item()->targetActor.get(), w.hero);

    w.scene->restart(nullptr);
    theGame.setMPMode(true);
    ePowerUp::_MPForceEatReported = false;
    testing::internal::CaptureStdout();
    w.hero->sendv(w.actor, "forceEat");
    w.compiled->run("force");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ePowerUp.forceEat() not supported in mp-game\n");
    EXPECT_EQ(w.messages(), "star:forceEat");
    EXPECT_EQ(w.item()->targetActor.get(), nullptr);
}

// "isNumPlayers" counts the enabled player actors of the match.
TEST(PowerUp, CountsEnabledPlayers)
{
    PowerUpWorld w(kPlainItem, kPlainHero);
    ASSERT_TRUE(w.hero && w.actor);
    theMPGame.requestedPlayers = 3;
    eRef<Actor> second = w.player("second"), third = w.player("third");
    second->setEnable(true);
    third->setEnable(false);
    w.hero->setEnable(true);
    EXPECT_EQ(status(w.item(), "isNumPlayers", 2.9f), 1);
    EXPECT_EQ(status(w.item(), "isNumPlayers", 3.0f), 0);
    third->setEnable(true);
    EXPECT_EQ(status(w.item(), "isNumPlayers", 3.0f), 1);
    // Only the match's players count.
    theMPGame.requestedPlayers = 2;
    EXPECT_EQ(status(w.item(), "isNumPlayers", 2.0f), 1);
}
