// Obstacle script names from a level: the canonical form of any bytes, then
// the sizes they carry, and the gizmo sizes of an invisible obstacle from
// any three floats. A name either gives three sizes above zero or none.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/core/String.h"
#include "game/riding/ode_horse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        const std::string text(reinterpret_cast<const char*>(data), size);
        const eString name = eFS::standardizeFilePath(eString(text.c_str()), eFS::LCO_LOWER);
        eObstacleSizes s;
        if (parseObstacleSizes(name.c_str(), s) && (s.height <= 0 || s.width <= 0 || s.radius <= 0))
            __builtin_trap();
        if (size >= 12)
        {
            float g[3];
            std::memcpy(g, data, sizeof g);
            const eObstacleSizes v = invisibleObstacleSizes(g[0], g[1], g[2]);
            if (v.width < 0 || v.radius < 0 || (v.height != 100 && v.height != 120 && v.height != 130 && v.height != 140))
                __builtin_trap();
        }
    });
    return 0;
}
