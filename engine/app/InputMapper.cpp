/*
 * Loads the table of glyph fonts and tagged buttons from XML and resolves the "#tag#" marks in
 * texts against it. load fills both tables in file order, turning each button's font names into
 * glyph codes and its control names into key map indices as it goes. At draw time
 * convertButtonToFontCode yields a picture glyph, while nameButton and controlName yield words for
 * the device in use. The language and font code reach the global mapper through the hooks that
 * installInputMapperReaders sets.
 */
#include "engine/app/InputMapper.h"

#include "engine/app/GlobalSettings.h"
#include "engine/render/Font.h"

#include "engine/core/Log.h"
#include "engine/core/XmlReader.h"
#include "engine/core/lang.h"
#include "engine/core/XmlFileReadCallBack.h"
#include "platform/pad/keymap.h"
#include "platform/pad/padLive.h"

#include <cctype>
#include <cstdio>
#include <string>

eInputMapper theInputMapper;

namespace {

const char* const kInputXml = "localization/input.xml";

// Folds only A to Z, whatever the locale; other bytes pass unchanged. 'A' (65) gives 97, 'a'.
int lowerAscii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One number of the given base, as a scan of a single "%x" or "%d" reads it:
// blanks, an optional sign, (for hex) an optional "0x", digits. The value
// wraps to 32 bits instead of overflowing. False when no digit was read.
bool scanNumber(const char* s, int base, int& value)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    // The prefix is skipped only when a hex digit follows; "0xg" therefore reads as the number 0.
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hexDigit(s[2]) >= 0)
        s += 2;
    unsigned int v = 0;
    bool any = false;
    for (;; ++s)
    {
        int d = hexDigit(*s);
        if (d < 0 || d >= base)
            break;
        v = v * unsigned(base) + unsigned(d);
        any = true;
    }
    // Negation is done on the unsigned value, where wrapping is defined: "-1" becomes 0xFFFFFFFF
    // and then -1.
    if (any)
        value = int(negative ? 0u - v : v);
    return any;
}

// The language table's text of a row, or null when it has none; a name is
// drawn as it stands, so its variables are not substituted.
const eStringW* row(const std::string& tag)
{
    eLangEntry* e = theLang.findEntry(eString(tag.c_str()));
    if (!e)
        return nullptr;
    e->used = true;
    return &e->text;
}

eStringW rowOr(const std::string& tag, const eStringW& fallback)
{
    const eStringW* t = row(tag);
    return t ? *t : fallback;
}

// A key's name: the row "key_" + its keys.ini name in lower case with "_"
// for blanks, else that name itself. Names with other signs ("Keypad +")
// have no row.
eStringW keyName(int key)
{
    const char* name = padKeyName(key);
    if (!name)
        return eStringW(eString("?"));
    std::string tag = "key_";
    bool plain = true;
    for (const char* c = name; *c; ++c)
    {
        // The character functions need a value in unsigned char range; a plain char may be
        // negative.
        const unsigned char u = static_cast<unsigned char>(*c);
        plain = plain && (std::isalnum(u) || u == ' ');
        tag += u == ' ' ? '_' : char(std::tolower(u));
    }
    const eStringW own = eStringW(eString(name));
    return plain ? rowOr(tag, own) : own;
}

// The controls of the attribute `control`: names of the key map's controls,
// or "pointer", separated by blanks.
void readControls(const char* text, const char* file, eInputMapper::eInputButton& b)
{
    b.numControls = 0;
    std::string word;
    // The loop has no end condition because the terminating zero must still pass through the body:
    // it closes the last word, and only then does the break leave.
    for (const char* c = text ? text : "";; ++c)
    {
        if (*c && *c != ' ' && *c != '\t')
        {
            word += *c;
            continue;
        }
        if (!word.empty())
        {
            // The pointer's value, -2, stays clear of the -1 tested below for an unknown name.
            const int control = word == "pointer" ? int(eInputMapper::CONTROL_POINTER) : padControlFromName(word.c_str());
            if (control == -1)
                warningf("%s: <button> '%s': unknown control '%s'.", file, b.name.c_str(), word.c_str());
            else if (b.numControls == eInputMapper::MAX_CONTROLS)
                warningf("%s: <button> '%s': more than %i controls.", file, b.name.c_str(),
                         int(eInputMapper::MAX_CONTROLS));
            else
                b.controls[b.numControls++] = control;
            word.clear();
        }
        if (!*c)
            break;
    }
}

} // namespace

// The language tables check the buttons their texts name against this
// mapping and load it first; the fonts sit below the application layer and
// reach the mapper and the platform switches the same way.
void installInputMapperReaders()
{
    // The lambdas capture nothing and use the global mapper when called, so they work on whichever
    // tables were loaded last.
    eLang::_Hooks.checkButton = [](const char* name) { return theInputMapper.checkButton(name); };
    eLang::_Hooks.loadButtons = []() { theInputMapper.loadInputXml(); };
    eFont::_Hooks.convertButton = [](const char16_t* text, char16_t& code) {
        return theInputMapper.convertButtonToFontCode(text, code);
    };
    eFont::_Hooks.consolePlatform = [] {
        return theGlobalSettings.isWiiOrSim() || theGlobalSettings.isPS2OrSim() || theGlobalSettings.isXboxOrSim();
    };
    eFont::_Hooks.nameButton = [](const char16_t* text, eStringW& name) {
        return theInputMapper.nameButton(text, name);
    };
}

