// Texture objects, palettes, the tiled texel formats and sampling.
#include "platform/gfx/gfxSample.h"

#include "platform/os/os.h"

#if GFX_WIDE_KERNELS
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>

namespace gfxi {

namespace {

struct FmtInfo
{
    uint8_t tileW, tileH, tileBytes, bits;
};

inline int log2Tile(int v)
{
    return v == 8 ? 3 : 2;
}

bool fmtInfo(int fmt, FmtInfo& f)
{
    switch (fmt)
    {
    case GFX_TF_I4:
    case GFX_TF_C4:
    case GFX_TF_CMPR: f = {8, 8, 32, 4}; return true;
    case GFX_TF_I8:
    case GFX_TF_IA4:
    case GFX_TF_C8: f = {8, 4, 32, 8}; return true;
    case GFX_TF_IA8:
    case GFX_TF_RGB565:
    case GFX_TF_RGB5A3: f = {4, 4, 32, 16}; return true;
    case GFX_TF_RGBA8: f = {4, 4, 64, 32}; return true;
    default: return false;
    }
}

uint32_t levelBytes(const FmtInfo& f, int w, int h)
{
    uint32_t tw = uint32_t(w + f.tileW - 1) / f.tileW;
    uint32_t th = uint32_t(h + f.tileH - 1) / f.tileH;
    return tw * th * f.tileBytes;
}

// Texels of a texture decoded to 8-bit RGBA (red in the low byte), kept per
// texture like the processor's texture cache: found again when the same
// texture is loaded. An invalidation (texel memory may have been written)
// only marks the levels for checking: at their next use the texel memory is
// compared with the bytes they were decoded from, and a level decodes again
// only when those differ. A game that invalidates every frame thus keeps its
// unchanged textures decoded, and one that rewrites a texture sees the change.
// An entry no map has loaded for a while is dropped at an invalidation: the
// texture it came from may be long freed (the level that held it is gone),
// and decoded texels of freed textures would pile up with every level change.
// Memory for decoded texels, counted with the general allocations as the
// global operator new's is, but not cleared first (the operator new clears
// every block): a level is written whole before anything reads it.
struct UnclearedFree
{
    void operator()(void* p) const
    {
        if (p)
        {
            osNoteGeneralAlloc(-ptrdiff_t(malloc_usable_size(p)));
            std::free(p);
        }
    }
};

template <class T>
std::unique_ptr<T[], UnclearedFree> unclearedArray(size_t n)
{
    void* p = std::malloc(n ? n * sizeof(T) : 1);
    if (!p)
        osFatal("gfx: cannot allocate %zu bytes of decoded texels", n * sizeof(T));
    osNoteGeneralAlloc(ptrdiff_t(malloc_usable_size(p)));
    return std::unique_ptr<T[], UnclearedFree>(static_cast<T*>(p));
}

struct Decoded
{
    const uint8_t* image;
    uint8_t format, tlut;
    uint16_t width, height;
    int levels;
    uint32_t offset[11]; // start of each level in texels
    bool done[11]; // the level has been decoded
    bool check[11]; // texel memory may have changed since the level was decoded
    bool opaque[11]; // every texel of the decoded level has alpha 255
    // Both sized for every level at the first decode and written a level at a
    // time: a level is read only once decoded, so neither is cleared first.
    std::unique_ptr<uint32_t[], UnclearedFree> texels;
    std::unique_ptr<uint8_t[], UnclearedFree> source; // the texel memory the decoded levels came from
    uint32_t bytes; // texel memory of all the levels, from image on
    uint64_t lastUse; // the invalidation count when a map last loaded it
};
const size_t kCacheEntries = 256;
// How many invalidations (a game invalidates once a frame) an entry may go
// unloaded before it is dropped: some seconds of frames.
const uint64_t kIdleInvalidations = 180;

// Per texture map: the object and the start of each level, found at load.
struct MapInfo
{
    FmtInfo fmt;
    int levels;
    uint32_t offset[11];
    int w[11], h[11];
    Decoded* dec;
};
// The decoded textures, the invalidations so far, and the maps loaded now.
struct TextureCacheState
{
    std::vector<std::unique_ptr<Decoded>> cache;
    uint64_t invalidations = 0;
    MapInfo maps[GFX_MAX_TEXMAP];
    // Moves whenever decoded texels may no longer be what a prepared sampler
    // points at: an entry added or dropped, levels marked for checking or
    // decoding again.
    uint64_t epoch = 0;
    // The entry whose level 0 a copy is decoding as it writes its memory.
    Decoded* copyTarget = nullptr;
};
TextureCacheState g_textures;

inline uint8_t expand3(uint32_t v)
{
    return uint8_t((v << 5) | (v << 2) | (v >> 1));
}
inline uint8_t expand4(uint32_t v)
{
    return uint8_t((v << 4) | v);
}
inline uint8_t expand5(uint32_t v)
{
    return uint8_t((v << 3) | (v >> 2));
}
inline uint8_t expand6(uint32_t v)
{
    return uint8_t((v << 2) | (v >> 4));
}

gfxColor decode565(uint32_t v)
{
    return {expand5(v >> 11), expand6((v >> 5) & 63), expand5(v & 31), 255};
}

gfxColor decode5A3(uint32_t v)
{
    if (v & 0x8000)
        return {expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31), 255};
    return {expand4((v >> 8) & 15), expand4((v >> 4) & 15), expand4(v & 15), expand3((v >> 12) & 7)};
}

gfxColor decodeTlutEntry(int fmt, uint32_t v)
{
    switch (fmt)
    {
    case GFX_TL_IA8: return {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v >> 8)};
    case GFX_TL_RGB565: return decode565(v);
    default: return decode5A3(v);
    }
}

