/*
 * Sends option strings to the settings' static handler and checks how each one moves the platform
 * flags, quality and control type together. These checks act on the one global object, so state
 * carries over from option to option and is put back by hand at the end. The other tests cover the
 * left-handed flag, which is stored through replaceable hooks, and the table of reflected
 * properties.
 */
#include "engine/app/GlobalSettings.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "engine/core/String2.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
// Wraps the option in a "parseOption" message and returns the handler's answer: 1 for an option it
// takes, -1 for one it does not know. No object is passed; the effects show in theGlobalSettings.
int offer(const char* option)
{
    eRef<eString2> v = new eString2(eString(option));
    eRefMsg msg("parseOption", v.get());
    return eGlobalSettings::handler(nullptr, &msg);
}

struct Snapshot
{
    bool wii, ps2, xbox, low;
    float quality;
    int control, difficulty;
};
Snapshot take(const eGlobalSettings& s)
{
    // The braces fill Snapshot by position, so this list must follow the order of its members. Two
    // swapped bools would still compile.
    return {s.wiiSim, s.ps2Sim, s.xboxSim, s.low, s.quality, s.controlType, s.difficultyLevel};
}
} // namespace

TEST(GlobalSettings, DefaultsAndPlatformOptions)
{
    // A local object shows the defaults whatever options the global one has been given.
    eGlobalSettings fresh;
    EXPECT_EQ(fresh.getDifficultyLevel(), 1);
    EXPECT_TRUE(fresh.isWiiOrSim());
    EXPECT_EQ(fresh.getQuality(), 30.0f);
    EXPECT_TRUE(fresh.isLow());
    EXPECT_EQ(fresh.getControlType(), 0);
    EXPECT_EQ(fresh.getOutputARName("levels\\empty"), "levels\\empty\\_build\\_output_wii.ar");

    const Snapshot saved = take(theGlobalSettings);
    // The rows build on each other and must stay in this order. "-usebuttons" changes only the
    // control type, from 0 to 1, and the "-wii" after it brings back 0; "-quality=50" keeps the
    // flags that "-pc" left.
    struct Step
    {
        const char* option;
        bool wii, ps2, xbox, low;
        float quality;
        int control;
    } steps[] = {
        {"-ps2", false, true, false, true, 0.0f, 1},
        {"-wii", true, false, false, true, 30.0f, 0},
        {"-usebuttons", true, false, false, true, 30.0f, 1},
        {"-wii", true, false, false, true, 30.0f, 0},
        {"-xbox", false, false, true, false, 100.0f, 1},
        {"-pc", false, false, false, false, 100.0f, 0},
        {"-quality=50", false, false, false, false, 50.0f, 0},
        {"-quality=150", false, false, false, false, 50.0f, 0}, // out of range: warned, unchanged
        {"-quality=100", false, false, false, false, 100.0f, 0},
        {"-lowest", false, false, false, true, 100.0f, 0}, // any option beginning with "-low"
    };
    for (const Step& s : steps)
    {
        // The answer says that the option was recognised, not that its value was accepted:
        // "-quality=150" gives 1 as well, while the quality stays 50.
        EXPECT_EQ(offer(s.option), 1) << s.option;
        EXPECT_EQ(theGlobalSettings.wiiSim, s.wii) << s.option;
        EXPECT_EQ(theGlobalSettings.ps2Sim, s.ps2) << s.option;
        EXPECT_EQ(theGlobalSettings.xboxSim, s.xbox) << s.option;
        EXPECT_EQ(theGlobalSettings.low, s.low) << s.option;
        EXPECT_EQ(theGlobalSettings.quality, s.quality) << s.option;
        EXPECT_EQ(theGlobalSettings.controlType, s.control) << s.option;
    }
    // The steps end with the three platform flags off, so the name lacks the "_wii" that the
    // defaults gave.
    EXPECT_EQ(theGlobalSettings.getOutputARName("x"), "x\\_build\\_output.ar");

    EXPECT_EQ(offer("-hardcore"), 1);
    EXPECT_EQ(theGlobalSettings.getDifficultyLevel(), 2);
    EXPECT_EQ(offer("-nopadtrc"), 1);
    EXPECT_TRUE(theGlobalSettings.isPadTrcBypassed());
    EXPECT_EQ(offer("-nopadtrcx"), -1); // exact options match whole
    EXPECT_EQ(offer("-unknown"), -1);

    theGlobalSettings.wiiSim = saved.wii;
    theGlobalSettings.ps2Sim = saved.ps2;
    theGlobalSettings.xboxSim = saved.xbox;
    // The platform flags go back before this call, so that it sees the saved platform.
    theGlobalSettings.updateControlsAndQuality();
    theGlobalSettings.difficultyLevel = saved.difficulty;
    theGlobalSettings.padTrcBypass = false;
}

TEST(GlobalSettings, LeftHandedFollowsTheSaveData)
{
    static float cell7 = 0.0f;
    const eGlobalSettings::Hooks saved = eGlobalSettings::_Hooks;
    // Only cell 7 is backed by storage. Other cells read as 0 and drop what is written, so the
    // checks hold only if the flag lives in cell 7.
    eGlobalSettings::_Hooks.getPersistentFloat = [](int i) { return i == 7 ? cell7 : 0.0f; };
    eGlobalSettings::_Hooks.setPersistentFloat = [](int i, float v) {
        if (i == 7)
            cell7 = v;
    };
    eGlobalSettings s;
    s.setLeftHandedControl(true);
    EXPECT_EQ(cell7, 1.0f);
    cell7 = 0.0f; // the save data says otherwise
    // Reads the cell again: the stored 0 replaces the true that was set above.
    s.begin(nullptr, nullptr);
    EXPECT_FALSE(s.isLeftHandedControl());
    eGlobalSettings::_Hooks = saved;
}

TEST(GlobalSettings, DebugFlagsAreReflected)
{
    const eTypeInfo* t = eGlobalSettings::getClassType();
    // Ends the test on a wrong count, because names[7] and names[8] are read below without a
    // check.
    ASSERT_EQ(t->propertyCount, 11);
    std::vector<std::string> names;
    for (int i = 0; i < t->propertyCount; ++i)
        names.push_back(t->properties[i].name.c_str());
    EXPECT_EQ(names[7], "_isDebugRTC");
    EXPECT_EQ(names[8], "_isDebugCamera");
    EXPECT_EQ(t->getUID(), 0x7A561156u);
    EXPECT_EQ(theGlobalSettings.getName(), "theGlobalSettings");
}
