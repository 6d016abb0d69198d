// Loading of the language tables into theLang: the language list of
// "localization/langs.cfg", the variables, and the UTF-16 table files.
#include "engine/core/IniFile.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/TextFileParserW.h"
#include "engine/core/lang.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* const kLangsCfg = "localization/langs.cfg";

// Both characters end a line but only the line feed is counted, so CR LF advances the line number
// once.
bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// The range test comes first because the white space test is meant for narrow characters. A
// no-break space (0xA0) is therefore not a blank.
bool isWideBlank(char16_t c)
{
    return c < 0x80 && isWhiteSpace(c);
}

} // namespace

// Parsing appends to the table, so it is emptied first. The language is whatever code was set
// before the call.
void eLang::load()
{
    free();
    loadForSpecificPlatform("wii");
}

void eLang::reload(const eString& langID)
{
    free();
    setLangID(langID);
    loadForSpecificPlatform("wii");
}

void eLang::free()
{
    entries.empty();
}

// The order matters. The language must be settled before its code goes into file names, and
// buttons and variables must be loaded before the tables, because parsing checks each text against
// them. Files read later override earlier ones, which the sort and the duplicate check bring about
// at the end.
void eLang::loadForSpecificPlatform(const eString& platform)
{
    E_MEMORY_SCOPE("eLang::loadForSpecificPlatform");
    confirmLanguageAndSelectVoiceLang(platform);
    if (_Hooks.loadButtons)
        _Hooks.loadButtons();
    variables.parseFile();

    eString name;
    name.printf("localization/%s/lang_%s.ini", textLang.c_str(), textLang.c_str());
    parseSingleFile(name.c_str());
    name.printf("localization/%s/lang_%s_extra_%s.ini", textLang.c_str(), textLang.c_str(), platform.c_str());
    parseSingleFile(name.c_str());
    parseSingleFile("localization/lang_extra.ini");
    parseSingleFile("localization/lang_talks.ini");
    parseSingleFile("localization/lang_test_talks.ini");

    sort();
    // Compares neighbours only, so it needs the sorted table.
    checkDuplicates();
}

// Checks textLang against the platform's list of languages, lang1 upwards. The first numVoiceLangs
// of them also have voices, and lang1 is the default for text and voice.
void eLang::confirmLanguageAndSelectVoiceLang(const eString& platform)
{
    eIniFile cfg(kLangsCfg);
    eIniSection* section = cfg.findSection(platform.c_str());
    if (!section)
        errorf("Platform '%s' not found in '%s'.", platform.c_str(), kLangsCfg);

    // A missing key reads as -1 and so fails the same test as a count of zero.
    int numVoiceLangs = section->getNumber("numVoiceLangs", -1);
    if (numVoiceLangs < 1)
        errorf("%s: Invalid key '%s' (%i) for platform '%s'.", kLangsCfg, "numVoiceLangs", numVoiceLangs,
               platform.c_str());
    int numTextLangs = section->getNumber("numTextLangs", -1);
    if (numTextLangs < 1)
        errorf("%s: Invalid key '%s' (%i) for platform '%s'.", kLangsCfg, "numTextLangs", numTextLangs,
               platform.c_str());
    if (numTextLangs < numVoiceLangs)
        errorf("%s: numTextLangs(%i) < numVoiceLangs(%i) for platform '%s'.", kLangsCfg, numTextLangs, numVoiceLangs,
               platform.c_str());

    eString defaultLang;
    for (int n = 1; n <= numTextLangs; ++n)
    {
        eString key;
        key.printf("lang%i", n);
        eString code = section->getString(key.c_str());
        if (code.isEmpty())
            errorf("%s: key '%s' not found for platform '%s'.", kLangsCfg, key.c_str(), platform.c_str());
        if (n == 1)
            defaultLang = code;
        // Together the two tests mean equality with letter case ignored; the prefix test alone
        // would accept "english" for "en". textLang keeps its own spelling.
        if (stristarts(code.c_str(), textLang.c_str()) && code.length() == textLang.length())
        {
            // With two voice languages out of five, lang2 speaks for itself while lang4 is shown
            // as text with the voices of lang1.
            voiceLang = n <= numVoiceLangs ? textLang : defaultLang;
            return;
        }
    }
    cerrorf("Lang '%s' not found for platform '%s'. Using default '%s'.", textLang.c_str(), platform.c_str(),
            defaultLang.c_str());
    textLang = defaultLang;
    voiceLang = defaultLang;
}

