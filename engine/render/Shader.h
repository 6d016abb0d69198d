// Shaders as materials name them.
//
// eShaderDesc describes one named set-up of the combiner stages: its name and
// typed parameters with their defaults. eShaderData is one material's choice:
// a counted description plus that material's own value block, archived with
// the material. eShaderFactory owns every description and finds them by name;
// theShaderFactory holds the one factory, installed at start-up.
//
// Value blocks are arrays of 32-bit words: a boolean takes one word (its value
// in the word's first byte), an integer or a float one word, four floats or a
// colour four words.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class ePoint3;
class ePoint4;
class eMaterial;

enum eShaderParamType : int
{
    SPT_BOOL = 0,
    SPT_INT = 1,
    SPT_FLOAT = 2,
    SPT_FLOAT4 = 3,
    SPT_COLOR4F = 4
};

struct eShaderParamDesc
{
    int offset; // bytes from the start of the value block
    eShaderParamType type;
    eString name;
};

template <>
struct eIsRelocatable<eShaderParamDesc> : std::true_type
{
};

class eShaderDesc : public eRefCounter
{
public:
    // Words of the value block per parameter type.
    static const int _NumIntsPerType[5];

    explicit eShaderDesc(const char* name);
    ~eShaderDesc() override;

    // Appends a parameter after the others; its default comes from value (one
    // byte for a boolean, the type's words otherwise), zero when null.
    void addParam(const eString& name, eShaderParamType type, const void* value);
    void addParamFloat(const eString& name, float value);
    void addParamColor4f(const eString& name, const ePoint4& rgba);
    // The first parameter of exactly this name and type, or null.
    const eShaderParamDesc* findParamByNameAndType(const eString& name, eShaderParamType type) const;

    eString name;
    int size; // words of the value block
    eArray<eShaderParamDesc> parameters;
    eArray<int> defaults;
};

class eShaderData : public eRefCounter
{
    E_TYPE(eShaderData)
public:
    eShaderData();
    explicit eShaderData(eShaderDesc* desc);
    ~eShaderData() override;

    void serialize(eArchive& ar) override;

    // Parameter values by word index in the value block.
    float getFloat(int word) const;
    int getInt(int word) const { return values[word]; }
    bool getBool(int word) const;
    void setFloat(int word, float v);
    void setInt(int word, int v) { values[word] = v; }

    eRef<eShaderDesc> desc;
    eArray<int> values;
};

extern unsigned int eShaderData_ClassID;

class eShaderFactory : public eRefCounter
{
public:
    virtual void init() = 0;
    // Compared without regard to letter case; null when there is none.
    virtual eShaderDesc* getShaderByName(const eString& name) = 0;
    // Never null.
    virtual eShaderDesc* getDefaultShader() = 0;
    virtual void setBlurrAmount(float amount) = 0;
    virtual void setSelected(bool on) = 0;
    virtual void setSelectionColor(const ePoint3& rgb) = 0;
};

extern eRef<eShaderFactory> theShaderFactory;
