// UI layout documents over arbitrary bytes, read as the game reads them
// (eUIAsset::load) from a disc that also holds a second layout, which the
// input may embed, and a picture it may name; the asset is then restarted,
// its effects played forward and backward, advanced, uploaded and copied.
// Seeds: the demo disc's layouts (fuzz_seeds writes them to seeds/ui_layout).
#include "FuzzSupport.h"

#include "engine/app/FileHandlers.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Cloner.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIPackage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        fuzzInstallFatalHandler();
        theGlobalSettings.archivedBitmaps = false;
        registerEngineFileHandlers();
        menuRegistration();
        const std::string ui = fuzzDiscMedia() + "/ui";
        std::filesystem::create_directories(ui);
        eRef<eBitmap> picture = new eBitmap(8, 4, eBitmap::RGBA8);
        const std::vector<unsigned char> tga = tgaEncode(picture);
        fuzzWriteFile(ui + "/pic.tga", tga.data(), tga.size());
        const std::string panel =
            "<object type=\"eUIAsset\"><property name=\"_nodes\" type=\"objectRef[]\"><item value=\"eUIImage\">"
            "<property name=\"_bitmap\" type=\"objectRef\" value=\"ui/pic.tga\"/></item></property>"
            "<property name=\"_effects\" type=\"objectRef[]\"><item value=\"eUIBlendEffect\">"
            "<property name=\"_name\" type=\"string\" value=\"show\"/>"
            "<property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/></item></property></object>";
        fuzzWriteFile(ui + "/panel.exui", panel.data(), panel.size());
        return true;
    }();
    (void)ready;
    fuzzWriteFile(fuzzDiscMedia() + "/ui/fuzz.exui", data, size);
    fuzzRun([&] {
        eRef<eUIAsset> loaded = eUIAsset::load("ui/fuzz.exui", &eUIAsset::_TypeInfo);
        if (!loaded)
            return;
        eUIAsset* a = loaded.get();
        a->restart();
        for (int i = 0; i < a->getNumEffects(); ++i)
            a->playEffect(a->getEffectAt(i), (i & 1) == 0, true);
        a->update(7.0f);
        a->update(-40.0f);
        compileAsset(a);
        eCloner cloner;
        eRef<eUIAsset> copy = cloner.clone(eRef<eUIAsset>(a));
        copy->update(1.0f);
    });
    return 0;
}
