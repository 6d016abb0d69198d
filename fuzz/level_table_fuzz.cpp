// The level table's readers over arbitrary bytes: the input up to its first
// NUL byte is a "levels.ini", the rest an "items.ini"; then every lookup the
// game makes of a level.
#include "FuzzSupport.h"

#include "engine/core/Ref.h"
#include "game/shell/LevelList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const size_t levels = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    eRef<eLevelList> list(new eLevelList());
    fuzzRun([&] {
        list->parseText("levels.ini", text, unsigned(levels), "level");
        if (levels < size)
            list->parseText("items.ini", text + levels + 1, unsigned(size - levels - 1), "items");
        for (int mp = 0; mp < 2; ++mp)
        {
            list->setMPMode(mp != 0);
            for (int i = -1; i <= list->getCount(); ++i)
            {
                list->setActiveLevel(i);
                list->getCurrentLevelIntProp("laps", 2);
                list->getCurrentLevelStringProp("type", eString());
                list->getCurrentLevelPoint3Prop("start", ePoint3(0.0f, 0.0f, 0.0f));
                list->find(list->getLevelDiskName(i));
            }
            list->getMaxItems(0);
        }
        list->enterChapter(0);
    });
    return 0;
}
