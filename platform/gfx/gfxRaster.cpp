// Rasterisation and the pixel pipeline: clipping, triangle set-up with a
// fixed-point coverage test, perspective-correct attributes, the combiner
// stages, alpha compare, depth, fog, blending and the frame-buffer formats.
#include "platform/gfx/gfxInternal.h"

#include <algorithm>
#include <cstring>

namespace gfxi {

namespace {

// Interpolated values of a pixel, already divided by w where they need it:
// 0 = depth (24-bit units), 1 = 1/w, 2..9 = colour channels, then (s, t, q)
// of each generated coordinate, all multiplied by 1/w.
const int kAttrZ = 0;
const int kAttrInvW = 1;
const int kAttrCol = 2;
const int kAttrTex = 10;
const int kMaxAttr = kAttrTex + 3 * GFX_MAX_TEXCOORD;

struct Varyings
{
    float a[kMaxAttr];
};

// Per-primitive constants of the pixel pipeline.
struct PixelSetup
{
    int numAttr;
    const float* dAdx; // derivatives for the level of detail (null for lines and points)
    const float* dAdy;
    bool clipped; // the pixel is known to lie inside the scissor box
};

inline int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline int roundToInt(float v)
{
    if (!(v > -2147483520.0f))
        return v != v ? 0 : -2147483647;
    if (v > 2147483520.0f)
        return 2147483647;
    float f = v + 0.5f;
    int i = int(f);
    return float(i) > f ? i - 1 : i;
}

// Deterministic base-2 logarithm: exponent plus the mantissa taken linearly,
// the way hardware level-of-detail units approximate it.
inline float approxLog2(float x)
{
    if (!(x > 0.0f))
        return -128.0f;
    uint32_t bits;
    memcpy(&bits, &x, 4);
    int e = int((bits >> 23) & 255) - 127;
    float m = float(bits & 0x7FFFFF) * (1.0f / 8388608.0f);
    return float(e) + m;
}

// 2^-x for x >= 0 without the C library: integer part by exponent, fraction by
// a polynomial (error below 1e-6), evaluated in a fixed order.
float pow2neg(float x)
{
    if (!(x > 0.0f))
        return 1.0f;
    if (x > 126.0f)
        return 0.0f;
    int n = int(x);
    float f = x - float(n); // 2^-f = e^(-f ln 2)
    float y = -f * 0.69314718f;
    float p = 1.0f + y * (1.0f + y * (0.5f + y * (0.16666667f + y * (0.041666668f + y * 0.008333334f))));
    uint32_t bits = uint32_t(127 - n) << 23;
    float scale;
    memcpy(&scale, &bits, 4);
    return p * scale;
}

inline bool compare(int func, uint32_t a, uint32_t b)
{
    switch (func)
    {
    case GFX_NEVER: return false;
    case GFX_LESS: return a < b;
    case GFX_EQUAL: return a == b;
    case GFX_LEQUAL: return a <= b;
    case GFX_GREATER: return a > b;
    case GFX_NEQUAL: return a != b;
    case GFX_GEQUAL: return a >= b;
    default: return true;
    }
}

// 8-bit value to a 0..256 factor, so that 255 stands for exactly one.
inline int factor(int v)
{
    return v + (v >> 7);
}

void konstColor(int sel, int out[3])
{
    if (sel < 8)
    {
        int v = (8 - sel) * 32;
        v = v > 255 ? 255 : v;
        out[0] = out[1] = out[2] = v;
        return;
    }
    const gfxColor& k = g.kColors[sel & 3];
    if (sel < 16)
    {
        out[0] = k.r, out[1] = k.g, out[2] = k.b;
        return;
    }
    int comp = (sel - 16) >> 2;
    int v = (&k.r)[comp];
    out[0] = out[1] = out[2] = v;
}

int konstAlpha(int sel)
{
    if (sel < 8)
    {
        int v = (8 - sel) * 32;
        return v > 255 ? 255 : v;
    }
    const gfxColor& k = g.kColors[sel & 3];
    return (&k.r)[(sel - 16) >> 2];
}

inline int tevLerp(int a, int b, int c)
{
    int cf = factor(c);
    return (a * (256 - cf) + b * cf + 128) >> 8;
}

inline int tevFinish(int d, int lerp, int op, int bias, int scale, bool clamp)
{
    int v = op == GFX_TEV_SUB ? d - lerp : d + lerp;
    if (bias == GFX_TB_ADDHALF)
        v += 128;
    else if (bias == GFX_TB_SUBHALF)
        v -= 128;
    switch (scale)
    {
    case GFX_CS_SCALE_2: v *= 2; break;
    case GFX_CS_SCALE_4: v *= 4; break;
    case GFX_CS_DIVIDE_2: v >>= 1; break;
    default: break;
    }
    if (clamp)
        return clampi(v, 0, 255);
    return clampi(v, -1024, 1023);
}

// Bayer offsets for dithering to 6 or 5 bits.
const int kDither4[2][2] = {{0, 2}, {3, 1}};
const int kDither8[2][2] = {{0, 4}, {6, 2}};

void blendPixel(int x, int y, const int src[4])
{
    uint32_t& raw = g.color[size_t(y) * kEfbWidth + x];
    int dst[4] = {0, 0, 0, 0};
    if (g.blendMode != GFX_BM_NONE)
        readPixel(raw, dst);
    int out[4];
    switch (g.blendMode)
    {
    case GFX_BM_BLEND:
    {
        int sf[4], df[4];
        auto fac = [&](int f, int* o) {
            for (int k = 0; k < 4; ++k)
            {
                int v;
                switch (f)
                {
                case GFX_BL_ZERO: v = 0; break;
                case GFX_BL_ONE: v = 256; break;
                case GFX_BL_SRCCLR: v = factor(src[k]); break;
                case GFX_BL_INVSRCCLR: v = 256 - factor(src[k]); break;
                case GFX_BL_DSTCLR: v = factor(dst[k]); break;
                case GFX_BL_INVDSTCLR: v = 256 - factor(dst[k]); break;
                case GFX_BL_SRCALPHA: v = factor(src[3]); break;
                case GFX_BL_INVSRCALPHA: v = 256 - factor(src[3]); break;
                case GFX_BL_DSTALPHA: v = factor(dst[3]); break;
                default: v = 256 - factor(dst[3]); break;
                }
                o[k] = v;
            }
        };
        fac(g.blendSrc, sf);
        fac(g.blendDst, df);
        for (int k = 0; k < 4; ++k)
            out[k] = clampi((src[k] * sf[k] + dst[k] * df[k] + 128) >> 8, 0, 255);
        break;
    }
    case GFX_BM_SUBTRACT:
        for (int k = 0; k < 4; ++k)
            out[k] = clampi(dst[k] - src[k], 0, 255);
        break;
    case GFX_BM_LOGIC:
        for (int k = 0; k < 4; ++k)
        {
            int s = src[k], d = dst[k], v;
            switch (g.logicOp)
            {
            case GFX_LO_CLEAR: v = 0; break;
            case GFX_LO_AND: v = s & d; break;
            case GFX_LO_REVAND: v = s & ~d; break;
            case GFX_LO_COPY: v = s; break;
            case GFX_LO_INVAND: v = ~s & d; break;
            case GFX_LO_NOOP: v = d; break;
            case GFX_LO_XOR: v = s ^ d; break;
            case GFX_LO_OR: v = s | d; break;
            case GFX_LO_NOR: v = ~(s | d); break;
            case GFX_LO_EQUIV: v = ~(s ^ d); break;
            case GFX_LO_INV: v = ~d; break;
            case GFX_LO_REVOR: v = s | ~d; break;
            case GFX_LO_INVCOPY: v = ~s; break;
            case GFX_LO_INVOR: v = ~s | d; break;
            case GFX_LO_NAND: v = ~(s & d); break;
            default: v = 255; break;
            }
            out[k] = v & 255;
        }
        break;
    default:
        for (int k = 0; k < 4; ++k)
            out[k] = src[k];
        break;
    }
    if (g.dstAlphaOn)
        out[3] = g.dstAlpha;
    raw = encodePixel(out, x, y, raw, g.colorUpdate, g.alphaUpdate);
}

// Colour inputs that read an alpha value in all three components.
const uint8_t kAlphaInput[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0};

// Per-stage values that do not change within a primitive.
struct StagePrep
{
    int konst[4]; // the selected constant colour, and the selected constant alpha in [3]
    uint8_t comp[4][3]; // component read by colour inputs a, b, c, d for each colour component
    bool useTex, hasCoord, mips;
    int chan; // rasterised colour channel 0 or 1, or -1 for none
};
StagePrep gPrep[GFX_MAX_TEVSTAGE];
bool gUseChan[2];

void prepareStages()
{
    gUseChan[0] = gUseChan[1] = false;
    for (uint32_t st = 0; st < g.numStages; ++st)
    {
        const TevStage& sg = g.stages[st];
        StagePrep& sp = gPrep[st];
        konstColor(sg.kcsel, sp.konst);
        const uint8_t ins[4] = {sg.ca, sg.cb, sg.cc, sg.cd};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                sp.comp[i][k] = uint8_t(kAlphaInput[ins[i]] ? 3 : k);
        sp.konst[3] = konstAlpha(sg.kasel);
        sp.useTex = sg.texMap != GFX_TEXMAP_NULL && g.texMapLoaded[sg.texMap];
        sp.hasCoord = sg.texCoord != GFX_TEXCOORD_NULL && uint32_t(sg.texCoord) < g.numTexGens;
        sp.mips = sp.useTex && texHasMips(sg.texMap);
        sp.chan = sg.channel == GFX_COLOR0A0 ? 0 : sg.channel == GFX_COLOR1A1 ? 1 : -1;
        if (sp.chan >= 0)
            gUseChan[sp.chan] = true;
    }
}

// The pixel pipeline for one covered pixel.
void shadePixel(int x, int y, const Varyings& v, const PixelSetup& ps)
{
    if (!ps.clipped)
    {
        if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight)
            return;
        int sx = x + g.scOffX, sy = y + g.scOffY;
        if (sx < g.scLeft || sx >= g.scRight || sy < g.scTop || sy >= g.scBottom)
            return;
    }

