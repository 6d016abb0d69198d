// The pixel arithmetic of customised textures: the two lookup tables, the
// colour of a layer's palette entry under its shift, the full and the fast
// merge, the in-place mip-maps and the DXT1 packing. Everything per pixel is
// table-driven integer work; the tables come from single-precision float
// steps, computed once.
#include "game/custom/CustomisationController.h"

#include "engine/core/ColorConversion.h"
#include "engine/core/MathUtil.h"
#include "game/custom/CustomizationBank.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Dxt1.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

unsigned char eCustomisationController::LookupHS[128][128][4];
unsigned char eCustomisationController::LookupL[64][64];

namespace {

// The index bytes of a whole one-byte-per-pixel palettised picture, or
// null for anything else (a layer or mask image from a bank file).
const unsigned char* palettisedPixels(const eBitmap* b)
{
    if (!b || !b->image || !b->palette || !b->hasPalette() || b->width <= 0 || b->height <= 0 ||
        b->width != b->storedWidth || b->height != b->storedHeight ||
        eBitmap::getImageSize(b->format, b->width, b->height) != (long long)b->width * b->height)
        return nullptr;
    return b->image;
}

unsigned char* rgbaPixels(const eBitmap* out)
{
    if (!out || !out->image || out->width <= 0 || out->height <= 0 ||
        (out->format != eBitmap::RGBA8 && out->format != eBitmap::RGBX8))
        return nullptr;
    return out->image;
}

const unsigned char* lookupRow(unsigned char v)
{
    return eCustomisationController::LookupL[std::min(63, v >> 1)];
}

// The colour of an entry (H, S, V) under a shift, as table rows.
inline void colourOf(unsigned char hue, unsigned char sat, unsigned char val, unsigned char hueShift,
                     const unsigned char* rowS, const unsigned char* rowV, unsigned char* c)
{
    const int h = ((hue + hueShift) & 255) >> 1;
    const int s = rowS[sat >> 2] >> 1;
    const int v = rowV[val >> 2];
    const unsigned char* rgb = eCustomisationController::LookupHS[s][h];
    c[0] = (unsigned char)((rgb[0] * v) >> 8);
    c[1] = (unsigned char)((rgb[1] * v) >> 8);
    c[2] = (unsigned char)((rgb[2] * v) >> 8);
}

inline void blend(unsigned char* d, const unsigned char* c, int alpha, int mode, bool fast)
{
    if (mode != 0 && alpha > 8)
    {
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = (unsigned char)((d[ch] * c[ch]) >> 8);
    }
    else if (fast ? alpha != 0 : (mode == 0 && alpha > 8))
    {
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = (unsigned char)((d[ch] * (255 - alpha) + c[ch] * alpha) >> 8);
    }
}

// The mask of a layer when it is to be used: same size, whole.
const eBitmap* usableMask(const eCustomizationBitmap* cb, const eBitmap* layer)
{
    const eBitmap* m = cb->maskBitmap;
    if (!cb->useMask || !palettisedPixels(m) || m->width != layer->width || m->height != layer->height)
        return nullptr;
    return m;
}

long long levelSize(int w, int h, bool dxt1)
{
    if (w <= 0 || h <= 0)
        return 0;
    return dxt1 ? (long long)((w + 3) / 4) * ((h + 3) / 4) * 8 : (long long)w * h * 4;
}

} // namespace

void eMergeBitmapInfo::setShift(const eCustomizationHLS* hls)
{
    float hue = hls ? hls->hue : 0.0f;
    float light = hls ? hls->lightness : 100.0f;
    float sat = hls ? hls->saturation : 100.0f;
    // Colour shifts come from bank files: lightness and saturation beyond
    // 0..200 would index past the table.
    light = light >= 0.0f ? std::min(light, 200.0f) : 0.0f;
    sat = sat >= 0.0f ? std::min(sat, 200.0f) : 0.0f;
    const float hueRatio = hue / 360.0f;
    hueShift = (unsigned char)(eFloatToInt(255.0f * hueRatio) & 0xFF);
    lightness = (unsigned char)(eFloatToInt((127.0f * light) / 200.0f) & 0xFF);
    saturation = (unsigned char)(eFloatToInt((127.0f * sat) / 200.0f) & 0xFF);
}

