// Cheat entry: letters on key release while both hold keys are down, the
// sequences matched in every frame, the messages the opening actor gets,
// the switches that turn off when entered again, and the direct "-c<n>".
#include "SaveSupport.h"

#include "engine/app/InputManager.h"
#include "engine/core/Msg.h"
#include "game/shell/CheatCode.h"
#include "engine/script/actor/Actor.h"

#include <vector>

namespace
{
// An actor that notes the messages it is sent.
struct Listener : Actor
{
    std::vector<std::string> heard;
    int vhandler(eMsg* msg) override
    {
        heard.push_back(msg->name.c_str());
        return 1;
    }
};

class Cheats : public testing::Test
{
protected:
    eRef<eLevelList> list{new eLevelList()};
    eRef<Listener> actor{new Listener()};
    eCheatCode& cheats = list->cheatCode;

    void SetUp() override
    {
        eInputManager::pad[0].cur.clear();
        Actor::theActors.add(actor.get());
        printedBy([&] { cheats.enter(actor.get()); });
        hold(true);
    }
    void TearDown() override
    {
        const int i = Actor::theActors.find(actor.get());
        if (i >= 0)
            Actor::theActors.cutByIndex(i);
        eInputManager::pad[0].cur.clear();
    }
    static void hold(bool down)
    {
        eInputManager::pad[0].cur.buttons[2] = down; // B
        eInputManager::pad[0].cur.buttons[4] = down; // Z
    }
    static void key(int code, bool down) { eInputManager::pad[0].cur.buttons[code] = down; }
    // Each letter pressed for one frame and released in the next.
    void type(const char* letters)
    {
        printedBy([&] {
            for (const char* c = letters; *c; ++c)
            {
                const int k = int(std::string("xoqt").find(*c));
                key(eCheatCode::_KFs[k], true);
                cheats.update();
                key(eCheatCode::_KFs[k], false);
                cheats.update();
            }
        });
    }
};
} // namespace

TEST_F(Cheats, ASequenceTellsTheActorAndEmptiesTheText)
{
    type("xoqoxtxoqo");
    EXPECT_EQ(cheats.getEntered(), "xoqoxtxoqo");
    EXPECT_TRUE(actor->heard.empty());
    type("x");
    EXPECT_TRUE(cheats.isEnabled(eCheatCode::OPEN_NEXT_LEVEL));
    EXPECT_EQ(actor->heard, (std::vector<std::string>{"cheatActivated", "cheat_openNextLevel"}));
    EXPECT_EQ(cheats.getEntered(), "");
    // Already on: nothing more until the application uses and clears it.
    type("xoqoxtxoqox");
    EXPECT_EQ(actor->heard.size(), 2u);
    cheats.clear(eCheatCode::OPEN_NEXT_LEVEL);
    type("xoqoxtxoqox");
    EXPECT_EQ(actor->heard.size(), 4u);
}

TEST_F(Cheats, LettersCountOnReleaseWhileBothHoldKeysAreDown)
{
    printedBy([&] {
        key(15, true); // held over three frames: one letter, on release
        for (int i = 0; i < 3; ++i)
            cheats.update();
        EXPECT_EQ(cheats.getEntered(), "");
        key(15, false);
        cheats.update();
    });
    EXPECT_EQ(cheats.getEntered(), "x");
    type("qq");
    hold(false);
    eInputManager::pad[0].cur.buttons[2] = 1; // Z let go: the text is dropped
    printedBy([&] { cheats.update(); });
    EXPECT_EQ(cheats.getEntered(), "");
    // Outside the entry keys are not tracked.
    hold(true);
    printedBy([&] { cheats.leave(); });
    type("xoo");
    EXPECT_FALSE(cheats.isEnabled(eCheatCode::UNLIMITED_ENERGY));
}

TEST_F(Cheats, SwitchesOffOnlyTheTwoToggles)
{
    type("xqoqxqoqxqo");
    type("xqoqxqoqxqo");
    EXPECT_FALSE(cheats.isEnabled(eCheatCode::EASY_KILLING));
    EXPECT_EQ(actor->heard,
              (std::vector<std::string>{"cheatActivated", "cheat_easyKilling", "cheatActivated"}));
    actor->heard.clear();
    type("xotoxto");
    type("xotoxto"); // the gold medal never stays on, so it is told every time
    EXPECT_FALSE(cheats.isEnabled(eCheatCode::WIN_GOLD_MEDAL));
    EXPECT_EQ(actor->heard.size(), 4u);
    actor->heard.clear();
    type("xtoqo");
    type("xtoqo"); // unlock-all stays on and says nothing the second time
    EXPECT_TRUE(cheats.isEnabled(eCheatCode::UNLOCK_ALL));
    EXPECT_EQ(actor->heard.size(), 2u);
}

TEST_F(Cheats, TheTextKeepsElevenLettersAndTheLowerIndexWins)
{
    type("qqqqqqqqqqqq");
    EXPECT_EQ(cheats.getEntered(), "qqqqqqqqqqq");
    // "xtq" (8) inside the last eleven still matches once cut.
    type("xtq");
    EXPECT_TRUE(cheats.isEnabled(eCheatCode::UNLIMITED_BOOMERANGS));
    // "xtxqoqxtq" (5) ends with "xtq" (8): both complete at the last
    // letter, and only the lower index is enabled.
    cheats.disableAll();
    type("xtxqoqxt");
    EXPECT_EQ(cheats.getEntered(), "xtxqoqxt");
    type("q");
    EXPECT_TRUE(cheats.isEnabled(eCheatCode::LOADTEST));
    EXPECT_FALSE(cheats.isEnabled(eCheatCode::UNLIMITED_BOOMERANGS));
}

TEST_F(Cheats, DirectEnablingAndItsBounds)
{
    printedBy([&] { cheats.leave(); });
    std::string out = printedBy([&] { cheats.enableCheat(9); });
    EXPECT_NE(out.find("eCheatCode::enableCheat(): cheatID=9 out of range."), std::string::npos) << out;
    out = printedBy([&] { cheats.enableCheat(-1); });
    EXPECT_NE(out.find("cheatID=-1 out of range."), std::string::npos);
    out = printedBy([&] { cheats.enableCheat(3); });
    EXPECT_NE(out.find("SHOW_HERO_POS"), std::string::npos) << out;
    EXPECT_TRUE(cheats.isEnabled(3));
    EXPECT_TRUE(actor->heard.empty()); // no entry open: no one to tell

    // An actor that ended while the entry was open is not told.
    cheats.enter(actor.get());
    Actor::theActors.cutByIndex(Actor::theActors.find(actor.get()));
    printedBy([&] { cheats.enableCheat(7); });
    EXPECT_TRUE(cheats.isEnabled(7));
    EXPECT_TRUE(actor->heard.empty());
}
