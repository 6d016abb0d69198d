#include "engine/render/GCTexture.h"

#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/MemoryTracker.h"
#include "engine/render/Bitmap.h"

#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

// --- Tile converters ---------------------------------------------------------------

namespace {

struct TileShape
{
    int w, h, bytes;
};

TileShape tileShape(int gxFormat)
{
    switch (gxFormat)
    {
    case GFX_TF_RGBA8:
        return {4, 4, 64};
    case GFX_TF_C8:
        return {8, 4, 32};
    case GFX_TF_CMPR:
        return {8, 8, 32};
    default: // 16-bit formats
        return {4, 4, 32};
    }
}

// A private copy of the source when the conversion cannot run in place.
const unsigned char* sourceFor(unsigned char* dst, const unsigned char* src, long long bytes,
                               std::vector<unsigned char>& keep)
{
    if (dst != src)
        return src;
    keep.assign(src, src + bytes);
    return keep.data();
}

bool fitsTiles(int w, int h, const TileShape& t)
{
    return w % t.w == 0 && h % t.h == 0;
}

// A band's bytes into the image, 16 at a time: the band is whole tiles of
// 32 or 64 bytes.
inline void copyBand(unsigned char* dst, const unsigned char* band, size_t bytes)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(band + i)));
#endif
    if (i < bytes)
        std::memcpy(dst + i, band + i, bytes - i);
}

// Converts between a linear image and its tiles one band (a row of tiles) at
// a time; a band is read whole before it is written, so dst may be src. When
// the image does not fill whole tiles the two forms differ in size, and a
// conversion in place works from a private copy of the source.
// move(tile, tx, ty, from) moves the texels of tile (tx, ty) between the band,
// where tile points, and the linear image: read from `from` when tiling,
// written to dst otherwise.
template <bool ToTiles, class MoveTile>
void convertBands(unsigned char* dst, const unsigned char* src, int tilesX, int tilesY, int tileBytes,
                  long long linearBytes, bool wholeTiles, MoveTile move)
{
    size_t bandBytes = size_t(tilesX) * size_t(tileBytes);
    std::vector<unsigned char> keep;
    if (!wholeTiles)
        src = sourceFor(dst, src, ToTiles ? linearBytes : (long long)bandBytes * tilesY, keep);
    std::vector<unsigned char> band(bandBytes);
    for (int ty = 0; ty < tilesY; ++ty)
    {
        // Whole tiles write every byte of the band, which starts empty;
        // only the texels past a picture's edge are left as zeros.
        if (ToTiles && !wholeTiles)
            std::fill(band.begin(), band.end(), 0);
        else if (!ToTiles)
            std::memcpy(band.data(), src + size_t(ty) * bandBytes, bandBytes);
        for (int tx = 0; tx < tilesX; ++tx)
            move(band.data() + size_t(tx) * size_t(tileBytes), tx, ty, src);
        if (ToTiles)
            copyBand(dst + size_t(ty) * bandBytes, band.data(), bandBytes);
    }
}

// Texels of size bpp into tiles of the given shape or out of them.
template <bool ToTiles>
void texelTiles(unsigned char* dst, const unsigned char* src, int w, int h, int bpp, const TileShape& t)
{
    if (w <= 0 || h <= 0)
        return;
    int tilesX = (w + t.w - 1) / t.w, tilesY = (h + t.h - 1) / t.h;
    auto move = [&](unsigned char* tile, int tx, int ty, const unsigned char* from) {
        int x0 = tx * t.w;
        int n = w - x0 < t.w ? w - x0 : t.w;
        for (int r = 0; r < t.h; ++r)
        {
            int y = ty * t.h + r;
            if (y >= h)
                break;
            long long at = ((long long)y * w + x0) * bpp;
            unsigned char* row = tile + r * t.w * bpp;
            if (ToTiles)
                std::memcpy(row, from + at, size_t(n) * size_t(bpp));
            else
                std::memcpy(dst + at, row, size_t(n) * size_t(bpp));
        }
    };
    convertBands<ToTiles>(dst, src, tilesX, tilesY, t.bytes, (long long)w * h * bpp, fitsTiles(w, h, t), move);
}