namespace {

// Both tables, worked out by the compiler: the hue-saturation one costs some
// 16,000 colour conversions, which every level load would otherwise pay. The
// steps are eColorConversion::HSVtoRGB's at full value, in the same single
// precision (the compiler rounds each step as the processor does), and the
// hue's sector never exceeds 5, so the conversion's guards have nothing to do.
struct LookupTables
{
    unsigned char hs[128][128][4];
    unsigned char l[64][64];
};

constexpr LookupTables makeLookupTables()
{
    LookupTables t{};
    for (int s = 0; s < 128; ++s)
        for (int h = 0; h < 128; ++h)
        {
            const float hue = (360.0f * float(h)) / 128.0f;
            const float sat = float(s) / 128.0f;
            float r = 1.0f, g = 1.0f, b = 1.0f;
            if (sat != 0.0f)
            {
                const float x = hue / 60.0f;
                const float fl = float(int(x)); // x >= 0: floor
                const float f = x - fl;
                const float p = 1.0f * (1.0f - sat);
                const float q = 1.0f * (1.0f - sat * f);
                const float u = 1.0f * (1.0f - sat * (1.0f - f));
                switch (int(fl))
                {
                case 0: r = 1.0f, g = u, b = p; break;
                case 1: r = q, g = 1.0f, b = p; break;
                case 2: r = p, g = 1.0f, b = u; break;
                case 3: r = p, g = q, b = 1.0f; break;
                case 4: r = u, g = p, b = 1.0f; break;
                default: r = 1.0f, g = p, b = q; break;
                }
            }
            t.hs[s][h][0] = (unsigned char)int(255.0f * r);
            t.hs[s][h][1] = (unsigned char)int(255.0f * g);
            t.hs[s][h][2] = (unsigned char)int(255.0f * b);
            t.hs[s][h][3] = 0;
        }
    for (int r = 0; r < 64; ++r)
        for (int m = 0; m < 64; ++m)
            t.l[r][m] = (unsigned char)std::min(255, (r * m) / 8);
    return t;
}

constexpr LookupTables kLookupTables = makeLookupTables();

} // namespace

void eCustomisationController::buildLookupTables()
{
    std::memcpy(LookupHS, kLookupTables.hs, sizeof LookupHS);
    std::memcpy(LookupL, kLookupTables.l, sizeof LookupL);
}

void eCustomisationController::shiftedColour(const unsigned char* entry, const eMergeBitmapInfo& info,
                                             unsigned char* rgb)
{
    colourOf(entry[0], entry[1], entry[2], info.hueShift, lookupRow(info.saturation), lookupRow(info.lightness),
             rgb);
}

