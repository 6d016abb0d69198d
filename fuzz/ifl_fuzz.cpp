// Image-list files over arbitrary bytes: the list is read from the disc and
// its frames looked up beside it (one real frame image, fx/a.tga, exists).
#include "FuzzSupport.h"

#include "engine/app/GlobalSettings.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageList.h"
#include "engine/render/ImageLoad.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        theGlobalSettings.archivedBitmaps = false;
        std::filesystem::create_directories(fuzzDiscMedia() + "/fx");
        eRef<eBitmap> frame = new eBitmap(2, 2, eBitmap::RGBA8);
        const std::vector<unsigned char> tga = tgaEncode(frame);
        fuzzWriteFile(fuzzDiscMedia() + "/fx/a.tga", tga.data(), tga.size());
        return true;
    }();
    (void)ready;
    fuzzWriteFile(fuzzDiscMedia() + "/fx/list.ifl", data, size);
    fuzzRun([&] {
        eArray<eRef<eBitmap>> frames;
        eIflBitmap::loadBitmaps(frames, eString("fx/list.ifl"));
    });
    return 0;
}
