// An actor's script fields and the world outside the script: the persistent
// fields as flat 32-bit save cells with a layout checksum, the editable
// values written after the script path, and fields read by name.
//
// Save cells are 32 bits wide while a field cell here holds a 64-bit
// pointer: only plain values (numbers, vectors, quaternions) round-trip.
// Strings and references are saved as 0 and left as they are on loading, so
// that no stale pointer is ever made from a save file.
#include "engine/script/actor/Actor.h"

#include "engine/app/Crc.h"
#include "engine/core/Log.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A value kind whose cells are plain 32-bit values.
bool isPlainCode(int code)
{
    // A kind with no cells, such as T_VOID, or one whose cells hold a pointer is refused; both
    // copy functions below rely on this one test, so they agree on what is restored.
    return code != T_VOID && code != T_ERROR && !isObjectType(code) && !isStrableType(code) && code != T_LIST &&
           typeWidth(code) > 0;
}

// A cell that is not plain still yields a word, 0, so the field keeps its place and width in the
// save and later fields do not shift.
unsigned int cellWord(const Cell& c, bool plain)
{
    return plain ? uint32_t(c.bits) : 0u;
}

// Plain comparisons instead of the cctype functions: the result does not depend on the locale, and
// a negative char is no problem.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

} // namespace

// Mixes the script's layout and then the actor's name into crc. The work is done on a copy, so
// when there is no script, or the script reports false, the caller gets its own value back
// untouched and the name is not mixed in.
unsigned int Actor::computeSaveGameCrc(unsigned int crc) const
{
    if (!script)
        return crc;
    unsigned int c = crc;
    if (!script->computeSaveGameCrc(&c))
        return crc;
    crcNext(&c, getName());
    return c;
}

// Appends the persistent fields to cells from pos on and returns the next free position, so
// several actors can be chained in one buffer. Nothing in the cells names a field: their meaning
// comes only from the order of script->fields, which copySaveGameToFields must walk in the same
// way.
int Actor::copyFieldsToSaveGame(unsigned int* cells, int pos, int capacity)
{
    if (!script)
        return pos;
    for (const FieldDesc& f : script->fields)
    {
        if (!(f.modifiers & Script::FIELD_PERSISTENT))
            continue;
        const int code = f.type ? f.type->_type : T_VOID;
        const int w = script->fieldWidth(f);
        // A field without a valid place in fields writes nothing at all. The loader makes the same
        // test, otherwise the two positions would drift apart.
        if (f.firstCell < 0 || f.firstCell + w > fields.length())
            continue;
        if (code == T_ARRAY)
        {
            TArray* arr = static_cast<TArray*>(cellObj(fields[f.firstCell]));
            // A null array is saved as count -1 and an empty one as 0, so loading can tell them
            // apart. An array with count 2 and width 3 takes 7 cells: one for the count and 6 for
            // the elements.
            const int n = arr ? arr->count : -1;
            const int ew = arr ? arr->width : 0;
            // The product is made in 64 bits so that a large count cannot wrap around before it is
            // compared with capacity.
            const int64_t k = n < 0 ? 0 : int64_t(n) * ew;
            if (pos + k + 1 > capacity)
                errorf("copyFieldsToSaveGame buffer overrun...\nptr=%i, space=%i, E_MAX_PERSISTENT_CELLS=%i.", pos,
                       int(k + 1), capacity);
            cells[pos++] = unsigned(n);
            const bool plain = f.type && isPlainCode(f.type->_elemType ? f.type->_elemType->_type : T_VOID);
            for (int64_t i = 0; i < k; ++i)
                cells[pos++] = cellWord(arr->data[i], plain);
            continue;
        }
        if (pos + w > capacity)
            errorf("copyFieldsToSaveGame buffer overrun...\nptr=%i, width=%i, E_MAX_PERSISTENT_CELLS=%i.", pos, w,
                   capacity);
        const bool plain = isPlainCode(code);
        for (int i = 0; i < w; ++i)
            cells[pos++] = cellWord(fields[f.firstCell + i], plain);
    }
    return pos;
}

