// The proxy action files ("misc\\lowActions.txt") over arbitrary bytes: a
// fatal report naming file and line, or conversion lines, which then convert
// a small tree of proxies.
// Seeds: fuzz/seeds.cpp.
#include "FuzzSupport.h"

#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "game/tools/LevelLoadPasses.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eArray<eConvertLn> ops;
        appendConvertOpsFromText(ops, "misc\\lowActions.txt", reinterpret_cast<const char*>(data),
                                 unsigned(size > 0xFFFFFFu ? 0xFFFFFFu : size));
        eRef<eGroup> root = new eGroup();
        const char* const targets[] = {"a_tree", "b_rock", "+keep", "objects\\c", ""};
        for (const char* t : targets)
        {
            eProxy* p = new eProxy();
            p->setName(t);
            p->setTargetName(t);
            p->attachTo(root, -1);
        }
        eArray<eString> seen;
        convertProxies(root, ops, seen);
    });
    return 0;
}
