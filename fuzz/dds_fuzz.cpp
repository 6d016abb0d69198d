// The DDS reader over arbitrary bytes; the file's DXT1 texels are sampled
// everywhere the header's width reaches.
#include "FuzzSupport.h"

#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRef<eBitmap> b = ddsParse("fuzz.dds", data, unsigned(size), true);
        for (int i = 0; i < 64; ++i)
            b->getPixel(i * 37, i * 11, false, false);
        b->getPixel(b->width > 0 ? b->width - 1 : 0, b->height > 0 ? b->height - 1 : 0, false, false);
        b->upload();
    });
    return 0;
}