// One whole 4 x 4 tile of RGBA8 texels (rows `stride` bytes apart) into its
// tiled form: the (A, R) pairs of the 16 texels, then their (G, B) pairs.
// Texture uploads of a level's first frame go through here, a tile at a
// time rather than a texel at a time.
inline void tileRgba8(unsigned char* tile, const unsigned char* texels, size_t stride)
{
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi32(0xFF);
    for (int r = 0; r < 4; r += 2)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + size_t(r) * stride));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + size_t(r + 1) * stride));
        // Each texel R | G << 8 | B << 16 | A << 24 becomes the 16-bit
        // A | R << 8 and G | B << 8, sign-extended so that the signed pack
        // keeps their bits.
        auto ar = [&](__m128i v) {
            const __m128i pair = _mm_or_si128(_mm_srli_epi32(v, 24), _mm_slli_epi32(_mm_and_si128(v, low), 8));
            return _mm_srai_epi32(_mm_slli_epi32(pair, 16), 16);
        };
        auto gb = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 8), 16); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tile + 8 * r), _mm_packs_epi32(ar(a), ar(b)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tile + 32 + 8 * r), _mm_packs_epi32(gb(a), gb(b)));
    }
#else
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const unsigned char* p = texels + size_t(r) * stride + 4 * c;
            unsigned char* ar = tile + 2 * (r * 4 + c);
            unsigned char* gb = ar + 32;
            ar[0] = p[3], ar[1] = p[0], gb[0] = p[1], gb[1] = p[2];
        }
#endif
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
// The same with one byte shuffle a row: a row's four texels become its
// (A, R) pairs and its (G, B) pairs, and two rows' halves are joined.
[[gnu::target("ssse3")]] inline void tileRgba8Shuffled(unsigned char* tile, const unsigned char* texels, size_t stride)
{
    const __m128i order = _mm_setr_epi8(3, 0, 7, 4, 11, 8, 15, 12, 1, 2, 5, 6, 9, 10, 13, 14);
    for (int r = 0; r < 4; r += 2)
    {
        const __m128i a = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + size_t(r) * stride)), order);
        const __m128i b = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + size_t(r + 1) * stride)), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tile + 8 * r), _mm_unpacklo_epi64(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tile + 32 + 8 * r), _mm_unpackhi_epi64(a, b));
    }
}
#define GC_TILE_SHUFFLED 1
#endif

// A band of whole tiles: the tilesX tiles of four rows of texels (rows
// `stride` bytes apart) into band.
void tileRgba8Band(unsigned char* band, const unsigned char* rows, int tilesX, size_t stride)
{
    for (int tx = 0; tx < tilesX; ++tx)
        tileRgba8(band + 64 * size_t(tx), rows + 16 * size_t(tx), stride);
}

#if defined(GC_TILE_SHUFFLED)
[[gnu::target("ssse3")]] void tileRgba8BandShuffled(unsigned char* band, const unsigned char* rows, int tilesX,
                                                     size_t stride)
{
    for (int tx = 0; tx < tilesX; ++tx)
        tileRgba8Shuffled(band + 64 * size_t(tx), rows + 16 * size_t(tx), stride);
}
#endif

// Whether the bytes of the two ranges meet.
bool overlaps(const unsigned char* a, const unsigned char* b, size_t bytes)
{
    return a < b + bytes && b < a + bytes;
}

// A whole picture of tilesX x tilesY tiles, band by band. A band's tiles
// take the bytes of its four rows: in place, each band is tiled into
// scratch (bandBytes), read whole before it is written back; into memory of
// its own, straight to its place.
template <void (*TileBand)(unsigned char*, const unsigned char*, int, size_t)>
void tileRgba8Bands(unsigned char* dst, const unsigned char* src, int tilesX, int tilesY, size_t stride,
                    unsigned char* scratch)
{
    const size_t bandBytes = size_t(tilesX) * 64;
    const bool inPlace = overlaps(dst, src, bandBytes * size_t(tilesY));
    for (int ty = 0; ty < tilesY; ++ty)
    {
        unsigned char* out = dst + size_t(ty) * bandBytes;
        TileBand(inPlace ? scratch : out, src + size_t(ty) * bandBytes, tilesX, stride);
        if (inPlace)
            copyBand(out, scratch, bandBytes);
    }
}

