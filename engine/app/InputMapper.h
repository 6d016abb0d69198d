// eInputMapper: the controller buttons that texts name by tags, and the glyph
// of each in the button picture fonts, read from "localization/input.xml".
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
    };

    enum
    {
        NO_GLYPH = 0xFEFE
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