// Reads back what copyFieldsToSaveGame wrote and returns the position after the last cell used.
// The same script layout is required, since a field added, removed or resized in between would
// make each later one read foreign cells.
int Actor::copySaveGameToFields(const unsigned int* cells, int pos, int capacity)
{
    if (!script)
        return pos;
    for (const FieldDesc& f : script->fields)
    {
        if (!(f.modifiers & Script::FIELD_PERSISTENT))
            continue;
        const int code = f.type ? f.type->_type : T_VOID;
        const int w = script->fieldWidth(f);
        if (f.firstCell < 0 || f.firstCell + w > fields.length())
            continue;
        if (code == T_ARRAY)
        {
            if (pos + 1 > capacity)
                errorf("copySaveGameToFields buffer overrun...\nptr=%i, space=%i, E_MAX_PERSISTENT_CELLS=%i.", pos, 1,
                       capacity);
            const int n = int(cells[pos]);
            const ExtType* elem = f.type ? f.type->_elemType : nullptr;
            const int elemCode = elem ? elem->_type : T_INT;
            const int ew = typeWidth(elemCode) ? typeWidth(elemCode) : 1;
            // The element width comes from the declared type, because the save holds only the
            // count. Count -1 gives k = 0, so just the count cell is consumed.
            const int64_t k = n < 0 ? 0 : int64_t(n) * ew;
            // A count below -1 is no count this writer makes: a damaged save.
            if (n < -1 || pos + k + 1 > capacity)
                errorf("copySaveGameToFields buffer overrun...\nptr=%i, space=%i, E_MAX_PERSISTENT_CELLS=%i.", pos,
                       int(k + 1), capacity);
            const unsigned int* from = cells + pos + 1;
            // The position moves past the whole array before the element kind is tested, so an
            // array that is not restored still leaves the next field at its right cell.
            pos += int(k + 1);
            // Arrays of strings or references are not restored (see above).
            if (!isPlainCode(elemCode))
                continue;
            Cell& c = fields[f.firstCell];
            TArray* arr = nullptr;
            // With count -1 arr stays null and the field becomes null; count 0 makes a real, empty
            // array.
            if (n >= 0)
            {
                arr = new TArray(n, ew);
                arr->arrayType = f.type;
                arr->setScriptManaged(true);
                // This reference belongs to the field's cell. It is taken before the old array is
                // released and the pointer stored below.
                arr->addRef();
                for (int64_t i = 0; i < k; ++i)
                    arr->data[i].bits = from[i];
            }
            cellUnrefObj(c);
            setPtr(c, arr);
            continue;
        }
        if (pos + w > capacity)
            errorf("copySaveGameToFields buffer overrun\nptr=%i, width=%i, E_MAX_PERSISTENT_CELLS=%i.", pos, w,
                   capacity);
        // A string or reference field keeps its present value, but its cells are still stepped
        // over below.
        if (isPlainCode(code))
            for (int i = 0; i < w; ++i)
                fields[f.firstCell + i].bits = cells[pos + i];
        pos += w;
    }
    return pos;
}

// ---------------------------------------------------------------------------
// Editable values

