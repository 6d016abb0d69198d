// The level changer against an application that records what it is sent:
// level numbers counted from 1, truncated indices, the mode switch, the
// next-level query at the end of the list, names not in the list, the
// freeze bits and the script interface the class declares.
#include "SaveSupport.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/shell/GameApplication.h"
#include "game/shell/Gamelet.h"
#include "game/shell/ScreenShower.h"
#include "game/shell/LevelChanger.h"
#include "engine/app/Video.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/MPGame.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the level changer against this recording application and reads back what it asked for. A
// request reaches vhandler, which keeps it as text in sent, while the getCurrentLevel query is
// answered from current, so a test picks the level being played by setting that field first. The
// fixture fills the global game's level list before each test and empties it afterwards. Script
// methods are reached through the thunks that RecordingEnum gathers from the class's own
// enumeration, and the last test swaps the recorder for a real gamelet.
struct RecordingApp : eGameApplication
{
    std::vector<std::string> sent;
    std::vector<unsigned int> menus;
    int current = 1;
    int vhandler(eMsg* msg) override
    {
        // An integer message is logged as name and value, so loadLevel carrying 4 becomes
        // "loadLevel:4". Any other message is logged by its name alone.
        std::string line = msg->name.c_str();
        if (msg->instanceOf(&eIntMsg::_TypeInfo))
        {
            eIntMsg* m = static_cast<eIntMsg*>(msg);
            if (msg->equals("getCurrentLevel"))
                m->setValue(current);
            else
                line += ":" + std::to_string(int(numberIn(m)));
        }
        // The query is left out of the log, so the expected lists hold requests only, however
        // often the level changer asks for the current level.
        if (!msg->equals("getCurrentLevel"))
            sent.push_back(line);
        return 1;
    }
    void menuActivated(unsigned int bit) override { menus.push_back(bit); }
    // Bit 0x100 marks a passivation, so one vector keeps both kinds of call in order: passivating
    // 8 is stored as 0x108.
    void menuPassivated(unsigned int bit) override { menus.push_back(0x100 | bit); }
};

// The level lists, the mode and the player count are globals shared with other tests, so SetUp
// starts from empty lists and TearDown puts the defaults back.
struct LevelChangerTest : ::testing::Test
{
    RecordingApp* app = nullptr;
    void SetUp() override
    {
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.setMPMode(false);
        // The order fixes the indices the tests use: hub is 0, meadow 1, forest 2 and river 3, so
        // loading river sends level number 4.
        const char* text = "hub\nmeadow\nforest\nriver\nmp_arena\n";
        theGame.parseText("levels.ini", text, unsigned(std::strlen(text)), "level");
        app = new RecordingApp();
    }
    void TearDown() override
    {
        delete app;
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.setMPMode(false);
        theMPGame.requestedPlayers = 1;
    }
    // Calls the class's static handler with the global level changer as its object, the way a
    // message from a script would arrive.
    int send(eMsg& msg) { return eLevelChanger::handler(&theLevelChanger, &msg); }
};

// Collects the script interface a class declares. The three vectors run in parallel, one entry for
// each declaration in the order it is made, and call uses the shared index to find the thunk and
// method behind a name.
struct RecordingEnum : eEnumMsg
{
    std::vector<std::string> names;
    std::vector<eNativeThunk> thunks;
    std::vector<eNativeMethod> methods;
    void enumStackExProc(const char* n, eNativeMethod m, const eTypeInfo*, eNativeThunk t, int,
                         const eScriptTypeDesc*) override
    {
        names.push_back(n);
        thunks.push_back(t);
        methods.push_back(m);
    }
    void enumMsg(const char* n, const eTypeInfo*) override { other(std::string("msg:") + n); }
    void enumStatus(const char* n, const eTypeInfo*) override { other(std::string("status:") + n); }
    // Messages and statuses have no thunk, but null entries are still added, or the vectors would
    // drift apart and call would run the wrong method.
    void other(const std::string& n)
    {
        names.push_back(n);
        thunks.push_back(nullptr);
        methods.push_back(nullptr);
    }
    // Runs the first method with the given name. Arguments are passed as pointers to their values
    // and the result is written through the last pointer. A name that is not found fails the test;
    // a "msg:" or "status:" name must not be passed, as its thunk is null.
    void call(eObject* self, const std::string& name, std::vector<void*> args, void* result)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return thunks[i](self, methods[i], args.data(), result);
        ADD_FAILURE() << name;
    }
};
} // namespace