eInputMapper::~eInputMapper() = default;

void eInputMapper::loadInputXml()
{
    eXmlFileReadCallBack file(kInputXml);
    load(file);
}

void eInputMapper::loadInputXml(const eString& fileName, const char* text, unsigned int size)
{
    eXmlFileReadCallBack file(fileName, text, size);
    load(file);
}

void eInputMapper::load(eXmlFileReadCallBack& file)
{
    // The tables are emptied before reading, so nothing of an earlier load remains even when the
    // document yields no elements.
    buttons.empty();
    fonts.empty();
    const char* fileName = file.getFileName().c_str();
    eString langAttribute = "code." + theLang.getLangID();

    eXmlReader reader(file);
    eXmlReader* xml = &reader;
    while (xml->read())
    {
        eXmlReader::NodeType type = xml->getNodeType();
        if (type == eXmlReader::NODE_ELEMENT_END || type == eXmlReader::NODE_TEXT ||
            type == eXmlReader::NODE_COMMENT || type == eXmlReader::NODE_UNKNOWN)
            continue;
        if (type != eXmlReader::NODE_ELEMENT)
        {
            cerrorf("Unknown XML element encountered (type = %i)", int(type));
            continue;
        }
        eString element = xml->getNodeName();
        // The nesting is not checked: <input> is just passed over, and fonts and buttons are taken
        // at whatever depth they appear.
        if (element == "input")
            continue;
        if (element == "font")
        {
            const char* name = xml->getAttributeValue("name");
            if (!name)
                warningf("%s: <font> needs 'name' attribute", fileName);
            // A code given for the current language wins over the general one. With neither, the
            // text becomes "0" and the glyph code 0, not NO_GLYPH.
            const char* codeText = xml->getAttributeValue(langAttribute.c_str());
            if (!codeText)
                codeText = xml->getAttributeValue("code");
            if (!codeText)
            {
                warningf("%s: <font> needs 'code' or '%s' attribute", fileName, langAttribute.c_str());
                codeText = "0";
            }
            int code = NO_GLYPH;
            // Hex is tried first, so plain digits count as hex: "10" gives 16. An empty code
            // attribute keeps NO_GLYPH without a warning.
            if (*codeText && !scanNumber(codeText, 16, code) && !scanNumber(codeText, 10, code))
                warningf("%s: <font> '%s': hex or decimal '%s' expected for code.", fileName, name ? name : "",
                         codeText);
            fonts.add(eInputFont{eString(name ? name : ""), code});
            continue;
        }
        if (element == "button")
        {
            const char* name = xml->getAttributeValue("name");
            const char* tag = xml->getAttributeValue("tag");
            if (!name)
                warningf("%s: <button> needs 'name' attribute", fileName);
            if (!tag)
                warningf("%s: <button> needs 'tag' attribute", fileName);
            eInputButton b;
            b.name = name ? name : "";
            // The closing "#" is stored with the tag so that a prefix match cannot stop inside a
            // longer tag: "A#" does not match the text "AB#".
            b.tag = eString(tag ? tag : "") + "#";
            // The fonts are looked up right now, so a <font> has to stand before the buttons that
            // use it; otherwise the button gets a warning and NO_GLYPH.
            b.pcCode = findInputFontCode(xml->getAttributeValue("pc"), fileName, b.name.c_str());
            b.xboxCode = findInputFontCode(xml->getAttributeValue("xbox"), fileName, b.name.c_str());
            b.wiiCode = findInputFontCode(xml->getAttributeValue("wii"), fileName, b.name.c_str());
            readControls(xml->getAttributeValue("control"), fileName, b);
            buttons.add(b);
            continue;
        }
        warningf("%s: Unsupported xml node \"%s\".", fileName, element.c_str());
    }
}

// Both strings must end together, so "a#" finds "A#" but "a" does not. The matching done for
// drawing, in contrast, is case-sensitive.
bool eInputMapper::checkButton(const char* tag) const
{
    for (const eInputButton& b : buttons)
    {
        const char* a = b.tag.c_str();
        const char* t = tag;
        while (*a && lowerAscii(static_cast<unsigned char>(*a)) == lowerAscii(static_cast<unsigned char>(*t)))
            ++a, ++t;
        if (*a == 0 && *t == 0)
            return true;
    }
    return false;
}

// Of two fonts with the same name the earlier one in the file wins. A null name means the button
// has no glyph for that platform, which is no error.
int eInputMapper::findInputFontCode(const char* font, const char* file, const char* button) const
{
    if (!font)
        return NO_GLYPH;
    for (const eInputFont& f : fonts)
    {
        const char* a = f.name.c_str();
        const char* t = font;
        while (*a && lowerAscii(static_cast<unsigned char>(*a)) == lowerAscii(static_cast<unsigned char>(*t)))
            ++a, ++t;
        if (*a == 0 && *t == 0)
            return f.code;
    }
    warningf("%s: button '%s' - font '%s' not found.", file, button, font);
    return NO_GLYPH;
}

