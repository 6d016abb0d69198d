// Photo slots of a save image over arbitrary bytes: each 86,016-byte piece
// of the input becomes one slot's DXT1 bytes, which are loaded back as the
// album loads them, decoded (every DXT1 block decodes, so a damaged photo
// is noise, never a failure) and padded to the album's power-of-two
// texture.
#include "FuzzSupport.h"

#include "game/screens/UIPhotoViewer.h"
#include "game/shell/SaveGame.h"
#include "engine/render/Bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        theSaveGame.clearPhotos();
        const size_t slotBytes = eSaveGame::PHOTO_SIZE;
        for (int k = 0; k < eSaveGame::NUM_PHOTOS && size_t(k) * slotBytes < size; ++k)
        {
            eRef<eBitmap> photo = new eBitmap(eSaveGame::PHOTO_WIDTH, eSaveGame::PHOTO_HEIGHT, eBitmap::DXT1);
            std::memset(photo->getImage(), 0, slotBytes);
            const size_t n = std::min(slotBytes, size - size_t(k) * slotBytes);
            std::memcpy(photo->getImage(), data + size_t(k) * slotBytes, n);
            theSaveGame.savePhoto(k, photo.get());
        }
        for (int k = 0; k < eSaveGame::NUM_PHOTOS; ++k)
        {
            if (!theSaveGame.isPhotoExist(k))
                continue;
            eBitmap* loaded = theSaveGame.loadPhoto(k);
            if (!loaded)
                continue;
            loaded->convertTo(eBitmap::RGBA8);
            loaded->getPixel(511, 335, false, false);
            eRef<eBitmap> padded = eUIPhotoViewer::convertBitmapToPow2(loaded);
            if (padded)
                padded->getPixel(511, 335, false, false);
            loaded->release();
        }
        theSaveGame.clearPhotos();
    });
    return 0;
}
