// The random-access package (media.erpk): its directory is read, then every
// entry is found by name, read in two parts and sought within.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/core/FSRpk.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the input as media.erpk, which has to be in place before startRandomAccessPackage, then
// walks at most 64 entries inside one group. Entries that fileExists does not find are skipped,
// and each opened file is closed before the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& media = fuzzDiscMedia();
    fuzzWriteFile(media + "/media.erpk", data, size);
    static std::vector<unsigned char> sink(256 * 1024 + 32);

    fuzzRun([&] {
        eFS::enableStreamMode();
        eFS::startRandomAccessPackage();
        eFS::beginGroup("g", "en", 0);
        int count = eFSRpk::entryCount();
        for (int i = 0; i < count && i < 64; ++i)
        {
            std::string path = eFSRpk::entry(i)->path;
            if (!eFS::fileExists(path.c_str()))
                continue;
            int h = eFS::openFile(path.c_str());
            unsigned length = unsigned(eFS::fileSize(h));
            unsigned n = length < 256 * 1024 ? length : 256 * 1024;
            eFS::readFile(h, sink.data(), n / 2);
            // The second read is rounded down to a multiple of 32: for n = 100 the two reads ask
            // for 50 and 32 bytes, then the seek goes to 33 and 16 more are read.
            eFS::readFile(h, sink.data(), n - n / 2 - (n - n / 2) % 32);
            eFS::seekFile(h, n / 3);
            eFS::readFile(h, sink.data(), n / 3 / 2);
            eFS::closeFile(h);
        }
        eFS::fileExists("not/in/the/package");
        eFS::endGroup();
    });
    eFS::shutdown();
    return 0;
}