    float zf = v.a[kAttrZ];
    uint32_t z = uint32_t(clampi(roundToInt(zf), 0, 0xFFFFFF));
    uint32_t& zbuf = g.depth[size_t(y) * kEfbWidth + x];
    if (g.zBeforeTex && g.zCompare)
    {
        if (!compare(g.zFunc, z, zbuf))
            return;
    }

    float invW = v.a[kAttrInvW];
    float w = invW != 0.0f ? 1.0f / invW : 0.0f;

    int ras[2][4];
    for (int c = 0; c < 2; ++c)
        if (gUseChan[c])
            for (int k = 0; k < 4; ++k)
                ras[c][k] = clampi(roundToInt(v.a[kAttrCol + 4 * c + k] * w), 0, 255);

    float s[GFX_MAX_TEXCOORD], t[GFX_MAX_TEXCOORD];
    for (uint32_t i = 0; i < g.numTexGens; ++i)
    {
        const float* tc = &v.a[kAttrTex + 3 * i];
        float q = tc[2];
        float iq = q != 0.0f ? 1.0f / q : 0.0f;
        s[i] = tc[0] * iq;
        t[i] = tc[1] * iq;
    }

    int regs[4][4];
    // Registers start every pixel from their loaded values.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            regs[r][k] = g.tevRegs[r][k];

