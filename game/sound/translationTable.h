// eTranslationTable: which variant of a footstep or landing sample plays on
// which ground. The ground's 16-bit material code (0 none, 0x1000 wood,
// 0x2000 metal, 0x4000 stone, 0x8000 snow, 0x0001 sand; only the low 16
// bits count) selects a slot of an item; an item holds a base sample name
// in slot 0 and variant names in the others. The sample cache loads every
// variant of a base sample with it; emitters convert a sample just before
// they play it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"

class eSample;

class eTranslationTableItem : public eObject
{
    E_TYPE(eTranslationTableItem)
public:
    eTranslationTableItem() = default;
    explicit eTranslationTableItem(const eString& base);

    void setSampleForMaterial(const eString& name, int code);
    eString getSampleName(int code) const;
    // Slot 0 equals name, ignoring case.
    bool checkSample(const eString& name) const;
    // The slot of a material code; any other code is fatal.
    static int getMatNum(int code);

    eString sampleNames[6];
};

class eTranslationTable : public eObject
{
    E_TYPE(eTranslationTable)
public:
    // The fifteen built-in rows.
    eTranslationTable();
    ~eTranslationTable() override;
    eTranslationTable(const eTranslationTable&) = delete;
    eTranslationTable& operator=(const eTranslationTable&) = delete;

    // The variant of sample for the material code (the sample itself when
    // there is none); variants come from the sample cache.
    eSample* convertSample(eSample* sample, int code);

    eArray<eTranslationTableItem*> items; // owned
};

extern unsigned int eTranslationTable_ClassID;
extern unsigned int eTranslationTableItem_ClassID;