// Address of the byte holding texel (x, y) inside its tile, and the texel's
// index within the tile.
inline const uint8_t* tileAddr(const uint8_t* base, const FmtInfo& f, int w, int x, int y, int* inTile)
{
    int sw = log2Tile(f.tileW), sh = log2Tile(f.tileH);
    int tilesPerRow = (w + f.tileW - 1) >> sw;
    int tile = (y >> sh) * tilesPerRow + (x >> sw);
    *inTile = ((y & (f.tileH - 1)) << sw) + (x & (f.tileW - 1));
    return base + size_t(tile) * f.tileBytes;
}

gfxColor decodeAt(const uint8_t* base, int format, const FmtInfo& f, int w, int x, int y, int tlutSlot)
{
    int i;
    const uint8_t* t = tileAddr(base, f, w, x, y, &i);
    switch (format)
    {
    case GFX_TF_I4:
    {
        uint8_t b = t[i >> 1];
        uint8_t v = expand4((i & 1) ? (b & 15) : (b >> 4));
        return {v, v, v, v};
    }
    case GFX_TF_I8:
    {
        uint8_t v = t[i];
        return {v, v, v, v};
    }
    case GFX_TF_IA4:
    {
        uint8_t b = t[i];
        uint8_t v = expand4(b & 15);
        return {v, v, v, expand4(b >> 4)};
    }
    case GFX_TF_IA8: return {t[2 * i + 1], t[2 * i + 1], t[2 * i + 1], t[2 * i]};
    case GFX_TF_RGB565: return decode565(getBE16(t + 2 * i));
    case GFX_TF_RGB5A3: return decode5A3(getBE16(t + 2 * i));
    case GFX_TF_RGBA8: return {t[2 * i + 1], t[32 + 2 * i], t[32 + 2 * i + 1], t[2 * i]};
    case GFX_TF_C4:
    {
        uint8_t b = t[i >> 1];
        uint32_t index = (i & 1) ? (b & 15) : (b >> 4);
        return decodeTlutEntry(g.tlutFmt[tlutSlot], g.tlut[tlutSlot][index]);
    }
    case GFX_TF_C8: return decodeTlutEntry(g.tlutFmt[tlutSlot], g.tlut[tlutSlot][t[i]]);
    case GFX_TF_CMPR:
    {
        // Four 8-byte blocks per tile: top-left, top-right, bottom-left, bottom-right.
        int lx = x & 7, ly = y & 7;
        const uint8_t* blk = t + 8 * ((ly >> 2) * 2 + (lx >> 2));
        uint32_t c0 = getBE16(blk), c1 = getBE16(blk + 2);
        uint32_t code = (blk[4 + (ly & 3)] >> (6 - 2 * (lx & 3))) & 3;
        gfxColor a = decode565(c0), b = decode565(c1);
        switch (code)
        {
        case 0: return a;
        case 1: return b;
        case 2:
            if (c0 > c1)
                return {uint8_t((2 * a.r + b.r) / 3), uint8_t((2 * a.g + b.g) / 3), uint8_t((2 * a.b + b.b) / 3), 255};
            return {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255};
        default:
            if (c0 > c1)
                return {uint8_t((a.r + 2 * b.r) / 3), uint8_t((a.g + 2 * b.g) / 3), uint8_t((a.b + 2 * b.b) / 3), 255};
            return {0, 0, 0, 0};
        }
    }
    default: return {0, 0, 0, 0};
    }
}

