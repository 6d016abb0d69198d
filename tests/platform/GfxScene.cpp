/*
 * Draws simple test geometry through the gfx API, packs RGBA images into tiled texture and palette
 * bytes, and checks the rendered frame against a stored picture. A scene starts with beginScene,
 * which also selects the untextured vertex layout; useStdFormat can then add texture coordinates.
 * A file-wide flag remembers that choice so that quad sends vertices matching the current layout.
 * The encoders are independent of the drawing state and share one table of tile shapes, returning
 * byte vectors that the caller owns.
 */
#include "GfxScene.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>

// Resets the layout to position and colour, so a textured layout left by an earlier scene does not
// carry over. Call useStdFormat(true) after this, not before.
void beginScene(int w, int h, gfxColor clear)
{
    beginUnlitFrame(w, h, clear);
    useStdFormat(false);
}

namespace {
// Mirrors whether the vertex descriptor contains GFX_VA_TEX0. useStdFormat sets both together;
// changing the descriptor directly leaves this flag behind.
bool gStdTex = false;
}

void useStdFormat(bool tex)
{
    gStdTex = tex;
    // Clearing first drops a GFX_VA_TEX0 entry from an earlier textured layout, which the calls
    // below would not remove.
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    if (tex)
    {
        gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    }
}

void quad(float x0, float y0, float x1, float y1, Rgba c, float z)
{
    // With texturing on, the layout expects coordinates for each vertex, so the quad is sent with
    // the whole texture, 0 to 1, stretched across it.
    if (gStdTex)
    {
        texQuad(x0, y0, x1, y1, 0, 0, 1, 1, c, z);
        return;
    }
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    gfxPosition3f32(x0, y0, z), gfxColor4u8(c.r, c.g, c.b, c.a);
    gfxPosition3f32(x1, y0, z), gfxColor4u8(c.r, c.g, c.b, c.a);
    gfxPosition3f32(x1, y1, z), gfxColor4u8(c.r, c.g, c.b, c.a);
    gfxPosition3f32(x0, y1, z), gfxColor4u8(c.r, c.g, c.b, c.a);
    gfxEnd();
}

// Covers w by h units with one-unit squares of repeatable pseudo-random colour and alpha, one
// batch per row. No texture coordinates are sent, so it needs the untextured layout.
void noiseQuads(int w, int h)
{
    for (int y = 0; y < h; ++y)
    {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, uint32_t(4 * w));
        for (int x = 0; x < w; ++x)
        {
            uint32_t v = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
            v *= 2654435761u;
            // Multiplication carries bits upwards only, so the high bits are folded back down
            // before the low byte becomes red. Cell (0, 0) hashes to 0 and is black with zero
            // alpha.
            v ^= v >> 15;
            const uint8_t r = uint8_t(v), g = uint8_t(v >> 8), b = uint8_t(v >> 16), a = uint8_t(v >> 24);
            const float x0 = float(x), y0 = float(y), x1 = x0 + 1.0f, y1 = y0 + 1.0f;
            gfxPosition3f32(x0, y0, 0.0f), gfxColor4u8(r, g, b, a);
            gfxPosition3f32(x1, y0, 0.0f), gfxColor4u8(r, g, b, a);
            gfxPosition3f32(x1, y1, 0.0f), gfxColor4u8(r, g, b, a);
            gfxPosition3f32(x0, y1, 0.0f), gfxColor4u8(r, g, b, a);
        }
        gfxEnd();
    }
}

// Needs useStdFormat(true), since each vertex sends position, colour and coordinates in that
// order. (s0, t0) lands on (x0, y0), so swapping s0 and s1 mirrors the picture.
void texQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1, Rgba c, float z)
{
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    gfxPosition3f32(x0, y0, z), gfxColor4u8(c.r, c.g, c.b, c.a), gfxTexCoord2f32(s0, t0);
    gfxPosition3f32(x1, y0, z), gfxColor4u8(c.r, c.g, c.b, c.a), gfxTexCoord2f32(s1, t0);
    gfxPosition3f32(x1, y1, z), gfxColor4u8(c.r, c.g, c.b, c.a), gfxTexCoord2f32(s1, t1);
    gfxPosition3f32(x0, y1, z), gfxColor4u8(c.r, c.g, c.b, c.a), gfxTexCoord2f32(s0, t1);
    gfxEnd();
}

void useTextureStage(int mode)
{
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
    gfxSetTevOp(0, mode);
}