TEST_F(LevelChangerTest, RequestsBecomeLevelNumbersCountedFromOne)
{
    eLevelChanger& lc = theLevelChanger;
    lc.loadLevel(0);
    lc.loadLevelByName("HUB"); // case ignored
    // Indices sent as messages are truncated towards zero and passed on without adding 1: 2.9
    // becomes 2 and -0.5 becomes 0. Only the loadLevel requests are counted from 1.
    eFloatMsg idx("activateLevelByIdx", 2.9f);
    send(idx);
    eFloatMsg negative("activateLevelByIdx", -0.5f);
    send(negative);
    // The same truncation holds for a number that arrives as a boxed object: 3.7 is sent on as 3.
    eRefMsg boxed("setBackToHubItem", eRef<eFloat>(new eFloat(3.7f)).get());
    send(boxed);
    eMsg hub("activateNextWorldAndBackToHub");
    send(hub);
    // With level 3 being played, nextLevel has to ask for loadLevel:4.
    app->current = 3;
    std::string printed = printedBy([&] {
        eMsg next("nextLevel");
        send(next);
    });
    EXPECT_NE(printed.find("Curent level3\n"), std::string::npos) << printed;
    EXPECT_EQ(lc.getCurrentLevel(), 3);
    lc.quitToOS();
    lc.showFullscreenBitmapLogo(nullptr);
    eRef<eBitmap> logo = new eBitmap();
    lc.showFullscreenBitmapLogo(logo.get());
    eMsg panel("showSaveGamePanel");
    EXPECT_EQ(send(panel), 1);
    eMsg start("startMatch");
    EXPECT_EQ(send(start), 1);
    // The hub message accounts for two entries, activateNextLevel and loadLevel:2. The null logo
    // and showSaveGamePanel leave none, although the panel message is answered with 1.
    EXPECT_EQ(app->sent, (std::vector<std::string>{"loadLevel:1", "loadLevel:1", "activateLevelByIdx:2",
                                                     "activateLevelByIdx:0", "setBackToHubItem:3",
                                                     "activateNextLevel", "loadLevel:2", "loadLevel:4", "quitToOS",
                                                     "showFullscreenBitmapLogo", "startMatch"}));

    // A name the list does not hold only warns.
    app->sent.clear();
    printed = printedBy([&] { lc.loadLevelByName("x"); });
    EXPECT_NE(printed.find("Level 'x' not found."), std::string::npos) << printed;
    EXPECT_TRUE(app->sent.empty());
}

TEST_F(LevelChangerTest, ModeSwitchesTheListAndThePlayerCount)
{
    // Index 4 is sent as level number 5. The flag also sets the number of requested players, 2 for
    // multi-player and 1 when it is switched off again.
    std::string printed = printedBy([&] { theLevelChanger.loadLevelWithMode(4, true); });
    EXPECT_NE(printed.find("loadLevelWithMode( levelIdx=4, useMPMode=1)\n"), std::string::npos) << printed;
    EXPECT_EQ(theMPGame.requestedPlayers, 2);
    EXPECT_TRUE(theGame.isMPMode());
    printedBy([&] { theLevelChanger.loadLevelWithMode(0, false); });
    EXPECT_EQ(theMPGame.requestedPlayers, 1);
    EXPECT_FALSE(theGame.isMPMode());
    EXPECT_EQ(app->sent, (std::vector<std::string>{"loadLevel:5", "loadLevel:1"}));
}

TEST_F(LevelChangerTest, NextLevelAccessibleReadsTheLevelAfterTheCurrentOne)
{
    // The current level counts from 1 and the list from 0, so the level after number 2 has index 2
    // and the one after number 3 has index 3. Number 4 is the last, with nothing after it.
    theGame.spLevels[2]->_accessible = 1;
    theGame.spLevels[3]->_accessible = 0;
    struct Case
    {
        int current;
        bool accessible;
    } cases[] = {{2, true}, {3, false}, {4, false}, {101, false}, {0, false}, {-1, false}};
    // The first level is closed too, so a current level of 0 has to answer false even if index 0
    // is looked up for it.
    theGame.spLevels[0]->_accessible = 0;
    for (const Case& c : cases)
    {
        app->current = c.current;
        EXPECT_EQ(theLevelChanger.getStatus("isNextLevelAccessible", nullptr), c.accessible ? 1 : 0) << c.current;
    }
    // The counter comparisons answer false instead of stopping; an unknown
    // status is still fatal.
    eRef<eFloat> two = new eFloat(2.0f);
    EXPECT_EQ(theLevelChanger.getStatus("isNumCristalsGE", two.get()), 0);
    EXPECT_EQ(theLevelChanger.getStatus("isNumMedalGE", two.get()), 0);
    EXPECT_FATAL(theLevelChanger.getStatus("isRich", nullptr), "Undefined status isRich");
}

