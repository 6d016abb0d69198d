/*
 * Archives animation clips and parses the text lists that name them. Both list loaders reset the
 * list's entries and scale, then pass a reader to readList, which treats a line with '=' as an
 * attribute and gives the others to parseMotionName. Errors go through the reader, and the parser
 * counts on that call not returning.
 */
#include "engine/anim/AnimClip.h"

#include "engine/core/Archive.h"
#include "engine/core/TextFileReader.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

E_TYPE_IMPL(eAnimClip, eRefCounter, 0x8052617, TYPE_CLASS, &eObject::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// Clip records

eArchive& operator<<(eArchive& ar, eAnimClip::Element& e)
{
    ar << e.nodeName << e.srpCtrl << e.floatCtrl;
    // Sound keys came with version 159; older clips have none.
    if (ar.getVersion() > 158)
        ar << e.soundCtrl;
    return ar;
}

// When saving, n is the current count; when loading, it is replaced by the stored one. The
// interval follows the elements, so the order here is the file format.
void eAnimClip::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int n = elements.count;
    if (ar.isLoading())
        elements.empty();
    ar << n;
    if (ar.isLoading())
    {
        // Each element is at least a string record and two reference records.
        ar.checkCount(n, 12);
        elements.resize(n);
        for (int i = 0; i < n; ++i)
        {
            Element e;
            ar << e;
            elements.add(e);
        }
    }
    else
        for (int i = 0; i < n; ++i)
            ar << elements[i];
    ar << interval;
}

// ---------------------------------------------------------------------------
// Animation lists

namespace
{
const int PVA_LINE_SIZE = 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A decimal integer at p (optional sign); p moves past it. False without
// digits. Values beyond the int range saturate.
bool readInteger(const char*& p, int& value)
{
    // The scan runs on a copy, so p and value stay untouched when no digit is found, even after a
    // sign.
    const char* q = p;
    bool negative = false;
    if (*q == '-' || *q == '+')
        negative = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    long long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*q)))
    {
        // Once v reaches INT_MAX it stops growing, so a long run of digits cannot overflow the
        // long long, yet the digits are still consumed. The limit applies before the sign, so the
        // lowest result is -INT_MAX.
        if (v < INT_MAX)
            v = v * 10 + (*q - '0');
        ++q;
    }
    if (v > INT_MAX)
        v = INT_MAX;
    value = int(negative ? -v : v);
    p = q;
    return true;
}

// A string of only spaces and tabs ends with a equal to b and becomes empty.
void trimInPlace(eString& s)
{
    int a = 0, b = s.length();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    s = s.mid(a, b - a);
}

void readList(ePvaFile& list, eTextFileReader& reader)
{
    char line[PVA_LINE_SIZE];
    while (reader.getLine(line, sizeof line))
    {
        // This test comes before the motion syntax, so a line with both '=' and '|' counts as an
        // attribute. "scale = 1.5" splits into "scale" and "1.5" after trimming.
        if (const char* eq = std::strchr(line, '='))
        {
            eString key, value(eq + 1);
            key.create(line, int(eq - line));
            trimInPlace(key);
            trimInPlace(value);
            if (strcasecmp(key.c_str(), "scale") == 0)
                list.scale = float(std::atof(value.c_str()));
            else if (strcasecmp(key.c_str(), "models") == 0)
            {
                // A later models line replaces the earlier one. "a, b" gives two names, and an
                // empty value still adds one empty name, because the piece is added before the
                // check for the last comma.
                list.models.empty();
                int from = 0;
                for (;;)
                {
                    const int comma = value.findChar(',', from);
                    eString piece = value.mid(from, (comma < 0 ? value.length() : comma) - from);
                    trimInPlace(piece);
                    list.models.add(piece);
                    if (comma < 0)
                        break;
                    from = comma + 1;
                }
            }
            else
                reader.error("Unrecognized attribute '%s' in pva file.", key.c_str());
            continue;
        }
        // Parsing cuts the line buffer in place, so the line is not usable as a whole afterwards.
        // Script names are then compared without regard to case, so "Run" and "run" clash.
        AnimTranslation t = parseMotionName(reader, line);
        for (int i = 0; i < list.translations.count; ++i)
            if (strcasecmp(list.translations[i].scriptName.c_str(), t.scriptName.c_str()) == 0)
                reader.error("motion name \"%s\" already defined.", t.scriptName.c_str());
        list.translations.add(t);
    }
}