#if defined(GC_TILE_SHUFFLED)
// The same two tiles at a time: a 32-byte row holds a row of both, each
// half shuffled as above, and the halves' pairs of rows are joined across.
// The band goes back 128 bytes a step.
[[gnu::target("avx2")]] void tileRgba8BandsWide(unsigned char* dst, const unsigned char* src, int tilesX, int tilesY,
                                                 size_t stride, unsigned char* scratch)
{
    const __m256i order = _mm256_setr_epi8(3, 0, 7, 4, 11, 8, 15, 12, 1, 2, 5, 6, 9, 10, 13, 14, 3, 0, 7, 4, 11, 8, 15,
                                           12, 1, 2, 5, 6, 9, 10, 13, 14);
    const size_t bandBytes = size_t(tilesX) * 64;
    const bool inPlace = overlaps(dst, src, bandBytes * size_t(tilesY));
    for (int ty = 0; ty < tilesY; ++ty)
    {
        unsigned char* out = dst + size_t(ty) * bandBytes;
        unsigned char* band = inPlace ? scratch : out;
        const unsigned char* rows = src + size_t(ty) * bandBytes;
        int tx = 0;
        for (; tx + 2 <= tilesX; tx += 2)
        {
            const unsigned char* at = rows + 16 * size_t(tx);
            const __m256i r0 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), order);
            const __m256i r1 =
                _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + stride)), order);
            const __m256i r2 =
                _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * stride)), order);
            const __m256i r3 =
                _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 3 * stride)), order);
            const __m256i ar01 = _mm256_unpacklo_epi64(r0, r1), ar23 = _mm256_unpacklo_epi64(r2, r3);
            const __m256i gb01 = _mm256_unpackhi_epi64(r0, r1), gb23 = _mm256_unpackhi_epi64(r2, r3);
            __m256i* t = reinterpret_cast<__m256i*>(band + 64 * size_t(tx));
            _mm256_storeu_si256(t, _mm256_permute2x128_si256(ar01, ar23, 0x20));
            _mm256_storeu_si256(t + 1, _mm256_permute2x128_si256(gb01, gb23, 0x20));
            _mm256_storeu_si256(t + 2, _mm256_permute2x128_si256(ar01, ar23, 0x31));
            _mm256_storeu_si256(t + 3, _mm256_permute2x128_si256(gb01, gb23, 0x31));
        }
        if (tx < tilesX)
            tileRgba8Shuffled(band + 64 * size_t(tx), rows + 16 * size_t(tx), stride);
        if (!inPlace)
            continue;
        // Whole tiles: the band is a multiple of 64 bytes.
        size_t i = 0;
        for (; i + 128 <= bandBytes; i += 128)
        {
            const __m256i* from = reinterpret_cast<const __m256i*>(scratch + i);
            __m256i* to = reinterpret_cast<__m256i*>(out + i);
            const __m256i a = _mm256_loadu_si256(from), b = _mm256_loadu_si256(from + 1);
            const __m256i c = _mm256_loadu_si256(from + 2), d = _mm256_loadu_si256(from + 3);
            _mm256_storeu_si256(to, a);
            _mm256_storeu_si256(to + 1, b);
            _mm256_storeu_si256(to + 2, c);
            _mm256_storeu_si256(to + 3, d);
        }
        for (; i < bandBytes; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch + i)));
    }
}
#endif

using TileRgba8Bands = void (*)(unsigned char*, const unsigned char*, int, int, size_t, unsigned char*);

// The tiler of whole pictures this processor runs best; all give the same
// bytes.
TileRgba8Bands wholeTilesRgba8()
{
#if defined(GC_TILE_SHUFFLED)
    static const TileRgba8Bands best = __builtin_cpu_supports("avx2")    ? &tileRgba8BandsWide
                                       : __builtin_cpu_supports("ssse3") ? &tileRgba8Bands<tileRgba8BandShuffled>
                                                                         : &tileRgba8Bands<tileRgba8Band>;
    return best;
#else
    return &tileRgba8Bands<tileRgba8Band>;
#endif
}

// RGBA8 texels into tiles or out of them: a tile holds the (A, R) pairs of
// its 16 texels, then their (G, B) pairs.
template <bool ToTiles>
void rgba8Tiles(unsigned char* dst, const unsigned char* src, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    TileShape t = tileShape(GFX_TF_RGBA8);
    int tilesX = (w + 3) / 4, tilesY = (h + 3) / 4;
    if (ToTiles && fitsTiles(w, h, t))
    {
        // Whole tiles a band at a time (dst may be src: then each band goes
        // through scratch).
        const size_t bandBytes = size_t(tilesX) * size_t(t.bytes);
        std::unique_ptr<unsigned char[]> scratch(
            overlaps(dst, src, bandBytes * size_t(tilesY)) ? new unsigned char[bandBytes] : nullptr);
        wholeTilesRgba8()(dst, src, tilesX, tilesY, size_t(w) * 4, scratch.get());
        return;
    }
    auto move = [&](unsigned char* tile, int tx, int ty, const unsigned char* from) {
        if (ToTiles && tx * 4 + 4 <= w && ty * 4 + 4 <= h)
        {
            tileRgba8(tile, from + ((long long)ty * 4 * w + tx * 4) * 4, size_t(w) * 4);
            return;
        }
        for (int r = 0; r < 4; ++r)
        {
            int y = ty * 4 + r;
            if (y >= h)
                break;
            for (int c = 0; c < 4; ++c)
            {
                int x = tx * 4 + c;
                if (x >= w)
                    break;
                long long at = ((long long)y * w + x) * 4;
                int i = r * 4 + c;
                unsigned char* ar = tile + 2 * i;
                unsigned char* gb = tile + 32 + 2 * i;
                if (ToTiles)
                {
                    const unsigned char* p = from + at;
                    ar[0] = p[3], ar[1] = p[0], gb[0] = p[1], gb[1] = p[2];
                }
                else
                {
                    unsigned char* p = dst + at;
                    p[3] = ar[0], p[0] = ar[1], p[1] = gb[0], p[2] = gb[1];
                }
            }
        }
    };
    convertBands<ToTiles>(dst, src, tilesX, tilesY, t.bytes, (long long)w * h * 4, fitsTiles(w, h, t), move);
}

} // namespace