inline uint32_t packTexel(gfxColor c)
{
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
}

// The texels of a level of a loaded map, decoded on first use.
// An RGBA8 level: tiles of 4 x 4 texels, 16 alpha-red pairs then 16
// green-blue pairs, to texels with red in the low byte. Whole tiles go four
// texels (one tile row) at a time; the tiles on a right or bottom edge that
// the level only partly covers, texel by texel.
// Decodes the tiles firstX .. endX - 1 of the rows of 4x4 tiles firstTile ..
// endTile - 1 and copies their bytes to the same place in copy (the texel
// memory kept to tell a later change): each tile is read once for both.
// Answers whether every texel written has alpha 255.
bool decodeRgba8Tiles(const uint8_t* base, int w, int h, uint32_t* out, int firstTile, int endTile, int firstX,
                      int endX, uint8_t* copy)
{
    const int tilesPerRow = (w + 3) >> 2;
    uint32_t alpha = 255; // the alphas written, and-ed
#ifdef __SSE2__
    __m128i alphas = _mm_set1_epi16(-1); // and-ed alpha-red pairs
#endif
    for (int ty = firstTile; ty < endTile; ++ty)
        for (int tx = firstX; tx < endX; ++tx)
        {
            const size_t at = size_t(ty * tilesPerRow + tx) * 64;
            const uint8_t* t = base + at;
            const int x0 = 4 * tx, y0 = 4 * ty;
            if (x0 + 4 > w || y0 + 4 > h)
            {
                memcpy(copy + at, t, 64);
                for (int i = 0; i < 16; ++i)
                {
                    const int x = x0 + (i & 3), y = y0 + (i >> 2);
                    if (x < w && y < h)
                    {
                        out[size_t(y) * w + x] = uint32_t(t[2 * i + 1]) | (uint32_t(t[32 + 2 * i]) << 8) |
                                                 (uint32_t(t[32 + 2 * i + 1]) << 16) | (uint32_t(t[2 * i]) << 24);
                        alpha &= t[2 * i];
                    }
                }
                continue;
            }
#ifdef __SSE2__
            const __m128i low = _mm_set1_epi16(255);
            for (int half = 0; half < 2; ++half)
            {
                // Eight texels: alpha-red and green-blue pairs as 16-bit lanes.
                const __m128i ar = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16 * half));
                const __m128i gb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 32 + 16 * half));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + at + 16 * half), ar);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + at + 32 + 16 * half), gb);
                alphas = _mm_and_si128(alphas, ar);
                const __m128i rg = _mm_or_si128(_mm_srli_epi16(ar, 8), _mm_slli_epi16(_mm_and_si128(gb, low), 8));
                const __m128i ba = _mm_or_si128(_mm_srli_epi16(gb, 8), _mm_slli_epi16(ar, 8));
                uint32_t* row = out + size_t(y0 + 2 * half) * w + x0;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_unpacklo_epi16(rg, ba));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + w), _mm_unpackhi_epi16(rg, ba));
            }
#else
            memcpy(copy + at, t, 64);
            for (int i = 0; i < 16; ++i)
            {
                out[size_t(y0 + (i >> 2)) * w + x0 + (i & 3)] = uint32_t(t[2 * i + 1]) |
                                                                 (uint32_t(t[32 + 2 * i]) << 8) |
                                                                 (uint32_t(t[32 + 2 * i + 1]) << 16) |
                                                                 (uint32_t(t[2 * i]) << 24);
                alpha &= t[2 * i];
            }
#endif
        }
