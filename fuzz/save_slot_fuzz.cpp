// Slot files through the save image's checks and the level list's
// deserialiser. Each input is taken twice: as the file stands (its own
// length, its own checksum), and as a whole slot whose header checksum is
// sealed again, so that every mutation of the data reaches the reader.
#include "FuzzSupport.h"

#include "engine/core/Ref.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"
#include "platform/os/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
void load(eLevelList& list, long long fileSize)
{
    if (theSaveGame.beginLoad(fileSize) && list.serialize(theSaveGame))
        theSaveGame.endLoad();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eRef<eLevelList> list;
    fuzzRun([&] {
        if (!list)
        {
            list = new eLevelList();
            const char levels[] = "first\nsecond\nthird\n";
            list->parseText("levels.ini", levels, sizeof levels - 1, "level");
        }
        unsigned char* image = theSaveGame.bytes();
        const size_t n = size < size_t(eSaveGame::TOTAL_SAVE_SIZE) ? size : size_t(eSaveGame::TOTAL_SAVE_SIZE);
        if (n)
            std::memcpy(image, data, n);
        std::memset(image + n, 0, eSaveGame::TOTAL_SAVE_SIZE - n);
        load(*list, (long long)size);
        if (n >= size_t(eSaveGame::HEADER_SIZE))
            putBE32(image + eSaveGame::CHKSUM_AT,
                    eSaveGame::computeChksum(image, getBE32(image + eSaveGame::SIZE_AT)));
        load(*list, eSaveGame::TOTAL_SAVE_SIZE);
    });
    return 0;
}
