// What a "#TAG#" of a text is drawn as: the name of the control it names on
// the device in use, from the language table's rows and the key map, or the
// button's picture when it names no control.
#include "engine/app/InputMapper.h"
#include "engine/core/lang.h"
#include "platform/pad/keymap.h"
#include "platform/pad/padLive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const char* const kButtons = "<input>\n"
                             "  <font name=\"pic\" code=\"E000\"/>\n"
                             "  <button name=\"c\" tag=\"C\" control=\"c\"/>\n"
                             "  <button name=\"z\" tag=\"Z\" control=\"z\"/>\n"
                             "  <button name=\"up\" tag=\"UP\" control=\"up\"/>\n"
                             "  <button name=\"stick\" tag=\"STICK\" control=\"stick_up stick_left stick_down stick_right\"/>\n"
                             "  <button name=\"pointer\" tag=\"POINTER\" control=\"pointer\"/>\n"
                             "  <button name=\"home\" tag=\"HOME\" wii=\"pic\"/>\n"
                             "  <button name=\"odd\" tag=\"ODD\" control=\"c nonsense\"/>\n"
                             "</input>";

// The rows a table holds for the names; those it lacks fall back.
const char* const kRows[][2] = {
    {"remote_C", "C"},        {"gamepad_C", "RB"},        {"remote_UP", "Cross up"}, {"gamepad_UP", "D-pad up"},
    {"key_up", "Up arrow"},   {"key_left_shift", "Left Shift"}, {"remote_STICK", "Stick"},
    {"key_pointer", "Mouse"}, {"key_none", "(no key)"},
};

struct ButtonNames : testing::Test
{
    eInputMapper mapper;
    eArray<eLangEntry> savedEntries = theLang.entries;
    std::string warnings;

    void SetUp() override
    {
        padKeymapReset();
        eArray<eLangEntry> rows;
        for (const auto& r : kRows)
            rows.add(eLangEntry{eString(r[0]), eStringW(r[1]), 0, false});
        eArray<unsigned char> bytes = eLang::formatTable(rows, true);
        testing::internal::CaptureStdout();
        theLang.free();
        theLang.parseTable("names.ini", bytes.table(), unsigned(bytes.count));
        theLang.sort();
        mapper.loadInputXml("input.xml", kButtons, unsigned(std::strlen(kButtons)));
        warnings = testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        theLang.entries = savedEntries;
        padKeymapReset();
        padLiveEnable(false);
    }
    std::string name(const char* tag, int device)
    {
        for (const eInputMapper::eInputButton& b : mapper.buttons)
            if (b.tag == eString(tag) + "#")
                return mapper.controlName(b, device).toString().c_str();
        return "no button " + std::string(tag);
    }
};
} // namespace

TEST_F(ButtonNames, EachDeviceCallsTheControlsItsOwnWay)
{
    EXPECT_EQ(warnings, "input.xml: <button> 'odd': unknown control 'nonsense'.\n");
    const struct
    {
        const char* tag;
        int device;
        const char* name;
    } cases[] = {
        {"C", PAD_DEVICE_REMOTE, "C"},
        {"C", PAD_DEVICE_GAMEPAD, "RB"},
        {"C", PAD_DEVICE_KEYBOARD, "E"}, // the key map's key, by its own name without a row
        {"Z", PAD_DEVICE_KEYBOARD, "Left Shift"},
        {"Z", PAD_DEVICE_GAMEPAD, "Z"}, // no row for the gamepad nor the remote: the tag itself
        {"UP", PAD_DEVICE_KEYBOARD, "Up arrow"},
        {"UP", PAD_DEVICE_GAMEPAD, "D-pad up"},
        {"STICK", PAD_DEVICE_KEYBOARD, "W/A/S/D"},
        {"STICK", PAD_DEVICE_GAMEPAD, "Stick"}, // the remote's name where the gamepad has none
        {"POINTER", PAD_DEVICE_KEYBOARD, "Mouse"},
        {"ODD", PAD_DEVICE_KEYBOARD, "E"}, // the control it could read
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(c.tag, c.device), c.name) << c.tag << " on device " << c.device;

    // The player's key map decides the keyboard's names.
    const char* keys = "c = Q, Mouse Right\nz = Mouse Left\nup =\n";
    testing::internal::CaptureStdout();
    padKeymapLoadData(keys, std::strlen(keys), "keys.ini");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(name("C", PAD_DEVICE_KEYBOARD), "Q");
    EXPECT_EQ(name("Z", PAD_DEVICE_KEYBOARD), "Mouse Left");
    EXPECT_EQ(name("UP", PAD_DEVICE_KEYBOARD), "(no key)");
    EXPECT_EQ(name("C", PAD_DEVICE_REMOTE), "C");
}

TEST_F(ButtonNames, ATextNamesItsControlsForTheDeviceInUse)
{
    padLiveEnable(false);
    eStringW name;
    // Only a whole tag, its "#" included, that names controls is a name.
    EXPECT_EQ(mapper.nameButton(u"C#: Results", name), 2);
    EXPECT_TRUE(name == eStringW(u"C"));
    EXPECT_EQ(mapper.nameButton(u"HOME#", name), 0); // its picture
    EXPECT_EQ(mapper.nameButton(u"C", name), 0);
    EXPECT_EQ(mapper.nameButton(u"c#", name), 0);
    EXPECT_EQ(mapper.nameButtons(eStringW(u"#C#: Results. #HOME#, #UP# and #C")).toString(),
              eString("C: Results. #HOME#, Cross up and #C"));
    // In a window, the keyboard's keys until a gamepad is used.
    const unsigned int before = eInputMapper::namesVersion();
    padLiveEnable(true);
    padLiveKey(padKeyFromName("Space"), true);
    padLiveKey(padKeyFromName("Space"), false);
    EXPECT_NE(eInputMapper::namesVersion(), before);
    EXPECT_EQ(mapper.nameButtons(eStringW(u"#C#: Results")).toString(), eString("E: Results"));
}
