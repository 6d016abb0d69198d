// The pixel arithmetic of customised textures: the tables at points worked
// out by hand, whole merged buffers against small fixtures, the layers a
// bank file could place badly, and the mip-maps with their DXT1 packing.
#include "CustomFixture.h"

#include "engine/core/ColorConversion.h"
#include "engine/core/MathUtil.h"
#include "game/custom/CustomisationController.h"
#include "engine/render/Dxt1.h"

#include <squish.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Tables : ::testing::Test
{
    static void SetUpTestSuite() { eCustomisationController::buildLookupTables(); }
};

struct Entry
{
    unsigned char h, s, v, a;
};

// A w x h layer image of one palette entry per index, indexes given row by row.
eRef<eBitmap> layerImage(int w, int h, std::initializer_list<Entry> palette, std::initializer_list<int> indexes)
{
    eRef<eBitmap> b(new eBitmap(w, h, eBitmap::PAL8_RGBA8));
    std::memset(b->palette, 0, 1024);
    int i = 0;
    for (const Entry& e : palette)
    {
        b->palette[4 * i] = e.h;
        b->palette[4 * i + 1] = e.s;
        b->palette[4 * i + 2] = e.v;
        b->palette[4 * i + 3] = e.a;
        ++i;
    }
    std::memset(b->image, 0, size_t(w * h));
    i = 0;
    for (int x : indexes)
        b->image[i++] = (unsigned char)x;
    return b;
}

struct Layer
{
    eRef<eCustomizationBitmap> cbitmap{new eCustomizationBitmap()};
    eRef<eBitmap> image;
    eMergeBitmapInfo info{};

    Layer(eBitmap* img, int x, int y, int blendMode = 0, const eCustomizationHLS* hls = nullptr)
    {
        image = img;
        cbitmap->x = x;
        cbitmap->y = y;
        cbitmap->blendMode = blendMode;
        cbitmap->sourceBitmap = img;
        info.cbitmap = cbitmap;
        info.bitmap = img;
        info.pixels = img->image;
        info.setShift(hls);
    }
};

std::vector<unsigned char> merged(int W, int H, std::vector<Layer*> layers, bool fast, unsigned char fill = 0)
{
    eRef<eBitmap> out(new eBitmap(W, H, eBitmap::RGBA8));
    std::memset(out->image, fill, size_t(W * H * 4));
    std::vector<eMergeBitmapInfo> infos;
    for (Layer* l : layers)
        infos.push_back(l->info);
    if (fast)
        eCustomisationController::mergeBitmapFast(out, infos.data(), int(infos.size()), 0);
    else
        eCustomisationController::mergeBitmap(out, infos.data(), int(infos.size()), 0);
    return std::vector<unsigned char>(out->image, out->image + W * H * 4);
}

eRef<eCustomizationHLS> hls(float hue, float lightness, float saturation)
{
    eRef<eCustomizationHLS> h(new eCustomizationHLS());
    h->hue = hue;
    h->lightness = lightness;
    h->saturation = saturation;
    return h;
}

// Grey (saturation 0) entries: LookupHS gives 255 whatever the hue, so the
// colour is (255 * V') >> 8 with V' = LookupL[31][V >> 2] under no shift.
const Entry kGrey128{0, 0, 128, 200}; // V' = 31 * 32 / 8 = 124, colour 123
const Entry kBlack{0, 0, 0, 255};

} // namespace

TEST_F(Tables, GoldenPointsWorkedOutByHand)
{
    using C = eCustomisationController;
    // s = 0: white at every hue.
    EXPECT_EQ(C::LookupHS[0][77][0], 255);
    EXPECT_EQ(C::LookupHS[0][77][2], 255);
    // Hue 90 degrees (h = 32), saturation 0.5 (s = 64): sector 1, f = 0.5:
    // r = q = 0.75, g = 1, b = p = 0.5, each times 255 and truncated.
    EXPECT_EQ(C::LookupHS[64][32][0], 191);
    EXPECT_EQ(C::LookupHS[64][32][1], 255);
    EXPECT_EQ(C::LookupHS[64][32][2], 127);
    EXPECT_EQ(C::LookupHS[64][32][3], 0);
    // Hue 0, saturation 127/128: p = 1/128, 255/128 truncates to 1.
    EXPECT_EQ(C::LookupHS[127][0][0], 255);
    EXPECT_EQ(C::LookupHS[127][0][1], 1);
    EXPECT_EQ(C::LookupL[31][50], 193);
    EXPECT_EQ(C::LookupL[32][40], 160);
    EXPECT_EQ(C::LookupL[63][63], 255);
    EXPECT_EQ(C::LookupL[0][63], 0);
}