#ifdef __SSE2__
    // Alpha is the low byte of each pair.
    const __m128i full = _mm_cmpeq_epi8(_mm_or_si128(alphas, _mm_set1_epi16(int16_t(0xFF00))), _mm_set1_epi8(-1));
    if (_mm_movemask_epi8(full) != 0xFFFF)
        alpha = 0;
#endif
    return alpha == 255;
}

#if GFX_WIDE_KERNELS
// decodeRgba8 two tiles of a row at a time: a 32-byte half holds a pair of
// the same row's half of both tiles, so one step writes eight texels of each
// of two rows. Tiles of the row past the last pair and those a right or
// bottom edge cuts go through decodeRgba8. The same texels, copy and answer.
[[gnu::target("avx2")]] bool decodeRgba8Wide(const uint8_t* base, int w, int h, uint32_t* out, int firstTile,
                                             int endTile, uint8_t* copy)
{
    const int tilesPerRow = (w + 3) >> 2;
    const int wholeX = w >> 2; // tiles the level covers across
    const int pairs = wholeX >> 1;
    const int wholeRows = std::min(endTile, h >> 2);
    bool opaque = true;
    __m256i alphas = _mm256_set1_epi16(-1);
    const __m256i low = _mm256_set1_epi16(255);
    for (int ty = firstTile; ty < wholeRows; ++ty)
    {
        const size_t rowAt = size_t(ty) * size_t(tilesPerRow) * 64;
        for (int p = 0; p < pairs; ++p)
        {
            const size_t at = rowAt + size_t(p) * 128;
            const uint8_t* t = base + at;
            const __m256i q0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
            const __m256i q1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 32));
            const __m256i q2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 64));
            const __m256i q3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 96));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + at), q0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + at + 32), q1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + at + 64), q2);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + at + 96), q3);
            // q0: the first tile's alpha-red pairs, q1 its green-blue ones;
            // q2 and q3 the second tile's. Halves: rows 0-1, then 2-3.
            const __m256i ar[2] = {_mm256_permute2x128_si256(q0, q2, 0x20), _mm256_permute2x128_si256(q0, q2, 0x31)};
            const __m256i gb[2] = {_mm256_permute2x128_si256(q1, q3, 0x20), _mm256_permute2x128_si256(q1, q3, 0x31)};
            uint32_t* row = out + size_t(4 * ty) * size_t(w) + size_t(8 * p);
            for (int half = 0; half < 2; ++half)
            {
                alphas = _mm256_and_si256(alphas, ar[half]);
                const __m256i rg =
                    _mm256_or_si256(_mm256_srli_epi16(ar[half], 8), _mm256_slli_epi16(_mm256_and_si256(gb[half], low), 8));
                const __m256i ba = _mm256_or_si256(_mm256_srli_epi16(gb[half], 8), _mm256_slli_epi16(ar[half], 8));
                uint32_t* r = row + size_t(2 * half) * size_t(w);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(r), _mm256_unpacklo_epi16(rg, ba));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + w), _mm256_unpackhi_epi16(rg, ba));
            }
        }
        if (2 * pairs < tilesPerRow)
            opaque = decodeRgba8Tiles(base, w, h, out, ty, ty + 1, 2 * pairs, tilesPerRow, copy) && opaque;
    }
    if (wholeRows < endTile)
        opaque = decodeRgba8Tiles(base, w, h, out, std::max(firstTile, wholeRows), endTile, 0, tilesPerRow, copy) &&
                 opaque;
    const __m256i full =
        _mm256_cmpeq_epi8(_mm256_or_si256(alphas, _mm256_set1_epi16(int16_t(0xFF00))), _mm256_set1_epi8(-1));
    return opaque && _mm256_movemask_epi8(full) == -1;
}
#endif

// Decodes the rows of 4x4 tiles firstTile .. endTile - 1 (see
// decodeRgba8Tiles), two tiles a step where the wide kernels run.
bool decodeRgba8(const uint8_t* base, int w, int h, uint32_t* out, int firstTile, int endTile, uint8_t* copy)
{
#if GFX_WIDE_KERNELS
    if (wideKernelsOn())
        return decodeRgba8Wide(base, w, h, out, firstTile, endTile, copy);
#endif
    return decodeRgba8Tiles(base, w, h, out, firstTile, endTile, 0, (w + 3) >> 2, copy);
}