long long gcnTiledSize(int gxFormat, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    TileShape t = tileShape(gxFormat);
    return (long long)((width + t.w - 1) / t.w) * ((height + t.h - 1) / t.h) * t.bytes;
}

void gcnSwizzleInsituRGBxTexture(unsigned char* dst, const unsigned char* src, int width, int height)
{
    rgba8Tiles<true>(dst, src, width, height);
}

void gcnUnSwizzleRGBA8(unsigned char* dst, const unsigned char* src, int width, int height)
{
    rgba8Tiles<false>(dst, src, width, height);
}

void gcnSwizzlePAL8_RGBA8(unsigned char* dst, const unsigned char* src, int width, int height)
{
    texelTiles<true>(dst, src, width, height, 1, tileShape(GFX_TF_C8));
}

void gcnUnSwizzlePAL8_RGBA8(unsigned char* dst, const unsigned char* src, int width, int height)
{
    texelTiles<false>(dst, src, width, height, 1, tileShape(GFX_TF_C8));
}

void gcnSwizzle16(unsigned char* dst, const unsigned char* src, int width, int height)
{
    texelTiles<true>(dst, src, width, height, 2, tileShape(GFX_TF_IA8));
}

void gcnUntileCMPRBlock(unsigned char* b)
{
    // Both end points byte-swapped, and the four 2-bit codes of each index
    // byte in reverse order: all eight bytes in two words at once.
    uint32_t ends, codes;
    std::memcpy(&ends, b, 4);
    std::memcpy(&codes, b + 4, 4);
    ends = ((ends & 0x00FF00FFu) << 8) | ((ends >> 8) & 0x00FF00FFu);
    codes = ((codes & 0x03030303u) << 6) | ((codes & 0x0C0C0C0Cu) << 2) | ((codes >> 2) & 0x0C0C0C0Cu) |
            ((codes >> 6) & 0x03030303u);
    std::memcpy(b, &ends, 4);
    std::memcpy(b + 4, &codes, 4);
}

void pack32ByteTile(unsigned char* dst, const unsigned char* b0, const unsigned char* b1, const unsigned char* b2,
                    const unsigned char* b3)
{
    const unsigned char* blocks[4] = {b0, b1, b2, b3};
    for (int k = 0; k < 4; ++k)
    {
        unsigned char* o = dst + 8 * k;
        if (blocks[k])
        {
            std::memcpy(o, blocks[k], 8);
            gcnUntileCMPRBlock(o);
        }
        else
            std::memset(o, 0, 8);
    }
}

namespace {
// DXT1 blocks into tiles of 2 x 2 blocks or out of them.
template <bool ToTiles>
void s3Tiles(unsigned char* dst, const unsigned char* src, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    int bw = (width + 3) / 4, bh = (height + 3) / 4;
    int tilesX = (bw + 1) / 2, tilesY = (bh + 1) / 2;
    bool even = bw % 2 == 0 && bh % 2 == 0;
    auto move = [&](unsigned char* tile, int tx, int ty, const unsigned char* from) {
        const unsigned char* b[4];
        for (int k = 0; k < 4; ++k)
        {
            int bx = 2 * tx + (k & 1), by = 2 * ty + (k >> 1);
            bool inside = bx < bw && by < bh;
            if (ToTiles)
                b[k] = inside ? from + ((long long)by * bw + bx) * 8 : nullptr;
            else if (inside)
            {
                unsigned char* o = dst + ((long long)by * bw + bx) * 8;
                std::memcpy(o, tile + 8 * k, 8);
                gcnUntileCMPRBlock(o);
            }
        }
        if (ToTiles)
            pack32ByteTile(tile, b[0], b[1], b[2], b[3]);
    };
    convertBands<ToTiles>(dst, src, tilesX, tilesY, 32, (long long)bw * bh * 8, even, move);
}
} // namespace

void gcnSwizzleS3Texture(unsigned char* dst, const unsigned char* src, int width, int height)
{
    s3Tiles<true>(dst, src, width, height);
}

