// The options screen: its rows on each platform setting, the pad's steps on
// the volume and position rows, the pointer's drags, the switches and what
// the script hears when the screen closes.
#include "FrontEndWorld.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/InputManager.h"
#include "game/screens/UIOptions.h"
#include "game/shell/Autosaver.h"
#include "engine/render/Ortho.h"
#include "engine/script/gadgets/Vibrate.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

namespace
{
// Runs the options screen against the real settings it changes: the master volumes, the picture
// offsets and the rumble flag. openOptions builds the screen for the platform and level set
// beforehand and plays its opening. The tests then send actions through act, or move the pointer
// and step, and check three things together: the slider, the setting behind it and the event sent.
// The offsets and the rumble flag are globals, so the fixture puts them back after each test.
class Options : public FrontEnd
{
protected:
    eUIOptions* screen = nullptr;
    // Read when the fixture is built. GoogleTest makes a new fixture for each test, so these hold
    // the values from before the test body ran.
    const int savedX = g_frameGlue.___xofs, savedY = g_frameGlue.___yofs;
    const unsigned char savedRumble = eVibrate::_isVibrationEnabled;

    void TearDown() override
    {
        // The base class goes first, so nothing done during its teardown can overwrite the
        // restored values.
        FrontEnd::TearDown();
        g_frameGlue.___xofs = savedX;
        g_frameGlue.___yofs = savedY;
        eVibrate::_isVibrationEnabled = savedRumble;
    }
    void openOptions(int controlType = 0)
    {
        theGlobalSettings.controlType = controlType;
        screen = open<eUIOptions>("actor Settings {\n  gadget eUIOptions options\n}\n");
        ASSERT_NE(screen, nullptr);
        outputOf([&] { screen->playEffect("show", eUIRoot::FORWARD, true); });
        step(80);
        events();
    }
    // Returns what the action printed, which the offset test searches.
    std::string act(const char* action)
    {
        return outputOf([&] { screen->processAction(action); });
    }
    static float sfx() { return eAutosaver::_MusicHooks.getMasterSFXVolume(); }
    static float music() { return eAutosaver::_MusicHooks.getMasterMusicVolume(); }
};

TEST_F(Options, TheRowsFollowThePlatformFlags)
{
    const struct
    {
        const char* platform;
        int sliders;
        bool vibrations, autosave, deviceSelector;
    } cases[] = {{"wii", 2, false, false, false},
                 {"ps2", 4, true, true, false},
                 {"xbox", 2, true, false, true},
                 {"pc", 2, false, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.platform);
        platform(c.platform);
        openOptions();
        // Rows are filled from index 0 up, so two sliders means sound and music, and four adds the
        // two position rows.
        for (int r = 0; r < eUIOptions::NUM_SLIDERS; ++r)
            EXPECT_EQ(screen->hasRow(r), r < c.sliders) << r;
        EXPECT_EQ(screen->getVibrationsText() != nullptr, c.vibrations);
        EXPECT_EQ(screen->getAutosaveText() != nullptr, c.autosave);
        EXPECT_EQ(screen->hasDeviceSelector(), c.deviceSelector);
        EXPECT_GT(screen->getSliderTravel(), 0.0f);
    }
    // The start level has no autosave switch.
    atLevel("sp_start");
    // The PS2 has the autosave switch in the table above, so its absence here comes from the
    // level.
    platform("ps2");
    openOptions();
    EXPECT_EQ(screen->getAutosaveText(), nullptr);
}

TEST_F(Options, ThePadStepsTheTraversedRow)
{
    platform("ps2");
    // Close enough to the top that one step right must stop at exactly 1.
    eAutosaver::_MusicHooks.setMasterSFXVolume(0.95f);
    g_frameGlue.___xofs = 0;
    g_frameGlue.___yofs = 0;
    openOptions(1);
    EXPECT_EQ(screen->getCurrentTraversed(), "ok");
    EXPECT_NEAR(screen->getSlider(eUIOptions::SLIDER_SOUND), 0.95f, 1e-5f);
    outputOf([&] { screen->setCurrentTraversed("sound"); });
    act("right");
    EXPECT_EQ(sfx(), 1.0f);
    EXPECT_EQ(screen->getSlider(eUIOptions::SLIDER_SOUND), 1.0f);
    EXPECT_EQ(events(), "soundChanged");
    act("right");
    EXPECT_EQ(sfx(), 1.0f);
    // A step that can't move the value sends no event.
    EXPECT_EQ(events(), "");

    outputOf([&] { screen->setCurrentTraversed("pos_x"); });
    const std::string printed = act("left");
    // Offset 0 sits at the slider's middle, 0.5, and a step is 0.025. The offset follows (value -
    // 0.5) * 80, so 0.475 gives -2 and 0 gives -40.
    EXPECT_NEAR(screen->getSlider(eUIOptions::SLIDER_POS_X), 0.475f, 1e-5f);
    EXPECT_EQ(g_frameGlue.___xofs, -2);
    EXPECT_NE(printed.find("___xofs=-2 ___yofs=0\n"), std::string::npos) << printed;
    // The traversed row's knob is white, the others grey.
    EXPECT_EQ(screen->getKnob(eUIOptions::SLIDER_POS_X)->getColor().x, 1.0f);
    EXPECT_EQ(screen->getKnob(eUIOptions::SLIDER_SOUND)->getColor().x, 0.7f);
    // Down at the range's end, the offset stays in range.
    outputOf([&] { screen->setCurrentTraversed("pos_y"); });
    // From the middle, 20 steps reach the end; the other ten press against it.
    for (int i = 0; i < 30; ++i)
        act("left");
    EXPECT_EQ(g_frameGlue.___yofs, -40);
    EXPECT_EQ(screen->getSlider(eUIOptions::SLIDER_POS_Y), 0.0f);
}

TEST_F(Options, AKnobDraggedPastEitherEndGivesZeroOrOne)
{
    eAutosaver::_MusicHooks.setMasterMusicVolume(0.5f);
    openOptions(0);
    eUIImage* knob = screen->getKnob(eUIOptions::SLIDER_MUSIC);
    const ePoint2 at = knob->getLeftTopBasePlusMod();
    ScreenWorld::point(at.x + 5.0f, at.y + 5.0f);
    // Held before the knob is taken, because the drag lasts only while the button is down.
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
    act("slider1");
    EXPECT_EQ(screen->getDraggedSlider(), 1);
    const float travel = screen->getSliderTravel();
    // The pointer keeps its 5 units inside the knob, so the knob moves by exactly a quarter of its
    // travel: 0.5 becomes 0.75.
    ScreenWorld::point(at.x + 5.0f + 0.25f * travel, at.y);
    step();
    EXPECT_NEAR(music(), 0.75f, 1e-4f);
    EXPECT_EQ(events(), "musicChanged");
    ScreenWorld::point(at.x + 3.0f * travel, at.y);
    step();
    EXPECT_EQ(music(), 1.0f);
    ScreenWorld::point(at.x - 3.0f * travel, at.y);
    step();
    EXPECT_EQ(music(), 0.0f);
    EXPECT_EQ(screen->getSlider(eUIOptions::SLIDER_MUSIC), 0.0f);
    step();
    // Two events for three steps: the last one, with the pointer still, changed nothing.
    EXPECT_EQ(events(), "musicChanged musicChanged");
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
    step();
    EXPECT_EQ(screen->getDraggedSlider(), -1);
    // Rows that were not built have no knob to take, and a name that only
    // begins like one is no row.
    for (const char* name : {"slider2", "slider3", "slider9", "slider", "slider1x", "slider-1"})
    {
        act(name);
        EXPECT_EQ(screen->getDraggedSlider(), -1) << name;
    }
}

TEST_F(Options, OkClosesWithBackAndTheDeviceSelectorWithItsOwnEvent)
{
    for (const char* p : {"wii", "xbox"})
    {
        SCOPED_TRACE(p);
        platform(p);
        openOptions();
        const bool xbox = std::string(p) == "xbox";
        // Only the Xbox has the device selector row, so each platform closes by its own way out.
        act(xbox ? "deviceSelector" : "ok");
        for (int i = 0; i < 80; ++i)
            step();
        // The event is the only one of the whole closing, so choosing the device selector doesn't
        // send "back" as well.
        EXPECT_EQ(events(), xbox ? "afterDeviceSelector" : "back");
    }
}

TEST_F(Options, TheVibrationsSwitchFlipsTheRumble)
{
    platform("xbox");
    // Set before opening, so that the switch's first text is known.
    eVibrate::_isVibrationEnabled = 1;
    openOptions();
    EXPECT_TRUE(screen->getVibrationsText()->getText() == text("vibrations_on"));
    act("vibrations");
    EXPECT_EQ(eVibrate::_isVibrationEnabled, 0);
    EXPECT_TRUE(screen->getVibrationsText()->getText() == text("vibrations_off"));
    EXPECT_EQ(events(), "vibrationChanged");
    act("vibrations");
    EXPECT_EQ(eVibrate::_isVibrationEnabled, 1);
}
} // namespace
