// The window's key map (keys.ini) over arbitrary bytes, then every key asked
// what it plays and the map printed.
#include "platform/pad/keymap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    padKeymapReset();
    padKeymapLoadData(reinterpret_cast<const char*>(data), size, "keys.ini");
    uint32_t all = 0;
    for (int key = -1; key < PAD_KEY_MOUSE + 8; ++key)
        all |= padKeymapControlsOf(key);
    if (FILE* f = std::fopen("/dev/null", "w"))
    {
        padKeymapPrint(f);
        std::fclose(f);
    }
    (void)all;
    return 0;
}