// Room for the decoded texels of every level and for the texel memory they
// came from, made at the first level decoded.
void makeRoom(Decoded& d)
{
    const int last = d.levels - 1;
    const size_t lw = size_t(std::max(1, d.width >> last)), lh = size_t(std::max(1, d.height >> last));
    if (!d.texels)
        d.texels = unclearedArray<uint32_t>(d.offset[last] + lw * lh);
    if (!d.source)
        d.source = unclearedArray<uint8_t>(d.bytes);
}

// A level's texels, and whether they are all opaque.
const uint32_t* levelTexels(const MapInfo& mi, int level, bool& opaque)
{
    Decoded& d = *mi.dec;
    const uint8_t* base = d.image + mi.offset[level];
    const int w = mi.w[level], h = mi.h[level];
    const uint32_t bytes = levelBytes(mi.fmt, w, h);
    if (d.done[level] && d.check[level])
        d.done[level] = memcmp(d.source.get() + mi.offset[level], base, bytes) == 0;
    d.check[level] = false;
    if (!d.done[level])
    {
        // What the shading threads still draw may sample these texels.
        finishShares();
        makeRoom(d);
        uint8_t* const source = d.source.get() + mi.offset[level];
        uint32_t* const out = d.texels.get() + d.offset[level];
        // In bands of rows on the shading threads (a frame copied into a
        // map is decoded again each frame). Tiled RGBA8 goes by whole rows
        // of tiles: a band holds those that begin within its rows, and copies
        // their source bytes as it decodes them; other formats copy the
        // source's bytes in bands of their own.
        // Each band also looks at the alpha of the texels it wrote.
        std::atomic<bool> opaque = true;
        shareRows(h, [&](int first, int end) {
            bool full = true;
            if (d.format == GFX_TF_RGBA8)
                full = decodeRgba8(base, w, h, out, (first + 3) >> 2, (end + 3) >> 2, source);
            else
            {
                const size_t from = size_t(uint64_t(bytes) * uint32_t(first) / uint32_t(h));
                const size_t to = size_t(uint64_t(bytes) * uint32_t(end) / uint32_t(h));
                memcpy(source + from, base + from, to - from);
                for (int y = first; y < end; ++y)
                    for (int x = 0; x < w; ++x)
                        out[size_t(y) * w + x] = packTexel(decodeAt(base, d.format, mi.fmt, w, x, y, d.tlut));
                full = alphaAllFull(out + size_t(first) * w, size_t(end - first) * size_t(w));
            }
            if (!full)
                opaque.store(false, std::memory_order_relaxed);
        });
        d.opaque[level] = opaque.load(std::memory_order_relaxed);
        d.done[level] = true;
    }
    opaque = d.opaque[level];
    return d.texels.get() + d.offset[level];
}

} // namespace

// Whether each of the n texels has alpha 255.
bool alphaAllFull(const uint32_t* texels, size_t n)
{
    size_t i = 0;
    uint32_t all = 0xFFFFFFFFu;
#ifdef __SSE2__
    __m128i v = _mm_set1_epi32(-1);
    for (; i + 4 <= n; i += 4)
        v = _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)));
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; i < n; ++i)
        all &= texels[i];
    return all >> 24 == 255;
}

void levelSize(const gfxTexObj& obj, int level, int* w, int* h)
{
    int lw = obj.width >> level, lh = obj.height >> level;
    *w = lw < 1 ? 1 : lw;
    *h = lh < 1 ? 1 : lh;
}

bool texHasMips(int map)
{
    return g_textures.maps[map].levels > 1;
}

gfxColor decodeTexel(const gfxTexObj& obj, int level, int x, int y)
{
    FmtInfo f;
    if (!fmtInfo(obj.format, f) || !obj.image)
        return {0, 0, 0, 0};
    uint32_t off = 0;
    for (int l = 0; l < level; ++l)
    {
        int w, h;
        levelSize(obj, l, &w, &h);
        off += levelBytes(f, w, h);
    }
    int w, h;
    levelSize(obj, level, &w, &h);
    x = wrapCoord(x, w, GFX_CLAMP);
    y = wrapCoord(y, h, GFX_CLAMP);
    return decodeAt(obj.image + off, obj.format, f, w, x, y, obj.tlut);
}

