// The name keyboard: what a name can take, the letters' case, typing through
// the text queue, and the on-screen keys under the pointer and the cross
// pad with A and B, each press acting once on its frame.
#include "FrontEndWorld.h"

#include "game/screens/UINameEntry.h"
#include "engine/ui/UITextArea.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"

namespace
{
class NameEntry : public FrontEnd
{
protected:
    eUINameEntry* entry = nullptr;

    // The screen on the demo disc; acceptHeld: A is held as it opens.
    void openEntry(bool acceptHeld = false)
    {
        ScreenWorld::clearPad();
        ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, acceptHeld);
        entry = open<eUINameEntry>("actor Naming {\n  gadget eUINameEntry entry\n}\n");
        ASSERT_NE(entry, nullptr);
        events();
    }
    void TearDown() override
    {
        padTextEntry(false);
        FrontEnd::TearDown();
    }
    std::string name() const { return utf8(entry->getName()); }
    // A button pressed for one update and let go in the next.
    void tap(int button)
    {
        ScreenWorld::hold(button, true);
        step();
        ScreenWorld::hold(button, false);
        step();
    }
    // The pointer moved onto the key (from off the keys, so that it moves).
    void pointAt(int key, float dx = 2.0f, float dy = 2.0f)
    {
        ScreenWorld::point(1.0f, 1.0f);
        step();
        const ePoint4 r = entry->keyRect(key);
        ScreenWorld::point(r.x + dx, r.y + dy);
        step();
    }
    static int count(const std::string& events, const std::string& what)
    {
        int n = 0;
        for (size_t at = events.find(what); at != std::string::npos; at = events.find(what, at + 1))
            ++n;
        return n;
    }
};
} // namespace