void gcnSwizzleInsituS3Texture(unsigned char* dst, const unsigned char* src, int width, int height)
{
    s3Tiles<true>(dst, src, width, height);
}

void gcnUnSwizzleS3Texture(unsigned char* dst, const unsigned char* src, int width, int height)
{
    s3Tiles<false>(dst, src, width, height);
}

void gcnUploadPal8RGBA8(eGCNativeTexture* native, unsigned char* palette, const unsigned char* image, long long size,
                        int width, int height, int format)
{
    if (size >= gcnTiledSize(GFX_TF_C8, width, height))
        gcnSwizzlePAL8_RGBA8(native->gxImage, image, width, height);
    if (format == eBitmap::PAL8_RGBX8)
        for (int i = 0; i < 256; ++i)
            palette[4 * i + 3] = 255;
    for (int i = 0; i < 256; ++i)
    {
        const unsigned char* c = palette + 4 * i;
        gfxStoreBE16(native->tlutData[0] + 2 * i, uint16_t(c[1] << 8 | c[0]));
        gfxStoreBE16(native->tlutData[1] + 2 * i, uint16_t(c[3] << 8 | c[2]));
    }
}

// --- Upload and unload -------------------------------------------------------------

namespace {

// Tiled offsets of levels 0..levels and the total.
long long tiledLayout(int gxFormat, int w, int h, int levels, long long* offsets)
{
    long long at = 0;
    for (int k = 0; k <= levels; ++k)
    {
        int lw = w >> k, lh = h >> k;
        if (offsets)
            offsets[k] = at;
        at += gcnTiledSize(gxFormat, lw < 1 ? 1 : lw, lh < 1 ? 1 : lh);
    }
    return at;
}

// True when the tiled form of every level sits exactly where its linear
// form is, so the image can be reordered in place.
bool sameLayout(const eBitmap* b, int gxFormat, int levels)
{
    long long tiled[eBitmap::MAX_MIP_LEVELS + 1];
    long long total = tiledLayout(gxFormat, b->width, b->height, levels, tiled);
    if (b->width != b->storedWidth || b->height != b->storedHeight)
        return false;
    for (int k = 0; k <= levels; ++k)
        if (tiled[k] != b->getLevelOffset(k) || gcnTiledSize(gxFormat, b->width >> k, b->height >> k) != b->getLevelSize(k))
            return false;
    return total <= b->getImageSize() + (levels > 0 ? b->mipDataSize : 0);
}

void setLod(gfxTexObj* obj, int maxLevel)
{
    gfxInitTexObjLOD(obj, GFX_LIN_MIP_LIN, GFX_LINEAR, 0.0f, float(maxLevel), 0.0f, false, false, GFX_ANISO_1);
}

// Tiles levels 0..levels of a bitmap's linear image into dst.
void tileLevels(const eBitmap* b, int gxFormat, unsigned char* dst, int levels)
{
    long long tiled[eBitmap::MAX_MIP_LEVELS + 1];
    tiledLayout(gxFormat, b->width, b->height, levels, tiled);
    for (int k = 0; k <= levels; ++k)
    {
        int w = b->width >> k, h = b->height >> k;
        const unsigned char* src = b->image + b->getLevelOffset(k);
        unsigned char* out = dst + tiled[k];
        if (gxFormat == GFX_TF_RGBA8)
            gcnSwizzleInsituRGBxTexture(out, src, w, h);
        else if (gxFormat == GFX_TF_C8)
            gcnSwizzlePAL8_RGBA8(out, src, w, h);
        else
            gcnSwizzleInsituS3Texture(out, src, w, h);
    }
}

void untileLevels(const eBitmap* b, int gxFormat, const unsigned char* src, unsigned char* dst, int levels)
{
    long long tiled[eBitmap::MAX_MIP_LEVELS + 1];
    tiledLayout(gxFormat, b->width, b->height, levels, tiled);
    for (int k = 0; k <= levels; ++k)
    {
        int w = b->width >> k, h = b->height >> k;
        unsigned char* out = dst + b->getLevelOffset(k);
        const unsigned char* in = src + tiled[k];
        if (gxFormat == GFX_TF_RGBA8)
            gcnUnSwizzleRGBA8(out, in, w, h);
        else if (gxFormat == GFX_TF_C8)
            gcnUnSwizzlePAL8_RGBA8(out, in, w, h);
        else
            gcnUnSwizzleS3Texture(out, in, w, h);
    }
}

int gxFormatOf(const eBitmap* b)
{
    if (b->format == eBitmap::DXT1)
        return GFX_TF_CMPR;
    if (b->hasPalette())
        return GFX_TF_C8;
    return GFX_TF_RGBA8;
}

// Tiles the bitmap's image for the graphics processor: in place when the
// layouts allow it and the copy is not wanted, else into a new buffer, which
// replaces the linear image unless the bitmap keeps both.
void placeTiles(eBitmap* b, eGCNativeTexture* native, int levels, bool keepLinear)
{
    int gxFormat = gxFormatOf(b);
    long long total = tiledLayout(gxFormat, b->width, b->height, levels, nullptr);
    native->levels = levels;
    native->gxImageSize = total;
    if (!keepLinear && sameLayout(b, gxFormat, levels))
    {
        tileLevels(b, gxFormat, b->image, levels);
        native->gxImage = b->image;
        native->separateImage = false;
        native->gxImageSize = b->getImageSize() + (levels > 0 ? b->mipDataSize : 0);
        return;
    }
    unsigned char* dst = eBitmap::allocBuffer(total);
    std::memset(dst, 0, size_t(total));
    tileLevels(b, gxFormat, dst, levels);
    native->gxImage = dst;
    native->separateImage = keepLinear;
    if (!keepLinear)
        b->setImage(dst);
}

// Sets the alpha byte of n RGBA texels to 255, four texels at a time.
void setOpaqueNarrow(unsigned char* texels, long long n)
{
    long long i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4)
    {
        __m128i* p = reinterpret_cast<__m128i*>(texels + 4 * i);
        _mm_storeu_si128(p, _mm_or_si128(_mm_loadu_si128(p), alpha));
    }
#endif
    for (; i < n; ++i)
        texels[4 * i + 3] = 255;
}