// The table is worked out when the program is compiled; every entry must be
// what the run-time colour conversion gives.
TEST_F(Tables, EveryHueSaturationEntryMatchesTheColourConversion)
{
    using C = eCustomisationController;
    for (int s = 0; s < 128; ++s)
        for (int h = 0; h < 128; ++h)
        {
            float r, g, b;
            eColorConversion::HSVtoRGB(&r, &g, &b, (360.0f * float(h)) / 128.0f, float(s) / 128.0f, 1.0f);
            const int want[3] = {eFloatToInt(255.0f * r), eFloatToInt(255.0f * g), eFloatToInt(255.0f * b)};
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(C::LookupHS[s][h][c], want[c]) << "s " << s << " h " << h << " channel " << c;
        }
}

TEST_F(Tables, ColourShiftsBecomeTableRows)
{
    eMergeBitmapInfo info{};
    info.setShift(nullptr);
    EXPECT_EQ(info.hueShift, 0);
    EXPECT_EQ(info.lightness >> 1, 31);
    EXPECT_EQ(info.saturation >> 1, 31);
    const unsigned char grey200[4] = {0, 0, 200, 255};
    unsigned char rgb[3];
    eCustomisationController::shiftedColour(grey200, info, rgb);
    EXPECT_EQ(rgb[0], (255 * 193) >> 8); // V' = 193

    eRef<eCustomizationHLS> h = hls(350.0f, 100.0f, 100.0f);
    info.setShift(h);
    EXPECT_EQ(info.hueShift, 247);
    const unsigned char hue20[4] = {20, 255, 255, 255};
    eCustomisationController::shiftedColour(hue20, info, rgb);
    // Hue index ((20 + 247) mod 256) >> 1 = 5, s = LookupL[31][63] >> 1 = 122.
    const int v = eCustomisationController::LookupL[31][63];
    EXPECT_EQ(rgb[0], (eCustomisationController::LookupHS[122][5][0] * v) >> 8);
    EXPECT_EQ(rgb[1], (eCustomisationController::LookupHS[122][5][1] * v) >> 8);

    h = hls(0.0f, 0.0f, 100.0f);
    info.setShift(h);
    eCustomisationController::shiftedColour(grey200, info, rgb);
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
    h = hls(0.0f, 200.0f, 100.0f);
    info.setShift(h);
    EXPECT_EQ(info.lightness >> 1, 63);
    eCustomisationController::shiftedColour(grey200, info, rgb);
    EXPECT_EQ(rgb[0], 254); // V' saturates at 255
    // Out of range shifts from a file stay on the table.
    h = hls(-30.0f, 900.0f, -5.0f);
    info.setShift(h);
    EXPECT_EQ(info.lightness >> 1, 63);
    EXPECT_EQ(info.saturation, 0);
    EXPECT_EQ(info.hueShift, (unsigned char)-21);
}

