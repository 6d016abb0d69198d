/*
 * Reads settings into a table of text pairs and converts a value to its type only when it is asked
 * for. The typed getters go through find(), which marks the entry as used; check() later reports
 * the unmarked ones, so it is meaningful only after the readers have run. Loading again drops the
 * old entries together with their marks.
 */
#include "engine/app/MiscINI.h"

#include "engine/core/Log.h"
#include "engine/compiler/ParseContext.h"
#include "engine/compiler/Preprocessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

eMiscINI theMiscINI;

void eMiscINI::load(eString folder)
{
    // loadFile() clears loadedFolder through free(), so the folder is recorded only afterwards.
    // The by-value parameter keeps its text even if the caller passes loadedFolder itself.
    loadFile((folder + "/misc.ini").c_str());
    loadedFolder = folder;
}

namespace
{
bool sameFolder(const char* a, const char* b)
{
    auto fold = [](char c) { return c == '\\' ? '/' : (c >= 'A' && c <= 'Z' ? char(c + 32) : c); };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b))
            return false;
    // Equal only if both strings ended together: "Data\A" matches "data/a", but "data/a/" does
    // not.
    return *a == *b;
}
} // namespace

bool eMiscINI::isLoadedFrom(const eString& folder) const
{
    return !loadedFolder.isEmpty() && sameFolder(loadedFolder.c_str(), folder.c_str());
}

void eMiscINI::loadFile(const char* path)
{
    free();
    ParseContext context;
    Preprocessor pp(&context, path);
    Token t;
    for (;;)
    {
        // The end of the text is a normal finish only here, where a key would start.
        t.token = pp.getToken(t.value, t.loc);
        if (t.token == 0)
            break;
        if (t.token != VAR)
            pp.error("identifier expected.", &t);
        eString key = t.getContent();
        t.token = pp.getToken(t.value, t.loc);
        if (t.token != '=')
            pp.error("= expected.", &t);
        t.token = pp.getToken(t.value, t.loc);
        eString value = t.getContent();
        props.add(eMiscProperty{key, value, false});
        if (t.token == 0)
            break;
    }
}

void eMiscINI::free()
{
    props.empty();
    loadedFolder = eString();
}

eMiscProperty* eMiscINI::find(const char* key)
{
    for (eMiscProperty& p : props)
        if (p.key == key)
        {
            p.used = true;
            return &p;
        }
    return nullptr;
}

const char* eMiscINI::getProp(const eString& key, const char* defaultValue)
{
    return getProp(key.c_str(), defaultValue);
}

// A found value points into the table's entry, so don't keep it across free() or another load.
const char* eMiscINI::getProp(const char* key, const char* defaultValue)
{
    eMiscProperty* p = find(key);
    return p ? p->value.c_str() : defaultValue;
}

float eMiscINI::getPropF(const eString& key, float defaultValue)
{
    if (eMiscProperty* p = find(key.c_str()))
        return float(std::atof(p->value.c_str()));
    // The default takes the same text route as a stored value and keeps six decimals: 0.12345678
    // becomes 0.123457.
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(defaultValue));
    return float(std::atof(text));
}

ePoint2 eMiscINI::getPropPoint2(const eString& key, const char* defaultValue)
{
    eMiscProperty* p = find(key.c_str());
    const char* text = p ? p->value.c_str() : defaultValue;
    // Parts that don't parse stay 0: "[3,4]" gives (3, 4), "[3" gives (3, 0).
    float x = 0.0f, y = 0.0f;
    if (text)
        std::sscanf(text, "[%f,%f]", &x, &y);
    return ePoint2(x, y);
}

bool eMiscINI::getBoolProp(const char* key, bool defaultValue)
{
    eMiscProperty* p = find(key);
    if (!p)
        return defaultValue;
    const char* v = p->value.c_str();
    // Matching is exact, so "False" does not count as false.
    if (std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0)
        return false;
    if (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0)
        return true;
    errorfAt("MiscINI", 180, "Bad <bool> value '%s' in misc.ini for key '%s'.", v, key);
}

void eMiscINI::check()
{
    for (const eMiscProperty& p : props)
        if (!p.used)
        {
            dcolorRed();
            warningf("WARNING: unreferenced key <%s> = <%s> in %s.", p.key.c_str(), p.value.c_str(), "misc.ini");
            dcolorNormal();
        }
}
