/*
 * Finds localized texts by tag and fills in the variables they name. A lookup goes from convert
 * through the binary search of findEntry to convertVariables, which asks the variable pool for
 * each name between percent signs. The search relies on the table having been sorted with the same
 * compareTags, so entries must not be looked up between appending and sorting. Option and
 * enumeration messages reach the language object through its handler. Code after errorf counts on
 * it not returning.
 */
#include "engine/core/lang.h"

#include "engine/core/IniFile.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"

#include <cstdio>
#include <cstring>
#include <string>

E_TYPE_IMPL(eLang, Gadget, 0x7A567A56, TYPE_CLASS, eLang::handler, nullptr, 0)

eLang theLang;
eLang::Hooks eLang::_Hooks;

namespace {

const char* const kVariablesFile = "localization\\variables.ini";

// Only ASCII letters are folded; accented letters of the code page keep their case and so stay
// distinct.
int lowerAscii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

bool equalsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(static_cast<unsigned char>(*a)) != lowerAscii(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends when either string does, so this is true only if both ended together: "ab" and
    // "abc" differ here.
    return *a == *b;
}

// 8-bit form of a wide name; characters beyond 8 bits become '?', which no
// key or button tag holds.
// Built in one piece: a name between two signs may be as long as the line.
eString narrowName(const eStringW& s)
{
    std::string r(size_t(s.length()), '\0');
    // Values from 0x80 to 0xFF are copied as they are, without a mapping through a code page.
    for (int i = 0; i < s.length(); ++i)
        r[size_t(i)] = s[i] <= 0xFF ? static_cast<char>(s[i]) : '?';
    eString out;
    out.create(r.data(), int(r.size()));
    return out;
}

void say(const char* text)
{
    logWrite(text);
}

} // namespace

// ---------------------------------------------------------------------------
// Variables

eLangVariablePool::eLangVariablePool()
{
    std::memset(slots, 0, sizeof slots);
}

void eLangVariablePool::parseFile()
{
    eIniFile ini(kVariablesFile);
    parseIni(ini);
}

// Pair i of the section goes into slot i. Running this again, as each load of the tables does,
// puts the file's values back over what setVariable stored there.
void eLangVariablePool::parseIni(eIniFile& ini)
{
    const char* file = ini.fileName.c_str();
    eIniSection* section = ini.findSection("default");
    if (!section)
        errorf("%s: Section [default] not found..", file);
    int n = section->pairs.count;
    if (n > NUM_SLOTS)
        errorf("%s: Too many variables in (%i), max %i.", file, n, int(NUM_SLOTS));
    for (int i = 0; i < n; ++i)
    {
        const eIniPair& p = section->pairs[i];
        // One place is kept for the terminator: a key of 19 characters passes and one of 20 is
        // refused. The value is held to the same rule.
        if (p.key.length() >= KEY_SIZE)
            errorf("%s: Key '%s' too long, max %i characters.", file, p.key.c_str(), KEY_SIZE - 1);
        if (p.value.length() >= VALUE_SIZE)
            errorf("%s: Key '%s' - default value ('%s') too long, max %i characters.", file, p.key.c_str(),
                   p.value.c_str(), VALUE_SIZE - 1);
        // The copies below write no terminator; the zeros set here end both strings.
        std::memset(&slots[i], 0, sizeof slots[i]);
        std::memcpy(slots[i].key, p.key.c_str(), size_t(p.key.length()));
        // The cast to unsigned keeps high bytes from being sign-extended: 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        for (int c = 0; c < p.value.length(); ++c)
            slots[i].value[c] = char16_t(static_cast<unsigned char>(p.value[c]));
    }
}

eLangVariablePool::Pair* eLangVariablePool::findPair(const eString& key, const char* what)
{
    // Unused slots have an empty key, so an empty name would match one of them and must not be
    // searched for.
    if (!key.isEmpty())
        for (Pair& p : slots)
            if (equalsNoCase(p.key, key.c_str()))
                return &p;
    warningf("WARNING: theLang.%s: Key '%s' not found.", what, key.c_str());
    return nullptr;
}

