// eMiscINI: a level's "misc.ini", a flat list of key = value entries with the
// level's settings, answered through typed lookups with the caller's
// defaults. The file is read through the script preprocessor, so comments,
// defines and includes work as in scripts; every entry is exactly three
// tokens: an identifier, "=" and one token whose text is the value. Keys need
// not be unique: a lookup finds the first pair of the key.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/String.h"

struct eMiscProperty
{
    eString key;
    eString value;
    bool used; // set by every lookup that finds the key
};

template <>
struct eIsRelocatable<eMiscProperty> : std::true_type
{
};

class eMiscINI
{
public:
    // Empties the table, then reads folder + "/misc.ini".
    void load(eString folder);
    // The table holds folder + "/misc.ini" (separators and letter case
    // aside), so a reader of that file finds its keys here and they count
    // as read.
    bool isLoadedFrom(const eString& folder) const;
    // Reads a file given by its whole path (or "?" and the text itself).
    void loadFile(const char* path);
    void free();

    // The value, or defaultValue (may be null) when the key is missing.
    const char* getProp(const eString& key, const char* defaultValue);
    const char* getProp(const char* key, const char* defaultValue);
    float getPropF(const eString& key, float defaultValue);
    ePoint2 getPropPoint2(const eString& key, const char* defaultValue);
    bool getBoolProp(const char* key, bool defaultValue);
    // Warns about every pair that no lookup has used.
    void check();

    eArray<eMiscProperty> props; // in file order
    eString loadedFolder;        // the folder load() read, "" for a file read by its path

private:
    eMiscProperty* find(const char* key);
};

// The current level's settings.
extern eMiscINI theMiscINI;