TEST_F(Tables, FullMergePlacesBlendsAndMasksLayers)
{
    Layer base(layerImage(2, 2, {kGrey128}, {0, 0, 0, 0}), 1, 1);
    const std::vector<unsigned char> one = merged(4, 3, {&base}, false);
    std::vector<unsigned char> want(4 * 3 * 4, 0);
    for (int p : {5, 6, 9, 10})
    {
        want[4 * p] = want[4 * p + 1] = want[4 * p + 2] = 123;
        want[4 * p + 3] = 200;
    }
    EXPECT_EQ(one, want);

    // Later layers blend only above alpha 8, in either mode; the output's
    // alpha stays the base's.
    for (int mode : {0, 1})
    {
        Layer faint(layerImage(1, 1, {{0, 0, 255, 8}}, {0}), 1, 1, mode);
        EXPECT_EQ(merged(4, 3, {&base, &faint}, false), want) << "mode " << mode;
    }
    Layer black(layerImage(1, 1, {{0, 0, 0, 128}}, {0}), 2, 1, 0);
    std::vector<unsigned char> blended = want;
    blended[4 * 6] = blended[4 * 6 + 1] = blended[4 * 6 + 2] = (123 * 127) >> 8;
    EXPECT_EQ(merged(4, 3, {&base, &black}, false), blended);
    Layer times(layerImage(1, 1, {{0, 0, 128, 9}}, {0}), 1, 2, 1);
    std::vector<unsigned char> multiplied = want;
    multiplied[4 * 9] = multiplied[4 * 9 + 1] = multiplied[4 * 9 + 2] = (123 * 123) >> 8;
    EXPECT_EQ(merged(4, 3, {&base, &times}, false), multiplied);

    // Layers that do not fit whole are skipped: one pixel too wide, above
    // or left of the output.
    Layer wide(layerImage(4, 1, {kBlack}, {0, 0, 0, 0}), 1, 0);
    Layer left(layerImage(1, 1, {kBlack}, {0}), -1, 1);
    Layer above(layerImage(1, 1, {kBlack}, {0}), 1, -1);
    EXPECT_EQ(merged(4, 3, {&base, &wide, &left, &above}, false), want);

    // A mask pixel of alpha below 100 clears the output's alpha, even where
    // the layer pixel itself was too faint to blend; a mask of another size
    // is not used.
    Layer masked(layerImage(2, 1, {{0, 0, 255, 0}}, {0, 0}), 1, 1);
    masked.cbitmap->useMask = true;
    masked.cbitmap->maskBitmap = layerImage(2, 1, {{0, 0, 0, 99}, {0, 0, 0, 100}}, {0, 1});
    std::vector<unsigned char> cut = want;
    cut[4 * 5 + 3] = 0;
    EXPECT_EQ(merged(4, 3, {&base, &masked}, false), cut);
    masked.cbitmap->maskBitmap = layerImage(1, 1, {{0, 0, 0, 0}}, {0});
    EXPECT_EQ(merged(4, 3, {&base, &masked}, false), want);
}

TEST_F(Tables, FastMergeHalvesAndAveragesAroundTheHueCircle)
{
    // Hues 250 (A, C: the second row) and 4 (B, D: the first row) average
    // across the wrap to 0, not to 127.
    Layer hues(layerImage(2, 2, {{4, 255, 255, 255}, {250, 255, 255, 255}}, {0, 0, 1, 1}), 0, 0);
    const std::vector<unsigned char> out = merged(1, 1, {&hues}, true);
    const unsigned char red[4] = {0, 255, 255, 255};
    unsigned char rgb[3];
    eCustomisationController::shiftedColour(red, hues.info, rgb);
    EXPECT_EQ(out, (std::vector<unsigned char>{rgb[0], rgb[1], rgb[2], 255}));
    EXPECT_GT(rgb[0], rgb[1]);

    // A multiply layer whose average alpha is between 1 and 8 still blends
    // (by alpha) in the fast merge; the full merge leaves it out.
    Layer base(layerImage(2, 2, {kGrey128}, {0, 0, 0, 0}), 0, 0);
    Layer faint(layerImage(2, 2, {{0, 0, 0, 16}, {0, 0, 0, 0}}, {0, 0, 1, 1}), 0, 0, 1);
    const std::vector<unsigned char> fast = merged(1, 1, {&base, &faint}, true);
    EXPECT_EQ(fast[0], (123 * (255 - 8)) >> 8);
    EXPECT_EQ(fast[3], 200);

    // An odd-sized layer: its last column and row have no pair and are
    // never read; the halved layer must fit.
    Layer odd(layerImage(3, 3, {kGrey128, kBlack}, {0, 0, 1, 0, 0, 1, 1, 1, 1}), 0, 0);
    EXPECT_EQ(merged(1, 1, {&odd}, true), (std::vector<unsigned char>{123, 123, 123, 200}));
    Layer outside(layerImage(2, 2, {kBlack}, {0, 0, 0, 0}), 2, 0);
    EXPECT_EQ(merged(1, 1, {&outside}, true, 7), (std::vector<unsigned char>{7, 7, 7, 7}));
}

