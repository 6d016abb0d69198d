/*
 * Finds the ground variant of a sample by searching a list of small items. The constructor makes
 * one item per row, each with a base name and a single variant, so the same base occurs in several
 * items. A lookup therefore goes on past a matching item whose slot for the ground is empty, and
 * falls back to the sample it was given.
 */
#include "game/sound/translationTable.h"

#include "engine/core/Log.h"
#include "game/sound/SampleGCN.h"

#include <strings.h>

E_TYPE_IMPL(eTranslationTableItem, eObject, 0x1299, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eTranslationTable, eObject, 0x1298, TYPE_CLASS, &eObject::handler, nullptr, 0)

eTranslationTableItem::eTranslationTableItem(const eString& base) { sampleNames[0] = base; }

int eTranslationTableItem::getMatNum(int code)
{
    // The low 16 bits are compared as a whole, not bit by bit: 0x12000 gives slot 2, but 0x3000
    // matches no case although 0x1000 and 0x2000 both do.
    switch (code & 0xFFFF)
    {
    case 0x0000:
        return 0;
    case 0x1000:
        return 1;
    case 0x2000:
        return 2;
    case 0x4000:
        return 3;
    case 0x8000:
        return 4;
    case 0x0001:
        return 5;
    default:
        errorfAt("translationTable", 65, "Unrecognized material type !!! %i ", code);
    }
}

void eTranslationTableItem::setSampleForMaterial(const eString& name, int code)
{
    // Code 0 would replace the base name in slot 0, and with it the name checkSample compares.
    sampleNames[getMatNum(code)] = name;
}

eString eTranslationTableItem::getSampleName(int code) const { return sampleNames[getMatNum(code)]; }

bool eTranslationTableItem::checkSample(const eString& name) const
{
    return strcasecmp(sampleNames[0].c_str(), name.c_str()) == 0;
}

eTranslationTable::eTranslationTable()
{
    const char* const p = "characters\\zun\\_sound\\zun\\";
    struct Row
    {
        const char* base;
        bool prefixBase;
        int code;
        const char* variant;
        bool prefixVariant;
    };
    static const Row rows[] = {
        {"stepSoft1.wav", true, 0x8000, "stepSnow1.wav", true},
        {"stepSoft2.wav", true, 0x8000, "stepSnow2.wav", true},
        {"stepSoft1.wav", true, 0x1000, "stepWood1.wav", true},
        {"stepSoft2.wav", true, 0x1000, "stepWood2.wav", true},
        {"stepSoft1.wav", true, 0x4000, "stepStone1.wav", true},
        {"stepSoft2.wav", true, 0x4000, "stepStone2.wav", true},
        {"stepSoft1.wav", true, 0x0001, "stepSand1.wav", true},
        {"stepSoft2.wav", true, 0x0001, "stepSand2.wav", true},
        {"stepSoft1.wav", true, 0x2000, "stepMetal1.wav", true},
        {"stepSoft2.wav", true, 0x2000, "stepMetal2.wav", true},
        {"landingSoft.wav", true, 0x1000, "landingWood.wav", true},
        {"landingSoft.wav", true, 0x4000, "landingStone.wav", true},
        {"landingSoft.wav", false, 0x8000, "landingSnow.wav", true},
        {"landingSoft.wav", false, 0x0001, "landingSand.wav", true},
        {"landingSoft.wav", false, 0x2000, "zun\\landingMetal.wav", false},
    };
    for (const Row& r : rows)
    {
        // The first row gives an item with stepSoft1 in slot 0 and stepSnow1 in slot 4; its other
        // slots stay empty.
        eTranslationTableItem* item = new eTranslationTableItem(r.prefixBase ? eString(p) + r.base : eString(r.base));
        item->setSampleForMaterial(r.prefixVariant ? eString(p) + r.variant : eString(r.variant), r.code);
        items.add(item);
    }
}

eTranslationTable::~eTranslationTable()
{
    for (eTranslationTableItem* item : items)
        delete item;
    items.empty();
}

eSample* eTranslationTable::convertSample(eSample* sample, int code)
{
    // The whole code is tested here, before getMatNum masks it.
    if (code == 0 || !sample)
        return sample;
    for (eTranslationTableItem* item : items)
        if (item->checkSample(sample->getName()))
        {
            // The code is looked up only after a base name matched, so an unknown code does no
            // harm to samples outside the table.
            const eString name = item->getSampleName(code);
            // For stepSoft1 on 0x1000 the first match is the snow item, whose slot 1 is empty; the
            // search continues to the third item and loads stepWood1.
            if (!name.isEmpty())
                return createSmpl(name, false, false);
        }
    return sample;
}
