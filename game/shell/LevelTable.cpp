// theGame's level table: the single-player and multi-player lists read from
// "levels.ini", their chapters and the item counts of "items.ini", lookups
// by name and the levels' properties.
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/TextFileReader.h"
#include "engine/core/lang.h"
#include "game/shell/LevelList.h"
#include "game/shell/PfaPool.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Item counts a new game starts with: zero unless an item option sets them, and copied into
// numItems by newGame().
int eLevelList::_DefaultNumItems[E_MAX_ITEMS_TO_COLLECT] = {};
int eLevelList::_DoNotLocalizeLevelsNames = 0;
// While this is true dumpItems() prints nothing; the options "-vsg" and "-ssg" clear and set it.
bool eLevelList::_SaveGameQuiet = true;

namespace
{
const eString& emptyString()
{
    // A static object, because getLevelDiskName() returns a reference that has to outlive the
    // call.
    static const eString empty;
    return empty;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

eString trimmed(const char* begin, const char* end)
{
    // The range is half-open, and text made only of white space shrinks to an empty string. The
    // cast keeps characters above 127 from reaching isWhiteSpace as negative values.
    while (begin < end && isWhiteSpace((unsigned char)*begin))
        ++begin;
    while (end > begin && isWhiteSpace((unsigned char)end[-1]))
        --end;
    eString s;
    s.create(begin, int(end - begin));
    return s;
}

// The first ']' after text that is not between double quotes; null if none.
const char* closingBracket(const char* p)
{
    // For the text x="a]b"] the first ']' lies between quotes and the second is returned. An
    // unclosed quote hides the rest of the line, so the result is null.
    bool quoted = false;
    for (; *p; ++p)
    {
        if (*p == '"')
            quoted = !quoted;
        else if (*p == ']' && !quoted)
            return p;
    }
    return nullptr;
}

const char* firstBlank(const char* p)
{
    for (; *p; ++p)
        if (isBlank(*p))
            return p;
    return nullptr;
}

// One bracketed property: a flag, a number or a quoted text.
void addProperty(eLevelDesc& level, const eString& body, const char* where)
{
    // [boss] is stored as the number 1, [time=30] as 30 and [title="Old Mill"] as the text Old
    // Mill. Numbers and texts go to separate lists, so a text getter does not find a number.
    const int eq = body.findChar('=');
    if (eq < 0)
    {
        level._floatProps.add(eLevelFloatProp{body, 1.0f});
        return;
    }
    const eString key = trimmed(body.c_str(), body.c_str() + eq);
    const eString value = body.mid(eq + 1, body.length() - eq - 1);
    const int n = value.length();
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (n >= 2 && value[0] == '"' && value[n - 1] == '"')
        level._strProps.add(eLevelStrProp{key, value.mid(1, n - 2)});
    else
    {
        char* end = nullptr;
        const float v = std::strtof(value.c_str(), &end);
        // strtof leaves end at the start when it finds no number and returns 0, which is the value
        // stored. Text behind a valid number is ignored, so "30s" gives 30.
        if (end == value.c_str())
            warningf("WARNING: %s: property '%s' = <%s> is not a number; it counts as 0.\n", where, key.c_str(),
                     value.c_str());
        level._floatProps.add(eLevelFloatProp{key, v});
    }
}

// The chapter lines' level ids: 0 <= id < singleCount - 1.
int checkedLevelId(const char* where, const eString& line, long id, int singleCount)
{
    // The upper limit is one lower than usual because enterChapter() looks up id + 1. With 10
    // single-player levels the ids run from 0 to 8 and reach the indices 1 to 9.
    if (id < 0 || id >= singleCount - 1)
        errorf("%s: '%s': levelId %li out of range [0..%i].", where, line.c_str(), id, singleCount - 2);
    return int(id);
}

void unlockForChapter(eLevelDesc* level)
{
    if (!level)
        return;
    // Opens the level and sets all its store cells to 1. cellCount receives the ANY_LAYOUT marker
    // in place of a real number of cells.
    level->_accessible = 1;
    for (unsigned int& cell : level->_store.cells)
        cell = 1;
    level->_store.cellCount = eSaveDataStore::ANY_LAYOUT;
}
} // namespace

// ---------------------------------------------------------------------------
// eLevelDesc

eLevelDesc::eLevelDesc()
{
    // Progress and item maxima are cleared by separate methods because newGame() also runs later,
    // when the maxima read from "items.ini" must survive.
    newGame();
    emptyMaxItems();
}

eLevelDesc::~eLevelDesc() = default;

// Clears what the player has achieved in this level. The name, aliases, properties and _maxItems
// come from the table files and stay.
void eLevelDesc::newGame()
{
    emptyNumItems();
    _accessible = 0;
    _finished = 0;
    _store.clear();
}

void eLevelDesc::emptyMaxItems()
{
    for (int& n : _maxItems)
        n = 0;
}

void eLevelDesc::emptyNumItems()
{
    for (int& n : _numItems)
        n = 0;
}

// Reads one count per item kind, separated by commas: "3,,7" gives 3, 0 and 7, and kinds past the
// end of the text get 0. A sign or any other character that is not a digit is an error.
void eLevelDesc::parseMaxItemsString(eString text, const char* where)
{
    for (int kind = 0; kind < E_MAX_ITEMS_TO_COLLECT; ++kind)
    {
        if (text.isEmpty())
        {
            _maxItems[kind] = 0;
            continue;
        }
        const int comma = text.findChar(',');
        const int end = comma < 0 ? text.length() : comma;
        const eString field = trimmed(text.c_str(), text.c_str() + end);
        text = comma < 0 ? eString() : text.mid(comma + 1, text.length() - comma - 1);
        // The sum is held in a long long so that one more digit on top of INT_MAX still fits
        // before the limit is applied.
        long long count = 0;
        for (int i = 0; i < field.length(); ++i)
        {
            const char c = field[i];
            if (c < '0' || c > '9')
                errorf("%s: parse error <%s> <%c>.", where, field.c_str(), c);
            // A count too long for an int stops at the largest one.
            count = count * 10 + (c - '0');
            if (count > INT_MAX)
                count = INT_MAX;
        }
        _maxItems[kind] = int(count);
    }
    // Text is left here only when the line has more fields than there are item kinds; the counts
    // already read are kept.
    if (!text.isEmpty())
        warningf("WARNING: %s: junk at end of content: <%s>.\n", where, text.c_str());
}

void eLevelDesc::dump() const
{
    dprintf("[%c] %-20s - %25s\n", _accessible ? 'A' : '_', _localizedName.toString().c_str(), _name.c_str());
    for (int i = 0; i < _strProps.count; ++i)
        dprintf("        -   strProp '%s' = '%s'\n", _strProps[i].key.c_str(), _strProps[i].value.c_str());
    for (int i = 0; i < _floatProps.count; ++i)
        dprintf("        - floatProp '%s' = '%6.2f'\n", _floatProps[i].key.c_str(), double(_floatProps[i].value));
}

// ---------------------------------------------------------------------------
// Reading the files

void eLevelList::initialize()
{
    // The levels must be read first, because each items line is matched to an existing level by
    // name and would otherwise only give a warning.
    parseFile("levels.ini", "level");
    parseFile("items.ini", "items");
    if (getCount() == 0)
        errorf("%s: No levels.", "levels.ini");
    checkSaveImageFits();
    // The persistent values' name tables, once the levels are known.
    thePfaPool.load();
    theAidPool.load();
}

namespace
{
void parseLines(eLevelList& list, eTextFileReader& reader, const char* kind)
{
    char line[1024];
    while (reader.getLine(line, sizeof line))
    {
        eString where;
        where.printf("%s(%u)", reader.getFileName().c_str(), reader.getLineNumber());
        // Only the first letter of kind is looked at: 'l' selects the level parser, anything else
        // the items parser.
        if (kind[0] == 'l')
            list.parseLevelInfo(line, where.c_str());
        else
            list.parseItemsInfo(line, where.c_str());
    }
}
} // namespace

void eLevelList::parseText(const char* name, const char* text, unsigned int size, const char* kind)
{
    // Runs text from memory through the same line loop as parseFile().
    eTextFileReader reader(name, text, size, false);
    parseLines(*this, reader, kind);
}

void eLevelList::parseFile(const char* file, const char* kind)
{
    eTextFileReader reader(file, false);
    parseLines(*this, reader, kind);
}

void eLevelList::parseLevelInfo(eString line, const char* where)
{
    // A line that starts with "chapter" is never taken as a level. "chapter1 7 (0 1 2)" fills
    // chapters[0] with header 7 and the levels 0, 1 and 2. A second line for the same chapter
    // replaces the header and adds to the levels.
    if (line.startsWith("chapter"))
    {
        int number = 0;
        int header = 0;
        if (std::sscanf(line.c_str(), "chapter%d %d", &number, &header) != 2)
            errorf("%s: '%s'/header: parse error; use: chapter1 7", where, line.c_str());
        if (number < 1 || number > NUM_CHAPTERS)
            errorf("%s: '%s': id=%i out of range.", where, line.c_str(), number);
        eChapterDesc& chapter = chapters[number - 1];
        // spLevels.count covers just the levels read so far, so a chapter line has to stand below
        // the levels it refers to.
        chapter._headerLevel = (unsigned char)checkedLevelId(where, line, header, spLevels.count);
        const char* p = std::strchr(line.c_str(), '(');
        if (!p)
            errorf("%s: '%s'/open bracket: parse error; use: chapter1 7 (0 1 2 3 4 5 6)", where, line.c_str());
        ++p;
        for (;;)
        {
            while (isWhiteSpace((unsigned char)*p))
                ++p;
            // The list ends here, and text behind the bracket is not looked at.
            if (*p == ')')
                break;
            if (*p >= '0' && *p <= '9')
            {
                long id = 0;
                while (*p >= '0' && *p <= '9')
                {
                    id = id * 10 + (*p++ - '0');
                    if (id > INT_MAX)
                        id = INT_MAX;
                }
                chapter._levels.add((unsigned char)checkedLevelId(where, line, id, spLevels.count));
                continue;
            }
            // The end of the line also lands here when ')' is missing. The loop counts on errorf
            // not returning, since p has not moved past the character.
            errorf("%s: '%s'/close bracket: parse error at character '%c'; use: \"chapter1 7 (0 1 2 3 4 5 6)\"",
                   where, line.c_str(), *p);
        }
        return;
    }

    // Tested before the prefix is cut off, because the "mp" of "mp:arena" is what marks it as
    // multi-player. A name such as "mp_arena" is recognised too but kept whole.
    const bool multiPlayer = isMPLevel(line.c_str());
    if (line.startsWith("mp:"))
        line = line.mid(3, line.length() - 3);

    eRef<eLevelDesc> level(new eLevelDesc());
    const char* text = line.c_str();
    const char* blank = firstBlank(text);
    // The name ends at the first blank; aliases and bracketed properties may follow in any order.
    // "castle keep [boss][time=30]" gives the name castle, the alias keep and two properties.
    level->_name = trimmed(text, blank ? blank : text + std::strlen(text));
    while (blank)
    {
        const char* p = blank + 1;
        while (isWhiteSpace((unsigned char)*p))
            ++p;
        // When no closing bracket is found, control falls through and the text up to the next
        // blank is read as an alias.
        if (*p == '[')
        {
            if (const char* close = closingBracket(p + 1))
            {
                addProperty(*level, trimmed(p + 1, close), where);
                // The next property may follow at once; anything else after
                // a ']' is read as from a blank.
                blank = close;
                continue;
            }
        }
        if (!*p)
            break;
        const char* end = firstBlank(p);
        const eString alias = trimmed(p, end ? end : p + std::strlen(p));
        if (!alias.isEmpty())
            level->_aliases.add(alias);
        blank = end;
    }

    if (multiPlayer)
        mpLevels.add(level);
    else
    {
        spLevels.add(level);
        // Both lists then hold the same descriptor, so progress, properties and item maxima are
        // shared between the two modes.
        if (sameLevelNamesForMP)
            mpLevels.add(level);
    }
}

void eLevelList::parseItemsInfo(eString line, const char* where)
{
    const int colon = line.findChar(':');
    if (colon < 0)
        errorf("%s: parse error <%s>.", where, line.c_str());
    // For "castle: 3, 5" the key is castle and the counts follow the colon. A "total" line is
    // accepted and ignored.
    const eString key = trimmed(line.c_str(), line.c_str() + colon);
    if (key == "total")
        return;
    const eArray<eRef<eLevelDesc>>& list = currentList();
    // The name must match exactly, including case, and aliases are not tried, unlike in find().
    // The search covers the current list only.
    for (int i = 0; i < list.count; ++i)
        if (list[i]->_name == key)
        {
            list[i]->parseMaxItemsString(line.mid(colon + 1, line.length() - colon - 1), where);
            return;
        }
    warningf("WARNING: %s: level <%s> not found.\n", where, key.c_str());
}


void eLevelList::localize()
{
    localizeSubWorld(spLevels, "");
    // With shared names the second pass uses the empty prefix too, so that the shared descriptors
    // are not renamed with "mp_" tags.
    localizeSubWorld(mpLevels, sameLevelNamesForMP ? "" : "mp_");
    // The name a new save carries until the player gives one; a table
    // without it leaves the name as it is rather than saving the missing
    // tag's placeholder.
    if (theLang.hasTag("default_profile_name"))
        setProfileName(theLang.convert("default_profile_name"));
}

void eLevelList::localizeSubWorld(eArray<eRef<eLevelDesc>>& list, const char* prefix)
{
    for (int i = 0; i < list.count; ++i)
    {
        eStringW text;
        // With the option set, the name from "levels.ini" is shown and no language lookup takes
        // place.
        if (_DoNotLocalizeLevelsNames)
            text = eStringW(list[i]->_name);
        else
        {
            eString tag;
            // Tags count from 1: index 0 looks up "level_1", or "mp_level_1" with the prefix.
            // Reordering the levels therefore changes which text belongs to which level.
            tag.printf("%slevel_%i", prefix, i + 1);
            text = theLang.convert(tag);
        }
        list[i]->_localizedName = text;
        list[i]->_localizedCaption = text;
    }
}

// ---------------------------------------------------------------------------
// Lookups

eLevelDesc* eLevelList::getLevel(int index) const
{
    // An index outside the current list gives null instead of an error; the property getters and
    // enterChapter() rely on this.
    const eArray<eRef<eLevelDesc>>& list = currentList();
    return index >= 0 && index < list.count ? list[index].get() : nullptr;
}

// Returns the index in the current list, or -1. Case is ignored, and a level's aliases are tried
// before the next level's name, so an alias of level 0 wins over an equal name of level 1.
int eLevelList::find(const eString& name) const
{
    const eArray<eRef<eLevelDesc>>& list = currentList();
    for (int i = 0; i < list.count; ++i)
    {
        if (strcasecmp(list[i]->_name.c_str(), name.c_str()) == 0)
            return i;
        for (int a = 0; a < list[i]->_aliases.count; ++a)
            if (strcasecmp(list[i]->_aliases[a].c_str(), name.c_str()) == 0)
                return i;
    }
    return -1;
}

bool eLevelList::isMPLevel(const char* name)
{
    // Only the part behind the last slash or backslash counts, whichever comes later: "maps/mp_x"
    // is multi-player, "mp/x" is not. The test is case-sensitive.
    const char* slash = std::strrchr(name, '/');
    const char* backslash = std::strrchr(name, '\\');
    const char* base = name;
    if (slash && slash + 1 > base)
        base = slash + 1;
    if (backslash && backslash + 1 > base)
        base = backslash + 1;
    return base[0] == 'm' && base[1] == 'p';
}

const eString& eLevelList::getLevelDiskName(int index) const
{
    const eLevelDesc* level = getLevel(index);
    return level ? level->_name : emptyString();
}

float eLevelList::getLevelFloatProp(int index, const char* key, float def) const
{
    const eLevelDesc* level = getLevel(index);
    if (!level)
        return def;
    // If a level lists the same key twice, the first entry wins.
    for (int i = 0; i < level->_floatProps.count; ++i)
        if (level->_floatProps[i].key == key)
            return level->_floatProps[i].value;
    return def;
}

int eLevelList::getLevelIntProp(int index, const char* key, int def) const
{
    // The default passes through a float, so whole numbers beyond 16777216 may come back slightly
    // changed.
    return eFloatToInt(getLevelFloatProp(index, key, float(def)));
}

float eLevelList::getCurrentLevelFloatProp(const eString& key, float def) const
{
    return getLevelFloatProp(currentLevel, key.c_str(), def);
}

int eLevelList::getCurrentLevelIntProp(const eString& key, int def) const
{
    return getLevelIntProp(currentLevel, key.c_str(), def);
}

bool eLevelList::getCurrentLevelBoolProp(const eString& key, bool def) const
{
    // Any number other than 0 is true, so [boss] and [boss=2] both are and [boss=0] is not.
    return getLevelFloatProp(currentLevel, key.c_str(), def ? 1.0f : 0.0f) != 0.0f;
}

eString eLevelList::getCurrentLevelStringProp(const eString& key, const eString& def) const
{
    // Searches the quoted properties only; for a key stored as a number, def is returned.
    if (const eLevelDesc* level = getLevel(currentLevel))
        for (int i = 0; i < level->_strProps.count; ++i)
            if (level->_strProps[i].key == key)
                return level->_strProps[i].value;
    return def;
}

ePoint3 eLevelList::getCurrentLevelPoint3Prop(const eString& key, const ePoint3& def) const
{
    const eString text = getCurrentLevelStringProp(key, eString());
    // def stands in for a missing or empty property only. A text with too few numbers gives a
    // warning and keeps what was read: "1,2" becomes (1, 2, 0).
    if (text.isEmpty())
        return def;
    // The zeros matter, because sscanf leaves the components it cannot read untouched.
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (std::sscanf(text.c_str(), "%f,%f,%f", &v[0], &v[1], &v[2]) < 3)
        warningf("WARNING: theGame.getLevelPoint3Prop: levels.ini: level '%s': unable to parse Point3 prop '%s' <%s>.",
                 getCurrentLevelDiskName().c_str(), key.c_str(), text.c_str());
    return ePoint3(v[0], v[1], v[2]);
}

int eLevelList::getNumItems(int kind) const
{
    return kind >= 0 && kind < E_MAX_ITEMS_TO_COLLECT ? numItems[kind] : 0;
}

int eLevelList::getMaxItems(int kind) const
{
    // The maxima are summed over the current list, so the total can differ between the modes. An
    // unknown kind gives 0.
    if (kind < 0 || kind >= E_MAX_ITEMS_TO_COLLECT)
        return 0;
    int sum = 0;
    const eArray<eRef<eLevelDesc>>& list = currentList();
    for (int i = 0; i < list.count; ++i)
        sum += list[i]->_maxItems[kind];
    return sum;
}

// ---------------------------------------------------------------------------
// Progress

void eLevelList::unlockAll()
{
    // Opens the levels of the current list only.
    eArray<eRef<eLevelDesc>>& list = currentList();
    for (int i = 0; i < list.count; ++i)
        list[i]->_accessible = 1;
    dprintf("unlockAll\n");
}

void eLevelList::markCurrentLevelAsFinished()
{
    eLevelDesc* level = getLevel(currentLevel);
    // A level that is already finished returns early, so repeated calls neither log again nor set
    // dirty.
    if (!level || level->_finished)
        return;
    dirty = true;
    dcolorGreen();
    dprintf("eLevelDesc::makeFinished(): '%s'\n", level->_name.c_str());
    dcolorNormal();
    level->_finished = 1;
}

void eLevelList::newGame()
{
    // Both lists are reset whatever the mode. A descriptor that stands in both is cleared twice,
    // which changes nothing.
    for (int i = 0; i < spLevels.count; ++i)
        spLevels[i]->newGame();
    for (int i = 0; i < mpLevels.count; ++i)
        mpLevels[i]->newGame();
    for (int k = 0; k < E_MAX_ITEMS_TO_COLLECT; ++k)
        numItems[k] = _DefaultNumItems[k];
    resetProgress();
}

// chapter counts from 0 here, while the file counts from 1, so "chapter1" is chapter 0. Returns
// the index of the level to start with, or -1 for an unknown chapter, in which case nothing is
// changed.
int eLevelList::enterChapter(int chapter)
{
    dprintf("theGame.enterChapter( chapter0B=%i )\n", chapter);
    if (chapter < 0 || chapter >= NUM_CHAPTERS)
        return -1;
    discardSession();
    // The mode is set before any unlocking because getLevel() looks in the current list and the
    // chapter ids count single-player levels. newGame() must come first as well, since it closes
    // all levels again.
    mpMode = false;
    newGame();
    // Level 0 is opened by itself because the ids below are raised by one and never reach it.
    if (spLevels.count > 0)
        spLevels[0]->_accessible = 1;
    // Treats the earlier chapters as played. If chapter 1 is entered and chapters[0] has header 7
    // and the levels 0 to 6, the indices 1 to 7 are opened, then 8 for the header, then the levels
    // of chapter 1.
    for (int c = 0; c <= chapter; ++c)
    {
        for (int i = 0; i < chapters[c]._levels.count; ++i)
            unlockForChapter(getLevel(chapters[c]._levels[i] + 1));
        // The header of the entered chapter is left out here; its index is what the method
        // returns.
        if (c < chapter)
            unlockForChapter(getLevel(chapters[c]._headerLevel + 1));
    }
    if (Actor* player = theMPGame.getPlayer(0))
        calli(player, 2, chapter);
    dump();
    return chapters[chapter]._headerLevel + 1;
}

void eLevelList::dump() const
{
    const eString line('-', 59);
    dprintf("%s\n", line.c_str());
    dprintf("%i levels\n", getCount());
    const eArray<eRef<eLevelDesc>>& list = currentList();
    for (int i = 0; i < list.count; ++i)
    {
        // Levels with something in their store are printed in green; a cell count or a checksum
        // other than 0 is enough.
        const bool stored = list[i]->_store.cellCount != 0 || list[i]->_store.crc != 0;
        if (stored)
            dcolorGreen();
        dprintf("%2i: ", i + 1);
        list[i]->dump();
        if (stored)
            dcolorNormal();
    }
    dprintf("%s\n", line.c_str());
}

void eLevelList::dumpItems(const char* tag) const
{
    // The same flag that the "-ssg" and "-vsg" options switch; it silences the whole listing,
    // levels included.
    if (_SaveGameQuiet)
        return;
    const eString line('-', 56);
    dprintf(" // %s\n", line.c_str());
    dprintf("BGN: %s\n", tag);
    const eArray<eRef<eLevelDesc>>& list = currentList();
    for (int i = 0; i < list.count; ++i)
        list[i]->dump();
    dprintf("\ntotal items: ");
    // One entry per item kind, collected against available: 3 of 12 items of kind 0 appear as "#0:
    // 3/ 12".
    for (int k = 0; k < E_MAX_ITEMS_TO_COLLECT; ++k)
        dprintf("#%i: %3i/%3i\n", k, numItems[k], getMaxItems(k));
    dprintf("\nEND: %s\n", tag);
    dprintf(" // %s\n", line.c_str());
}
