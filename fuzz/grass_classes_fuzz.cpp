// The plant scatter's class file and legend bitmap together over arbitrary
// bytes: a 4-byte little-endian length n, then n bytes of the legend TGA,
// then the class file's text. Any input ends in classes or a fatal report
// naming the file.
#include "FuzzSupport.h"

#include "engine/core/TextFileReader.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "game/tools/GrassScatter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t n = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    const size_t legendSize = n < size - 4 ? n : size - 4;
    const uint8_t* legendBytes = data + 4;
    const char* text = reinterpret_cast<const char*>(legendBytes + legendSize);
    const unsigned int textSize = unsigned(size - 4 - legendSize);
    fuzzRun([&] {
        eRef<eBitmap> legend = tgaParse("objects\\px_scatter.tga", legendBytes, unsigned(legendSize));
        eTextFileReader reader(eString("objects/px_scatter.TXT"), text, textSize, false);
        eRef<eGrassScatter> scatter = new eGrassScatter();
        scatter->loadClasses(legend, "objects\\px_scatter.tga", reader);
    });
    return 0;
}
