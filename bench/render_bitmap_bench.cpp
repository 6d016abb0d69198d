// Bitmaps: tile conversion for the graphics processor, the quantiser, DXT1
// compression, TGA and BMP decoding, and a resource-cache lookup.
#include "engine/core/Factory.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/GCTexture.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Quantizer.h"
#include "engine/render/Texture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
// The seed is fixed, so equal sizes give equal bytes in each run. Each byte comes from bits 16 to
// 23 of the state, because the low bits of such a generator repeat after short periods.
std::vector<unsigned char> noise(size_t n)
{
    std::vector<unsigned char> v(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i)
    {
        x = x * 214013u + 2531011u;
        v[i] = static_cast<unsigned char>(x >> 16);
    }
    return v;
}

// A 256x256 photo-like picture: smooth gradients with some noise.
eRef<eBitmap> picture()
{
    eRef<eBitmap> b = new eBitmap(256, 256, eBitmap::RGBA8);
    std::vector<unsigned char> n = noise(256 * 256);
    // The XOR changes only the low three bits of red, so x = 100 gives a value from 96 to 103.
    // Green follows y, blue is the mean of x and y and stays within 255, and alpha is opaque.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            b->setPixel(x, y, eColor4ub{(unsigned char)(x ^ (n[size_t(y * 256 + x)] & 7)), (unsigned char)y,
                                        (unsigned char)((x + y) / 2), 255});
    return b;
}
} // namespace

