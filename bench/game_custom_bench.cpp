// Customised textures: the full merge of ten 256 x 256 layers, a preview
// (fast merge) of a whole rider, the in-place mip-maps with their DXT1
// packing of a 256 x 256 texture, a whole final rider customisation, and
// the longest stretch of work between two yields of the controller (which
// must stay near 10 ms so that music and input keep going).
#include "assets/Banks.h"
#include "engine/core/Box.h"
#include "game/custom/CustomisationController.h"
#include "game/custom/CustomizationBank.h"
#include "engine/core/FS.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Builds a paletted test layer. The seed shifts both the red entries and the pixel indices, so
// layers with different seeds differ. Odd palette entries get alpha 255 and even ones 100, so the
// merge meets both opaque and translucent pixels.
eRef<eBitmap> layerImage(int w, int h, int seed)
{
    eRef<eBitmap> b(new eBitmap(w, h, eBitmap::PAL8_RGBA8));
    for (int i = 0; i < 256; ++i)
    {
        b->palette[4 * i] = (unsigned char)(i + seed);
        b->palette[4 * i + 1] = (unsigned char)(128 + i / 2);
        b->palette[4 * i + 2] = (unsigned char)(64 + i / 2);
        b->palette[4 * i + 3] = (unsigned char)(i & 1 ? 255 : 100);
    }
    // Indices advance by 7/8 a pixel and wrap at 256 through the cast: with seed 0, pixels 0 to 3
    // get 0, 0, 1, 2.
    for (int i = 0; i < w * h; ++i)
        b->image[i] = (unsigned char)((i * 7 + seed) >> 3);
    return b;
}

void BM_FullMerge256With10Layers(benchmark::State& state)
{
    // Runs ahead of the timed loop, so building the tables doesn't count in the merge time.
    eCustomisationController::buildLookupTables();
    std::vector<eRef<eCustomizationBitmap>> cbitmaps;
    eMergeBitmapInfo infos[10];
    for (int k = 0; k < 10; ++k)
    {
        eRef<eCustomizationBitmap> cb(new eCustomizationBitmap());
        cb->sourceBitmap = layerImage(256, 256, k * 11);
        // Layers 2, 5 and 8 get blend mode 1, the other seven mode 0.
        cb->blendMode = k % 3 == 2 ? 1 : 0;
        cbitmaps.push_back(cb);
        infos[k].cbitmap = cb;
        infos[k].bitmap = cb->sourceBitmap;
        infos[k].pixels = cb->sourceBitmap->image;
        infos[k].setShift(nullptr);
    }
    eRef<eBitmap> out(new eBitmap(256, 256, eBitmap::RGBA8));
    for (auto _ : state)
    {
        eCustomisationController::mergeBitmap(out, infos, 10, 0);
        benchmark::DoNotOptimize(out->image[0]);
    }
    // One iteration counts as 0.65536 million pixel-layers; the flag scales that by the iterations
    // and divides by the time, so a 10 ms merge reports about 65.5.
    state.counters["Mpixel-layers/s"] =
        benchmark::Counter(256.0 * 256.0 * 10.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullMerge256With10Layers)->Unit(benchmark::kMillisecond);

void BM_MipsAndDxt1Of256(benchmark::State& state)
{
    // The offset of level 5 serves as the buffer size for levels 0 to 4. RGBA8 takes 4 bytes a
    // pixel and DXT1 half a byte, hence 8 against 1.
    const long long rgba = eCustomisationController::levelOffset(256, 256, 5, 8);
    const long long dxt = eCustomisationController::levelOffset(256, 256, 5, 1);
    std::vector<unsigned char> work(static_cast<size_t>(rgba)), out(static_cast<size_t>(dxt));
    // Fills level 0 only, and only once: each later iteration starts from what the one before left
    // in the buffer.
    for (size_t i = 0; i < size_t(256 * 256 * 4); ++i)
        work[i] = (unsigned char)((i * 31) >> 6);
    for (auto _ : state)
    {
        const int levels = eCustomisationController::buildRgbaMipMapsInsitu(work.data(), 256, 256);
        // Must follow the mip-map call, whose levels it reads and whose level count it takes.
        eCustomisationController::compressMipmappedRgbaToDxt1(work.data(), 256, 256, levels, out.data());
        benchmark::DoNotOptimize(out[0]);
    }
}
BENCHMARK(BM_MipsAndDxt1Of256)->Unit(benchmark::kMillisecond);

eRef<Actor> rider()
{
    eRef<Actor> a(new Actor());
    a->setName(eString("My_Avatar"));
    for (const char* m : {"rider_hair", "rider_jacket", "rider_top", "rider_bottom", "rider_boots"})
    {
        eRef<eBitmap> b(new eBitmap(8, 8, eBitmap::RGBA8));
        eRef<eMaterial> mat(new eMaterial(b.get()));
        new eTriMesh(eString(m), a, mat, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    }
    return a;
}

// A whole rider of the 256-pixel bank: fast previews or final textures.
void customiseRider(benchmark::State& state, bool final)
{
    eRef<eCustomizationBank> bank = makeDemoBank(DEMO_BANK_GIRL, 256);
    // The bank's name and the controller's project path get the same standardised lower-case
    // string.
    bank->name = eFS::standardizeFilePath(eString(demoBankFolder(DEMO_BANK_GIRL)), eFS::LCO_LOWER);
    eRef<Actor> a = rider();
    eCustomisationController c;
    c.useDxt1 = true;
    c.setProjectPath(bank->name);
    c.makeMeshesList(a);
    int sel[CUSTOMIZATION_SELECTION_SIZE];
    // Every slot starts at -1, then the first five are set to 0, so the selection array needs at
    // least five entries.
    for (int& v : sel)
        v = -1;
    for (int i = 0; i < 5; ++i)
        sel[i] = 0;
    // This value is static and outlives a run; without the reset the counter could report a
    // stretch from an earlier one.
    eCustomisationController::_LongestYieldStretchSeconds = 0.0f;
    int k = 0;
    for (auto _ : state)
    {
        // Cycles 0, 1, 2, so that no two successive calls ask for the same selection.
        sel[1] = k++ % 3;
        c.customize(bank, a, sel, CUSTOMIZATION_SELECTION_SIZE, !final, final);
    }
    state.counters["longest stretch ms"] = 1000.0 * eCustomisationController::_LongestYieldStretchSeconds;
}

void BM_FastPreviewOfARider(benchmark::State& state)
{
    customiseRider(state, false);
}
BENCHMARK(BM_FastPreviewOfARider)->Unit(benchmark::kMillisecond);

void BM_FinalCustomisationOfARider(benchmark::State& state)
{
    customiseRider(state, true);
}
BENCHMARK(BM_FinalCustomisationOfARider)->Unit(benchmark::kMillisecond);

} // namespace