namespace {

// Appends the entries of one table to the array.
void parseEntries(eLang& lang, eTextFileParserW& parser)
{
    // A reference to the parser's own position, so moving p moves the parser.
    char16_t*& p = parser.m_position;
    for (;;)
    {
        while (*p == u' ' || isLineEnd(*p))
        {
            if (*p == u'\n')
                ++parser.m_line;
            ++p;
        }
        if (*p == 0)
            return;
        // Stops on the line end without taking it, so that the loop above counts it.
        if (p[0] == u'/' && p[1] == u'/')
        {
            while (*p && !isLineEnd(*p))
                ++p;
            continue;
        }
        char16_t* line = p;
        while (*p && !isLineEnd(*p))
            ++p;
        char16_t* next = p;
        // The line end is about to be overwritten by a terminator, so its kind is noted now. The
        // line number grows only after the entry is done, so errors name the line being read. For
        // CR LF only the CR is replaced, and the LF is counted on the next round.
        bool lineFeed = *p == u'\n';
        *p = 0;

        char tag[256];
        unsigned int audio = 0;
        char16_t* pos = line;
        parser.scanAnsiStrToken(tag, sizeof tag, pos, "tag", ',');
        parser.scanAnsiUintToken(audio, pos, "audioFlag", ',');

        char16_t* end = pos + wcslen16(pos);
        while (pos < end && isWideBlank(*pos))
            ++pos;
        while (end > pos && isWideBlank(end[-1]))
            --end;
        // Needs two characters, so that a single quote mark cannot serve as both the opening and
        // the closing one. Only the outer marks are tested; commas and quote marks inside the text
        // are kept.
        if (end - pos < 2 || pos[0] != u'"' || end[-1] != u'"')
            errorf("%s(%i): bad format for value - (\"text\" expected). Tag name %s", parser.getFileName().c_str(),
                   parser.m_line, tag);
        eStringW text;
        // Drops the outer quote marks: "Hi" spans four characters, so two are taken from pos + 1.
        text.create(pos + 1, int(end - pos - 2));

        // A "%" without partner stops the program now rather than at display.
        lang.convertVariables(tag, text);
        lang.checkButtons(tag, text);
        // The text is stored with its variables still in place, so that each lookup inserts their
        // current values.
        lang.entries.add(eLangEntry{eString(tag), text, static_cast<unsigned short>(audio), false});

        // The line end was cut out; count it and go on after it.
        p = next + 1;
        if (lineFeed)
            ++parser.m_line;
    }
}

} // namespace

void eLang::parseSingleFile(const char* fileName)
{
    eTextFileParserW parser(fileName);
    parseEntries(*this, parser);
}

// Leaves the new entries at the end of the table. The caller has to run sort before tags are
// looked up.
void eLang::parseTable(const char* fileName, const unsigned char* data, unsigned int size)
{
    eTextFileParserW parser(fileName, data, size);
    parseEntries(*this, parser);
}

void eLang::sort()
{
    // Tags equal but for letter case are ordered byte by byte, so that exact
    // duplicates lie side by side; exact duplicates keep their load order, so
    // that a later table's entry is the one the duplicate check keeps.
    std::vector<int> order(size_t(entries.count));
    for (int i = 0; i < entries.count; ++i)
        order[size_t(i)] = i;
    // Sorts indices rather than entries, so each entry is copied just once, afterwards.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const char* x = entries[a].tag.c_str();
        const char* y = entries[b].tag.c_str();
        int c = compareTags(x, y);
        // Without this second key the tags "OK", "Ok", "OK" would count as equal and keep that
        // order, with the two exact duplicates apart. With it both "OK" come before "Ok".
        if (c == 0)
            c = std::strcmp(x, y);
        return c < 0;
    });
    eArray<eLangEntry> sorted(entries.count);
    for (int i : order)
        sorted.add(entries[i]);
    entries.swap(sorted);
}

void eLang::checkDuplicates()
{
    // Of a run of equal tags the last entry stays (the later table's). The
    // survivors are gathered in one pass: removing each duplicate in place
    // would move the rest of the table every time.
    int removed = 0;
    eArray<eLangEntry> kept(entries.count);
    for (int i = 0; i < entries.count; ++i)
    {
        // An entry is dropped when its right neighbour has the same tag. For A, A, A, B the first
        // two go, the third A and B stay, and removed is 2.
        if (i + 1 < entries.count && entries[i].tag == entries[i + 1].tag)
        {
            eString line;
            line.printf("theLang: Duplicate tag '%s' in language '%s'.\n", entries[i].tag.c_str(), textLang.c_str());
            logWrite(line.c_str());
            dprintf("%s", line.c_str());
            ++removed;
        }
        else
            kept.add(entries[i]);
    }
    // Nothing was dropped, so the table stays as it is and the copy is discarded.
    if (!removed)
        return;
    entries.swap(kept);
    warningf("Please correct loc kit to remove any duplicates!\n%i numDuplicated tag(s)...\nPlease see console for "
             "details...\n",
             removed);
}

// Writes lines that parseEntries reads back, such as MENU_OK,1,"OK". Nothing is escaped: quote
// marks inside a text survive because only the outer ones are cut off, but a text must not contain
// a line end, which would split the entry.
eArray<unsigned char> eLang::formatTable(const eArray<eLangEntry>& table, bool byteOrderMark)
{
    eArray<unsigned char> out;
    auto put = [&out](char16_t c) {
        unsigned char b[2];
        // Puts the low byte first whatever the byte order of the machine, so the byte order mark
        // comes out as FF FE.
        putLE16(b, c);
        out.add(b[0]);
        out.add(b[1]);
    };
    if (byteOrderMark)
        put(0xFEFF);
    for (const eLangEntry& e : table)
    {
        for (int i = 0; i < e.tag.length(); ++i)
            put(eTextFileParserW::ansiCharToWideChar(e.tag[i]));
        // The longest form, a flag of 65535 with two commas and the quote mark, takes eight
        // characters and the terminator, so 16 are enough.
        char audio[16];
        std::snprintf(audio, sizeof audio, ",%u,\"", unsigned(e.audioFlag));
        for (const char* a = audio; *a; ++a)
            put(char16_t(*a));
        for (int i = 0; i < e.text.length(); ++i)
            put(e.text[i]);
        put(u'"');
        put(u'\r');
        put(u'\n');
    }
    return out;
}