    static const int kOne[4] = {255, 255, 255, 255};
    static const int kHalf[4] = {128, 128, 128, 128};
    static const int kZero[4] = {0, 0, 0, 0};
    int tex[4] = {0, 0, 0, 0};
    int rc[4] = {0, 0, 0, 0};
    const int* csrc[16] = {regs[0], regs[0], regs[1], regs[1], regs[2], regs[2], regs[3], regs[3],
                           tex,     tex,     rc,      rc,      kOne,    kHalf,   nullptr, kZero};
    const int* asrc[8] = {regs[0], regs[1], regs[2], regs[3], tex, rc, nullptr, kZero};

    for (uint32_t st = 0; st < g.numStages; ++st)
    {
        const TevStage& sg = g.stages[st];
        const StagePrep& sp = gPrep[st];
        if (sp.useTex)
        {
            float ts = 0.0f, tt = 0.0f, lod = 0.0f;
            int tcIdx = sg.texCoord;
            if (sp.hasCoord)
            {
                ts = s[tcIdx];
                tt = t[tcIdx];
                if (ps.dAdx && sp.mips)
                {
                    const gfxTexObj& o = g.texMaps[sg.texMap];
                    int base = kAttrTex + 3 * tcIdx;
                    float qx = v.a[base + 2] + ps.dAdx[base + 2], qy = v.a[base + 2] + ps.dAdy[base + 2];
                    float sx1 = qx != 0.0f ? (v.a[base] + ps.dAdx[base]) / qx : 0.0f;
                    float tx1 = qx != 0.0f ? (v.a[base + 1] + ps.dAdx[base + 1]) / qx : 0.0f;
                    float sy1 = qy != 0.0f ? (v.a[base] + ps.dAdy[base]) / qy : 0.0f;
                    float ty1 = qy != 0.0f ? (v.a[base + 1] + ps.dAdy[base + 1]) / qy : 0.0f;
                    float dux = (sx1 - ts) * float(o.width), dvx = (tx1 - tt) * float(o.height);
                    float duy = (sy1 - ts) * float(o.width), dvy = (ty1 - tt) * float(o.height);
                    float rx = dux * dux + dvx * dvx, ry = duy * duy + dvy * dvy;
                    lod = 0.5f * approxLog2(rx > ry ? rx : ry) + o.lodBias;
                    if (lod < o.minLod)
                        lod = o.minLod;
                    if (lod > o.maxLod)
                        lod = o.maxLod;
                }
            }
            int raw[4];
            sampleTexture(sg.texMap, ts, tt, lod, raw);
            const uint8_t* sw = g.swapTables[sg.texSwap];
            for (int k = 0; k < 4; ++k)
                tex[k] = raw[sw[k]];
        }
        else
            tex[0] = tex[1] = tex[2] = tex[3] = 0;
        if (sp.chan >= 0)
        {
            const int* src = ras[sp.chan];
            const uint8_t* sw = g.swapTables[sg.rasSwap];
            for (int k = 0; k < 4; ++k)
                rc[k] = src[sw[k]];
        }
        else
            rc[0] = rc[1] = rc[2] = rc[3] = 0;
        csrc[GFX_CC_KONST] = sp.konst;
        asrc[GFX_CA_KONST] = sp.konst;

        const int* pa = csrc[sg.ca];
        const int* pb = csrc[sg.cb];
        const int* pc = csrc[sg.cc];
        const int* pd = csrc[sg.cd];
        int outC[3];
        for (int k = 0; k < 3; ++k)
        {
            int a = pa[sp.comp[0][k]] & 255;
            int b = pb[sp.comp[1][k]] & 255;
            int c = pc[sp.comp[2][k]] & 255;
            int d = pd[sp.comp[3][k]];
            outC[k] = tevFinish(d, tevLerp(a, b, c), sg.cop, sg.cbias, sg.cscale, sg.cclamp);
        }
        int a = asrc[sg.aa][3] & 255, b = asrc[sg.ab][3] & 255, c = asrc[sg.ac][3] & 255;
        int outA = tevFinish(asrc[sg.ad][3], tevLerp(a, b, c), sg.aop, sg.abias, sg.ascale, sg.aclamp);
        for (int k = 0; k < 3; ++k)
            regs[sg.cout][k] = outC[k];
        regs[sg.aout][3] = outA;
    }