void eCustomisationController::mergeBitmap(eBitmap* output, const eMergeBitmapInfo* layers, int n, int first)
{
    unsigned char* out = rgbaPixels(output);
    if (!out)
        return;
    const long long W = output->width, H = output->height;
    for (int k = std::max(first, 0); k < n; ++k)
    {
        const eMergeBitmapInfo& L = layers[k];
        const unsigned char* src = palettisedPixels(L.bitmap);
        if (!src || !L.cbitmap)
            continue;
        const long long w = L.bitmap->width, h = L.bitmap->height, x = L.cbitmap->x, y = L.cbitmap->y;
        // Layers are placed whole or not at all.
        if (x < 0 || y < 0 || x + w > W || y + h > H)
            continue;
        const eBitmap* mask = k > 0 ? usableMask(L.cbitmap, L.bitmap) : nullptr;
        // The layer's 256 colours under its shift, once.
        unsigned char colours[256][3];
        const unsigned char* pal = L.bitmap->palette;
        for (int e = 0; e < 256; ++e)
            shiftedColour(pal + 4 * e, L, colours[e]);
        const int mode = L.cbitmap->blendMode;
        if (k == 0)
        {
            // The first layer is copied: its colours with the palette's
            // alpha, a texel a word.
            uint32_t texel[256];
            for (int e = 0; e < 256; ++e)
                texel[e] = uint32_t(colours[e][0]) | uint32_t(colours[e][1]) << 8 | uint32_t(colours[e][2]) << 16 |
                           uint32_t(pal[4 * e + 3]) << 24;
            for (long long j = 0; j < h; ++j)
            {
                const unsigned char* row = src + j * w;
                unsigned char* d = out + 4 * ((y + j) * W + x);
                for (long long i = 0; i < w; ++i)
                    std::memcpy(d + 4 * i, &texel[row[i]], 4);
            }
            continue;
        }
        // What blend() does to a channel, per palette entry, as
        // (d * scale + add) >> 8: scale c and add 0 to multiply, scale
        // 255 - alpha and add c * alpha to mix, scale 256 and add 0 to leave
        // the channel as it is.
        uint16_t scale[256][3];
        uint16_t add[256][3];
        for (int e = 0; e < 256; ++e)
        {
            const int alpha = pal[4 * e + 3];
            for (int ch = 0; ch < 3; ++ch)
            {
                const int c = colours[e][ch];
                const bool multiply = mode != 0 && alpha > 8, mix = !multiply && mode == 0 && alpha > 8;
                scale[e][ch] = uint16_t(multiply ? c : mix ? 255 - alpha : 256);
                add[e][ch] = uint16_t(mix ? c * alpha : 0);
            }
        }
        for (long long j = 0; j < h; ++j)
        {
            const unsigned char* row = src + j * w;
            const unsigned char* maskRow = mask ? mask->image + j * w : nullptr;
            unsigned char* d = out + 4 * ((y + j) * W + x);
            for (long long i = 0; i < w; ++i, d += 4)
            {
                const unsigned char idx = row[i];
                for (int ch = 0; ch < 3; ++ch)
                    d[ch] = (unsigned char)((d[ch] * scale[idx][ch] + add[idx][ch]) >> 8);
                if (maskRow && mask->palette[4 * maskRow[i] + 3] < 100)
                    d[3] = 0;
            }
        }
    }
}

bool eCustomisationController::baseCoversOutput(const eBitmap* output, const eMergeBitmapInfo& base)
{
    // As mergeBitmap places its first layer: whole, at its position.
    return rgbaPixels(output) && palettisedPixels(base.bitmap) && base.cbitmap && base.cbitmap->x == 0 &&
           base.cbitmap->y == 0 && base.bitmap->width == output->width && base.bitmap->height == output->height;
}

void eCustomisationController::mergeBitmapFast(eBitmap* output, const eMergeBitmapInfo* layers, int n, int first)
{
    unsigned char* out = rgbaPixels(output);
    if (!out)
        return;
    const long long W = output->width, H = output->height;
    for (int k = std::max(first, 0); k < n; ++k)
    {
        const eMergeBitmapInfo& L = layers[k];
        const unsigned char* src = palettisedPixels(L.bitmap);
        if (!src || !L.cbitmap || L.cbitmap->x < 0 || L.cbitmap->y < 0)
            continue;
        const long long sw = L.bitmap->width;
        // Halved sizes: the unpaired last column or row of an odd-sized
        // layer is never read.
        const long long w = sw / 2, h = L.bitmap->height / 2, x = L.cbitmap->x / 2, y = L.cbitmap->y / 2;
        if (x + w > W || y + h > H)
            continue;
        const unsigned char* pal = L.bitmap->palette;
        const unsigned char* rowS = lookupRow(L.saturation);
        const unsigned char* rowV = lookupRow(L.lightness);
        const int mode = L.cbitmap->blendMode;
        for (long long j = 0; j < h; ++j)
        {
            const unsigned char* top = src + (2 * j) * sw;
            const unsigned char* bottom = top + sw;
            unsigned char* d = out + 4 * ((y + j) * W + x);
            for (long long i = 0; i < w; ++i, d += 4)
            {
                const unsigned char* a = pal + 4 * bottom[2 * i];
                const unsigned char* b = pal + 4 * top[2 * i];
                const unsigned char* c = pal + 4 * bottom[2 * i + 1];
                const unsigned char* e = pal + 4 * top[2 * i + 1];
                // Hues are averaged around the circle: each step moves half
                // the signed distance to the next hue.
                int t = a[0];
                t = (t + ((signed char)(unsigned char)(b[0] - t) >> 1)) & 255;
                t = (t + ((signed char)(unsigned char)(c[0] - t) >> 1)) & 255;
                t = (t + ((signed char)(unsigned char)(e[0] - t) >> 1)) & 255;
                const int s = (a[1] + b[1] + c[1] + e[1]) >> 2;
                const int v = (a[2] + b[2] + c[2] + e[2]) >> 2;
                const int alpha = (a[3] + b[3] + c[3] + e[3]) >> 2;
                unsigned char col[3];
                colourOf((unsigned char)t, (unsigned char)s, (unsigned char)v, L.hueShift, rowS, rowV, col);
                if (k == 0)
                {
                    d[0] = col[0];
                    d[1] = col[1];
                    d[2] = col[2];
                    d[3] = (unsigned char)alpha;
                }
                else
                    blend(d, col, alpha, mode, true);
            }
        }
    }
}

