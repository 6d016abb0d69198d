// File system: sequential group-stream reads (plain and compressed, beside a
// plain zlib inflate of the same bytes), package lookup in a 20,000-entry
// directory, and loading a 4 MB file from the disc folder.
#include "engine/core/FS.h"
#include "engine/core/FSRpk.h"
#include "engine/core/FSZstr.h"
#include "engine/core/GroupStreamWriter.h"
#include "engine/core/PackageWriter.h"
#include "platform/disc/disc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// Times reading through eFS against files that Disc builds once in a temporary folder: a group
// stream, the same stream compressed, a package with a large directory and one big loose file.
// disc() creates them on the first call, ahead of the timed loops, and the benchmarks share them.
// Because they also share the state of eFS, the stream and package benchmarks shut it down before
// they start and after they finish.
const int kItems = 64;
const size_t kItemSize = 256 * 1024; // 16 MiB of items

// Text-like bytes that compress about as well as level data does.
eByteBuffer levelLikeBytes(size_t n, uint32_t seed)
{
    static const char* words[] = {"node ", "transform ", "0.250000 ", "mesh_", "material ", "1 ", "texture\\", "\n"};
    eByteBuffer b;
    b.reserve(n);
    uint32_t x = seed;
    while (b.size() < n)
    {
        // Unsigned arithmetic wraps, so a seed always yields the same bytes. Separate bits of x
        // decide each step: the top eight choose a raw byte in 40 of 256 cases, and otherwise bits
        // 16 to 18 pick a word.
        x = x * 214013u + 2531011u;
        const char* w = words[(x >> 16) & 7];
        if ((x >> 24) < 40)
            b.push_back(uint8_t(x >> 8));
        else
            b.insert(b.end(), w, w + std::char_traits<char>::length(w));
    }
    // The last word can run past n, by up to 9 bytes for the ten characters of "transform ".
    b.resize(n);
    return b;
}

struct Disc
{
    std::string root;
    eByteBuffer stream;
    eByteBuffer compressed;
    std::vector<std::string> names;

    Disc()
    {
        // /dev/shm is held in memory on Linux, which keeps disk speed out of the timings.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        root = std::string(base) + "/engine-fs-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so root holds the real path afterwards.
        if (!mkdtemp(root.data()))
            std::abort();
        std::filesystem::create_directories(root + "/media");
        discSetRoot(root.c_str());

        eGroupStreamWriter w("level");
        for (int i = 0; i < kItems; ++i)
        {
            // names keeps the order of the stream, and readStream opens the items in that order,
            // which makes the reads sequential.
            names.push_back("levels/farm/item" + std::to_string(i) + ".ar");
            w.addFile(names.back().c_str(), levelLikeBytes(kItemSize, uint32_t(i)));
        }
        stream = w.build();
        compressed = eZstrCompress(stream);
        eWriteHostFile(root + "/media/level.pak", stream);
        eWriteHostFile(root + "/media/level.pakz", compressed);

        eRpkWriter pk;
        for (int i = 0; i < 20000; ++i)
        {
            // The last entry, i = 19999, becomes levels/area39/object_19999.ar, which
            // BM_PackageLookup asks for in other letter case and with backslashes.
            std::string path = "levels/area" + std::to_string(i % 40) + "/object_" + std::to_string(i) + ".ar";
            pk.addFile(path.c_str(), "x", 1, false);
        }
        eWriteHostFile(root + "/media/media.erpk", pk.build());
        eWriteHostFile(root + "/media/big.bin", levelLikeBytes(4 << 20, 99));
    }
    ~Disc()
    {
        // eFS shuts down before its files are deleted. The error_code form of remove_all reports
        // failure without throwing, which a destructor must not do.
        eFS::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Disc& disc()
{
    static Disc d;
    return d;
}

void readStream(benchmark::State& state, bool compressed)
{
    Disc& d = disc();
    std::vector<unsigned char> buf(kItemSize);
    for (auto _ : state)
    {
        // Every iteration starts from a closed file system, so opening the group is part of the
        // measured time.
        eFS::shutdown();
        eFS::enableStreamMode();
        eFSZstr::setActive(compressed);
        eFS::beginGroup("level", "en", 0);
        for (const std::string& name : d.names)
        {
            int h = eFS::openFile(name.c_str());
            eFS::readFile(h, buf.data(), unsigned(eFS::fileSize(h)));
            eFS::closeFile(h);
        }
        eFS::endGroup();
        benchmark::DoNotOptimize(buf.data());
    }
    eFS::shutdown();
    // Both modes count uncompressed bytes, so their throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.stream.size()));
    state.counters["ratio"] = double(d.compressed.size()) / double(d.stream.size());
}

void BM_GroupStreamRead(benchmark::State& state)
{
    readStream(state, state.range(0) != 0);
}
BENCHMARK(BM_GroupStreamRead)->Arg(0)->Arg(1)->ArgName("compressed")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same compressed bytes through one plain zlib inflate into memory.
void BM_ZlibInflateSameBytes(benchmark::State& state)
{
    Disc& d = disc();
    std::vector<unsigned char> out(d.stream.size());
    for (auto _ : state)
    {
        // uncompress reads n as the room available and overwrites it with the size produced, so it
        // is set again each time.
        uLongf n = uLongf(out.size());
        // The zlib data begins 12 bytes into the buffer, so the start moves on and the length
        // shrinks by the same amount.
        int r = uncompress(out.data(), &n, d.compressed.data() + 12, uLong(d.compressed.size() - 12));
        if (r != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.stream.size()));
}
BENCHMARK(BM_ZlibInflateSameBytes)->Unit(benchmark::kMillisecond);

// Linear search with letter case and separators folded; the last entry is
// the worst case.
void BM_PackageLookup(benchmark::State& state)
{
    disc();
    eFS::shutdown();
    eFSRpk::start();
    const char* last = "Levels\\Area39\\OBJECT_19999.ar";
    const char* first = "levels/area0/object_0.ar";
    const char* name = state.range(0) ? last : first;
    for (auto _ : state)
        benchmark::DoNotOptimize(eFSRpk::find(name));
    eFS::shutdown();
}
BENCHMARK(BM_PackageLookup)->Arg(0)->Arg(1)->ArgName("last")->Unit(benchmark::kMicrosecond);

void BM_LoadFile4MB(benchmark::State& state)
{
    disc();
    for (auto _ : state)
    {
        unsigned size = 0;
        void* b = eFS::loadFile("big.bin", size, 1);
        benchmark::DoNotOptimize(b);
        // Each buffer is released within the loop, so the time covers loading and freeing
        // together.
        eFS::freeBuffer(b);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (4 << 20));
}
BENCHMARK(BM_LoadFile4MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