#if defined(GC_TILE_SHUFFLED)
// The same sixteen texels a step.
[[gnu::target("avx2")]] void setOpaqueWide(unsigned char* texels, long long n)
{
    long long i = 0;
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    for (; i + 16 <= n; i += 16)
    {
        __m256i* p = reinterpret_cast<__m256i*>(texels + 4 * i);
        const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1);
        _mm256_storeu_si256(p, _mm256_or_si256(a, alpha));
        _mm256_storeu_si256(p + 1, _mm256_or_si256(b, alpha));
    }
    for (; i < n; ++i)
        texels[4 * i + 3] = 255;
}
#endif

void setOpaque(unsigned char* texels, long long n)
{
#if defined(GC_TILE_SHUFFLED)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
    {
        setOpaqueWide(texels, n);
        return;
    }
#endif
    setOpaqueNarrow(texels, n);
}

const char* nameOf(const eBitmap* b)
{
    return b->name.c_str();
}

// Sizes the processor takes (1 to 1024 texels a side).
enum
{
    MAX_GX_EXTEND = 1024
};

// The sizes must fit the stored pixels and reach the smallest texture the
// format takes (a bitmap whose pixels could not be resampled up to it is
// refused rather than sampled past its buffer).
void checkHolds(const eBitmap* b, int minWidth, int minHeight)
{
    if ((long long)b->width * b->height > (long long)b->storedWidth * b->storedHeight || b->width < minWidth ||
        b->height < minHeight || b->width > MAX_GX_EXTEND || b->height > MAX_GX_EXTEND)
        errorf("%s: invalid texture size (%ix%i)", nameOf(b), b->width, b->height);
}

} // namespace

