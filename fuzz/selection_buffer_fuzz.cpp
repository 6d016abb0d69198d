// Selection buffers of the save game over arbitrary bytes: the first 80
// bytes become the "My_Avatar" buffer of the level list, then a customiser
// of that name begins on a rider of the demo girl's bank and dresses it,
// previews it and saves it back.
#include "FuzzSupport.h"

#include "assets/Banks.h"
#include "engine/core/Box.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        const char* folder = demoBankFolder(DEMO_BANK_GIRL);
        if (!theCustomisationManager.lookup(eString(folder)))
            theCustomisationManager.addBank(makeDemoBank(DEMO_BANK_GIRL, 64).get(), eString(folder));
        unsigned char bytes[eCustomizator::SAVE_BYTES] = {};
        std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
        theGame.buffers.clear();
        theGame.buffers.setBufferExact("My_Avatar", bytes, sizeof bytes);
        eRef<Actor> rider(new Actor());
        rider->setName(eString("My_Avatar"));
        for (const char* m : {"rider_hair", "rider_jacket", "rider_top", "rider_bottom", "rider_boots"})
        {
            eRef<eBitmap> b(new eBitmap(8, 8, eBitmap::RGBA8));
            eRef<eMaterial> mat(new eMaterial(b.get()));
            new eTriMesh(eString(m), rider, mat, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        }
        eRef<eCustomizator> g(new eCustomizator());
        g->savegameId = "$(Name)";
        g->bankName = folder;
        g->begin(rider, nullptr);
        g->launch();
        g->performCustomization(true, false);
        g->end(rider, nullptr);
    });
    return 0;
}
