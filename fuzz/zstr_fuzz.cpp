// Compressed files (.PAKz and any "z" file): opened, read in pieces of
// varying length with read-ahead, and sought forward.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/core/FSZstr.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& media = fuzzDiscMedia();
    fuzzWriteFile(media + "/x.binz", data, size);
    static std::vector<unsigned char> sink(256 * 1024);

    fuzzRun([&] {
        eFSZstr::setActive(true);
        int h = eFSZstr::openFile("x.bin", false);
        uint64_t left = uint64_t(eFSZstr::fileSize(h));
        // Bounded work per input: at most 4 MiB of output.
        if (left > (4u << 20))
            left = 4u << 20;
        unsigned step = size > 9 ? 1 + data[9] * 997u : 4096;
        uint64_t pos = 0;
        while (left)
        {
            unsigned n = unsigned(left < step ? left : step);
            if (n > sink.size())
                n = unsigned(sink.size());
            if ((pos / step) % 5 == 3)
            {
                eFSZstr::seekFile(h, unsigned(pos + n));
            }
            else
            {
                eFSZstr::ireadFile(h, sink.data(), n);
                eFSZstr::isyncFile(h);
            }
            pos += n;
            left -= n;
        }
        eFSZstr::closeFile(h);
    });
    // Closed whatever the outcome; the reader keeps its buffers from one
    // input to the next, as from one file to the next.
    eFSZstr::closeFile(eFSZstr::ZSTR_HANDLE);
    return 0;
}
