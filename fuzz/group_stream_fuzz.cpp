// Group streams (.PAK, and compressed .PAKz) as the loader reads them: every
// item path found in the input is asked for in order, half before and half
// after the move to the language section, through existence tests, copies and
// in-place reads.
#include "FuzzSupport.h"

#include "core/FS.h"
#include "core/FSZstr.h"
#include "core/GroupStreamWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text(const uint8_t* p, size_t max)
{
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, max));
}

std::vector<std::string> itemPaths(const uint8_t* data, size_t size)
{
    std::vector<std::string> paths;
    for (size_t at = 256; at + 128 <= size && paths.size() < 64; at += 128)
        if (std::memcmp(data + at, "item", 4) == 0)
            paths.push_back(text(data + at + 16, 112));
    paths.push_back("missing.file");
    return paths;
}

std::string langOf(const uint8_t* data, size_t size)
{
    if (size < 256)
        return "en";
    int which = data[8] & 3; // an unread header byte picks the language entry
    return text(data + 96 + 8 * which, 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& media = fuzzDiscMedia();
    // An unread header byte chooses the compressed form, whose language
    // section is reached by inflating forward.
    bool compressed = size > 10 && (data[10] & 1);
    if (compressed)
    {
        eByteBuffer z = eZstrCompress(data, size, 1);
        fuzzWriteFile(media + "/g.pakz", z.data(), z.size());
    }
    else
    {
        fuzzWriteFile(media + "/g.pak", data, size);
    }

    std::vector<std::string> paths = itemPaths(data, size);
    std::string lang = langOf(data, size);
    static std::vector<unsigned char> sink(1 << 20);
    fuzzRun([&] {
        eFS::enableStreamMode();
        eFSZstr::setActive(compressed);
        eFS::beginGroup("g", lang.c_str(), 0);
        for (size_t i = 0; i < paths.size(); ++i)
        {
            if (i == paths.size() / 2)
                eFS::startLang();
            const char* p = paths[i].c_str();
            if (p[0] == '*')
            {
                eFS::fileExists(p + 1);
                continue;
            }
            eFS::fileExists(p);
            int h = eFS::openFile(p);
            unsigned left = unsigned(eFS::fileSize(h));
            bool inPlace = i & 1;
            while (left)
            {
                unsigned n = left < sink.size() ? left : unsigned(sink.size());
                if (inPlace)
                {
                    unsigned char* at = nullptr;
                    eFS::grabData(h, at, n);
                }
                else
                {
                    eFS::readFile(h, sink.data(), n);
                }
                left -= n;
            }
            eFS::closeFile(h);
        }
        eFS::endGroup();
    });
    eFS::shutdown();
    return 0;
}
