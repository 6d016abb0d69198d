// Typed text for the name keyboard: the window's keys that type play no
// control while text entry is on and queue what they type, the input
// script's "text" command queues its characters in its frame, and the UTF-8
// both come in is read strictly.
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{
std::vector<uint32_t> taken()
{
    uint32_t codes[PAD_TEXT_QUEUE];
    const int n = padTextTake(codes, PAD_TEXT_QUEUE);
    return std::vector<uint32_t>(codes, codes + n);
}

struct LiveKeys
{
    LiveKeys()
    {
        padKeymapReset();
        padInit();
        padLiveReset();
        padLiveEnable(true);
    }
    ~LiveKeys()
    {
        padTextEntry(false);
        padLiveEnable(false);
        padLiveReset();
        padClearScript();
        padInit();
        padKeymapReset();
    }
};

uint32_t heldAt(uint32_t frame)
{
    padSetFrame(frame);
    padSample s{};
    return padRead(0, &s, 1) == 1 ? s.hold : 0xFFFFFFFFu;
}
} // namespace

TEST(TextEntry, StrictUtf8)
{
    struct Case
    {
        const char* bytes;
        bool valid;
        std::u32string codes;
    };
    const Case cases[] = {
        {"Anna", true, U"Anna"},
        {"Zo\xC3\xAB", true, U"Zo\u00EB"},
        {"\xE2\x82\xAC\xF0\x9F\x90\x8E", true, U"\u20AC\U0001F40E"},
        {"a\xC0\x80", false, U"a"},         // an overlong NUL
        {"\xE0\x80\xAF", false, U""},       // an overlong slash
        {"\xED\xA0\x80", false, U""},       // a surrogate
        {"\xF4\x90\x80\x80", false, U""},   // above U+10FFFF
        {"ab\xC3", false, U"ab"},           // cut short
        {"\xE2\x82", false, U""},           // cut short
        {"\x80", false, U""},               // a lone continuation
        {"\xC3\x28", false, U""},           // no continuation
    };
    for (const Case& c : cases)
    {
        std::u32string out;
        EXPECT_EQ(padDecodeUtf8(c.bytes, std::string(c.bytes).size(), out), c.valid) << c.bytes;
        EXPECT_EQ(out, c.codes) << c.bytes;
    }
}

// While text entry is on, letters and Space type instead of playing the
// stick and A, Backspace and Return edit, and the arrows, Escape and the
// mouse play on; a key held from before lets go of its control as usual.
// Off, nothing queues.
TEST(TextEntry, TypingKeysPlayNoControlWhileTextEntryIsOn)
{
    LiveKeys keys;
    const int kW = padKeyFromName("W"), kSpace = padKeyFromName("Space"), kUp = padKeyFromName("Up");
    padLiveKey(kSpace, true); // held from before
    padLiveText(" ");         // typed while entry is off: dropped
    padTextEntry(true);
    EXPECT_TRUE(padTextEntryOn());
    EXPECT_EQ(heldAt(1) & PAD_BUTTON_A, uint32_t(PAD_BUTTON_A));
    padLiveKey(kSpace, false);
    EXPECT_EQ(heldAt(2) & PAD_BUTTON_A, 0u);

    padLiveKey(kW, true);
    padLiveText("w");
    padLiveKey(kSpace, true);
    padLiveText(" ");
    padLiveKey(padKeyFromName("Backspace"), true);
    padLiveKey(padKeyFromName("Return"), true);
    padLiveKey(kUp, true);
    padLiveKey(PAD_KEY_MOUSE + 1, true);
    padLiveText("\xC3\xAB\x07");
    padSetFrame(3);
    padSample s{};
    ASSERT_EQ(padRead(0, &s, 1), 1);
    EXPECT_EQ(s.stickY, 0.0f);
    EXPECT_EQ(s.hold, uint32_t(PAD_BUTTON_UP | PAD_BUTTON_A)); // the arrow and the mouse only
    EXPECT_EQ(taken(), (std::vector<uint32_t>{'w', ' ', PAD_TEXT_ERASE, PAD_TEXT_DONE, 0xEB}));
    EXPECT_TRUE(taken().empty());

    for (const char* k : {"W", "Space", "Backspace", "Return", "Up"})
        padLiveKey(padKeyFromName(k), false);
    padLiveKey(PAD_KEY_MOUSE + 1, false);
    padTextEntry(false);
    padLiveKey(kW, true);
    padLiveText("w");
    padSetFrame(4);
    ASSERT_EQ(padRead(0, &s, 1), 1);
    EXPECT_EQ(s.stickY, 1.0f);
    EXPECT_TRUE(taken().empty());
}

// The input script types in its frame: the rest of the line, spaces kept,
// with \b, \n and \\; a line it cannot read names its fault.
TEST(TextEntry, TheInputScriptTypes)
{
    LiveKeys keys;
    padLiveEnable(false);
    ASSERT_TRUE(padLoadScriptText("5 0 text Zo\\b\\bAnna Lee\\n\n7 0 text a\\\\b\n", "typing.pads")) << padLastError();
    padTextEntry(true);
    EXPECT_NE(heldAt(4), 0xFFFFFFFFu);
    EXPECT_TRUE(taken().empty());
    heldAt(5);
    std::vector<uint32_t> want = {'Z', 'o', PAD_TEXT_ERASE, PAD_TEXT_ERASE};
    for (char c : std::string("Anna Lee"))
        want.push_back(uint32_t(c));
    want.push_back(PAD_TEXT_DONE);
    EXPECT_EQ(taken(), want);
    heldAt(7);
    EXPECT_EQ(taken(), (std::vector<uint32_t>{'a', '\\', 'b'}));

    struct Bad
    {
        const char* line;
        const char* why;
    };
    const Bad bad[] = {{"1 0 text", "text expected"},
                       {"1 0 text \\q", "after a backslash"},
                       {"1 0 text a\\", "after a backslash"},
                       {"1 0 text \xC0\x80", "no UTF-8"},
                       {"1 0 text a\tb", "a control character"}};
    for (const Bad& b : bad)
    {
        EXPECT_FALSE(padLoadScriptText(b.line, "bad.pads")) << b.line;
        EXPECT_NE(std::string(padLastError()).find(b.why), std::string::npos) << b.line << ": " << padLastError();
    }
}