namespace {

// Sizes are in texels, bytes is per tile and bits per texel, so w * h * bits equals bytes * 8: 8 *
// 4 * 8 = 32 * 8.
struct Tile
{
    int w, h, bytes, bits;
};

Tile tileOf(int format)
{
    switch (format)
    {
    case GFX_TF_I4:
    case GFX_TF_C4:
    case GFX_TF_CMPR: return {8, 8, 32, 4};
    case GFX_TF_I8:
    case GFX_TF_IA4:
    case GFX_TF_C8: return {8, 4, 32, 8};
    case GFX_TF_RGBA8: return {4, 4, 64, 32};
    default: return {4, 4, 32, 16};
    }
}

uint16_t to565(Rgba c)
{
    return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

uint16_t to5A3(Rgba c)
{
    // Alpha from 224 up would be 7, the largest 3-bit value, so it takes the opaque form with five
    // bits per colour. Lower alpha leaves the top bit clear: 128 is stored as 4 in bits 12 to 14.
    if (c.a >= 224)
        return uint16_t(0x8000 | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    return uint16_t(((c.a >> 5) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
}

int dist(Rgba a, Rgba b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

Rgba from565(uint16_t v)
{
    int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    // The top bits are repeated in the low ones so that full scale stays full: 31 becomes 248 | 7
    // = 255, and 0 stays 0.
    return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255};
}

// One DXT1 block: the extreme colours of the block as the two end points,
// every texel the nearest of the four colours (or transparent when its alpha
// is below 128: the block then takes the three-colour form).
void encodeBlock(const std::vector<Rgba>& img, int w, int h, int bx, int by, uint8_t out[8])
{
    Rgba px[16];
    bool anyTransparent = false;
    for (int i = 0; i < 16; ++i)
    {
        // Blocks reaching past the image repeat its last column and row.
        int x = std::min(bx + (i & 3), w - 1), y = std::min(by + (i >> 2), h - 1);
        px[i] = img[size_t(y) * w + x];
        anyTransparent |= px[i].a < 128;
    }
    uint16_t hi = 0, lo = 0xFFFF;
    for (auto& p : px)
    {
        if (p.a < 128)
            continue;
        uint16_t v = to565(p);
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    // Still crossed means that no opaque texel was seen, so both end points become 0.
    if (lo > hi)
        lo = hi = 0;
    // The order of the end points selects the form: c0 > c1 means four colours, otherwise three
    // plus transparent.
    uint16_t c0 = anyTransparent ? lo : hi, c1 = anyTransparent ? hi : lo;
    // Equal end points would select the three-colour form, so a flat opaque block is nudged apart:
    // 0x1234 pairs with 0x1233, and black becomes c0 = 1, c1 = 0.
    if (!anyTransparent && c0 == c1)
        c1 = c0 > 0 ? uint16_t(c0 - 1) : 0, c0 = std::max<uint16_t>(c0, 1);
    Rgba a = from565(c0), b = from565(c1);
    Rgba pal[4];
    pal[0] = a, pal[1] = b;
    if (c0 > c1)
    {
        pal[2] = {uint8_t((2 * a.r + b.r) / 3), uint8_t((2 * a.g + b.g) / 3), uint8_t((2 * a.b + b.b) / 3), 255};
        pal[3] = {uint8_t((a.r + 2 * b.r) / 3), uint8_t((a.g + 2 * b.g) / 3), uint8_t((a.b + 2 * b.b) / 3), 255};
    }
    else
    {
        pal[2] = {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255};
        pal[3] = {0, 0, 0, 0};
    }
    gfxStoreBE16(out, c0);
    gfxStoreBE16(out + 2, c1);
    for (int row = 0; row < 4; ++row)
    {
        uint8_t byte = 0;
        for (int col = 0; col < 4; ++col)
        {
            const Rgba& p = px[row * 4 + col];
            int best = 0;
            if (p.a < 128 && c0 <= c1)
                best = 3;
            else
            {
                // In the three-colour form, index 3 is left out so that an opaque texel cannot
                // turn transparent.
                int n = c0 > c1 ? 4 : 3;
                for (int k = 1; k < n; ++k)
                    if (dist(p, pal[k]) < dist(p, pal[best]))
                        best = k;
            }
            // The leftmost texel takes the top two bits: indices 0, 1, 2, 3 pack to 0x1B.
            byte = uint8_t(byte | (best << (6 - 2 * col)));
        }
        out[4 + row] = byte;
    }
}

} // namespace

std::vector<uint8_t> encodeTexture(int format, const std::vector<Rgba>& img, int w, int h)
{
    Tile t = tileOf(format);
    // Rounds up to whole tiles: width 10 with 8-wide tiles gives 2. The padding texels repeat the
    // image's edge.
    int tx = (w + t.w - 1) / t.w, ty = (h + t.h - 1) / t.h;
    std::vector<uint8_t> out(size_t(tx) * ty * t.bytes, 0);
    for (int y = 0; y < ty * t.h; ++y)
    {
        for (int x = 0; x < tx * t.w; ++x)
        {
            Rgba c = img[size_t(std::min(y, h - 1)) * w + std::min(x, w - 1)];
            // Tiles are stored row by row. For GFX_TF_I8 at width 16, texel (9, 5) is in tile 3,
            // at byte 96, with i = 9.
            uint8_t* tile = out.data() + size_t((y / t.h) * tx + x / t.w) * t.bytes;
            int i = (y % t.h) * t.w + (x % t.w);
            switch (format)
            {
            // Two texels share a byte, the even one in the high half; OR keeps its neighbour and
            // relies on the zero fill.
            case GFX_TF_I4: tile[i >> 1] = uint8_t(tile[i >> 1] | ((c.r >> 4) << ((i & 1) ? 0 : 4))); break;
            case GFX_TF_I8: tile[i] = c.r; break;
            case GFX_TF_IA4: tile[i] = uint8_t(((c.a >> 4) << 4) | (c.r >> 4)); break;
            case GFX_TF_IA8: tile[2 * i] = c.a, tile[2 * i + 1] = c.r; break;
            case GFX_TF_RGB565: gfxStoreBE16(tile + 2 * i, to565(c)); break;
            case GFX_TF_RGB5A3: gfxStoreBE16(tile + 2 * i, to5A3(c)); break;
            case GFX_TF_RGBA8:
                tile[2 * i] = c.a, tile[2 * i + 1] = c.r, tile[32 + 2 * i] = c.g, tile[32 + 2 * i + 1] = c.b;
                break;
            default: break;
            }
        }
    }
    if (format == GFX_TF_CMPR)
    {
        // The loop above writes nothing for this format. Its 8x8 tile holds four 8-byte blocks:
        // top left, top right, bottom left, bottom right.
        for (int y = 0; y < ty; ++y)
            for (int x = 0; x < tx; ++x)
                for (int b = 0; b < 4; ++b)
                    encodeBlock(img, w, h, x * 8 + (b & 1) * 4, y * 8 + (b >> 1) * 4,
                                out.data() + size_t(y * tx + x) * 32 + b * 8);
    }
    return out;
}

// Unlike encodeTexture, padding stays at index 0 instead of repeating the edge. GFX_TF_C4 keeps
// the low four bits of an index.
std::vector<uint8_t> encodeIndexTexture(int format, const std::vector<uint8_t>& idx, int w, int h)
{
    Tile t = tileOf(format);
    int tx = (w + t.w - 1) / t.w, ty = (h + t.h - 1) / t.h;
    std::vector<uint8_t> out(size_t(tx) * ty * t.bytes, 0);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t v = idx[size_t(y) * w + x];
            uint8_t* tile = out.data() + size_t((y / t.h) * tx + x / t.w) * t.bytes;
            int i = (y % t.h) * t.w + (x % t.w);
            if (format == GFX_TF_C4)
                tile[i >> 1] = uint8_t(tile[i >> 1] | ((v & 15) << ((i & 1) ? 0 : 4)));
            else
                tile[i] = v;
        }
    }
    return out;
}

std::vector<uint8_t> encodeTlut(int format, const std::vector<Rgba>& pal)
{
    // Two bytes per entry plus 32 trailing zero bytes, so 16 colours give 64 bytes.
    std::vector<uint8_t> out(pal.size() * 2 + 32, 0);
    for (size_t i = 0; i < pal.size(); ++i)
    {
        uint16_t v;
        if (format == GFX_TL_IA8)
            v = uint16_t((pal[i].a << 8) | pal[i].r);
        else if (format == GFX_TL_RGB565)
            v = to565(pal[i]);
        else
            v = to5A3(pal[i]);
        gfxStoreBE16(out.data() + 2 * i, v);
    }
    return out;
}

// The name, without extension, picks both the reference picture and the path for the actual one;
// the result is compareRgb's text.
std::string compareWithReference(const char* name, int w, int h)
{
    return compareRgb(grabRgb(w, h), w, h, sourceDir() + "/tests/platform/gfx_ref/" + name + ".png",
                      binaryDir() + "/gfx_actual/" + name + ".png");
}