    int col[4];
    for (int k = 0; k < 4; ++k)
        col[k] = clampi(regs[0][k], 0, 255);

    // Alpha compare.
    bool p0 = compare(g.alphaComp0, uint32_t(col[3]), g.alphaRef0);
    bool p1 = compare(g.alphaComp1, uint32_t(col[3]), g.alphaRef1);
    bool pass;
    switch (g.alphaOp)
    {
    case GFX_AOP_AND: pass = p0 && p1; break;
    case GFX_AOP_OR: pass = p0 || p1; break;
    case GFX_AOP_XOR: pass = p0 != p1; break;
    default: pass = p0 == p1; break;
    }

    if (g.zBeforeTex)
    {
        if (g.zCompare && g.zUpdate)
            zbuf = z;
        if (!pass)
            return;
    }
    else
    {
        if (!pass)
            return;
        if (g.zCompare)
        {
            if (!compare(g.zFunc, z, zbuf))
                return;
            if (g.zUpdate)
                zbuf = z;
        }
    }

    // Fog by eye distance.
    if (g.fogType != GFX_FOG_NONE)
    {
        float ze;
        if (g.projType == GFX_PERSPECTIVE)
            ze = w;
        else
        {
            float range = g.vpFar - g.vpNear;
            float d01 = range != 0.0f ? (zf * (1.0f / 16777215.0f) - g.vpNear) / range : 0.0f;
            ze = g.fogNear + d01 * (g.fogFar - g.fogNear);
        }
        float span = g.fogEnd - g.fogStart;
        float tt = span != 0.0f ? (ze - g.fogStart) / span : 1.0f;
        tt = tt < 0.0f ? 0.0f : (tt > 1.0f ? 1.0f : tt);
        float f;
        switch (g.fogType)
        {
        case GFX_FOG_LIN: f = tt; break;
        case GFX_FOG_EXP: f = 1.0f - pow2neg(8.0f * tt); break;
        case GFX_FOG_EXP2: f = 1.0f - pow2neg(8.0f * tt * tt); break;
        case GFX_FOG_REVEXP: f = pow2neg(8.0f * (1.0f - tt)); break;
        default: f = pow2neg(8.0f * (1.0f - tt) * (1.0f - tt)); break;
        }
        int fi = clampi(roundToInt(f * 256.0f), 0, 256);
        const uint8_t* fc = &g.fogColor.r;
        for (int k = 0; k < 3; ++k)
            col[k] = (col[k] * (256 - fi) + fc[k] * fi + 128) >> 8;
    }