void prepareSampler(int map, TexSampler& out)
{
    const gfxTexObj& o = g.texMaps[map];
    const MapInfo& mi = g_textures.maps[map];
    out.levels = mi.levels;
    out.wrapS = o.wrapS, out.wrapT = o.wrapT;
    out.minFilter = o.minFilter, out.magFilter = o.magFilter;
    out.minLinear = o.minFilter == GFX_LINEAR || o.minFilter == GFX_LIN_MIP_NEAR || o.minFilter == GFX_LIN_MIP_LIN;
    out.magLinear = o.magFilter != GFX_NEAR;
    for (int l = 0; l < mi.levels; ++l)
    {
        TexSampler::Level& lv = out.level[l];
        lv.texels = levelTexels(mi, l, lv.opaque);
        lv.w = mi.w[l], lv.h = mi.h[l];
        lv.maskS = o.wrapS == GFX_REPEAT && (lv.w & (lv.w - 1)) == 0 ? lv.w - 1 : -1;
        lv.maskT = o.wrapT == GFX_REPEAT && (lv.h & (lv.h - 1)) == 0 ? lv.h - 1 : -1;
        lv.size[0] = lv.size[2] = float(lv.w), lv.size[1] = lv.size[3] = float(lv.h);
        lv.mask[0] = lv.mask[2] = lv.maskS >= 0 ? lv.maskS : -1;
        lv.mask[1] = lv.mask[3] = lv.maskT >= 0 ? lv.maskT : -1;
        lv.last[0] = lv.last[2] = lv.w - 1, lv.last[1] = lv.last[3] = lv.h - 1;
        lv.direct = (lv.maskS >= 0 || o.wrapS == GFX_CLAMP) && (lv.maskT >= 0 || o.wrapT == GFX_CLAMP);
    }
}

} // namespace gfxi

using namespace gfxi;

void gfxInitTexObj(gfxTexObj* obj, const void* image, uint16_t width, uint16_t height, int format, int wrapS,
                   int wrapT, bool mipmap)
{
    FmtInfo f;
    if (!fmtInfo(format, f))
        osFatal("gfxInitTexObj: invalid texture format %d", format);
    if (width < 1 || height < 1 || width > 1024 || height > 1024)
        osFatal("gfxInitTexObj: invalid texture size %ux%u", width, height);
    memset(obj, 0, sizeof(*obj));
    obj->image = static_cast<const uint8_t*>(image);
    obj->width = width;
    obj->height = height;
    obj->format = uint8_t(format);
    obj->wrapS = uint8_t(wrapS);
    obj->wrapT = uint8_t(wrapT);
    obj->mipmap = mipmap;
    obj->minFilter = mipmap ? GFX_LIN_MIP_LIN : GFX_LINEAR;
    obj->magFilter = GFX_LINEAR;
    obj->minLod = 0.0f;
    obj->maxLod = mipmap ? 10.0f : 0.0f;
    obj->lodBias = 0.0f;
    obj->maxAniso = GFX_ANISO_1;
}

void gfxInitTexObjCI(gfxTexObj* obj, const void* image, uint16_t width, uint16_t height, int format, int wrapS,
                     int wrapT, bool mipmap, uint32_t tlutSlot)
{
    if (format != GFX_TF_C4 && format != GFX_TF_C8)
        osFatal("gfxInitTexObjCI: invalid palette texture format %d", format);
    if (tlutSlot >= GFX_MAX_TLUT)
        osFatal("gfxInitTexObjCI: invalid palette slot %u", tlutSlot);
    gfxInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    obj->tlut = uint8_t(tlutSlot);
}

void gfxInitTexObjLOD(gfxTexObj* obj, int minFilter, int magFilter, float minLod, float maxLod, float lodBias,
                      bool biasClamp, bool edgeLod, int maxAniso)
{
    obj->minFilter = uint8_t(minFilter);
    obj->magFilter = uint8_t(magFilter);
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = edgeLod;
    obj->maxAniso = uint8_t(maxAniso);
}

void gfxInitTexObjWrapMode(gfxTexObj* obj, int wrapS, int wrapT)
{
    obj->wrapS = uint8_t(wrapS);
    obj->wrapT = uint8_t(wrapT);
}

