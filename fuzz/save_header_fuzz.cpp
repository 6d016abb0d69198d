// The save header's values (profile name, progress summary) over arbitrary
// bytes: the input is laid over the header of a whole, sealed save, so each
// mutation reaches the value checks past magic, sizes and checksum. What a
// load lets through must keep the header's rules, and saving it again must
// give an image that loads: a value outside its range that reaches the game,
// or a writer that writes what the reader refuses, stops the run.
#include "FuzzSupport.h"

#include "engine/core/Ref.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The profile name must be plain units (no control character, whole
// surrogate pairs); each progress value finite within the limit.
bool valuesHold(const eLevelList& list)
{
    const eStringW name = list.getProfileName();
    const char16_t* u = name.c_str();
    const int n = name.length();
    for (int i = 0; i < n; ++i)
    {
        if (u[i] < 0x20)
            return false;
        const bool high = u[i] >= 0xD800 && u[i] < 0xDC00, low = u[i] >= 0xDC00 && u[i] < 0xE000;
        if (high && (i + 1 >= n || u[i + 1] < 0xDC00 || u[i + 1] >= 0xE000))
            return false;
        if (low && (i == 0 || u[i - 1] < 0xD800 || u[i - 1] >= 0xDC00))
            return false;
    }
    const eSaveGame::GameProgress p = list.getGameProgress();
    for (float v : p.values)
        if (!std::isfinite(v) || std::fabs(v) > eSaveGame::kProgressLimit)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eRef<eLevelList> list;
    static std::vector<unsigned char> sealed;
    fuzzRun([&] {
        if (!list)
        {
            list = new eLevelList();
            const char levels[] = "first\nsecond\nthird\n";
            list->parseText("levels.ini", levels, sizeof levels - 1, "level");
            list->newGame();
            theSaveGame.beginSave();
            list->serialize(theSaveGame);
            theSaveGame.endSave();
            sealed.assign(theSaveGame.bytes(), theSaveGame.bytes() + eSaveGame::DATA_END);
        }
        unsigned char* image = theSaveGame.bytes();
        std::memcpy(image, sealed.data(), sealed.size());
        // The name and the progress summary come from the input; magic,
        // size and checksum stay those of the sealed save.
        const size_t nameBytes = 2 * eSaveGame::PROFILE_NAME_LENGTH;
        const size_t progressBytes = 4 * eSaveGame::NUM_PROGRESS_FIELDS;
        const size_t a = size < nameBytes ? size : nameBytes;
        std::memcpy(image + eSaveGame::PROFILE_NAME_AT, data, a);
        const size_t b = size - a < progressBytes ? size - a : progressBytes;
        std::memcpy(image + eSaveGame::PROGRESS_AT, data + a, b);

        if (!theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE))
            return;
        if (!list->serialize(theSaveGame) || !theSaveGame.endLoad())
            return;
        if (!valuesHold(*list))
            std::abort();
        theSaveGame.beginSave();
        theSaveGame.setProgress(list->getGameProgress());
        list->serialize(theSaveGame);
        theSaveGame.endSave();
        if (!eSaveGame::checkImage(theSaveGame.bytes(), eSaveGame::TOTAL_SAVE_SIZE, nullptr))
            std::abort();
    });
    return 0;
}
