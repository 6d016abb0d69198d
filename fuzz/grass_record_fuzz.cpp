// The plant scatter's record (objects/_build/scatter_<key>.bin) over
// arbitrary bytes, replayed into the gadget of GrassRecordRig.h as a level
// load replays it. The input is a record without its checksum: the target
// appends the right one and passes the key the record names, so that every
// input reaches the checks of the record's own parts (sizes, counts,
// classes, floats), which must refuse it whole or replay it, never read
// past it or leave a half-replayed gadget.
#include "FuzzSupport.h"
#include "GrassRecordRig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInstallFatalHandler();
    static GrassRecordRig* rig = new GrassRecordRig();
    std::vector<unsigned char> record(data, data + size);
    const uint64_t sum = eGrassScatter::recordChecksum(record.data(), record.size());
    const unsigned char* s = reinterpret_cast<const unsigned char*>(&sum);
    record.insert(record.end(), s, s + sizeof sum);
    uint64_t key = 0;
    if (size >= 12)
        std::memcpy(&key, data + 4, sizeof key);
    fuzzRun([&] {
        if (rig->scatter->replayRecord(record.data(), record.size(), key))
        {
            rig->scatter->finishGroups();
            // A replay holds no more plants than the gadget asked for.
            if (rig->scatter->placedGrasses > rig->scatter->numGrasses ||
                int(rig->scatter->placements.size()) > rig->scatter->numGrasses + rig->scatter->numFlowers)
                std::abort();
        }
        else if (rig->scatter->colorTexture || !rig->scatter->placements.empty())
            std::abort(); // a refused record changes nothing
    });
    rig->clear();
    return 0;
}
