// eInputMapper: the controller buttons that texts name by tags, and the glyph
// of each in the button picture fonts, read from "localization/input.xml".
//
// A text names a control as its tag between two "#" signs ("#A#: choose").
// A button whose `control` attribute names controls of the key map ("a",
// "stick_up stick_left stick_down stick_right", or "pointer") is drawn as the
// name of that control on the device the player uses, so that every hint says
// what to press where it is played:
//   the remote (headless, or an input script): the language table's row
//     "remote_" + tag ("remote_A"), else the tag itself;
//   a gamepad: the row "gamepad_" + tag, else the remote's name;
//   the keyboard and mouse: the first key the key map binds to each control
//     (keys.ini, "-keymap="), joined by "/"; a key's name is the row "key_" +
//     its name in lower case with "_" for blanks ("key_left_shift") where the
//     table has one, else its keys.ini name ("E"); the pointer is the row
//     "key_pointer"; a control without a key the row "key_none".
// Names are looked up when the text is measured and drawn, in the language
// of the tables loaded. A button without controls keeps its picture glyph.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

class eInputMapper
{
public:
    struct eInputFont
    {
        eString name;
        int code; // 16-bit glyph code; 0xFEFE: no glyph
    };
    struct eInputButton
    {
        eString name;
        eString tag; // as written in the file, followed by "#"
        int pcCode;
        int xboxCode;
        int wiiCode;
        // The controls the tag names (keymap.h's padControl, or
        // CONTROL_POINTER), from the attribute `control`.
        int controls[4];
        int numControls;
    };

    enum
    {
        NO_GLYPH = 0xFEFE,
        MAX_CONTROLS = 4,
        CONTROL_POINTER = -2
    };

    ~eInputMapper();

    // Empties both tables and reads "localization/input.xml".
    void loadInputXml();
    // The same from a document already in memory; fileName is used in messages.
    void loadInputXml(const eString& fileName, const char* text, unsigned int size);
    // True when a button's stored tag (its closing "#" included) equals tag,
    // letter case ignored.
    bool checkButton(const char* tag) const;
    // The code of the first font named font (letter case ignored); NO_GLYPH
    // when font is null, or with a warning when there is no such font.
    int findInputFontCode(const char* font, const char* file, const char* button) const;
    // length receives the tag's length; 0 when that many leading characters of
    // text equal the tag.
    static int tagCompare(const eStringW& text, const eString& tag, int& length);
    // For the text that follows a "#": code receives the glyph of the first
    // button whose tag (its closing "#" included) the text begins with, for
    // the platform the global settings simulate, and the result is the tag's
    // length. Without a match code is NO_GLYPH and the result is the number
    // of characters before the next "#" (or the end).
    int convertButtonToFontCode(const char16_t* text, char16_t& code) const;
    // For the text that follows a "#": when the first button whose tag the
    // text begins with names controls, name receives what they are called on
    // the device in use and the result is the tag's length; otherwise 0.
    int nameButton(const char16_t* text, eStringW& name) const;
    // What a button's controls are called on a device (platform/pad/padLive.h's
    // padDevice).
    eStringW controlName(const eInputButton& button, int device) const;
    // The text with every tag that names controls replaced by their names on
    // the device in use (for a log line, or a text made once for good).
    eStringW nameButtons(const eStringW& text) const;
    // Changes whenever the names of the controls may change (the player
    // takes up another device), so that a text laid out with them can tell
    // that it is stale.
    static unsigned int namesVersion();

    eArray<eInputButton> buttons; // file order
    eArray<eInputFont> fonts;     // file order

private:
    void load(class eXmlFileReadCallBack& file);
};

template <>
struct eIsRelocatable<eInputMapper::eInputFont> : std::true_type
{
};
template <>
struct eIsRelocatable<eInputMapper::eInputButton> : std::true_type
{
};

extern eInputMapper theInputMapper;