// Orders by character code: for the tag "A#", the text "AB" gives 1 because 'B' is above '#', and
// the text "A" gives -1 because it ends early. length is set whatever the result.
int eInputMapper::tagCompare(const eStringW& text, const eString& tag, int& length)
{
    length = tag.length();
    for (int i = 0; i < length; ++i)
    {
        if (i >= text.length())
            return -1;
        int a = text[i];
        int b = static_cast<unsigned char>(tag[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

int eInputMapper::convertButtonToFontCode(const char16_t* text, char16_t& code) const
{
    int result = 0xFFFF;
    for (const eInputButton& b : buttons)
    {
        const char* t = b.tag.c_str();
        int n = 0;
        // The end of the text never matches: its zero differs from every
        // character of a tag, which ends with "#".
        while (t[n] && text[n] == char16_t(static_cast<unsigned char>(t[n])))
            ++n;
        if (t[n])
            continue;
        // Wii is tested first, then Xbox, which control type 1 also selects; everything else uses
        // the PC code.
        if (theGlobalSettings.isWiiOrSim())
            result = b.wiiCode;
        else if (theGlobalSettings.isXboxOrSim() || theGlobalSettings.getControlType() == 1)
            result = b.xboxCode;
        else
            result = b.pcCode;
        // A code of 0xFFFF passes the search on to later buttons with the same tag. NO_GLYPH does
        // not: it ends the search as a match with the tag's length.
        if (result != 0xFFFF)
        {
            code = char16_t(result);
            return n;
        }
    }
    // For "XY# go" without a match the result is 2, leaving the "#" unread; a match on "A# go"
    // also gives 2, but there the "#" is included.
    code = char16_t(NO_GLYPH);
    int n = 0;
    while (text[n] && text[n] != u'#')
        ++n;
    return n;
}

namespace
{
// The length of the tag the text begins with, its closing "#" included; 0
// when it does not begin with it.
int tagLength(const char16_t* text, const eString& tag)
{
    const char* t = tag.c_str();
    int n = 0;
    while (t[n] && text[n] == char16_t(static_cast<unsigned char>(t[n])))
        ++n;
    // Stored tags end with "#", so a real match is at least 1 long and 0 can only mean no match.
    return t[n] ? 0 : n;
}
} // namespace

int eInputMapper::nameButton(const char16_t* text, eStringW& name) const
{
    for (const eInputButton& b : buttons)
    {
        const int n = tagLength(text, b.tag);
        if (n == 0)
            continue;
        // The first matching button decides: without controls the answer is 0 even if a later
        // button has the same tag, and name stays unchanged.
        if (b.numControls == 0)
            return 0;
        name = controlName(b, padDeviceInUse());
        return n;
    }
    return 0;
}

eStringW eInputMapper::controlName(const eInputButton& b, int device) const
{
    // Cuts the closing "#" off again, so "A#" looks for "remote_A" and "gamepad_A".
    const std::string tag(b.tag.c_str(), size_t(b.tag.length() > 0 ? b.tag.length() - 1 : 0));
    // Found before the device is known to matter because the gamepad falls back to it: first
    // "gamepad_A", then "remote_A", then "A".
    const eStringW remote = rowOr("remote_" + tag, eStringW(eString(tag.c_str())));
    if (device == PAD_DEVICE_REMOTE)
        return remote;
    if (device == PAD_DEVICE_GAMEPAD)
        return rowOr("gamepad_" + tag, remote);
    eStringW name;
    // Any other device is named by its keys. Only the first key bound to a control is shown, so
    // four controls bound to W, A, S and D give "W/A/S/D".
    for (int i = 0; i < b.numControls; ++i)
    {
        if (i > 0)
            name += eStringW(u"/");
        int keys[PAD_KEYS_PER_CONTROL];
        // The pointer is tested first because its value is not a control of the key map.
        if (b.controls[i] == CONTROL_POINTER)
            name += rowOr("key_pointer", eStringW(u"Mouse"));
        else if (padKeymapKeysOf(b.controls[i], keys) > 0)
            name += keyName(keys[0]);
        else
            name += rowOr("key_none", eStringW(u"-"));
    }
    return name;
}

eStringW eInputMapper::nameButtons(const eStringW& text) const
{
    eStringW out;
    for (const char16_t* p = text.c_str(); *p;)
    {
        eStringW name;
        // In "#A#: choose" the tag matches with length 2. Skipping 1 + 2 characters steps over
        // both signs, so with A named "E" the result is "E: choose".
        const int n = *p == u'#' ? nameButton(p + 1, name) : 0;
        if (n > 0)
        {
            out += name;
            p += 1 + n;
        }
        else
            out += *p++;
    }
    return out;
}

unsigned int eInputMapper::namesVersion()
{
    // Comes straight from the pad layer. The mapper keeps no counter of its own, so load has none
    // to advance when it replaces the tables.
    return padDeviceChanges();
}