void eBitmap::upload()
{
    if (nativeTexture || (width == 0 && height == 0))
        return;
    if (reinterpret_cast<uintptr_t>(image) % 32 != 0)
        errorf("%s: _image not properly aligned.", name.c_str());
    if (alphaSubBitmap && reinterpret_cast<uintptr_t>(alphaSubBitmap->image) % 32 != 0)
        errorf("%s: alphaSubBitmap _image not properly aligned.", name.c_str());
    bool dynRW = isDynamicReadWrite();

    if (format == DXT1)
    {
        static eMemoryTracker::Entry* scope = nullptr;
        eMemoryTracker::push("eBitmap::upload-DXT1", scope);
        if (width < 8 || height < 8)
            errorf("%s: at least 8x8 required (got %ix%i)", name.c_str(), width, height);
        if (width > MAX_GX_EXTEND || height > MAX_GX_EXTEND)
            errorf("%s: invalid texture size (%ix%i)", name.c_str(), width, height);
        checkHolds(this, 8, 8);
        if (!image)
        {
            eMemoryTracker::pop();
            return;
        }
        eBitmap* alpha = alphaSubBitmap;
        bool withAlpha = alpha && alpha != this && alpha->format == DXT1 && alpha->image && alpha->width >= 8 &&
                         alpha->height >= 8 && alpha->width <= MAX_GX_EXTEND && alpha->height <= MAX_GX_EXTEND &&
                         (long long)alpha->width * alpha->height <= (long long)alpha->storedWidth * alpha->storedHeight;
        eGCNativeTexture* native = static_cast<eGCNativeTexture*>(OSMemFastAlloc(sizeof(eGCNativeTexture)));
        std::memset(native, 0, sizeof *native);
        native->serial = gcnNextTextureSerial();
        int levels = usableMipCount();
        placeTiles(this, native, levels, dynRW);
        native->numTexObjs = withAlpha ? 2 : 1;
        bool mip = !mipmapsDisabled && levels > 0;
        gfxInitTexObj(&native->texObj[0], native->gxImage, uint16_t(width), uint16_t(height), GFX_TF_CMPR, GFX_CLAMP,
                      GFX_CLAMP, mip);
        if (mip)
            setLod(&native->texObj[0], levels);
        if (withAlpha)
        {
            // The sub-bitmap keeps its own linear image; its tiles go to a
            // buffer of the record.
            int alphaLevels = alpha->usableMipCount();
            long long size = tiledLayout(GFX_TF_CMPR, alpha->width, alpha->height, alphaLevels, nullptr);
            native->gxAlphaImage = allocBuffer(size);
            std::memset(native->gxAlphaImage, 0, size_t(size));
            tileLevels(alpha, GFX_TF_CMPR, native->gxAlphaImage, alphaLevels);
            bool alphaMip = !alpha->mipmapsDisabled;
            gfxInitTexObj(&native->texObj[1], native->gxAlphaImage, uint16_t(alpha->width), uint16_t(alpha->height),
                          GFX_TF_CMPR, GFX_CLAMP, GFX_CLAMP, alphaMip);
            if (alphaMip)
                setLod(&native->texObj[1], alphaLevels);
        }
        nativeTexture = native;
        uploaded = true;
        eMemoryTracker::pop();
        return;
    }

    if (hasPalette())
    {
        static eMemoryTracker::Entry* scope = nullptr;
        eMemoryTracker::push("eBitmap::upload-PAL", scope);
        if (width < 8 || height < 4)
            scale(width > 8 ? width : 8, height > 4 ? height : 4, nullptr);
        if (width > MAX_GX_EXTEND || height > MAX_GX_EXTEND)
        {
            warningf("WARNING: %s: %ix%i is larger than a texture can be; resampled.\n", name.c_str(), width, height);
            scale(width > MAX_GX_EXTEND ? MAX_GX_EXTEND : width, height > MAX_GX_EXTEND ? MAX_GX_EXTEND : height,
                  nullptr);
        }
        checkHolds(this, 8, 4);
        if (!image)
        {
            eMemoryTracker::pop();
            return;
        }
        if (!palette)
        {
            palette = allocBuffer(PALETTE_SIZE);
            std::memset(palette, 0, PALETTE_SIZE);
        }
        eGCNativeTexture* native = static_cast<eGCNativeTexture*>(OSMemFastAlloc(sizeof(eGCNativeTexture)));
        std::memset(native, 0, sizeof *native);
        native->serial = gcnNextTextureSerial();
        int levels = mipmapsDisabled ? 0 : usableMipCount();
        long long total = tiledLayout(GFX_TF_C8, width, height, levels, nullptr);
        native->gxImage = allocBuffer(total);
        std::memset(native->gxImage, 0, size_t(total));
        native->gxImageSize = total;
        native->levels = levels;
        native->separateImage = dynRW;
        tileLevels(this, GFX_TF_C8, native->gxImage, levels);
        gcnUploadPal8RGBA8(native, palette, image, 0, width, height, format);
        if (!dynRW)
        {
            freeBuffer(image);
            freeBuffer(palette);
            image = native->gxImage;
        }
        gfxInitTlutObj(&native->tlut[0], native->tlutData[0], GFX_TL_IA8, 256);
        gfxInitTlutObj(&native->tlut[1], native->tlutData[1], GFX_TL_IA8, 256);
        native->numTexObjs = 2;
        bool mip = !mipmapsDisabled;
        for (int i = 0; i < 2; ++i)
        {
            gfxInitTexObjCI(&native->texObj[i], native->gxImage, uint16_t(width), uint16_t(height), GFX_TF_C8, GFX_CLAMP,
                            GFX_CLAMP, mip, uint32_t(i));
            if (mip)
                setLod(&native->texObj[i], levels);
        }
        nativeTexture = native;
        uploaded = true;
        eMemoryTracker::pop();
        return;
    }

    static eMemoryTracker::Entry* scope = nullptr;
    eMemoryTracker::push("eBitmap::upload-RGBx", scope);
    if (format != RGBA8 && format != RGB8 && format != RGBX8 && format != RGBA8_SWIZZLED && format != RGBX8_SWIZZLED)
    {
        // Nothing of this kind can be sampled (a DDS file, an unknown format).
        eMemoryTracker::pop();
        return;
    }
    if (width < 4 || height < 4)
        scale(width > 4 ? width : 4, height > 4 ? height : 4, nullptr);
    if (width > MAX_GX_EXTEND || height > MAX_GX_EXTEND)
    {
        warningf("WARNING: %s: %ix%i is larger than a texture can be; resampled.\n", name.c_str(), width, height);
        scale(width > MAX_GX_EXTEND ? MAX_GX_EXTEND : width, height > MAX_GX_EXTEND ? MAX_GX_EXTEND : height, nullptr);
    }
    if (format == RGB8)
        convertTo(RGBX8);
    checkHolds(this, 4, 4);
    if (!image)
    {
        eMemoryTracker::pop();
        return;
    }
    if (format == RGBX8)
        setOpaque(image, (long long)width * height);
    eGCNativeTexture* native = static_cast<eGCNativeTexture*>(OSMemFastAlloc(sizeof(eGCNativeTexture)));
    std::memset(native, 0, sizeof *native);
        native->serial = gcnNextTextureSerial();
    int levels = usableMipCount();
    if (format == RGBA8_SWIZZLED || format == RGBX8_SWIZZLED)
    {
        // Already in tile order.
        native->gxImage = image;
        native->gxImageSize = getImageSize() + (levels > 0 ? mipDataSize : 0);
        native->levels = levels;
    }
    else
        placeTiles(this, native, levels, dynRW);
    native->numTexObjs = 1;
    bool mip = !mipmapsDisabled && levels > 0;
    gfxInitTexObj(&native->texObj[0], native->gxImage, uint16_t(width), uint16_t(height), GFX_TF_RGBA8, GFX_CLAMP,
                  GFX_CLAMP, mip);
    if (mip)
        setLod(&native->texObj[0], levels);
    nativeTexture = native;
    uploaded = true;
    eMemoryTracker::pop();
}

