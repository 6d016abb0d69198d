// Customisation banks over arbitrary bytes: an archive read as an
// eCustomizationBank at every version banks are accepted at, then walked
// through the item classes' lookups and enumerations, and each layer merged
// (full and fast) into an output the size its bank asks for, bounded.
#include "FuzzSupport.h"

#include "engine/core/Archive.h"
#include "game/custom/CustomisationController.h"
#include "game/custom/CustomizationBank.h"
#include "engine/render/Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace {

eRef<eCustomizationBank> loadBank(const uint8_t* data, size_t size)
{
    eArchive ar;
    ar.loadFromMemory(data, size, "fuzz/_customization/bank.car");
    ar.loadBegin(CUSTOMIZATION_BANK_MIN_VERSION, CUSTOMIZATION_BANK_VERSION, false);
    eCustomizationBank* root = nullptr;
    ar.serializeObject(root);
    ar.loadClose();
    return eRef<eCustomizationBank>(root);
}

void mergeLayer(eCustomizationPredef* p)
{
    eCustomizationBitmap* cb = p ? p->bitmap.get() : nullptr;
    if (!cb)
        return;
    eMergeBitmapInfo info{};
    info.cbitmap = cb;
    info.bitmap = cb->sourceBitmap;
    info.pixels = info.bitmap ? info.bitmap->image : nullptr;
    info.setShift(p->hls);
    const int w = cb->width > 0 && cb->width <= 256 ? cb->width : 64;
    const int h = cb->height > 0 && cb->height <= 256 ? cb->height : 64;
    eRef<eBitmap> out(new eBitmap(w, h, eBitmap::RGBA8));
    eMergeBitmapInfo layers[2] = {info, info};
    eCustomisationController::mergeBitmap(out, layers, 2, 0);
    eCustomisationController::mergeBitmapFast(out, layers, 2, 0);
}

void exercise(eCustomizationBank* bank)
{
    bank->getPartIdxByName("COAT");
    bank->getCustomizationActorByName(eString("My_Horse"));
    for (int i = 0; i < bank->parts.count; ++i)
    {
        eCustomizationPart* part = bank->parts[i];
        if (!part)
            continue;
        const int n = part->getNumValues();
        for (int k = 0; k < n; ++k)
        {
            part->getIthName((unsigned long)k);
            part->getPredefByUid(part->getIthValue((unsigned long)k));
            mergeLayer(part->getGroupPredefPairByIdx((unsigned long)k).predef);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool tables = false;
    if (!tables)
    {
        eCustomisationController::buildLookupTables();
        tables = true;
    }
    fuzzRun([&] {
        eRef<eCustomizationBank> bank = loadBank(data, size);
        if (bank)
            exercise(bank);
    });
    return 0;
}
