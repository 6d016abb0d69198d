// The animation-list reader over arbitrary bytes: attributes, entries with
// their frames and options, duplicate names.
#include "FuzzSupport.h"

#include "engine/anim/AnimClip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ePvaFile list;
    fuzzRun([&] { loadPvaText(list, "fuzz.pva", reinterpret_cast<const char*>(data), unsigned(size)); });
    return 0;
}
