// The language object theLang: the loaded language table mapping text tags
// to UTF-16 texts, the codes of the text, voice and system languages, and the
// language variables that texts name between two "%" signs. Texts also name
// controller buttons between two "#" signs; those are checked against the
// input mapper when a table loads and left in the text for the fonts.
//
// Tables ("localization/<lang>/lang_<lang>.ini" and the shared ones) are
// UTF-16 little-endian text, one entry per line:  tag, audioFlag, "text"
// Tags are 8-bit text in code page 1250.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Gadget.h"

class eIniFile;

struct eLangEntry
{
    eString tag;
    eStringW text;
    unsigned short audioFlag; // non-zero: a recorded voice exists
    bool used;                // set when the entry is looked up
};

template <>
struct eIsRelocatable<eLangEntry> : std::true_type
{
};

// The language variables: 16 slots of a key (at most 19 characters) and a
// value (at most 59 characters). Keys come from "localization\variables.ini";
// no key can be added later.
class eLangVariablePool
{
public:
    enum
    {
        NUM_SLOTS = 16,
        KEY_SIZE = 20,
        VALUE_SIZE = 60
    };
    struct Pair
    {
        char key[KEY_SIZE];
        char16_t value[VALUE_SIZE];
    };

    eLangVariablePool();

    // Loads the initial values from the section [default] of
    // "localization\variables.ini".
    void parseFile();
    void parseIni(eIniFile& ini);

    void setVariable(const eString& key, const eStringW& value);
    // The value, or the key between two "%" signs when there is no such key.
    eStringW getVariable(const eString& key);
    eStringW getVariable(const eStringW& key);
    // The slot whose key equals key (letter case ignored), or null with a
    // warning naming what asked.
    Pair* findPair(const eString& key, const char* what);

    Pair slots[NUM_SLOTS];
};

class eLang : public Gadget
{
    E_TYPE(eLang)
    E_HANDLER(eLang)
public:
    eLang();
    ~eLang() override;

    void setLangID(const eString& code);
    void setSystemLangID(const eString& code);
    const eString& getLangID() const { return textLang; }
    const eString& getVoiceLangID() const { return voiceLang; }
    const eString& getSystemLangID() const { return systemLang; }
    void enableLightTagLinking() { lightTagLinking = true; }

    // The text of tag with its variables substituted; for a missing tag,
    // "tag <tag>" and an error report.
    eStringW convert(bool& audio, const eString& tag);
    eStringW convert(const eString& tag);
    bool hasTag(const eString& tag);
    bool hasTag(bool& audio, const eString& tag);
    // Binary search of the sorted table, letter case ignored.
    eLangEntry* findEntry(const eString& tag);

    eStringW getVariable(const eString& name);
    void setVariable(const eString& name, const eStringW& value);
    eStringW convertVariables(eString tag, eStringW text);
    void checkButtons(eString tag, eStringW text);
    void dumpUnusedTags();

    // Takes "-ltl", "-dut" and "-lang=<code>": 1 when the option was one of
    // them, -1 otherwise.
    int parseOption(const char* option);

    // Loading.
    void load();
    void reload(const eString& langID);
    void loadForSpecificPlatform(const eString& platform);
    void confirmLanguageAndSelectVoiceLang(const eString& platform);
    void parseSingleFile(const char* fileName);
    // Appends the entries of a table already in memory (the bytes of the file).
    void parseTable(const char* fileName, const unsigned char* data, unsigned int size);
    void sort();
    void checkDuplicates();
    void free();

    // The bytes of a table file holding entries (UTF-16 little-endian, CR LF
    // line ends, with a byte order mark when asked). Tags are taken as code
    // page 1250.
    static eArray<unsigned char> formatTable(const eArray<eLangEntry>& entries, bool byteOrderMark);

    // The button names come from the input mapping, which the application
    // layer owns; it installs these before the tables are loaded. Without
    // them every "#name#" passes and no mapping is loaded.
    struct Hooks
    {
        bool (*checkButton)(const char* name) = nullptr;
        void (*loadButtons)() = nullptr;
    };
    static Hooks _Hooks;

    eLangVariablePool variables;
    eString textLang;
    eString voiceLang;
    eString systemLang;
    eArray<eLangEntry> entries;
    bool lightTagLinking;
    bool tagDumpRequested;

private:
    // The order of the table, which the sort and the search share: tags byte
    // by byte with ASCII letters folded to lower case.
    static int compareTags(const char* a, const char* b);
};

extern unsigned int eLang_ClassID;
extern eLang theLang;