    blendPixel(x, y, col);
}

// ---------------------------------------------------------------------------
// Clipping in clip space

struct ClipPoly
{
    int n;
    ClipVertex v[16];
};

float planeDist(const ClipVertex& v, int plane)
{
    const float G = 4.0f; // guard band, in viewport halves
    const float* p = v.pos;
    switch (plane)
    {
    case 0: return p[2] + p[3]; // near: z >= -w
    case 1: return -p[2]; // far: z <= 0
    case 2: return G * p[3] - p[0];
    case 3: return G * p[3] + p[0];
    case 4: return G * p[3] - p[1];
    case 5: return G * p[3] + p[1];
    default: return p[3] - 1e-6f;
    }
}

void lerpVertex(const ClipVertex& a, const ClipVertex& b, float t, ClipVertex& out)
{
    const float* fa = &a.pos[0];
    const float* fb = &b.pos[0];
    float* fo = &out.pos[0];
    const int n = int(sizeof(ClipVertex) / sizeof(float));
    for (int i = 0; i < n; ++i)
        fo[i] = fa[i] + (fb[i] - fa[i]) * t;
}

bool clipPolygon(ClipPoly& poly)
{
    for (int plane = 0; plane < 7; ++plane)
    {
        ClipPoly out;
        out.n = 0;
        for (int i = 0; i < poly.n; ++i)
        {
            const ClipVertex& a = poly.v[i];
            const ClipVertex& b = poly.v[(i + 1) % poly.n];
            float da = planeDist(a, plane), db = planeDist(b, plane);
            if (da >= 0.0f)
                out.v[out.n++] = a;
            if ((da >= 0.0f) != (db >= 0.0f))
            {
                float t = da / (da - db);
                lerpVertex(a, b, t, out.v[out.n++]);
            }
        }
        if (out.n < 3)
            return false;
        poly = out;
    }
    return true;
}

struct ScreenVertex
{
    float x, y;
    Varyings v;
};

int gNumAttr;

void toScreen(const ClipVertex& c, ScreenVertex& s)
{
    float iw = 1.0f / c.pos[3];
    s.x = g.vpLeft + g.vpWidth * 0.5f * (1.0f + c.pos[0] * iw);
    s.y = g.vpTop + g.vpHeight * 0.5f * (1.0f - c.pos[1] * iw);
    float zn = c.pos[2] * iw;
    float depth = g.vpFar + zn * (g.vpFar - g.vpNear);
    s.v.a[kAttrZ] = depth * 16777215.0f;
    s.v.a[kAttrInvW] = iw;
    for (int k = 0; k < 8; ++k)
        s.v.a[kAttrCol + k] = (&c.col[0][0])[k] * iw;
    for (uint32_t i = 0; i < g.numTexGens; ++i)
        for (int k = 0; k < 3; ++k)
            s.v.a[kAttrTex + 3 * i + k] = c.tex[i][k] * iw;
}

inline int64_t toFixed(float v)
{
    // 28.4 fixed point, rounded to nearest.
    float f = v * 16.0f + 0.5f;
    int64_t i = int64_t(f);
    return float(i) > f ? i - 1 : i;
}

inline int64_t floorDiv16(int64_t v)
{
    return v >= 0 ? v / 16 : -((-v + 15) / 16);
}

void rasterScreenTriangle(const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& c0)
{
    const ScreenVertex* va = &a0;
    const ScreenVertex* vb = &b0;
    const ScreenVertex* vc = &c0;
    int64_t X[3] = {toFixed(va->x), toFixed(vb->x), toFixed(vc->x)};
    int64_t Y[3] = {toFixed(va->y), toFixed(vb->y), toFixed(vc->y)};
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return;
    if (area < 0)
    {
        std::swap(vb, vc);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    // Edge functions at the first pixel centre, with the top-left rule.
    int64_t minX = std::min(X[0], std::min(X[1], X[2])), maxX = std::max(X[0], std::max(X[1], X[2]));
    int64_t minY = std::min(Y[0], std::min(Y[1], Y[2])), maxY = std::max(Y[0], std::max(Y[1], Y[2]));
    int64_t px0 = floorDiv16(minX - 8 + 15), px1 = floorDiv16(maxX - 8);
    int64_t py0 = floorDiv16(minY - 8 + 15), py1 = floorDiv16(maxY - 8);
    int64_t clipL = std::max<int64_t>(0, g.scLeft - g.scOffX), clipR = std::min<int64_t>(kEfbWidth, g.scRight - g.scOffX);
    int64_t clipT = std::max<int64_t>(0, g.scTop - g.scOffY), clipB = std::min<int64_t>(kEfbHeight, g.scBottom - g.scOffY);
    px0 = std::max(px0, clipL);
    py0 = std::max(py0, clipT);
    px1 = std::min(px1, clipR - 1);
    py1 = std::min(py1, clipB - 1);
    if (px0 > px1 || py0 > py1)
        return;

    int64_t A[3], B[3], C[3];
    for (int e = 0; e < 3; ++e)
    {
        int i = e, j = (e + 1) % 3;
        int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        A[e] = -dy * 16; // step per pixel in x
        B[e] = dx * 16; // step per pixel in y
        int64_t cx = px0 * 16 + 8, cy = py0 * 16 + 8;
        C[e] = dx * (cy - Y[i]) - dy * (cx - X[i]);
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        if (!topLeft)
            C[e] -= 1;
    }

    // Attribute planes from the snapped vertex positions.
    float x0 = float(X[0]) / 16.0f, y0 = float(Y[0]) / 16.0f;
    float dx1 = float(X[1] - X[0]) / 16.0f, dy1 = float(Y[1] - Y[0]) / 16.0f;
    float dx2 = float(X[2] - X[0]) / 16.0f, dy2 = float(Y[2] - Y[0]) / 16.0f;
    float det = dx1 * dy2 - dx2 * dy1;
    float idet = 1.0f / det;
    float dAdx[kMaxAttr], dAdy[kMaxAttr], base[kMaxAttr];
    for (int k = 0; k < gNumAttr; ++k)
    {
        float a0v = va->v.a[k];
        float d1 = vb->v.a[k] - a0v, d2 = vc->v.a[k] - a0v;
        dAdx[k] = (d1 * dy2 - d2 * dy1) * idet;
        dAdy[k] = (d2 * dx1 - d1 * dx2) * idet;
        base[k] = a0v;
    }

    PixelSetup ps;
    ps.numAttr = gNumAttr;
    ps.dAdx = dAdx;
    ps.dAdy = dAdy;
    ps.clipped = true;

    Varyings v;
    for (int64_t py = py0; py <= py1; ++py)
    {
        int64_t e0 = C[0] + B[0] * (py - py0), e1 = C[1] + B[1] * (py - py0), e2 = C[2] + B[2] * (py - py0);
        float fy = float(py) + 0.5f - y0;
        float rowBase[kMaxAttr];
        float fx0 = float(px0) + 0.5f - x0;
        for (int k = 0; k < gNumAttr; ++k)
            rowBase[k] = base[k] + dAdx[k] * fx0 + dAdy[k] * fy;
        for (int64_t px = px0; px <= px1; ++px, e0 += A[0], e1 += A[1], e2 += A[2])
        {
            if ((e0 | e1 | e2) < 0)
                continue;
            float fi = float(px - px0);
            for (int k = 0; k < gNumAttr; ++k)
                v.a[k] = rowBase[k] + dAdx[k] * fi;
            shadePixel(int(px), int(py), v, ps);
        }
    }
}

// Vertices with an infinite or undefined clip position draw nothing.
inline bool finite(const ClipVertex& v)
{
    for (float f : v.pos)
        if (!(f - f == 0.0f))
            return false;
    return true;
}

bool culled(const ScreenVertex* sv, int n)
{
    if (g.cullMode == GFX_CULL_NONE)
        return false;
    if (g.cullMode == GFX_CULL_ALL)
        return true;
    // Signed area of the polygon on the screen (y down): positive when the
    // vertices run clockwise, which is the front face.
    float area = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const ScreenVertex& a = sv[i];
        const ScreenVertex& b = sv[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0.0f)
        return true;
    bool front = area > 0.0f;
    return g.cullMode == GFX_CULL_FRONT ? front : !front;
}

} // namespace

void rasterTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    if (!finite(a) || !finite(b) || !finite(c))
        return;
    prepareStages();
    gNumAttr = kAttrTex + 3 * int(g.numTexGens);
    ClipPoly poly;
    poly.n = 3;
    poly.v[0] = a, poly.v[1] = b, poly.v[2] = c;
    bool inside = true;
    for (int plane = 0; plane < 7 && inside; ++plane)
        for (int i = 0; i < 3; ++i)
            if (planeDist(poly.v[i], plane) < 0.0f)
                inside = false;
    if (!inside && !clipPolygon(poly))
        return;
    ScreenVertex sv[16];
    for (int i = 0; i < poly.n; ++i)
        toScreen(poly.v[i], sv[i]);
    if (culled(sv, poly.n))
        return;
    for (int i = 1; i + 1 < poly.n; ++i)
        rasterScreenTriangle(sv[0], sv[i], sv[i + 1]);
}

