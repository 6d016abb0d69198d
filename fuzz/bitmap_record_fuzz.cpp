// Archived bitmaps over arbitrary bytes: a bitmap record, or a texture record
// with its bitmap, is read at every version the loader accepts, then saved,
// sampled, converted and uploaded.
#include "FuzzSupport.h"

#include "engine/core/Archive.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>

namespace {
// The root record read as a T: records of other classes are refused.
template <class T>
eRef<T> loadRoot(const uint8_t* data, size_t size)
{
    eArchive ar;
    ar.loadFromMemory(data, size, "fuzz.ebt");
    ar.loadBegin(100, 177, false);
    T* root = nullptr;
    ar.serializeObject(root);
    ar.loadClose();
    return eRef<T>(root);
}

void exercise(eBitmap* b)
{
    for (int i = 0; i < 16; ++i)
        b->getPixel(i * 5 - 3, i * 7 - 2, (i & 1) != 0, (i & 2) != 0);
    unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive out;
    out.saveBegin(177, false);
    out.serializeObject(b);
    out.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    if ((long long)b->width * b->height <= 65536 && (long long)b->storedWidth * b->storedHeight <= 65536)
    {
        b->upload();
        b->unload();
        if (b->format == eBitmap::RGBA8 || b->format == eBitmap::DXT1)
            b->convertTo(b->format == eBitmap::RGBA8 ? eBitmap::DXT1 : eBitmap::RGBA8);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRef<eBitmap> b = loadRoot<eBitmap>(data, size);
        if (b)
            exercise(b);
    });
    fuzzRun([&] {
        eRef<eTexture> t = loadRoot<eTexture>(data, size);
        if (t && t->bitmap)
            exercise(t->bitmap);
    });
    return 0;
}