void gfxInitTexObjFilter(gfxTexObj* obj, int minFilter, int magFilter)
{
    obj->minFilter = uint8_t(minFilter);
    obj->magFilter = uint8_t(magFilter);
}

void gfxLoadTexObj(const gfxTexObj* obj, uint32_t texMap)
{
    GFX_CHECK_NOT_RECORDING("gfxLoadTexObj");
    if (texMap >= GFX_MAX_TEXMAP)
        osFatal("gfxLoadTexObj: invalid texture map %u", texMap);
    if (!obj->image)
        osFatal("gfxLoadTexObj: texture without image");
    g.texMaps[texMap] = *obj;
    g.texMapLoaded[texMap] = true;
    MapInfo& mi = g_textures.maps[texMap];
    fmtInfo(obj->format, mi.fmt);
    mi.levels = 1;
    mi.offset[0] = 0;
    mi.w[0] = obj->width, mi.h[0] = obj->height;
    if (obj->mipmap)
    {
        // Levels down to 1x1 or to maxLod, whichever comes first.
        int maxLevel = int(obj->maxLod);
        uint32_t off = 0;
        int w = obj->width, h = obj->height;
        for (int l = 1; l <= maxLevel && l < 11 && (w > 1 || h > 1); ++l)
        {
            off += levelBytes(mi.fmt, w, h);
            w = w > 1 ? w >> 1 : 1;
            h = h > 1 ? h >> 1 : 1;
            mi.offset[l] = off;
            mi.w[l] = w, mi.h[l] = h;
            mi.levels = l + 1;
        }
    }
    mi.dec = nullptr;
    bool palette = obj->format == GFX_TF_C4 || obj->format == GFX_TF_C8;
    uint8_t tlut = palette ? obj->tlut : 0;
    for (const auto& d : g_textures.cache)
        if (d->image == obj->image && d->format == obj->format && d->width == obj->width &&
            d->height == obj->height && d->levels == mi.levels && d->tlut == tlut)
        {
            mi.dec = d.get();
            mi.dec->lastUse = g_textures.invalidations;
            break;
        }
    if (!mi.dec)
    {
        ++g_textures.epoch;
        // Like a hardware cache the set is bounded: past a number of textures
        // the ones no map holds are evicted (and decode again if loaded again).
        // What the shading threads still draw may sample those.
        if (g_textures.cache.size() >= kCacheEntries)
        {
            finishShares();
            std::erase_if(g_textures.cache, [&](const std::unique_ptr<Decoded>& e) {
                for (int m = 0; m < GFX_MAX_TEXMAP; ++m)
                    if (m != int(texMap) && g.texMapLoaded[m] && g_textures.maps[m].dec == e.get())
                        return false;
                return true;
            });
        }
        auto d = std::make_unique<Decoded>();
        d->image = obj->image;
        d->format = obj->format;
        d->tlut = tlut;
        d->width = obj->width;
        d->height = obj->height;
        d->levels = mi.levels;
        uint32_t off = 0;
        for (int l = 0; l < mi.levels; ++l)
        {
            d->offset[l] = off;
            d->done[l] = false;
            d->check[l] = false;
            off += uint32_t(mi.w[l]) * uint32_t(mi.h[l]);
        }
        const int last = mi.levels - 1;
        d->bytes = mi.offset[last] + levelBytes(mi.fmt, mi.w[last], mi.h[last]);
        d->lastUse = g_textures.invalidations;
        mi.dec = d.get();
        g_textures.cache.push_back(std::move(d));
    }
}

