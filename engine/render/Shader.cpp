/*
 * Keeps shader parameters as typed, named entries over flat blocks of 32-bit words, and moves
 * those blocks to and from archives. addParam lays out a description and its default block
 * together; a new eShaderData starts from those defaults, and its accessors then address words by
 * index. Loading finds the description through theShaderFactory and matches each stored value by
 * name and type, so a record still loads after parameters are reordered, added or removed.
 * Parameters have to be in place before data is built from a description.
 */
#include "engine/render/Shader.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/Point.h"

#include <cstring>
#include <iostream>

// Indexed directly by eShaderParamType, so the entries must follow the enum's order.
const int eShaderDesc::_NumIntsPerType[5] = {1, 1, 1, 4, 4};

eRef<eShaderFactory> theShaderFactory;

namespace
{
bool validType(int t)
{
    return t >= SPT_BOOL && t <= SPT_COLOR4F;
}

// One value in the archive's byte order, to or from `words` (the value's
// place in a value block, or scratch space).
void serializeValue(eArchive& ar, int type, int* words)
{
    if (type == SPT_BOOL)
    {
        // Only the first byte is archived; the word's other three bytes keep what they held.
        unsigned char* first = reinterpret_cast<unsigned char*>(words);
        ar.swap1(first);
        return;
    }
    for (int i = 0; i < eShaderDesc::_NumIntsPerType[type]; ++i)
        ar << words[i];
}
} // namespace

// ---------------------------------------------------------------------------
// Descriptions

eShaderDesc::eShaderDesc(const char* n) : name(n), size(0) {}

eShaderDesc::~eShaderDesc() = default;

void eShaderDesc::addParam(const eString& paramName, eShaderParamType type, const void* value)
{
    eShaderParamDesc p;
    // The offset is taken before size grows: after one colour (4 words) a float lands at byte 16,
    // which is word 4, and size becomes 5.
    p.offset = 4 * size;
    p.type = type;
    p.name = paramName;
    parameters.add(p);
    const int words = _NumIntsPerType[type];
    int block[4] = {0, 0, 0, 0};
    if (value)
    {
        // A boolean default is one byte: the rest of its word stays zero.
        if (type == SPT_BOOL)
            std::memcpy(block, value, 1);
        else
            std::memcpy(block, value, 4 * size_t(words));
    }
    for (int i = 0; i < words; ++i)
        defaults.add(block[i]);
    size += words;
}

void eShaderDesc::addParamFloat(const eString& paramName, float value)
{
    addParam(paramName, SPT_FLOAT, &value);
}

void eShaderDesc::addParamColor4f(const eString& paramName, const ePoint4& rgba)
{
    const float v[4] = {rgba.x, rgba.y, rgba.z, rgba.w};
    addParam(paramName, SPT_COLOR4F, v);
}

// Equal width is not enough: a float4 and a colour of the same name do not match.
const eShaderParamDesc* eShaderDesc::findParamByNameAndType(const eString& paramName, eShaderParamType type) const
{
    for (int i = 0; i < parameters.count; ++i)
        if (parameters[i].type == type && parameters[i].name == paramName)
            return &parameters[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Shader data

E_TYPE_IMPL(eShaderData, eRefCounter, 0x9021714, TYPE_CLASS, &eObject::handler, nullptr, 0)

eShaderData::eShaderData() = default;

eShaderData::eShaderData(eShaderDesc* d) : desc(d)
{
    if (d)
        values = d->defaults;
}

eShaderData::~eShaderData() = default;

float eShaderData::getFloat(int word) const
{
    // Copies the bits instead of converting the number: 1.0f is held as the integer 0x3F800000.
    float f;
    std::memcpy(&f, &values[word], 4);
    return f;
}

bool eShaderData::getBool(int word) const
{
    // Tests the first byte in memory, where addParam and serializeValue put a boolean; on a
    // big-endian machine that is the word's high byte.
    return reinterpret_cast<const unsigned char*>(&values[word])[0] != 0;
}

void eShaderData::setFloat(int word, float v)
{
    std::memcpy(&values[word], &v, 4);
}

void eShaderData::serialize(eArchive& ar)
{
    if (!ar.isLoading())
    {
        // Without a description the record is just an empty name and a count of zero.
        eString n = desc ? desc->name : eString();
        int count = desc ? desc->parameters.count : 0;
        ar << n << count;
        for (int i = 0; i < count; ++i)
        {
            eShaderParamDesc& p = desc->parameters[i];
            int type = p.type;
            if (!validType(type))
                errorf("%s: unknown eShaderParamType [%i]", p.name.c_str(), type);
            ar << p.name << type;
            serializeValue(ar, type, &values[p.offset / 4]);
        }
        return;
    }

    eString n;
    int count = 0;
    ar << n << count;
    // Each parameter takes at least a name record, a type and one byte.
    ar.checkCount(count, 9);

    eShaderDesc* found = nullptr;
    if (theShaderFactory)
    {
        found = theShaderFactory->getShaderByName(n);
        if (!found)
        {
            warningf("WARNING: Shader '%s' not found.", n.c_str());
            found = theShaderFactory->getDefaultShader();
        }
    }
    desc = found;
    // A block of exactly the description's size that starts from its
    // defaults, so parameters the record lacks have defined values however
    // often the data is loaded.
    if (desc)
        values = desc->defaults;
    else
        values.empty();

    for (int i = 0; i < count; ++i)
    {
        eString paramName;
        int type = 0;
        ar << paramName << type;
        if (!validType(type))
            errorf("%s: unknown eShaderParamType [%i]", paramName.c_str(), type);
        const eShaderParamDesc* p =
            desc ? desc->findParamByNameAndType(paramName, eShaderParamType(type)) : nullptr;
        // A value with no matching parameter is still read, into scratch, so that the archive
        // stands at the next parameter's name.
        int scratch[4] = {0, 0, 0, 0};
        int* target = p ? &values[p->offset / 4] : scratch;
        serializeValue(ar, type, target);
    }
}