void rasterLine(const ClipVertex& a, const ClipVertex& b)
{
    if (!finite(a) || !finite(b))
        return;
    prepareStages();
    gNumAttr = kAttrTex + 3 * int(g.numTexGens);
    // Lines are clipped against the near and far planes only; the scissor
    // limits the rest.
    ClipVertex p = a, q = b;
    for (int plane = 0; plane < 7; ++plane)
    {
        float dp = planeDist(p, plane), dq = planeDist(q, plane);
        if (dp < 0.0f && dq < 0.0f)
            return;
        if (dp < 0.0f)
            lerpVertex(p, q, dp / (dp - dq), p);
        else if (dq < 0.0f)
            lerpVertex(q, p, dq / (dq - dp), q);
    }
    ScreenVertex sa, sb;
    toScreen(p, sa);
    toScreen(q, sb);
    float dx = sb.x - sa.x, dy = sb.y - sa.y;
    float adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int steps = roundToInt(adx > ady ? adx : ady);
    if (steps < 1)
        steps = 1;
    PixelSetup ps;
    ps.numAttr = gNumAttr;
    ps.dAdx = ps.dAdy = nullptr;
    ps.clipped = false;
    Varyings v;
    // One pixel per step along the major axis, the last pixel left out.
    for (int i = 0; i < steps; ++i)
    {
        float t = (float(i) + 0.5f) / float(steps);
        float x = sa.x + dx * t, y = sa.y + dy * t;
        for (int k = 0; k < gNumAttr; ++k)
            v.a[k] = sa.v.a[k] + (sb.v.a[k] - sa.v.a[k]) * t;
        int ix = roundToInt(x - 0.5f), iy = roundToInt(y - 0.5f);
        shadePixel(ix, iy, v, ps);
    }
}