TEST_F(LevelChangerTest, FreezeAndMenuBits)
{
    // Bits set by others must survive: setFreeze may add and remove FREEZE_USER only, leaving 0x21
    // as it was.
    app->enableFreezeBit(0x21);
    theLevelChanger.setFreeze(true);
    EXPECT_EQ(app->getFrozenMask(), 0x21u | eApplication::FREEZE_USER);
    theLevelChanger.setFreeze(false);
    EXPECT_EQ(app->getFrozenMask(), 0x21u);
    theLevelChanger.menuActivated();
    theLevelChanger.popupActivated();
    theLevelChanger.popupPassivated();
    theLevelChanger.menuPassivated();
    // A menu uses bit 2 and a popup bit 8; the popup closes first, hence 0x108 before 0x102.
    EXPECT_EQ(app->menus, (std::vector<unsigned int>{2, 8, 0x108, 0x102}));
}

TEST_F(LevelChangerTest, ScriptInterface)
{
    RecordingEnum e;
    // Enumerating needs no object, so the handler is given null.
    eLevelChanger::handler(nullptr, &e);
    ASSERT_GE(e.names.size(), 29u);
    EXPECT_EQ(e.names[0], "msg:nextLevel");
    EXPECT_EQ(e.names[7], "status:isNextLevelAccessible");
    EXPECT_EQ(e.names[9], "status:isNumMedalGE");
    EXPECT_EQ(e.names[26], "showFullscreenBitmapLogo");
    EXPECT_EQ(e.names[27], "msg:setUserLevelName");
    EXPECT_EQ(e.names[28], "msg:startMatch");
    // Methods run through the thunks the script runtime calls.
    int index = 2;
    e.call(&theLevelChanger, "loadLevel", {&index}, nullptr);
    eString name = "river";
    e.call(&theLevelChanger, "loadLevelByName", {&name}, nullptr);
    // Starts as false, so a thunk that writes no result is noticed.
    bool connected = false;
    e.call(&theLevelChanger, "isPadConnected", {}, &connected);
    EXPECT_TRUE(connected);
    EXPECT_EQ(app->sent, (std::vector<std::string>{"loadLevel:3", "loadLevel:4"}));
    EXPECT_STREQ(theLevelChanger.getName().c_str(), "theLevelChanger");
    EXPECT_EQ(eLevelChanger::_TypeInfo.UID, 0x3D2646A2u);
}

// The game shows a script's logo with the start-up shower at once: half a
// second's fade in, three seconds held, a second's fade out, kept to its
// aspect and uploaded without mipmaps. A null bitmap sends nothing.
TEST(LevelChangerLogo, TheGameShowsTheLogoWithTheShower)
{
    DEMOInitCW(nullptr);
    drawInit();
    eDrawContext* previous = eDrawContext::_Current;
    eDrawContext::_Current = nullptr; // presented headless, not drawn
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    struct Seen
    {
        std::vector<eScreenShower::Frame> frames;
    } seen;
    eScreenShower& shower = game->screenShower;
    // The shower's hooks replace clock, input and display: each frame lasts 0.1 seconds, nothing
    // skips the show, and every frame is recorded. The whole show therefore runs inside the call.
    shower._user = &seen;
    shower._frameSeconds = [](void*, unsigned long long) { return 0.1f; };
    shower._skipHeld = [](void*) { return false; };
    shower._frameShown = [](void* u, const eScreenShower::Frame& f) { static_cast<Seen*>(u)->frames.push_back(f); };

    theLevelChanger.showFullscreenBitmapLogo(nullptr);
    EXPECT_TRUE(seen.frames.empty());
    eRef<eBitmap> logo = new eBitmap(32, 18, eBitmap::RGBA8);
    theLevelChanger.showFullscreenBitmapLogo(logo.get());
    ASSERT_FALSE(seen.frames.empty());
    // Half a second, three seconds and one second add up to 4.5; the margin allows for steps of
    // 0.1.
    EXPECT_NEAR(seen.frames.back().t, 4.5f, 0.15f);
    EXPECT_TRUE(logo->mipmapsDisabled);
    // 16:9 on 4:3: the picture's middle fills the screen.
    EXPECT_NEAR(seen.frames.front().uFrom, 0.125f, 1e-4f);
    EXPECT_NEAR(seen.frames.front().uTo, 0.875f, 1e-4f);
    eDrawContext::_Current = previous;
}
