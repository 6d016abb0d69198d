// What a "#TAG#" of a text is drawn as: the name of the control it names on
// the device in use, from the language table's rows and the key map, or the
// button's picture when it names no control.
#include "engine/app/InputMapper.h"
#include "engine/core/lang.h"
#include "platform/pad/keymap.h"
#include "platform/pad/padLive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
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

// The disc's own tables: every tag a language row writes names a button of
// localization/input.xml that names controls, so no hint is left with a
// picture glyph or a bare "#TAG#"; and every such button has the remote's
// name in each language. The dressage figures' gestures are the keyboard's
// T, G, V and B in a window and the remote's own motions headless.
TEST(DiscButtonNames, EveryTagTheDiscsTextsWriteNamesItsKeys)
{
    auto read = [](const std::string& path) {
        std::ifstream in(sourceDir() + "/demo/media/localization/" + path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    const std::string xml = read("input.xml");
    ASSERT_FALSE(xml.empty());
    eInputMapper mapper;
    testing::internal::CaptureStdout();
    mapper.loadInputXml("input.xml", xml.c_str(), unsigned(xml.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    auto controlsOf = [&](const std::string& tag) -> const eInputMapper::eInputButton* {
        for (const eInputMapper::eInputButton& b : mapper.buttons)
            if (b.tag == eString(tag.c_str()) + "#")
                return b.numControls > 0 ? &b : nullptr;
        return nullptr;
    };
    const std::regex row("^([^,/][^,]*), *[0-9]+, *\"(.*)\"\\s*$"), tag("#([A-Z0-9_]+)#");
    const eArray<eLangEntry> saved = theLang.entries;
    for (const char* language : {"en/lang_en.txt", "de/lang_de.txt"})
    {
        std::istringstream lines(read(language));
        ASSERT_FALSE(lines.str().empty()) << language;
        eArray<eLangEntry> rows;
        std::string line;
        std::smatch m;
        while (std::getline(lines, line))
        {
            if (!std::regex_match(line, m, row))
                continue;
            const std::string text = m[2];
            rows.add(eLangEntry{eString(m[1].str().c_str()), eStringW(text.c_str()), 0, false});
            for (std::sregex_iterator t(text.begin(), text.end(), tag), end; t != end; ++t)
                EXPECT_NE(controlsOf((*t)[1]), nullptr) << language << ": " << line;
        }
        for (const eInputMapper::eInputButton& b : mapper.buttons)
            if (b.numControls > 0)
            {
                const std::string name = "remote_" + std::string(b.tag.c_str(), b.tag.length() - 1);
                EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                        [&](const eLangEntry& e) { return e.tag == eString(name.c_str()); }))
                    << language << " lacks " << name;
            }
        if (std::string(language) != "en/lang_en.txt")
            continue;
        eArray<unsigned char> bytes = eLang::formatTable(rows, true);
        testing::internal::CaptureStdout();
        theLang.free();
        theLang.parseTable("lang_en.txt", bytes.table(), unsigned(bytes.count));
        theLang.sort();
        testing::internal::GetCapturedStdout();
        padKeymapReset();
        const struct
        {
            const char* tag;
            const char* keyboard;
            const char* remote;
        } gestures[] = {{"FLICK_UP", "T", "Flick up"},
                        {"FLICK_DOWN", "G", "Flick down"},
                        {"SWING_LEFT", "V", "Swing left"},
                        {"SWING_RIGHT", "B", "Swing right"}};
        for (const auto& g : gestures)
        {
            const eInputMapper::eInputButton* b = controlsOf(g.tag);
            ASSERT_NE(b, nullptr) << g.tag;
            EXPECT_EQ(std::string(mapper.controlName(*b, PAD_DEVICE_KEYBOARD).toString().c_str()), g.keyboard);
            EXPECT_EQ(std::string(mapper.controlName(*b, PAD_DEVICE_REMOTE).toString().c_str()), g.remote);
        }
    }
    theLang.entries = saved;
}
