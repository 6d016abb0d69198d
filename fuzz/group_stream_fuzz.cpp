// Group streams (.PAK, and compressed .PAKz) as the loader reads them: every
// item path found in the input is asked for in order, half before and half
// after the move to the language section, through existence tests, copies and
// in-place reads.
//
// A stream with language sections fills the reader's first two blocks
// (256 KiB) with its language-independent section, in practice zero padding.
// Inputs stay compact: when an unread header byte says so, the target adds
// that padding itself, so the fuzzer mutates a few KiB instead of 256.
// Its starting corpus is written by fuzz_seeds at build time.
#include "FuzzSupport.h"

#include "engine/core/FS.h"
#include "engine/core/FSZstr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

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

// The pieces of the stream the input stands for: with bit 0 of header byte
// 11 set, the language-independent section (its length at byte 4) is followed
// by zero padding up to the reader's two blocks, and its length is patched.
struct Pieces
{
    unsigned char head[8];
    const uint8_t* data;
    size_t size;
    size_t split; // where the padding goes
    size_t pad;

    size_t total() const { return size + pad; }
    // Calls put(bytes, n) for each piece in order.
    template <class F>
    void each(F put) const
    {
        static const std::vector<unsigned char> zeros(2 * eFS::STREAM_BUFFER_SIZE);
        size_t h = size < 8 ? size : 8;
        put(head, h);
        if (split > h)
            put(data + h, split - h);
        if (pad)
            put(zeros.data(), pad);
        if (size > split)
            put(data + split, size - split);
    }
};

Pieces piecesOf(const uint8_t* data, size_t size)
{
    Pieces s{{}, data, size, size, 0};
    std::memcpy(s.head, data, size < 8 ? size : 8);
    if (size < 16 || !(data[11] & 1))
        return s;
    uint32_t nsize = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    const uint32_t blocks = 2 * eFS::STREAM_BUFFER_SIZE;
    if (nsize < 8 || nsize > size || nsize >= blocks)
        return s;
    s.split = nsize;
    s.pad = blocks - nsize;
    for (int i = 0; i < 4; ++i)
        s.head[4 + i] = uint8_t(blocks >> (8 * i));
    return s;
}

// Writes the stream plainly, or as a compressed file (see eZstrCompress),
// piece by piece: one deflater and one output buffer serve every input.
void writeStream(const std::string& path, const Pieces& s, bool compressed)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (!compressed)
    {
        s.each([f](const void* p, size_t n) { std::fwrite(p, 1, n, f); });
        std::fclose(f);
        return;
    }
    static z_stream zs;
    static bool ready = deflateInit(&zs, 1) == Z_OK;
    static std::vector<unsigned char> out;
    if (!ready || deflateReset(&zs) != Z_OK)
        std::abort();
    size_t bound = 12 + deflateBound(&zs, uLong(s.total()));
    if (out.size() < bound)
        out.resize(bound);
    zs.next_out = out.data() + 12;
    zs.avail_out = uInt(out.size() - 12);
    s.each([](const void* p, size_t n) {
        zs.next_in = static_cast<Bytef*>(const_cast<void*>(p));
        zs.avail_in = uInt(n);
        while (zs.avail_in)
            if (deflate(&zs, Z_NO_FLUSH) != Z_OK)
                std::abort();
    });
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        std::abort();
    size_t length = 12 + zs.total_out;
    std::memcpy(out.data(), "zst1", 4);
    for (int i = 0; i < 4; ++i)
    {
        out[size_t(4 + i)] = uint8_t(length >> (8 * i));
        out[size_t(8 + i)] = uint8_t(s.total() >> (8 * i));
    }
    std::fwrite(out.data(), 1, length, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& media = fuzzDiscMedia();
    // An unread header byte chooses the compressed form, whose language
    // section is reached by inflating forward.
    bool compressed = size > 10 && (data[10] & 1);
    writeStream(media + (compressed ? "/g.pakz" : "/g.pak"), piecesOf(data, size), compressed);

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
    // A stream left open by a refusal is closed (a fatal report when none
    // is); the block buffers stay for the next input, as for the next group.
    fuzzRun([] { eFS::endGroup(); });
    return 0;
}