void Actor::parseEditables(bool first)
{
    // Reads "name=value" pairs separated by '&' from the script path and stores them in the
    // fields. The first pass prints warnings and collects string values; a later pass is silent
    // about mismatches and leaves FIELD_SESSION fields alone. Broken syntax goes to errorf in
    // either pass.
    if (!script)
        return;
    const char* path = scriptPath.c_str();
    // The values start after the first '?', except that one at the very start counts as part of
    // the path. With "door?open=1&speed=2.5" parsing begins at "open"; with "?door?open=1" the
    // second '?' is the one used.
    const char* q = std::strchr(path, '?');
    if (q && q == path)
        q = std::strchr(path + 1, '?');
    if (!q)
        return;
    const char* s = q + 1;
    const char* at = s;
    auto skipSpace = [&at]() {
        while (isSpace(*at))
            ++at;
    };
    for (;;)
    {
        skipSpace();
        if (!*at)
            return;
        if (!isNameStart(*at))
            errorf("parseEditables: field name expected at '%s' (while parsing string '%s')", at, s);
        const char* name = at;
        while (isNameChar(*at))
            ++at;
        const int nameLength = int(at - name);
        // The name is not terminated inside the path, so the search takes its length as well.
        const int fi = script->findField(name, nameLength);
        const eString fieldName(std::string(name, size_t(nameLength)).c_str());
        if (fi < 0)
        {
            if (first)
                dprintf("WARNING: field '%s' not found in '%s'.\n", fieldName.c_str(), getName().c_str());
            // An unknown field is no error: parsing goes on after the next '&', or at the
            // terminator, where the loop returns.
            const char* amp = std::strchr(at, '&');
            at = amp ? amp + 1 : at + std::strlen(at);
            continue;
        }
        skipSpace();
        if (*at != '=')
            errorf("parseEditables: field/value separator '%c' expected at '%s' (while parsing string '%s')", '=', at,
                   s);
        ++at;
        skipSpace();

        // The value: a string literal or a number.
        const char* valueAt = at;
        enum
        {
            NATURAL,
            REAL,
            STRING
        } kind;
        eString text;
        bool wellFormed = true;
        if (*at == '"')
        {
            kind = STRING;
            std::string decoded;
            for (++at;; ++at)
            {
                if (!*at)
                    errorf("parseEditables: unterminated string initial (while parsing string '%s')", s);
                if (*at == '"')
                {
                    ++at;
                    break;
                }
                // An escape takes two characters: the ++at in this branch passes the backslash and
                // the loop's own ++at passes the character after it.
                if (*at == '\\')
                {
                    const char e = at[1];
                    if (!e)
                        errorf("parseEditables: unterminated string initial (while parsing string '%s')", s);
                    if (e == '"' || e == '\\')
                        decoded += e;
                    else if (e == 'n')
                        decoded += '\n';
                    else
                        errorf("parseEditables: unknown escape character '%c' (while parsing string '%s')", e, s);
                    ++at;
                    continue;
                }
                decoded += *at;
            }
            text = eString(decoded.c_str());
        }
        else
        {
            // A bare value runs to white space or '&'; it is a number when it
            // is one in full (else only the mismatch warning names it).
            kind = NATURAL;
            const char* begin = at;
            while (*at && !isSpace(*at) && *at != '&')
                ++at;
            text = eString(std::string(begin, size_t(at - begin)).c_str());
            // A number is an optional '-', at least one digit, then optionally '.' and more
            // digits. "-5" is natural and "2." is real, while ".5" is malformed for want of a
            // leading digit. For "1.5x" the scan stops at 'x', short of the end, so it is
            // malformed but still reported as real.
            const char* n = begin;
            if (*n == '-')
                ++n;
            const char* digits = n;
            while (isDigit(*n))
                ++n;
            wellFormed = n > digits;
            if (*n == '.')
            {
                kind = REAL;
                ++n;
                while (isDigit(*n))
                    ++n;
            }
            if (n != at)
            {
                wellFormed = false;
                if (std::memchr(begin, '.', size_t(at - begin)))
                    kind = REAL;
            }
        }

        // String values live in editableStrings. A later pass finds its entry by equal text
        // instead of adding another; with duplicates the earliest entry is used, and -1 means none
        // was found.
        int stringIndex = -1;
        if (kind == STRING)
        {
            if (first)
                editableStrings.add(text);
            for (int i = 0; i < editableStrings.length() && stringIndex < 0; ++i)
                if (editableStrings[i] == text)
                    stringIndex = i;
        }

        const FieldDesc& f = script->fields[fi];
        const int code = f.type ? f.type->_type : T_VOID;
        const char* typeName = code >= 0 && code < NUM_TYPES ? _TypeDescription[code] : "?";
        const bool inRange = f.firstCell >= 0 && f.firstCell < fields.length();
        // The value has been parsed in full even when it is not stored, so that the position is
        // right for the next pair.
        if (!first && (f.modifiers & Script::FIELD_SESSION))
        {
        }
        else if (!(f.modifiers & Script::FIELD_EDITABLE))
        {
            if (first)
                dprintf("WARNING: field '%s %s' is not editable'd.\n", typeName, fieldName.c_str());
        }
        else if (inRange)
        {
            // The literal must suit the field: integers take only naturals, floats take naturals
            // and reals, bools take exactly 0 or 1. On a mismatch the field keeps its value.
            Cell& c = fields[f.firstCell];
            bool assigned = wellFormed;
            if (!wellFormed)
            {
            }
            else if ((code == T_INT || code == T_SHORT || code == T_BYTE) && kind == NATURAL)
            {
                // Narrow kinds keep the low bits and their sign: 70000 in a T_SHORT becomes 4464,
                // and 200 in a T_BYTE becomes -56.
                int v = std::atoi(text.c_str());
                if (code == T_SHORT)
                    v = int16_t(uint16_t(unsigned(v)));
                else if (code == T_BYTE)
                    v = int8_t(uint8_t(unsigned(v)));
                setInt(c, v);
            }
            else if (code == T_FLOAT && kind != STRING)
                setFloat(c, float(std::atof(text.c_str())));
            else if (code == T_STR && kind == STRING && stringIndex >= 0)
            {
                cellUnrefText(c);
                setText(c, editableStrings[stringIndex]);
            }
            else if (code == T_BOOL && kind == NATURAL && (text == "0" || text == "1"))
                setInt(c, text == "1" ? 1 : 0);
            else
                assigned = false;
            if (!assigned && first)
                dprintf("WARNING: value does not match field '%s %s' (got %s at '%s').\n", typeName,
                         fieldName.c_str(), kind == NATURAL ? "natural" : kind == REAL ? "real" : "string", valueAt);
        }

        // After a value only the end or '&' may follow. A trailing '&' is accepted, because the
        // top of the loop returns at the terminator.
        skipSpace();
        if (!*at)
            return;
        if (*at != '&')
            errorf("parseEditables: next field '%c' separator expected at '%s' (while parsing string '%s')", '&', at,
                   s);
        ++at;
    }
}

