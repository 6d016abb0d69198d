// theGame from outside: its option parsers (the member's and the class
// handler's broadcast), the script interface it declares, the profile name,
// the observer's eye and target, the coin stub and the frame-time clamp.
#include "SaveSupport.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Observer.h"

#include <vector>

namespace
{
// Formats the coordinates with six decimals, so points are compared as text and a failure prints
// both of them.
std::string text(const ePoint3& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

// The class handler's answer to one broadcast option.
int broadcast(const char* option)
{
    // The option travels as a boxed string in a "parseOption" message. The handler gets no object,
    // so it answers for the class: 1 when the option is taken, -1 when it is not.
    eRef<eString2> value = new eString2(eString(option));
    eRefMsg msg("parseOption", value.get());
    return eLevelList::handler(nullptr, &msg);
}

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
    void enumMsg(const char* n, const eTypeInfo*) override { names.push_back(std::string("msg:") + n); }
    // Calls a declared method the way the script runtime does.
    template <class R>
    R call(eObject* self, const std::string& name, std::vector<void*> args = {})
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
            {
                // Arguments go in as pointers to their values, in the method's order, and the
                // thunk writes its answer through the last pointer. The result starts zeroed, so
                // callers of methods that return nothing can pass int and ignore it.
                R result{};
                thunks[i](self, methods[i], args.data(), &result);
                return result;
            }
        // An undeclared name fails the test but still returns a default value, so the remaining
        // checks run.
        ADD_FAILURE() << name;
        return R{};
    }
};
} // namespace

TEST(GameOptions, MemberAndBroadcastParsers)
{
    // The default item counts belong to the class, not to one list, so they are kept here and
    // restored at the end.
    const int saved[3] = {eLevelList::_DefaultNumItems[0], eLevelList::_DefaultNumItems[1],
                          eLevelList::_DefaultNumItems[2]};
    eRef<eLevelList> list = new eLevelList();
    int taken = 0;
    EXPECT_EQ(printedBy([&] { taken = list->parseOption("-$=25"); }), "theGame: -$=25\n");
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(eLevelList::_DefaultNumItems[0], 25);
    // The three options fill the entries in the order "-$", "-c", "-s"; a negative number is
    // accepted.
    printedBy([&] { list->parseOption("-c=7"); list->parseOption("-s=-2"); });
    EXPECT_EQ(eLevelList::_DefaultNumItems[1], 7);
    EXPECT_EQ(eLevelList::_DefaultNumItems[2], -2);
    // Not taken by either parser.
    for (const char* o : {"-$25", "-$=", "-$=x", "-c7", "-esgx"})
        EXPECT_EQ(list->parseOption(o), 0) << o;
    // The two parsers differ in form: the member wants "-c=7", the broadcast "-c7". Their refusals
    // differ too, 0 from the member and -1 from the broadcast.
    for (const char* o : {"-$25", "-$=25", "-C7", "-cx", "-esg"})
        EXPECT_EQ(broadcast(o), -1) << o;

    EXPECT_EQ(list->parseOption("-dsg"), 1);
    EXPECT_TRUE(list->saveGameDisabled);
    EXPECT_EQ(list->parseOption("-esg"), 1);
    EXPECT_FALSE(list->saveGameDisabled);
    EXPECT_EQ(list->parseOption("-vsg"), 1);
    EXPECT_FALSE(eLevelList::_SaveGameQuiet);
    EXPECT_EQ(list->parseOption("-ssg"), 1);
    EXPECT_TRUE(eLevelList::_SaveGameQuiet);

    // "-c<n>" enables a cheat on the game's own entry.
    int answer = 0;
    printedBy([&] { answer = broadcast("-c7"); });
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(theGame.cheatCode.isEnabled(7));
    // The cheat went to the shared theGame and not to the local list, so it is switched off again
    // for later tests.
    theGame.cheatCode.disableAll();
    const int savedLocalize = eLevelList::_DoNotLocalizeLevelsNames;
    EXPECT_EQ(broadcast("-donotlocalizelevelsnamesplease"), 1);
    EXPECT_EQ(eLevelList::_DoNotLocalizeLevelsNames, 1);
    eLevelList::_DoNotLocalizeLevelsNames = savedLocalize;
    for (int k = 0; k < 3; ++k)
        eLevelList::_DefaultNumItems[k] = saved[k];
}