TEST_F(NameEntry, WhatANameTakes)
{
    openEntry();
    const eStringW full(u"ABCDEFGHIJKLMNOP");
    ASSERT_EQ(full.length(), int(eUINameEntry::MAX_LENGTH));
    struct Case
    {
        const char16_t* text;
        char16_t c;
        bool taken;
    };
    const Case cases[] = {
        {u"", u'A', true},          {u"Ann", u'a', true},     {u"Ann", u' ', true},
        {u"", u' ', false},         {u"Ann", 0x07, false},    {u"Ann", 0x7F, false},
        {u"Ann", u'#', false},      {u"Ann", u'|', false},    {u"Ann", 0xD800, false},
        {u"Ann", 0x4E2D, false},    {full.c_str(), u'Q', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eUINameEntry::accepts(eStringW(c.text), c.c), c.taken) << int(c.c);

    // A name set from outside keeps what a typed one could take.
    entry->setName(eStringW(u" Zo#e|y\u00EB"));
    EXPECT_EQ(name(), "Zoey\xEB");
}

// The on-screen letters are capitals at the name's start and after a space
// or hyphen, small letters elsewhere.
TEST_F(NameEntry, LettersAreCapitalsAtAWordsStart)
{
    openEntry();
    struct Case
    {
        const char16_t* before;
        int key;
        char16_t letter;
    };
    const Case cases[] = {{u"", 0, u'A'},        {u"Anna", 11, u'l'},     {u"Anna ", 11, u'L'},
                          {u"Mary-", 29, u'-'},    {u"Mary-", 0, u'A'},     {u"Jo", 26, 0xE4},
                          {u"", 26, 0xC4},        {u"Jo", eUINameEntry::KEY_SPACE, 0}};
    for (const Case& c : cases)
    {
        entry->setName(eStringW(c.before));
        EXPECT_EQ(int(entry->letterFor(c.key)), int(c.letter)) << c.key;
    }
}

// Typed text comes through the queue: Backspace erases, Return finishes;
// finishing trims the name's end, and an empty name becomes the default
// profile name. Every edit is heard, and "done" once.
TEST_F(NameEntry, TypingThroughTheQueue)
{
    openEntry();
    EXPECT_TRUE(padTextEntryOn());
    const uint32_t typed[] = {'Z', 'o', PAD_TEXT_ERASE, PAD_TEXT_ERASE, 'A', 'n', 'n', 'a', ' ', ' ', PAD_TEXT_DONE};
    padTextPush(typed, int(sizeof typed / sizeof typed[0]));
    step();
    EXPECT_EQ(name(), "Anna");
    const std::string heard = events();
    EXPECT_EQ(count(heard, "changed"), 10) << heard;
    EXPECT_EQ(count(heard, "done"), 1) << heard;
    EXPECT_EQ(utf8(entry->getNameText()->getText()), "Anna");
    // Finished, the screen takes nothing more and hands the keys back.
    EXPECT_FALSE(padTextEntryOn());
    padTextPush(typed, 2);
    tap(eUIRoot::BUTTON_CANCEL);
    EXPECT_EQ(name(), "Anna");

    // An empty name is the language's default profile name.
    openEntry();
    const uint32_t done[] = {' ', PAD_TEXT_DONE};
    padTextPush(done, 2);
    step();
    EXPECT_EQ(name(), utf8(text("default_profile_name")));
    EXPECT_FALSE(name().empty());
}

// The pointer lights the key it moves onto, the cross pad moves the light
// from there (it keeps it while the pointer stays still), A presses the lit
// key and B erases; an A held as the screen opens presses nothing.
TEST_F(NameEntry, PointerAndCrossPadPickTheKeys)
{
    openEntry(true);
    pointAt(11, 5.0f, 5.0f);
    EXPECT_EQ(entry->getHighlight(), 11);
    EXPECT_EQ(name(), "");
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
    step();
    tap(eUIRoot::BUTTON_ACCEPT);
    EXPECT_EQ(name(), "L");
    tap(eUIRoot::BUTTON_UP);
    for (int i = 0; i < 3; ++i)
        tap(eUIRoot::BUTTON_RIGHT);
    EXPECT_EQ(entry->getHighlight(), 4);
    tap(eUIRoot::BUTTON_ACCEPT);
    tap(eUIRoot::BUTTON_CANCEL);
    tap(eUIRoot::BUTTON_ACCEPT);
    tap(eUIRoot::BUTTON_ACCEPT);
    EXPECT_EQ(name(), "Lee");

    // The cross pad's moves, the last row's wide keys among them.
    struct Move
    {
        int from, button, to;
    };
    const Move moves[] = {
        {0, eUIRoot::BUTTON_LEFT, 0},
        {9, eUIRoot::BUTTON_RIGHT, 9},
        {0, eUIRoot::BUTTON_UP, 0},
        {25, eUIRoot::BUTTON_DOWN, eUINameEntry::KEY_ERASE},
        {21, eUIRoot::BUTTON_DOWN, eUINameEntry::KEY_SPACE},
        {eUINameEntry::KEY_SPACE, eUIRoot::BUTTON_UP, 21},
        {eUINameEntry::KEY_SPACE, eUIRoot::BUTTON_RIGHT, eUINameEntry::KEY_ERASE},
        {eUINameEntry::KEY_DONE, eUIRoot::BUTTON_RIGHT, eUINameEntry::KEY_DONE},
        {eUINameEntry::KEY_DONE, eUIRoot::BUTTON_UP, 28},
        {eUINameEntry::KEY_DONE, eUIRoot::BUTTON_DOWN, eUINameEntry::KEY_DONE},
    };
    for (const Move& m : moves)
    {
        pointAt(m.from);
        ASSERT_EQ(entry->getHighlight(), m.from);
        tap(m.button);
        EXPECT_EQ(entry->getHighlight(), m.to) << m.from << " " << m.button;
    }
    // Away from the keys the pointer lights none, and A presses nothing.
    ScreenWorld::point(2.0f, 2.0f);
    step();
    EXPECT_EQ(entry->getHighlight(), -1);
    tap(eUIRoot::BUTTON_ACCEPT);
    EXPECT_EQ(name(), "Lee");
    // OK finishes.
    events();
    pointAt(eUINameEntry::KEY_DONE, 10.0f, 10.0f);
    tap(eUIRoot::BUTTON_ACCEPT);
    EXPECT_EQ(count(events(), "done"), 1);
}