// ---------------------------------------------------------------------------
// Fields by name

namespace {
// Linear search through the script's fields; the first match wins. The result points into
// script->fields, so it is not the caller's to free. A null script gives null, which callers
// report as a field not found.
const FieldDesc* fieldNamed(const Script* script, const char* name)
{
    if (!script)
        return nullptr;
    for (const FieldDesc& f : script->fields)
        if (f.name >= 0 && f.name < Script::_stringPool.length() && Script::_stringPool[f.name] == name)
            return &f;
    return nullptr;
}
} // namespace

// Never fails outright: a missing field or an unsuitable type prints a warning and returns dflt.
float Actor::getFloatFieldValueByName(const char* name, float dflt)
{
    const FieldDesc* f = fieldNamed(script, name);
    if (!f || f->firstCell < 0 || f->firstCell >= fields.length())
    {
        dprintf("WARNING: field '%s' not found in actor '%s'.\n", name, getFullName().c_str());
        return dflt;
    }
    const Cell& c = fields[f->firstCell];
    switch (f->type ? f->type->_type : T_VOID)
    {
    case T_FLOAT:
        return c.f;
    case T_BYTE:
    case T_SHORT:
    case T_INT:
        // Whole numbers above 2^24 may be rounded, as a float has 24 bits of precision: 16777217
        // reads as 16777216.
        return float(c.i);
    default:
        dprintf("WARNING: field '%s' found, but can't be converted to <float> in actor '%s'.\n", name,
                 getFullName().c_str());
        return dflt;
    }
}

// Only a real T_BOOL field is read. An integer field holding 1 is not converted; it gives the
// warning and dflt.
bool Actor::getBoolFieldValueByName(const char* name, bool dflt)
{
    const FieldDesc* f = fieldNamed(script, name);
    if (!f || f->firstCell < 0 || f->firstCell >= fields.length())
    {
        dprintf("WARNING: field '%s' not found in actor '%s'.\n", name, getFullName().c_str());
        return dflt;
    }
    if (f->type && f->type->_type == T_BOOL)
        return fields[f->firstCell].i != 0;
    dprintf("WARNING: field '%s' found, but can't be converted to <bool> in actor '%s'.\n", name,
             getFullName().c_str());
    return dflt;
}