namespace gfxi {

uint64_t textureEpoch()
{
    return g_textures.epoch;
}

void invalidateTextures(bool forget)
{
    // What the shading threads draw may sample the texels dropped here.
    finishShares();
    ++g_textures.epoch;
    if (forget)
    {
        g_textures.cache.clear();
        for (MapInfo& mi : g_textures.maps)
            mi.dec = nullptr;
        return;
    }
    // Entries no map holds that went unloaded for long are dropped; every
    // other compares its levels with texel memory at their next use.
    ++g_textures.invalidations;
    std::erase_if(g_textures.cache, [](const std::unique_ptr<Decoded>& e) {
        if (g_textures.invalidations - e->lastUse <= kIdleInvalidations)
            return false;
        for (const MapInfo& mi : g_textures.maps)
            if (mi.dec == e.get())
                return false;
        return true;
    });
    for (const auto& d : g_textures.cache)
        for (bool& check : d->check)
            check = true;
}

uint32_t* decodedTexelsForCopy(const void* dest, int w, int h, int format)
{
    g_textures.copyTarget = nullptr;
    if (format != GFX_TF_RGBA8)
        return nullptr;
    for (const auto& d : g_textures.cache)
        if (d->image == dest && d->format == format && d->width == w && d->height == h)
        {
            makeRoom(*d);
            g_textures.copyTarget = d.get();
            return d->texels.get(); // level 0 starts them
        }
    return nullptr;
}

void copiedTexels(const void* dest, size_t bytes, bool opaque)
{
    invalidateTextureRange(dest, bytes);
    Decoded* const d = g_textures.copyTarget;
    if (!d)
        return;
    g_textures.copyTarget = nullptr;
    // Level 0 is decoded now from the bytes the copy left. It stays marked
    // for checking: at its next use the memory is compared with these bytes,
    // so a write to it after the copy is still seen and decoded, as it would
    // be if the level were decoded only then.
    memcpy(d->source.get(), dest, bytes);
    d->done[0] = true;
    d->opaque[0] = opaque;
}

void invalidateTextureRange(const void* start, size_t bytes)
{
    finishShares();
    // Addresses compared as integers: the written block and a texture's
    // memory are in general unrelated objects.
    const uintptr_t lo = reinterpret_cast<uintptr_t>(start), hi = lo + bytes;
    ++g_textures.epoch;
    for (const auto& d : g_textures.cache)
    {
        const uintptr_t b = reinterpret_cast<uintptr_t>(d->image);
        if (b < hi && lo < b + d->bytes)
            for (bool& check : d->check)
                check = true;
    }
}

} // namespace gfxi

void gfxInvalidateTexAll()
{
    invalidateTextures(false);
}

void gfxInitTlutObj(gfxTlutObj* tlut, const void* data, int format, uint16_t count)
{
    if (format < GFX_TL_IA8 || format > GFX_TL_RGB5A3 || count > 256 || count == 0)
        osFatal("gfxInitTlutObj: invalid palette format %d or count %u", format, count);
    tlut->data = static_cast<const uint8_t*>(data);
    tlut->format = uint8_t(format);
    tlut->count = count;
}

void gfxLoadTlut(const gfxTlutObj* tlut, uint32_t slot)
{
    GFX_CHECK_NOT_RECORDING("gfxLoadTlut");
    if (slot >= GFX_MAX_TLUT)
        osFatal("gfxLoadTlut: invalid palette slot %u", slot);
    finishShares();
    bool same = g.tlutFmt[slot] == tlut->format;
    for (uint32_t i = 0; i < tlut->count; ++i)
    {
        const uint16_t e = uint16_t(getBE16(tlut->data + 2 * i));
        same = same && g.tlut[slot][i] == e;
        g.tlut[slot][i] = e;
    }
    g.tlutFmt[slot] = tlut->format;
    if (same)
        return;
    ++g_textures.epoch;
    // Textures decoded through this palette decode again.
    for (const auto& d : g_textures.cache)
        if ((d->format == GFX_TF_C4 || d->format == GFX_TF_C8) && d->tlut == slot)
            for (bool& done : d->done)
                done = false;
}

uint32_t gfxGetTexBufferSize(uint16_t width, uint16_t height, int format, bool mipmap, uint8_t maxLod)
{
    FmtInfo f;
    if (!fmtInfo(format, f))
        osFatal("gfxGetTexBufferSize: invalid texture format %d", format);
    uint32_t total = levelBytes(f, width, height);
    if (mipmap)
    {
        int w = width, h = height;
        for (int l = 1; l <= maxLod && l < 11 && (w > 1 || h > 1); ++l)
        {
            w = w > 1 ? w >> 1 : 1;
            h = h > 1 ? h >> 1 : 1;
            total += levelBytes(f, w, h);
        }
    }
    return total;
}

gfxColor gfxDecodeTexel(const gfxTexObj* obj, int x, int y)
{
    return decodeTexel(*obj, 0, x, y);
}
