// The BMP reader over arbitrary bytes; a picture read is also converted to a
// palette and back.
#include "FuzzSupport.h"

#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRef<eBitmap> b = bmpParse("fuzz.bmp", data, unsigned(size));
        b->getPixel(3, 1, true, true);
        if (b->width * b->height <= 4096)
        {
            b->convertTo(b->hasPalette() ? eBitmap::RGBA8 : eBitmap::PAL8_RGBA8);
            b->convertTo(eBitmap::RGBX8);
        }
    });
    return 0;
}
