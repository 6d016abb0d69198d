// The options file over arbitrary text, merged with a short command line.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/core/OptionsFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char prog[] = "game";
    char opt[] = "-x";
    char* args[] = {prog, opt};
    int argc = 2;
    char** argv = args;
    fuzzRun([&] { parseConfigText(&argc, &argv, "morlakin2.ini", reinterpret_cast<const char*>(data), unsigned(size)); });
    // Options may have moved the common paths.
    eFS::shutdown();
    return 0;
}
