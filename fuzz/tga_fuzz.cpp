// The TGA reader over arbitrary bytes; a picture read is also tiled for the
// graphics processor, written again and sampled.
#include "FuzzSupport.h"

#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRef<eBitmap> b = tgaParse("fuzz.tga", data, unsigned(size));
        b->getPixel(b->width > 0 ? b->width - 1 : 0, b->height > 0 ? b->height - 1 : 0, false, false);
        tgaEncode(b);
        if (b->width <= 256 && b->height <= 256)
        {
            b->upload();
            b->unload();
        }
    });
    return 0;
}