void resetList(ePvaFile& list)
{
    list.translations.empty();
    list.scale = 1.0f;
}
} // namespace

// Works from both ends: names from the front, option words from the back, and frame numbers from
// what is left. "run | hero_run 10 40 zerox" gives script name "run", clip "hero_run", start 10
// and end 40.
AnimTranslation parseMotionName(eTextFileReader& reader, char* line)
{
    AnimTranslation t;
    char* bar = std::strchr(line, '|');
    if (!bar)
        reader.error("'|' expected after clipname. format is diskAnimName | scriptMotionName.");
    *bar = 0;
    strrtrim(line);
    t.scriptName = line;

    const char* p = bar + 1;
    while (isBlank(*p))
        ++p;
    if (!*p)
        reader.error("no motion name after '|'.");
    const char* space = std::strchr(p, ' ');
    if (space)
        t.clipName.create(p, int(space - p));
    else
        t.clipName = p;
    // An empty left side borrows the clip name, so "| idle" is played by scripts as "idle".
    if (t.scriptName.isEmpty())
        t.scriptName = t.clipName;

    // The rest: frames, then option words, which are cut from its end.
    char rest[PVA_LINE_SIZE];
    rest[0] = 0;
    if (space)
    {
        const char* r = space + 1;
        while (isBlank(*r))
            ++r;
        std::strncpy(rest, r, sizeof rest - 1);
        rest[sizeof rest - 1] = 0;
    }
    strrtrim(rest);
    // Each pass takes the last word, checks it and cuts it off, until the text is empty or ends in
    // something other than a letter. The cast is needed because isalpha is undefined for negative
    // char values.
    for (int n = int(std::strlen(rest)); n > 0 && std::isalpha(static_cast<unsigned char>(rest[n - 1]));)
    {
        int start = n;
        while (start > 0 && std::isalpha(static_cast<unsigned char>(rest[start - 1])))
            --start;
        const char* word = rest + start;
        if (strcasecmp(word, "zerox") != 0 && strcasecmp(word, "zeroy") != 0 && strcasecmp(word, "zeroz") != 0 &&
            strcasecmp(word, "zero") != 0)
            reader.error("unknown option \"%s\".", word);
        rest[start] = 0;
        strrtrim(rest);
        n = int(std::strlen(rest));
    }

    const char* q = strltrim(rest);
    int frames[2];
    int given = 0;
    for (; given < 2; ++given)
    {
        if (!readInteger(q, frames[given]))
            break;
        if (frames[given] < 0)
            reader.error("Negative number (%i) impossible here. Use numbers from [0..range].", frames[given]);
        while (isBlank(*q))
            ++q;
    }
    // With one number only the start is set, and endFrame keeps PVA_NO_FRAME.
    if (given > 0)
        t.startFrame = float(frames[0]);
    if (given > 1)
        t.endFrame = float(frames[1]);
    return t;
}

void loadPva(ePvaFile& list, const eString& path)
{
    resetList(list);
    // "?walk" opens no file: it yields the single entry "default" playing the clip "walk", with
    // scale 1.
    if (path.startsWith("?"))
    {
        AnimTranslation t;
        t.scriptName = "default";
        t.clipName = path.mid(1, path.length() - 1);
        list.translations.add(t);
        return;
    }
    eTextFileReader reader(path, false);
    readList(list, reader);
}

void loadPvaText(ePvaFile& list, const eString& name, const char* text, unsigned int size)
{
    resetList(list);
    eTextFileReader reader(name, text, size, false);
    readList(list, reader);
}