TEST(GameScript, DeclaredMethodsReachTheMembers)
{
    RecordingEnum e;
    // Without an object the handler still lists what the class declares; methods and messages are
    // counted together.
    eLevelList::handler(nullptr, &e);
    ASSERT_EQ(e.names.size(), 42u);
    EXPECT_EQ(e.names.front(), "enablePersistentBool");
    EXPECT_EQ(e.names[34], "msg:setLastVisitedLevel");
    EXPECT_EQ(e.names.back(), "getObserverTargetPos");

    eRef<eLevelList> list = levelList(3);
    int i = 7;
    float v = 2.5f;
    e.call<int>(list.get(), "setPersistentFloat", {&i, &v});
    EXPECT_EQ(list->getPersistentFloat(7), 2.5f);
    // A script index outside a pool warns and answers 0.
    for (int bad : {-1, 256})
    {
        std::string out = printedBy([&] { EXPECT_EQ(e.call<float>(list.get(), "getPersistentFloat", {&bad}), 0.0f); });
        EXPECT_NE(out.find("out of range"), std::string::npos) << out;
        printedBy([&] { EXPECT_EQ(e.call<float>(list.get(), "getGameProgressField", {&bad}), 0.0f); });
        printedBy([&] { EXPECT_FALSE(e.call<bool>(list.get(), "getPersistentBool", {&bad})); });
        EXPECT_EQ(e.call<eString>(list.get(), "getLevelDiskName", {&bad}), "");
        EXPECT_EQ(e.call<int>(list.get(), "getNumItems", {&bad}), 0);
    }
    EXPECT_EQ(e.call<eString>(list.get(), "getLevelDiskName", {&(i = 1)}), "level1");

    // The coin counter keeps nothing.
    int five = 5;
    EXPECT_EQ(printedBy([&] { e.call<int>(list.get(), "setNumCoins", {&five}); }), "setNumCoins( 5 )\n");
    EXPECT_EQ(e.call<int>(list.get(), "getNumCoins"), 0);

    // "setLastVisitedLevel" truncates its float toward zero.
    eFloatMsg m("setLastVisitedLevel", -2.9f);
    EXPECT_EQ(list->vhandler(&m), 1);
    EXPECT_EQ(list->getLastVisitedLevel(), -2);
    eRef<eFloat> boxed = new eFloat(2.9f);
    eRefMsg r("setLastVisitedLevel", boxed.get());
    EXPECT_EQ(list->vhandler(&r), 1);
    EXPECT_EQ(list->getLastVisitedLevel(), 2);
}

TEST(GameScript, ProfileNameIsCutAndZeroFilled)
{
    eRef<eLevelList> list = new eLevelList();
    // 25 letters go in and the first 20, A to T, are kept.
    list->setProfileName(u"ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(list->getProfileName(), eStringW(u"ABCDEFGHIJKLMNOPQRST"));
    list->setProfileNameA("abc");
    EXPECT_EQ(list->getProfileName(), eStringW(u"abc"));
    // The longer name was stored just before. Its letters from D on would still be in the array if
    // the setter stopped at the end of "abc".
    for (int k = 3; k < eSaveGame::PROFILE_NAME_LENGTH; ++k)
        EXPECT_EQ(list->profileName[k], 0) << k;
    // Storing a name does not count as entering it; that state changes with applyProfileName and
    // unApplyProfileName.
    EXPECT_FALSE(list->isProfileNameEntered());
    list->applyProfileName();
    EXPECT_TRUE(list->isProfileNameEntered());
    list->unApplyProfileName();
    EXPECT_FALSE(list->isProfileNameEntered());
}

TEST(GameScript, ObserverEyeAndTargetAndTheFrameClamp)
{
    eApplication app;
    eRef<eLevelList> list = new eLevelList();
    EXPECT_EQ(text(list->getObserverTargetPos()), text(ePoint3(0, 0, 0))); // no observer
    eRef<eObserver> view = new eObserver(eString("view"), ePoint3(0, 0, 10), 0, 0);
    view->setDir(ePoint3(0, 1, 0));
    app.observer = view.get();
    EXPECT_EQ(text(list->getObserverEyePos()), text(ePoint3(0, 0, 10)));
    // The target lies 200 units from the eye along the view direction: (0, 0, 10) + 200 * (0, 1,
    // 0) = (0, 200, 10).
    EXPECT_EQ(text(list->getObserverTargetPos()), text(ePoint3(0, 200, 10)));
    list->setMaxDeltaClampValue(0.1f);
    EXPECT_EQ(app.maxFrameDt, 0.1f);
    // Locals are destroyed in reverse order, so the view's reference goes before the application;
    // the application lets go of the observer first.
    app.observer = nullptr;
}
