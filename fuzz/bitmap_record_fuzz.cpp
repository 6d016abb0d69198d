// Archived bitmaps over arbitrary bytes: the record is read at every version
// the loader accepts, then saved, sampled, converted and uploaded.
#include "FuzzSupport.h"

#include "core/Archive.h"
#include "render/Bitmap.h"
#include "render/Texture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eArchive ar;
        eObject* root = ar.loadFromMemory(data, size, 100, 177, "fuzz.ebt");
        if (root && !root->instanceOf(&eRefCounter::_TypeInfo))
        {
            delete root; // a plain object: nothing else refers to it
            return;
        }
        // Whatever the root is, it is freed at the end.
        eRef<eRefCounter> holdRoot = static_cast<eRefCounter*>(root);
        eBitmap* b = root && root->instanceOf(&eBitmap::_TypeInfo) ? static_cast<eBitmap*>(root) : nullptr;
        if (root && root->instanceOf(&eTexture::_TypeInfo))
            b = static_cast<eTexture*>(root)->bitmap;
        eRef<eBitmap> hold = b;
        if (!b)
            return;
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
    });
    return 0;
}