void eLangVariablePool::setVariable(const eString& key, const eStringW& value)
{
    Pair* p = findPair(key, "setVariable");
    if (!p)
        return;
    int n = value.length();
    // A long value is cut, not refused: of 70 characters the first 59 are kept and the terminator
    // goes to index 59.
    if (n >= VALUE_SIZE)
    {
        eString line;
        line.printf("WARNING: setVariable(): Key '%s' - value ('%s') too long, max %i characters.\n", key.c_str(),
                    value.toString().c_str(), VALUE_SIZE - 1);
        say(line.c_str());
        n = VALUE_SIZE - 1;
    }
    std::memcpy(p->value, value.c_str(), sizeof(char16_t) * size_t(n));
    p->value[n] = 0;
}

eStringW eLangVariablePool::getVariable(const eString& key)
{
    Pair* p = findPair(key, "getVariable");
    // An unknown name stays visible in the text: asking for score gives "%score%".
    if (!p)
        return eStringW(u"%") + eStringW(key) + u'%';
    return eStringW(p->value);
}

eStringW eLangVariablePool::getVariable(const eStringW& key)
{
    return getVariable(narrowName(key));
}

// ---------------------------------------------------------------------------
// The language object

eLang::eLang() : textLang("en"), voiceLang("en"), systemLang("en"), lightTagLinking(false), tagDumpRequested(false)
{
}

eLang::~eLang() = default;

// Only sets the codes; no table is loaded. The voice language may change again when the next load
// checks the language list.
void eLang::setLangID(const eString& code)
{
    textLang = code;
    voiceLang = code;
}

void eLang::setSystemLangID(const eString& code)
{
    systemLang = code;
}

// The result is negative, zero or positive like that of strcmp. A tag that is the beginning of
// another sorts first: for "ab" and "abc" the last step gives 0 - 'c'. Bytes are compared
// unsigned, so those above 127 come after ASCII.
int eLang::compareTags(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        int x = lowerAscii(static_cast<unsigned char>(*a));
        int y = lowerAscii(static_cast<unsigned char>(*b));
        if (x != y || x == 0)
            return x - y;
    }
}

