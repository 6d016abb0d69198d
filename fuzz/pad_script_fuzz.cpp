// The remotes' input script over arbitrary text, then a few frames read from it.
#include "platform/pad/pad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    padInit();
    if (padLoadScriptData(reinterpret_cast<const char*>(data), size, "fuzz"))
    {
        padSample samples[16];
        for (uint32_t frame = 0; frame < 8; ++frame)
        {
            padSetFrame(frame * 37);
            for (int c = 0; c < PAD_CHANNELS; ++c)
            {
                uint32_t type;
                if (padProbe(c, &type) == PAD_ERR_NONE)
                    padRead(c, samples, 16);
            }
        }
    }
    padClearScript();
    return 0;
}