int eCustomisationController::mipLevelsFor(int w, int h)
{
    int m = 0;
    while (w > 16 && h > 16)
    {
        w /= 2;
        h /= 2;
        ++m;
    }
    return m;
}

long long eCustomisationController::levelOffset(int w, int h, int l, int bytesPerPixelTimes2)
{
    const bool dxt1 = bytesPerPixelTimes2 == 1;
    long long offset = 0;
    for (int i = 0; i < l; ++i)
        offset = (offset + levelSize(w >> i, h >> i, dxt1) + 31) & ~31LL;
    return offset;
}

int eCustomisationController::buildRgbaMipMapsInsitu(unsigned char* rgba, int w, int h)
{
    const int m = mipLevelsFor(w, h);
    for (int l = 0; l < m; ++l)
    {
        const int sw = w >> l, dw = w >> (l + 1), dh = h >> (l + 1);
        const unsigned char* s = rgba + levelOffset(w, h, l, 8);
        unsigned char* d = rgba + levelOffset(w, h, l + 1, 8);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
            {
                const unsigned char* p = s + 4 * ((long long)(2 * y) * sw + 2 * x);
                const unsigned char* q = p + 4LL * sw;
                unsigned char* o = d + 4 * ((long long)y * dw + x);
                for (int ch = 0; ch < 4; ++ch)
                    o[ch] = (unsigned char)((p[ch] + p[4 + ch] + q[ch] + q[4 + ch]) >> 2);
            }
    }
    return m;
}

void eCustomisationController::compressMipmappedRgbaToDxt1(const unsigned char* rgba, int w, int h, int levels,
                                                           unsigned char* out, void (*between)(void*), void* ctx)
{
    // Packing takes about a microsecond a block: a band of about 2,048
    // pixels (128 blocks) is a fraction of a millisecond, so the
    // controller's check between bands finds it past its 0.01 s by little.
    const int bandPixels = 2048;
    for (int l = 0; l <= levels; ++l)
    {
        const int lw = w >> l, lh = h >> l;
        const unsigned char* src = rgba + levelOffset(w, h, l, 8);
        unsigned char* dst = out + levelOffset(w, h, l, 1);
        const int bandRows = lw > 0 ? std::max(4, (bandPixels / lw) & ~3) : 4;
        // Bands only where they cut between whole rows of blocks.
        if (lh % 4 != 0 || lw % 4 != 0 || lh <= bandRows)
        {
            compressRgbaToDXT1(src, lw, lh, dst);
            if (between)
                between(ctx);
            continue;
        }
        for (int y = 0; y < lh; y += bandRows)
        {
            const int rows = std::min(bandRows, lh - y);
            compressRgbaToDXT1(src + 4LL * lw * y, lw, rows, dst + (long long)lw * y / 2);
            if (between)
                between(ctx);
        }
    }
}