// The pointer leads into the table itself and must not be kept across a reload.
eLangEntry* eLang::findEntry(const eString& tag)
{
    // An empty table gives hi = -1, so the loop is skipped and the result is null.
    int lo = 0, hi = entries.count - 1;
    while (lo <= hi)
    {
        int mid = lo + (hi - lo) / 2;
        int c = compareTags(entries[mid].tag.c_str(), tag.c_str());
        if (c == 0)
            return &entries[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// An empty tag gives an empty text without any report. audio is false unless an entry was found
// and has a voice flag.
eStringW eLang::convert(bool& audio, const eString& tag)
{
    audio = false;
    if (tag.isEmpty())
        return eStringW();
    if (eLangEntry* e = findEntry(tag))
    {
        e->used = true;
        audio = e->audioFlag != 0;
        return convertVariables(tag, e->text);
    }
    // With light tag linking a missing tag is only logged. In both modes the caller gets the tag
    // itself as a visible text.
    if (lightTagLinking)
    {
        eString line;
        line.printf("eLang::convert(): tag <%s> not found.\n", tag.c_str());
        say(line.c_str());
    }
    else
        cerrorf("eLang::convert(): tag <%s> not found.", tag.c_str());
    eStringW result;
    result.printf("tag <%s>", tag.c_str());
    return result;
}

eStringW eLang::convert(const eString& tag)
{
    bool audio;
    return convert(audio, tag);
}

// Follows the rules of convert without building the text: an empty tag counts as present, and
// under light tag linking so does a missing one, with audio left false.
bool eLang::hasTag(bool& audio, const eString& tag)
{
    audio = false;
    if (tag.isEmpty())
        return true;
    if (eLangEntry* e = findEntry(tag))
    {
        e->used = true;
        audio = e->audioFlag != 0;
        return true;
    }
    return lightTagLinking;
}

bool eLang::hasTag(const eString& tag)
{
    bool audio;
    return hasTag(audio, tag);
}

eStringW eLang::getVariable(const eString& name)
{
    return variables.getVariable(name);
}

void eLang::setVariable(const eString& name, const eStringW& value)
{
    variables.setVariable(name, value);
}

// Copies the text in pieces and replaces each pair of percent signs. With max set to 10, "50%% of
// %max%" becomes "50% of 10": the signs at 2 and 3 are adjacent and give one percent sign, those
// at 8 and 12 enclose the name. An inserted value is not scanned again, so a percent sign in it
// stays as it is.
eStringW eLang::convertVariables(eString tag, eStringW text)
{
    int first = text.findChar(u'%');
    if (first < 0)
        return text;
    // Gathered with spare room: a line of many variables or doubled percent
    // signs costs no more than its length.
    std::u16string result;
    auto put = [&result](const char16_t* p, int n) { result.append(p, size_t(n)); };
    int pos = 0;
    while (first >= 0)
    {
        int second = text.findChar(u'%', first + 1);
        if (second < 0)
            errorf("theLang::convert(): No variable end char '%%' in tag '%s'.\nNote: please use doubled percent sign "
                   "('%%%%') for percent sign ('%%')\n\nLocalized: '%s'.",
                   tag.c_str(), text.toString().c_str());
        put(text.c_str() + pos, first - pos);
        if (second == first + 1)
            result += u'%';
        else
        {
            eStringW value = variables.getVariable(text.mid(first + 1, second - first - 1));
            put(value.c_str(), value.length());
        }
        pos = second + 1;
        first = text.findChar(u'%', pos);
    }
    // What follows the last sign is still to be copied.
    put(text.c_str() + pos, text.length() - pos);
    eStringW out;
    out.create(result.data(), int(result.size()));
    return out;
}

// Only reports; the text is left unchanged. The check ends at the first button that fails, so one
// text gives at most one warning.
void eLang::checkButtons(eString tag, eStringW text)
{
    int pos = 0;
    for (;;)
    {
        int first = text.findChar(u'#', pos);
        if (first < 0)
            return;
        int second = text.findChar(u'#', first + 1);
        if (second < 0)
        {
            warningf("theLang::convert(): No button end char '%%' in tag '%s'.\nin language '%s'.\nLocalized: '%s'.",
                     tag.c_str(), textLang.c_str(), text.toString().c_str());
            return;
        }
        // The length second - first takes in the closing sign: for "#A#" with signs at 0 and 2 the
        // hook receives "A#".
        eString name = narrowName(text.mid(first + 1, second - first));
        if (_Hooks.checkButton && !_Hooks.checkButton(name.c_str()))
        {
            warningf("theLang::convert(): Button #%s not recognized in tag '%s'.\nin language '%s'.\nLocalized: '%s'.",
                     name.c_str(), tag.c_str(), textLang.c_str(), text.toString().c_str());
            return;
        }
        pos = second + 1;
    }
}

void eLang::dumpUnusedTags() {}

int eLang::parseOption(const char* option)
{
    if (std::strcmp(option, "-ltl") == 0)
    {
        enableLightTagLinking();
        return 1;
    }
    if (std::strcmp(option, "-dut") == 0)
    {
        tagDumpRequested = true;
        return 1;
    }
    // The prefix is six characters long, so "-lang=de" passes on "de". The codes take effect on
    // the tables at the next load.
    if (strstarts(option, "-lang="))
    {
        setSystemLangID(option + 6);
        setLangID(option + 6);
        return 1;
    }
    return -1;
}

// Acts on theLang, whichever object received the message. Only an accepted option ends here with
// 1; other options and the enumeration go on to the base class handler.
int eLang::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption"))
    {
        eString option;
        bool hasText = eGetMessageText(msg, option);
        if (hasText && theLang.parseOption(option.c_str()) != -1)
            return 1;
    }
    else if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eLang::getVariable>(e, "getVariable", &_TypeInfo);
        enumMethod<&eLang::setVariable>(e, "setVariable", &_TypeInfo);
        enumMethod<&eLang::reload>(e, "reload", &_TypeInfo);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}