void rasterPoint(const ClipVertex& a)
{
    if (!finite(a))
        return;
    prepareStages();
    gNumAttr = kAttrTex + 3 * int(g.numTexGens);
    for (int plane = 0; plane < 7; ++plane)
        if (planeDist(a, plane) < 0.0f)
            return;
    ScreenVertex s;
    toScreen(a, s);
    PixelSetup ps;
    ps.numAttr = gNumAttr;
    ps.dAdx = ps.dAdy = nullptr;
    ps.clipped = false;
    shadePixel(roundToInt(s.x - 0.5f), roundToInt(s.y - 0.5f), s.v, ps);
}

// ---------------------------------------------------------------------------
// Frame-buffer formats

void readPixel(uint32_t raw, int out[4])
{
    switch (g.pixelFormat)
    {
    case GFX_PF_RGBA6_Z24:
        for (int k = 0; k < 4; ++k)
        {
            uint32_t c = (raw >> (18 - 6 * k)) & 63;
            out[k] = int((c << 2) | (c >> 4));
        }
        break;
    case GFX_PF_RGB565_Z16:
    {
        uint32_t r = (raw >> 11) & 31, gg = (raw >> 5) & 63, b = raw & 31;
        out[0] = int((r << 3) | (r >> 2));
        out[1] = int((gg << 2) | (gg >> 4));
        out[2] = int((b << 3) | (b >> 2));
        out[3] = 255;
        break;
    }
    default:
        out[0] = int((raw >> 16) & 255);
        out[1] = int((raw >> 8) & 255);
        out[2] = int(raw & 255);
        out[3] = 255;
        break;
    }
}