static void BM_TileRGBA8(benchmark::State& state)
{
    int w = int(state.range(0));
    std::vector<unsigned char> img = noise(size_t(w) * size_t(w) * 4);
    for (auto _ : state)
    {
        // Source and destination are the same buffer, so an iteration rearranges what the last one
        // left. The contents drift but the size, and with it the byte count below, stays fixed.
        gcnSwizzleInsituRGBxTexture(img.data(), img.data(), w, w);
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}
BENCHMARK(BM_TileRGBA8)->Arg(256)->Arg(1024);

static void BM_UntileRGBA8(benchmark::State& state)
{
    int w = int(state.range(0));
    std::vector<unsigned char> img = noise(size_t(w) * size_t(w) * 4);
    for (auto _ : state)
    {
        gcnUnSwizzleRGBA8(img.data(), img.data(), w, w);
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}
BENCHMARK(BM_UntileRGBA8)->Arg(256)->Arg(1024);

static void BM_TileC8(benchmark::State& state)
{
    // One byte per texel, 262144 bytes in all, against four per texel in the RGBA8 runs.
    std::vector<unsigned char> img = noise(512 * 512);
    for (auto _ : state)
    {
        gcnSwizzlePAL8_RGBA8(img.data(), img.data(), 512, 512);
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}
BENCHMARK(BM_TileC8);

static void BM_TileCMPR(benchmark::State& state)
{
    // Half a byte per texel: a 4 x 4 block takes 8 bytes, so 512 x 512 texels need 131072 bytes.
    std::vector<unsigned char> img = noise(512 * 512 / 2);
    for (auto _ : state)
    {
        gcnSwizzleInsituS3Texture(img.data(), img.data(), 512, 512);
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()));
}
BENCHMARK(BM_TileCMPR);

static void BM_Quantise256(benchmark::State& state)
{
    bool dither = state.range(0) != 0;
    eRef<eBitmap> src = picture();
    // The flag is static and shared by all quantisers. It is saved here and put back after the
    // loop, so that later benchmarks run with the setting they would have had. It is the inverse
    // of the argument: 1 means dithering on.
    bool old = eQuantizer::DisableDithering;
    eQuantizer::DisableDithering = !dither;
    for (auto _ : state)
    {
        // The quantiser is built inside the loop, so its construction and destruction count
        // towards the time together with run().
        eQuantizer q(src->image, 256, 256);
        q.run();
        benchmark::DoNotOptimize(q.getIndexImage().data());
    }
    eQuantizer::DisableDithering = old;
}
BENCHMARK(BM_Quantise256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_CompressDXT1_256(benchmark::State& state)
{
    eRef<eBitmap> src = picture();
    for (auto _ : state)
    {
        // The conversion replaces the bitmap's own pixels, so each iteration needs a fresh RGBA8
        // copy. Allocation and copying are kept off the clock; otherwise they would be added to
        // the compression time.
        state.PauseTiming();
        eRef<eBitmap> b = new eBitmap(256, 256, eBitmap::RGBA8);
        std::memcpy(b->image, src->image, 256 * 256 * 4);
        state.ResumeTiming();
        b->convertTo(eBitmap::DXT1);
        benchmark::DoNotOptimize(b->image);
    }
}
BENCHMARK(BM_CompressDXT1_256)->Unit(benchmark::kMillisecond);

static void BM_DecodeTGA(benchmark::State& state)
{
    eRef<eBitmap> src = picture();
    // The picture is encoded once, before the loop, so only decoding is timed. The byte rate
    // counts the encoded file, not the decoded pixels.
    std::vector<unsigned char> file = tgaEncode(src);
    for (auto _ : state)
    {
        eRef<eBitmap> b = tgaParse("bench.tga", file.data(), unsigned(file.size()));
        benchmark::DoNotOptimize(b->image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DecodeTGA);

static void BM_DecodeBMP(benchmark::State& state)
{
    // A 256x256 24-bit BMP.
    std::vector<unsigned char> file = {'B', 'M'};
    // Appends a value low byte first, the order BMP files use: 40 becomes 28 00 00 00 in hex.
    auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // After the two signature bytes come the six words up to the picture's height: 40 is the size
    // of the info header, then width and height. With the four bytes and six zero words that
    // follow, the header is 2 + 24 + 4 + 24 = 54 bytes long.
    put32(0), put32(0), put32(0), put32(40), put32(256), put32(256);
    // Two 16-bit fields, low byte first: one plane and 24 bits per pixel.
    file.push_back(1), file.push_back(0), file.push_back(24), file.push_back(0);
    for (int i = 0; i < 6; ++i)
        put32(0);
    // A row is 256 * 3 = 768 bytes, already a multiple of four, so the rows need no padding.
    // Another width could need some.
    std::vector<unsigned char> px = noise(256 * 256 * 3);
    file.insert(file.end(), px.begin(), px.end());
    for (auto _ : state)
    {
        eRef<eBitmap> b = bmpParse("bench.bmp", file.data(), unsigned(file.size()));
        benchmark::DoNotOptimize(b->image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DecodeBMP);

namespace {
// Ignores the name and makes a texture without a bitmap, so filling the cache reads no image
// files.
eRef<eRefCounter> makeTexture(const char*)
{
    return eRef<eRefCounter>(new eTexture(nullptr));
}
} // namespace

static void BM_FactoryGet(benchmark::State& state)
{
    eFactory f;
    char name[64];
    for (int i = 0; i < 200; ++i)
    {
        std::snprintf(name, sizeof name, "levels/farm/textures/tex%03d.tga", i);
        f.get(name, &makeTexture);
    }
    for (auto _ : state)
    {
        // This is the path entered for i = 150, spelled with capitals and backslashes. The lookup
        // therefore includes the work of matching a different spelling, and finds the entry only
        // if the factory treats both as one name.
        eRef<eRefCounter> r = f.get("Levels\\Farm\\Textures\\TEX150.tga", &makeTexture);
        benchmark::DoNotOptimize(r.get());
    }
}
BENCHMARK(BM_FactoryGet);

static void BM_Dxt1GetPixel(benchmark::State& state)
{
    eRef<eBitmap> b = picture();
    // Conversion happens before the loop, so the timed part is only the reading of single pixels
    // out of compressed data.
    b->convertTo(eBitmap::DXT1);
    int i = 0;
    for (auto _ : state)
    {
        // The low eight bits of i give x and the next eight give y, so i = 300 reads (44, 1). The
        // walk goes row by row and starts over after 65536 pixels.
        eColor4ub c = b->getPixel(i & 255, (i >> 8) & 255, false, false);
        benchmark::DoNotOptimize(c);
        ++i;
    }
}
BENCHMARK(BM_Dxt1GetPixel);

// The shader adapter's rim lookup: 128 x 128 texels, rebuilt with every level.
#include "engine/render/ShaderAdapter.h"

static void BM_RimLookupBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        eRef<eBitmap> b = eShaderAdapter::createEnvRimLookupBitmap();
        benchmark::DoNotOptimize(b->getImage());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 128 * 128);
}
BENCHMARK(BM_RimLookupBuild)->Unit(benchmark::kMicrosecond);
