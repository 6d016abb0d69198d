// Enumeration descriptors: the names and values behind an enum field, which
// carries its descriptor as the type argument. At start-up every descriptor
// that a registered class's fields use is gathered into g_ngEnumDescs, so
// that data files can name an enumeration and have it found.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

class eINgEnumDesc
{
public:
    virtual eString getLongName() const = 0;
    virtual int getNumValues() const = 0;
    virtual eString getIthName(unsigned long i) const = 0;
    virtual int getIthValue(unsigned long i) const = 0;

protected:
    ~eINgEnumDesc() = default;
};

// Consecutive values from first, named by a table of constant texts.
class eNgSimpleRangedEnum : public eINgEnumDesc
{
public:
    eNgSimpleRangedEnum(const char* longName_, int first_, int numValues_, const char* const* names_)
        : longName(longName_), first(first_), numValues(numValues_), names(names_)
    {
    }
    virtual ~eNgSimpleRangedEnum() = default;

    eString getLongName() const override { return longName; }
    int getNumValues() const override { return numValues; }
    eString getIthName(unsigned long i) const override;
    int getIthValue(unsigned long i) const override { return first + int(i); }

    eString longName;
    int first;
    int numValues;
    const char* const* names;
};

// The enumerations' state, rebuilt at start-up and kept for the length of
// the program.
struct NgEnumDescState
{
    // Every descriptor met in the class registry, without duplicates, in the
    // order found.
    eArray<eINgEnumDesc*> descs;
};
extern NgEnumDescState g_ngEnumDescs;

// Rebuilds g_ngEnumDescs.descs from the enum fields of every registered class.
void buildEnumDescArray();
// The first registered descriptor with exactly this long name, or null.
eINgEnumDesc* getEnumDescByName(const eString& name);