uint32_t encodePixel(const int rgba[4], int x, int y, uint32_t old, bool colorMask, bool alphaMask)
{
    switch (g.pixelFormat)
    {
    case GFX_PF_RGBA6_Z24:
    {
        int d = g.dither ? kDither4[y & 1][x & 1] : 0;
        uint32_t v = 0, keep = 0;
        for (int k = 0; k < 4; ++k)
        {
            int c = clampi((rgba[k] + d) >> 2, 0, 63);
            uint32_t shift = 18 - 6 * k;
            bool write = k < 3 ? colorMask : alphaMask;
            if (write)
                v |= uint32_t(c) << shift;
            else
                keep |= 63u << shift;
        }
        return v | (old & keep);
    }
    case GFX_PF_RGB565_Z16:
    {
        if (!colorMask)
            return old;
        int d5 = g.dither ? kDither8[y & 1][x & 1] : 0;
        int d6 = g.dither ? kDither4[y & 1][x & 1] : 0;
        uint32_t r = uint32_t(clampi((rgba[0] + d5) >> 3, 0, 31));
        uint32_t gg = uint32_t(clampi((rgba[1] + d6) >> 2, 0, 63));
        uint32_t b = uint32_t(clampi((rgba[2] + d5) >> 3, 0, 31));
        return (r << 11) | (gg << 5) | b;
    }
    default:
        if (!colorMask)
            return old;
        return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | uint32_t(rgba[2]);
    }
}

} // namespace gfxi

gfxColor gfxPeekColor(int x, int y)
{
    using namespace gfxi;
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight || g.color.empty())
        return {0, 0, 0, 0};
    int c[4];
    readPixel(g.color[size_t(y) * kEfbWidth + x], c);
    return {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])};
}

uint32_t gfxPeekZ(int x, int y)
{
    using namespace gfxi;
    if (x < 0 || y < 0 || x >= kEfbWidth || y >= kEfbHeight || g.depth.empty())
        return 0;
    return g.depth[size_t(y) * kEfbWidth + x];
}
