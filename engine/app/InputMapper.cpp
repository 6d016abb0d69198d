#include "engine/app/InputMapper.h"

#include "engine/app/GlobalSettings.h"
#include "engine/render/Font.h"

#include "engine/core/Log.h"
#include "engine/core/XmlReader.h"
#include "engine/core/lang.h"
#include "engine/core/XmlFileReadCallBack.h"

#include <cstdio>

eInputMapper theInputMapper;

namespace {

const char* const kInputXml = "localization/input.xml";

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
    if (any)
        value = int(negative ? 0u - v : v);
    return any;
}

} // namespace

// The language tables check the buttons their texts name against this
// mapping and load it first; the fonts sit below the application layer and
// reach the mapper and the platform switches the same way.
void installInputMapperReaders()
{
    eLang::_Hooks.checkButton = [](const char* name) { return theInputMapper.checkButton(name); };
    eLang::_Hooks.loadButtons = []() { theInputMapper.loadInputXml(); };
    eFont::_Hooks.convertButton = [](const char16_t* text, char16_t& code) {
        return theInputMapper.convertButtonToFontCode(text, code);
    };
    eFont::_Hooks.consolePlatform = [] {
        return theGlobalSettings.isWiiOrSim() || theGlobalSettings.isPS2OrSim() || theGlobalSettings.isXboxOrSim();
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
        if (element == "input")
            continue;
        if (element == "font")
        {
            const char* name = xml->getAttributeValue("name");
            if (!name)
                warningf("%s: <font> needs 'name' attribute", fileName);
            const char* codeText = xml->getAttributeValue(langAttribute.c_str());
            if (!codeText)
                codeText = xml->getAttributeValue("code");
            if (!codeText)
            {
                warningf("%s: <font> needs 'code' or '%s' attribute", fileName, langAttribute.c_str());
                codeText = "0";
            }
            int code = NO_GLYPH;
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
            b.tag = eString(tag ? tag : "") + "#";
            b.pcCode = findInputFontCode(xml->getAttributeValue("pc"), fileName, b.name.c_str());
            b.xboxCode = findInputFontCode(xml->getAttributeValue("xbox"), fileName, b.name.c_str());
            b.wiiCode = findInputFontCode(xml->getAttributeValue("wii"), fileName, b.name.c_str());
            buttons.add(b);
            continue;
        }
        warningf("%s: Unsupported xml node \"%s\".", fileName, element.c_str());
    }
}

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
        if (theGlobalSettings.isWiiOrSim())
            result = b.wiiCode;
        else if (theGlobalSettings.isXboxOrSim() || theGlobalSettings.getControlType() == 1)
            result = b.xboxCode;
        else
            result = b.pcCode;
        if (result != 0xFFFF)
        {
            code = char16_t(result);
            return n;
        }
    }
    code = char16_t(NO_GLYPH);
    int n = 0;
    while (text[n] && text[n] != u'#')
        ++n;
    return n;
}
