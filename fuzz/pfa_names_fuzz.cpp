// The name file of persistent floats ("scripts\persistent_floats.def")
// through the preprocessor and both name tables, then every lookup.
#include "FuzzSupport.h"

#include "game/shell/PfaPool.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        for (ePfaPool* pool : {&thePfaPool, &theAidPool})
        {
            pool->loadText("persistent_floats.def", reinterpret_cast<const char*>(data), (long long)size);
            for (int i = 0; i <= pool->getNumValues(); ++i)
            {
                pool->isBoolean((unsigned long)pool->getIthValue((unsigned long)i));
                pool->getIthName((unsigned long)i);
            }
            pool->postEdit();
        }
    });
    return 0;
}