void eBitmap::unload()
{
    eGCNativeTexture* native = nativeTexture;
    if (!native)
        return;
    freeBuffer(native->gxAlphaImage);
    if (native->separateImage)
        freeBuffer(native->gxImage);
    else if (g_isKillingBitmap)
        freeBuffer(image);
    else if (format != RGBA8_SWIZZLED && format != RGBX8_SWIZZLED)
    {
        // Back to linear order, every level that was tiled; mip fields that
        // promised more levels than were tiled are dropped.
        int levels = native->levels;
        if (levels < mipLevelCount)
        {
            mipLevelCount = levels;
            mipDataSize = levels > 0 ? int(getLevelOffset(levels) + getLevelSize(levels) - getImageSize()) : 0;
        }
        long long total = getImageSize() + (mipLevelCount > 0 ? mipDataSize : 0);
        unsigned char* linear = allocBuffer(total);
        if (linear)
            std::memset(linear, 0, size_t(total));
        int gxFormat = gxFormatOf(this);
        if (hasPalette())
        {
            palette = allocBuffer(PALETTE_SIZE);
            for (int i = 0; i < 256; ++i)
            {
                const uint8_t* t0 = native->tlutData[0] + 2 * i;
                const uint8_t* t1 = native->tlutData[1] + 2 * i;
                palette[4 * i] = t0[1];
                palette[4 * i + 1] = t0[0];
                palette[4 * i + 2] = t1[1];
                palette[4 * i + 3] = t1[0];
            }
        }
        if (linear)
            untileLevels(this, gxFormat, image, linear, levels);
        freeBuffer(image);
        image = linear;
    }
    OSMemFastFree(native);
    nativeTexture = nullptr;
    uploaded = false;
}

void eBitmap::endEdit()
{
    eGCNativeTexture* native = nativeTexture;
    if (uploaded && native && native->separateImage && image)
    {
        if (format == DXT1)
            tileLevels(this, GFX_TF_CMPR, native->gxImage, native->levels);
        else if (hasPalette())
        {
            tileLevels(this, GFX_TF_C8, native->gxImage, native->levels);
            if (palette)
                gcnUploadPal8RGBA8(native, palette, image, 0, width, height, format);
        }
        else if (format != RGBA8_SWIZZLED && format != RGBX8_SWIZZLED)
        {
            if (format == RGBX8)
                for (long long i = 0, n = (long long)width * height; i < n; ++i)
                    image[4 * i + 3] = 255;
            tileLevels(this, GFX_TF_RGBA8, native->gxImage, 0);
        }
        uploaded = true;
    }
    editing = false;
}

unsigned int gcnNextTextureSerial()
{
    static unsigned int next = 0;
    return ++next;
}