TEST(CustomisationMips, LevelsAndDxt1Packing)
{
    EXPECT_EQ(eCustomisationController::mipLevelsFor(256, 256), 4);
    EXPECT_EQ(eCustomisationController::mipLevelsFor(128, 128), 3);
    EXPECT_EQ(eCustomisationController::mipLevelsFor(16, 16), 0);
    EXPECT_EQ(eCustomisationController::mipLevelsFor(64, 32), 1);

    const int w = 128, h = 128;
    const long long rgbaBytes = eCustomisationController::levelOffset(w, h, 4, 8);
    EXPECT_EQ(rgbaBytes, 4LL * (128 * 128 + 64 * 64 + 32 * 32 + 16 * 16));
    std::vector<unsigned char> work(size_t(rgbaBytes), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            unsigned char* p = &work[size_t(4 * (y * w + x))];
            // A grey ramp: each block's colours lie on one line, as DXT1
            // keeps them best; opaque, as DXT1 turns alpha below 128 black.
            p[0] = p[1] = p[2] = (unsigned char)(x + y);
            p[3] = 255;
        }
    const int levels = eCustomisationController::buildRgbaMipMapsInsitu(work.data(), w, h);
    ASSERT_EQ(levels, 3);
    // Level 1 pixel (3, 5): the 2 x 2 box at (6, 10) of level 0.
    const unsigned char* l1 = work.data() + eCustomisationController::levelOffset(w, h, 1, 8);
    EXPECT_EQ(l1[4 * (5 * 64 + 3)], (16 + 17 + 17 + 18) >> 2);
    EXPECT_EQ(l1[4 * (5 * 64 + 3) + 3], 255);

    const long long dxtBytes = eCustomisationController::levelOffset(w, h, 4, 1);
    EXPECT_EQ(dxtBytes, (128 * 128 + 64 * 64 + 32 * 32 + 16 * 16) / 2);
    std::vector<unsigned char> first(size_t(dxtBytes), 0xEE), second(size_t(dxtBytes), 0x11);
    eCustomisationController::compressMipmappedRgbaToDxt1(work.data(), w, h, levels, first.data());
    int betweens = 0;
    eCustomisationController::compressMipmappedRgbaToDxt1(
        work.data(), w, h, levels, second.data(), [](void* n) { ++*static_cast<int*>(n); }, &betweens);
    EXPECT_EQ(first, second);
    // Each level is packed in bands of about 2,048 pixels with a call after
    // each (where the controller may yield): 8 bands of 16 rows at 128
    // wide, 2 of 32 at 64, the two small levels whole. The bytes are those
    // of packing each level whole.
    EXPECT_EQ(betweens, 12);
    for (int l = 0; l <= levels; ++l)
    {
        const int lw = w >> l, lh = h >> l;
        std::vector<unsigned char> whole(size_t(lw * lh / 2));
        compressRgbaToDXT1(work.data() + eCustomisationController::levelOffset(w, h, l, 8), lw, lh, whole.data());
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(),
                               first.begin() + eCustomisationController::levelOffset(w, h, l, 1)))
            << "level " << l;
    }
    // Every one of the four levels was packed and decodes to within the
    // error of DXT1 of its box-filtered level.
    for (int l = 0; l <= levels; ++l)
    {
        const int lw = w >> l, lh = h >> l;
        std::vector<unsigned char> decoded(size_t(lw * lh * 4));
        squish::DecompressImage(decoded.data(), lw, lh, first.data() + eCustomisationController::levelOffset(w, h, l, 1),
                                squish::kDxt1);
        const unsigned char* want = work.data() + eCustomisationController::levelOffset(w, h, l, 8);
        int worst = 0;
        for (int i = 0; i < lw * lh; ++i)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(decoded[size_t(4 * i + c)]) - int(want[4 * i + c])));
        EXPECT_LE(worst, 16) << "level " << l;
    }
}
