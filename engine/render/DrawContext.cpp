/*
 * Holds the state cache between the scene code and the graphics processor: most setters compare a
 * request with what was last sent and return early when nothing changed. beginFrame resets the
 * cached state and lets a hook apply the observer, drawing then sets transforms, materials,
 * opacity and fog, and endFrame draws the batches still queued. Other setters read the effective
 * flag word that setMaterial leaves in currentFlags, so cull, fog and node opacity follow the
 * bound material. Code that writes hardware registers behind this cache must mark them dirty or
 * rebind, as endOrtho2D does for the position matrix.
 */
#include "engine/render/DrawContext.h"

#include "engine/anim/MorpherMod.h"

#include "engine/core/Box.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Memory.h"
#include "platform/gfx/gfx.h"
#include "engine/render/LightSlots.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/TevRegisters.h"
#include "engine/render/Texture.h"
#include "engine/core/KeyToggles.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

eDrawContext* eDrawContext::_Current = nullptr;
eDrawContext::Hooks eDrawContext::_Hooks;

// Morph modifiers advance their idle clock at most once per drawn frame.
static int currentFrameNumber()
{
    // Without a live context the clock reads 0, so the callback may be called before construction
    // or after destruction.
    return eDrawContext::_Current ? eDrawContext::_Current->frameNumber : 0;
}
void installMorphFrameClock()
{
    eMorpherMod::_FrameNumber = &currentFrameNumber;
}

DrawState g_drawState = {GFX_LEQUAL, 1, {}};

namespace
{
// The fog colour last chosen and the 128 x 128 intensity-alpha ramp of
// texture map 7 (made once, kept for the program's life).
struct DrawContextLocalState
{
    // Written by setFogEnv and read again by setMaterial, which needs the real colour back when it
    // leaves additive blending.
    unsigned char fogColor[4] = {0, 0, 0, 0};
    uint8_t* identityRampTexture = nullptr;
    gfxTexObj identityRampTexObj;
};
DrawContextLocalState g_drawLocal;

// MF_TRANSP is a two-bit number, read as (flags >> 1) & 3: 0 draws opaque, 1 blends by source
// alpha, 2 adds to the frame. A flag word of 0xA therefore means mode 1 with alpha test.
enum : unsigned int
{
    MF_TWO_SIDED = 0x1,
    MF_TRANSP = 0x6,
    MF_ALPHA_TEST = 0x8,
    MF_NO_MAP = 0x10
};

gfxColor toColor(const unsigned char c[4])
{
    return gfxColor{c[0], c[1], c[2], c[3]};
}

void loadTexMtx(const gfxMtx34 m, int slot)
{
    // A texture matrix takes three rows of matrix memory, so slot 2 starts at GFX_TEXMTX0 + 6, the
    // same offset defaultTexGens names for its third generator.
    gfxLoadTexMtx(m, GFX_TEXMTX0 + 3 * slot, GFX_MTX2x4);
}

void identity34(gfxMtx34 m)
{
    gfxMtxIdentity(m);
}

// Column-major 4x4 (engine) to row-major 3x4 (graphics processor).
void toMtx34(const eMatrix4& a, gfxMtx34 out)
{
    // The translation sits in elements 12 to 14, so out[1][3] comes from a[13]. The bottom row is
    // dropped, which is right only for affine matrices; projections go through toMtx44.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[4 * c + r];
}

void toMtx44(const eMatrix4& a, gfxMtx44 out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[4 * c + r];
}

void defaultTexGens()
{
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 0, GFX_TG_MTX2x4, GFX_TG_TEX0 + 0, GFX_TEXMTX0 + 0, false, GFX_PTIDENTITY);
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 1, GFX_TG_MTX2x4, GFX_TG_TEX0 + 1, GFX_TEXMTX0 + 3, false, GFX_PTIDENTITY);
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 2, GFX_TG_MTX2x4, GFX_TG_TEX0 + 2, GFX_TEXMTX0 + 6, false, GFX_PTIDENTITY);
}

void colorChannels()
{
    gfxSetChanCtrl(GFX_COLOR0, true, GFX_SRC_VTX, GFX_SRC_REG, GFX_LIGHT_NULL, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetChanCtrl(GFX_ALPHA0, false, GFX_SRC_VTX, GFX_SRC_REG, GFX_LIGHT_NULL, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetNumChans(1);
}

float planeDist(const ePoint4& p, float x, float y, float z)
{
    return p.x * x + p.y * y + p.z * z + p.w;
}
} // namespace

const float (*getLastTexTransform(int slot))[4]
{
    // Holds the last matrix built from a non-null transform. Clearing a slot loads identity on the
    // hardware but leaves this copy as it was.
    return g_drawState.lastTexTransform[slot];
}

void toGXColor(const ePoint3& c, unsigned char out[4])
{
    // Components are expected in 0 to 1, since the result is narrowed to a byte without clamping:
    // 1.0 gives 255, while 2.0 would give 510 and keep only its low byte, 254.
    out[0] = (unsigned char)eFloatToInt(c.x * 255.0f);
    out[1] = (unsigned char)eFloatToInt(c.y * 255.0f);
    out[2] = (unsigned char)eFloatToInt(c.z * 255.0f);
    out[3] = 255;
}

void drawInit()
{
    gfxSetCullMode(GFX_CULL_FRONT);

    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_S16, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);

    defaultTexGens();
    gfxMtx34 id;
    identity34(id);
    for (int i = 0; i < 3; ++i)
        loadTexMtx(id, i);
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 3, GFX_TG_SRTG, GFX_TG_COLOR0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 4, GFX_TG_SRTG, GFX_TG_COLOR1, GFX_IDENTITY, false, GFX_PTIDENTITY);
    // Generators 3 and 4 are configured above but stay idle while the count is 3; code that wants
    // them has to raise the count.
    gfxSetNumTexGens(3);

    gfxSetTevKColor(GFX_KCOLOR0 + 2, gfxColor{255, 255, 0, 0});
    gfxSetTevKColor(GFX_KCOLOR0 + 1, gfxColor{0, 0, 255, 255});
    gfxSetTevKColor(GFX_KCOLOR0 + 0, gfxColor{25, 25, 76, 255});
    gfxSetTevSwapModeTable(1, GFX_CH_RED, GFX_CH_ALPHA, GFX_CH_ALPHA, GFX_CH_ALPHA);
    gfxSetTevSwapModeTable(2, GFX_CH_BLUE, GFX_CH_BLUE, GFX_CH_BLUE, GFX_CH_ALPHA);
    gfxSetTevSwapModeTable(3, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);

    ets_reconfigure();
    ets_setGlobalAmbAndOpacity(gfxColor{0, 0, 0, 0});

    gfxSetNumChans(1);
    gfxSetChanCtrl(GFX_COLOR0, true, GFX_SRC_VTX, GFX_SRC_REG, GFX_LIGHT_NULL, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetChanCtrl(GFX_ALPHA0, false, GFX_SRC_VTX, GFX_SRC_REG, GFX_LIGHT_NULL, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetChanCtrl(GFX_COLOR1, false, GFX_SRC_VTX, GFX_SRC_VTX, GFX_LIGHT_NULL, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetChanCtrl(GFX_ALPHA1, false, GFX_SRC_VTX, GFX_SRC_VTX, GFX_LIGHT_NULL, GFX_DF_NONE, GFX_AF_NONE);
    const gfxColor white{255, 255, 255, 255};
    gfxSetChanAmbColor(GFX_COLOR0A0, white);
    gfxSetChanMatColor(GFX_COLOR0A0, white);
    gfxSetChanAmbColor(GFX_COLOR1A1, white);
    gfxSetChanMatColor(GFX_COLOR1A1, white);

    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetAlphaUpdate(true);

    // The ramp: alpha grows with y, intensity with x; 4x4-texel tiles of 32
    // bytes, alpha byte first.
    if (!g_drawLocal.identityRampTexture)
        g_drawLocal.identityRampTexture = static_cast<uint8_t*>(OSMem1Alloc(128 * 128 * 2));
    // A repeated call refills the same buffer instead of allocating another. The four loops walk
    // tile by tile, then row by row inside a tile, so dst can simply advance. The division by 127
    // makes the last texel reach full range: x = 127 gives 255, x = 64 gives 128.
    uint8_t* dst = g_drawLocal.identityRampTexture;
    for (int ty = 0; ty < 128; ty += 4)
        for (int tx = 0; tx < 128; tx += 4)
            for (int y = ty; y < ty + 4; ++y)
                for (int x = tx; x < tx + 4; ++x)
                {
                    *dst++ = uint8_t(255 * y / 127);
                    *dst++ = uint8_t(255 * x / 127);
                }
    gfxInitTexObj(&g_drawLocal.identityRampTexObj, g_drawLocal.identityRampTexture, 128, 128, GFX_TF_IA8, GFX_CLAMP, GFX_CLAMP,
                  false);
    gfxLoadTexObj(&g_drawLocal.identityRampTexObj, GFX_TEXMAP0 + 7);
}

// ---------------------------------------------------------------------------

eDrawContext::eDrawContext()
{
    std::memset(frameCounters, 0, sizeof(frameCounters));
    std::memset(statBlocks, 0, sizeof(statBlocks));
    stats = statBlocks[DEFAULT_STAT_BLOCK];
    frameNumber = 0;
    currentMaterial = nullptr;
    // No real pass is -1, so the first setMaterial(nullptr, 0) does not match the cached pair and
    // really sets up the default shader.
    currentPass = -1;
    // Differs from MF_NO_MAP alone only in bit 0x20, which setMaterial never tests, so a first
    // default binding sends no cull, alpha or blend state.
    currentFlags = 0x30;
    alphaRef = -1.0f;
    currentMaterialState = nullptr;
    nodeTransparent = false;
    depthWrite = true;
    invertCullFaceSign = false;
    cullMode = GFX_CULL_FRONT;
    currentTransform = nullptr;
    loadedTransform = nullptr;
    currentEnvironment = nullptr;
    currentFogEnv = nullptr;
    fogColorOverrideEnabled = false;
    std::memset(fogColorOverride, 0, sizeof(fogColorOverride));
    cullState = CULL_CROSSING;
    opacity = 0.0f;
    observer = nullptr;
    passMask = 0;
    texAnimTime = 0.0f;
    for (eTexTransform*& t : texTransforms)
        t = nullptr;
    for (eMaterial*& m : simpleMaterials)
        m = nullptr;
    // Planes that hold every point until an observer gives its own.
    for (ePoint4& p : frustumPlanes)
        p = ePoint4(0, 0, 0, 1);
    for (ePoint4& p : guardPlanes)
        p = ePoint4(0, 0, 0, 1);
    perspective = eMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The newest context becomes the current one, before the calls below that create materials.
    _Current = this;

    setTexParameters(4, 0);
    stats = statBlocks[DEFAULT_STAT_BLOCK];

    static const int order[3] = {0, 2, 1};
    for (int mode : order)
    {
        simpleMaterials[mode] = createSimpleMaterial(mode);
        // The context keeps one reference to each simple material; the destructor gives it back.
        simpleMaterials[mode]->addRef();
    }
}

eDrawContext::~eDrawContext()
{
    if (_Current == this)
        _Current = nullptr;
    for (eMaterial*& m : simpleMaterials)
    {
        // The slot is cleared before the release, so the array never holds a pointer whose
        // reference is already gone.
        eMaterial* held = m;
        m = nullptr;
        if (held)
            held->release();
    }
    for (eMultiMatrix* b : batches)
        delete b;
}

void eDrawContext::resetStatistics()
{
    std::memset(statBlocks, 0, sizeof(statBlocks));
    std::memset(frameCounters, 0, sizeof(frameCounters));
    stats = statBlocks[DEFAULT_STAT_BLOCK];
}

// Starts a frame from known state. The default transform and material are bound before
// resetStatistics, so this housekeeping does not show up in the frame's counts. Clearing texture
// slot 0 also makes the next transform set there be evaluated afresh, even if it is the one used
// in the previous frame.
void eDrawContext::beginFrame(eObserver* o)
{
    modelview.loadIdentity();
    cullState = CULL_CROSSING;
    ++frameNumber;
    passMask = DC_PASS_OPAQUE | DC_PASS_TRANSPARENT;
    setTexTransform(nullptr, 0);
    setMaterial(nullptr, 0);
    observer = o;
    if (o && _Hooks.applyObserver)
        _Hooks.applyObserver(o, this);
    currentTransform = nullptr;
    dirtyTransform();
    setCullFace(GFX_CULL_FRONT);
    resetStatistics();
    alphaRef = -1.0f;
    opacity = 1.0f;
}

void eDrawContext::endFrame()
{
    // A null environment selects every batch that has a geometry set, whatever its environment, so
    // nothing drawable waits for the next frame.
    flushMultiMatrix(nullptr);
    observer = nullptr;
}

// Both culling tests compare these planes with points already taken through the modelview matrix,
// so they must be given in that space, with normals pointing inwards. The sphere test also
// compares distances with a radius, which needs unit normals.
void eDrawContext::setViewPlanes(const ePoint4 frustum[6], const ePoint4 guard[4])
{
    for (int i = 0; i < 6; ++i)
        frustumPlanes[i] = frustum[i];
    for (int i = 0; i < 4; ++i)
        guardPlanes[i] = guard[i];
}

// ---------------------------------------------------------------------------
// Culling

int eDrawContext::vfSphereCull(const eSphere& s) const
{
    // A negative radius marks an empty sphere. signbit also catches -0.0, which a plain comparison
    // with zero would let through.
    if (std::signbit(s.radius))
        return CULL_OUTSIDE;
    const eMatrix4& m = modelview.getTop();
    const float x = s.centre.x, y = s.centre.y, z = s.centre.z;
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cz = m[2] * x + m[6] * y + m[10] * z + m[14];
    // The scale may be negative for mirrored transforms, so its magnitude is used; a negative r
    // would turn the tests below around.
    const float r = std::fabs(modelview.getTopScale()) * s.radius;

    bool inside = true;
    for (int i = 0; i < 6; ++i)
    {
        // With r = 2, a distance of -3 lies fully behind the plane and ends the test, 1 straddles
        // it, and 2 still counts as inside.
        const float e = planeDist(frustumPlanes[i], cx, cy, cz);
        if (e < -r)
            return CULL_OUTSIDE;
        if (e < r)
            inside = false;
    }
    if (inside)
        return CULL_INSIDE;
    // Reached only by spheres that straddle the frustum. One that keeps its full radius inside all
    // four guard planes is reported as guarded rather than crossing.
    for (int i = 0; i < 4; ++i)
        if (planeDist(guardPlanes[i], cx, cy, cz) < r)
            return CULL_CROSSING;
    return CULL_GUARDED;
}

int eDrawContext::vfBoxCull(const eBox3& b) const
{
    // Written as a negation so that a NaN bound is rejected along with an inverted, empty box.
    if (!(b.min.x <= b.max.x))
        return CULL_OUTSIDE;
    const eMatrix4& m = modelview.getTop();
    ePoint3 c[8];
    for (int i = 0; i < 8; ++i)
    {
        const ePoint3 p = b.corner(i);
        c[i].x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        c[i].y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        c[i].z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    }
    unsigned int marked = 0;
    for (int i = 0; i < 6; ++i)
    {
        bool in = false, out = false;
        for (int k = 0; k < 8 && !(in && out); ++k)
        {
            // A corner exactly on the plane counts as inside. The corner loop stops once it has
            // seen both sides, because the plane is then known to be crossed.
            if (planeDist(frustumPlanes[i], c[k].x, c[k].y, c[k].z) >= 0.0f)
                in = true;
            else
                out = true;
        }
        if (!in)
            return CULL_OUTSIDE;
        if (out)
            marked |= 1u << i;
    }
    if (marked == 0)
        return CULL_INSIDE;
    // Bit i stands for plane i, so 0x30 covers planes 4 and 5. Crossing planes 1 and 4 marks 0x12
    // and gives CULL_CROSSING; crossing plane 1 alone marks 0x02 and falls through to the state
    // already held in cullState.
    if (marked & 0x30)
        return CULL_CROSSING;
    return cullState;
}

// ---------------------------------------------------------------------------
// Transforms

void eDrawContext::syncTransform()
{
    // The pointers stand for the matrices, so the modelview top must already belong to
    // currentTransform when this is called. A matrix changed under the same pointer is not noticed
    // unless the transform is marked dirty.
    if (currentTransform == loadedTransform)
        return;
    syncCullFace();
    applyModelviewTop();
    ++frameCounters[1];
    loadedTransform = currentTransform;
}

void eDrawContext::applyModelviewTop()
{
    const eMatrix4& m = modelview.getTop();
    gfxMtx34 pos;
    toMtx34(m, pos);
    gfxLoadPosMtx(pos, GFX_PNMTX0);
    gfxMtx34 nrm;
    // Normals need the inverse transpose to stay perpendicular under uneven scale. A singular
    // matrix has none, so the position matrix serves instead.
    if (gfxMtxInverseTranspose(pos, nrm))
        gfxLoadNrmMtx(nrm, GFX_PNMTX0);
    else
        gfxLoadNrmMtx(pos, GFX_PNMTX0);

    // The view-dependent lookup matrix: a normal lands at 0.5 +- 0.56 per axis.
    float dx = -m[12], dy = -m[13], dz = -m[14];
    // D is the unit direction from the object's origin to the eye, which sits at zero in view
    // space, hence the negated translation. U and V complete a frame around it, so the lookup
    // turns with the viewing direction.
    float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len != 0.0f)
    {
        dx /= len;
        dy /= len;
        dz /= len;
    }
    // U = D x (0, 1, 0)
    float ux = -dz, uy = 0.0f, uz = dx;
    len = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (len != 0.0f)
    {
        ux /= len;
        uy /= len;
        uz /= len;
    }
    // V = D x U
    float vx = dy * uz - dz * uy, vy = dz * ux - dx * uz, vz = dx * uy - dy * ux;
    len = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (len != 0.0f)
    {
        vx /= len;
        vy /= len;
        vz /= len;
    }
    const eMatrix4 r(ux, uy, uz, 0, vx, vy, vz, 0, dx, dy, dz, 0, 0, 0, 0, 1);
    const eMatrix4 p = r * m;
    // r has unit axes, so s is the length of the matrix's first column, the object's scale along
    // x. Dividing by it keeps the lookup independent of size: a uniform scale of 2 gives k = 0.28,
    // and 0.28 * 2 is 0.56 again.
    const float s = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const float k = 0.56f / s;
    gfxMtx34 look = {{k * p[0], k * p[4], k * p[8], 0.5f}, {k * p[1], k * p[5], k * p[9], 0.5f}, {0, 0, 0, 1}};
    gfxLoadTexMtx(look, GFX_PTTEXMTX0, GFX_MTX3x4);
}

void eDrawContext::setTexTransform(eTexTransform* tt, int slot)
{
    // Only the pointer is compared. A transform that stays bound keeps the matrix computed when it
    // was set, even if texAnimTime moves on.
    if (texTransforms[slot] == tt)
        return;
    texTransforms[slot] = tt;
    gfxMtx34 m;
    identity34(m);
    if (tt)
    {
        float uo = 0, vo = 0, su = 1, sv = 1;
        texTransformAt(tt, texAnimTime, uo, vo, su, sv);
        // Keeping only the fraction leaves a repeating texture unchanged and stops a long-running
        // scroll from losing precision. It lies in 0 to 1 for negative offsets too: -0.25 becomes
        // 0.75.
        const float fu = uo - std::floor(uo);
        const float fv = vo - std::floor(vo);
        // Applied to (s, t) in turn: + 0.5, the scale, - 0.5, then (-fu, fv):
        // (su (s + 0.5) - 0.5 - fu, sv (t + 0.5) - 0.5 + fv).
        m[0][0] = su;
        m[0][3] = 0.5f * su - 0.5f - fu;
        m[1][1] = sv;
        m[1][3] = 0.5f * sv - 0.5f + fv;
        // loadTexMtx sends two rows only, so this third-row value reaches nothing but the copy
        // behind getLastTexTransform.
        m[2][3] = -0.5f;
        std::memcpy(g_drawState.lastTexTransform[slot], m, sizeof(gfxMtx34));
    }
    loadTexMtx(m, slot);
}

// ---------------------------------------------------------------------------
// Materials

void eDrawContext::setMaterial(eMaterial* m, int pass)
{
    stats[6] += 1;
    if (m == currentMaterial && pass == currentPass)
    {
        debugTextureSwitch();
        return;
    }

    // Coordinate generation goes back to the default before the shader procedure runs, so what an
    // earlier shader left behind cannot leak into this one.
    defaultTexGens();
    gfxSetNumTexGens(3);
    stats[7] += 1;

    // The shader procedure and the working flag word: without a material
    // the default shader draws and the flag word is "no map".
    unsigned int f = MF_NO_MAP;
    float materialAlphaRef = alphaRef;
    eMaterialState* state = nullptr;
    if (!m)
    {
        ets_setSeparateOpacityEnable(false);
        ets_setLuminanceMapEnable(false);
        selectShader(nullptr)->proc(nullptr);
    }
    else
    {
        f = m->flags;
        if (pass >= m->getNumMaps())
            f |= MF_NO_MAP;
        selectShader(m)->proc(m);
        materialAlphaRef = m->alphaRef;
        state = m->getMaterialState();
    }

    // Mode 1 with alpha test is drawn as opaque with alpha test, so it can keep writing depth: 0xA
    // becomes 0x8. Otherwise an opaque material on a later pass is turned into a blended one
    // without alpha test, so that it lays over the first pass instead of replacing it: 0x8 on pass
    // 1 becomes 0x2.
    unsigned int t = (f >> 1) & 3;
    if (t == 1 && (f & MF_ALPHA_TEST))
    {
        f &= ~2u;
        t = 0;
    }
    else if (pass >= 1 && t == 0)
    {
        f = (f | 2u) & ~unsigned(MF_ALPHA_TEST);
        t = 1;
    }

    unsigned int changed = f ^ currentFlags;
    // A differing reference value marks the alpha test as changed even when the flag bit itself is
    // the same.
    if ((f & MF_ALPHA_TEST) && materialAlphaRef != alphaRef)
        changed |= MF_ALPHA_TEST;
    if (changed)
    {
        if (changed & MF_TWO_SIDED)
            gfxSetCullMode((f & MF_TWO_SIDED) ? GFX_CULL_NONE : cullMode);
        if (changed & MF_ALPHA_TEST)
        {
            if (f & MF_ALPHA_TEST)
            {
                // Alpha 128 fails and 129 passes. The depth test moves behind texturing, because a
                // pixel rejected by alpha must not have written its depth already.
                gfxSetAlphaCompare(GFX_GREATER, 128, GFX_AOP_AND, GFX_ALWAYS, 0);
                gfxSetZCompLoc(false);
            }
            else
            {
                gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
                gfxSetZCompLoc(true);
            }
        }
        if (changed & MF_TRANSP)
        {
            // The mode has changed, so an opaque old mode means the new one is not opaque and
            // depth writes go off. A switch between modes 1 and 2 takes neither branch and leaves
            // them off.
            if (((currentFlags >> 1) & 3) == 0)
            {
                gfxSetZMode(true, g_drawState.currentDepthFn, false);
                g_drawState.currentDepthWrite = 0;
                depthWrite = false;
            }
            else if (t == 0)
            {
                gfxSetZMode(true, g_drawState.currentDepthFn, true);
                g_drawState.currentDepthWrite = 1;
                depthWrite = true;
            }
            if (t == 1)
                gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
            else if (t == 2)
                gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_ONE, GFX_LO_COPY);
            else
                gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ZERO, GFX_BL_ZERO, GFX_LO_COPY);
            if (currentFogEnv)
            {
                // Additive surfaces take black, since a coloured fog would be added to the frame
                // again by every layer.
                const unsigned char black[4] = {0, 0, 0, 0};
                setGXFog(currentFogEnv, t == 2 ? black : g_drawLocal.fogColor);
            }
        }
        // Stores the adjusted word, not the material's own flags, because the next call must
        // compare with what the hardware really has.
        currentFlags = f;
    }
    setMaterialState(state);
    currentMaterial = m;
    currentPass = pass;
    debugTextureSwitch();
}

void eDrawContext::debugTextureSwitch()
{
    // Runs after every binding, also a repeated one, so pressing the key takes effect even when
    // the material does not change.
    if (eisKeyToggled('A'))
        ets_setTexEnable(false);
}

void eDrawContext::unsetMaterial(eMaterial* m)
{
    // The default material takes its place, so a later material allocated at the same address is
    // not mistaken for the one already bound.
    if (m == currentMaterial)
        setMaterial(nullptr, 0);
}

void eDrawContext::setSimpleMaterial(int transpMode)
{
    // Modes 0, 1 and 2 are the entries the constructor fills.
    setMaterial(simpleMaterials[transpMode], 0);
}

eMaterial* eDrawContext::createSimpleMaterial(int transpMode)
{
    eMaterial* m = new eMaterial(static_cast<eTexture*>(nullptr));
    m->setTranspMode(eMaterial::TranspMode(transpMode));
    m->flags |= eMaterial::TWO_SIDED;
    m->upload();
    return m;
}

bool eDrawContext::isA3DEnabled() const
{
    return currentMaterialState && currentMaterialState->isA3DEnabled();
}

void eDrawContext::setGlobalAmbient(const ePoint4& c)
{
    ets_setGlobalAmbient(c);
    ets_recomputeAmbient(this);
}

void setColor0ChannelCtrl(unsigned int lightMask)
{
    gfxSetChanCtrl(GFX_COLOR0, true, GFX_SRC_VTX, GFX_SRC_REG, lightMask, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetChanCtrl(GFX_ALPHA0, false, GFX_SRC_VTX, GFX_SRC_REG, lightMask, GFX_DF_CLAMP, GFX_AF_SPOT);
}

void eDrawContext::setMaterialState(eMaterialState* ms)
{
    if (ms == currentMaterialState)
        return;
    // Has to be read before the assignment, since isA3DEnabled looks at currentMaterialState.
    const bool wasLit = isA3DEnabled();
    currentMaterialState = ms;
    const bool lit = ms && ms->isA3DEnabled();
    // Lights are touched only when lighting switches on or off. Going from one lit state to
    // another keeps them, and a null state counts as unlit.
    if (ms && lit == wasLit)
        return;
    if (!ms && !wasLit)
        return;
    if (lit)
    {
        // Light i is addressed by its bit, so light 2 is mask 4; the byte-wide mask leaves room
        // for eight lights.
        for (int i = 0; i < g_lightSlots.numActiveA3DLights; ++i)
            GXEnableLight((unsigned char)(1u << i));
        ets_setGlobalAmbAndOpacity(ets_getGlobalAmbientAsCXColor());
    }
    else
    {
        for (int i = 0; i < g_lightSlots.numActiveA3DLights; ++i)
            GXDisableLight((unsigned char)(1u << i));
        ets_setGlobalAmbAndOpacity(gfxColor{0, 0, 0, 0});
    }
}

// ---------------------------------------------------------------------------
// Cull face and opacity

void eDrawContext::setCullFace(int mode)
{
    if (mode == cullMode)
        return;
    // Under a two-sided material the mode is only remembered. setMaterial sends it once a
    // one-sided material is bound.
    if (!(currentFlags & MF_TWO_SIDED))
        gfxSetCullMode(mode);
    cullMode = mode;
}

void eDrawContext::setInvertCullFaceSign(bool on)
{
    invertCullFaceSign = on;
    syncCullFace();
}

void eDrawContext::syncCullFace()
{
    int mode = GFX_CULL_FRONT;
    if (currentTransform)
    {
        const float s = _Hooks.transformWorldScale ? _Hooks.transformWorldScale(currentTransform) : 1.0f;
        // A negative scale mirrors the object and reverses its winding, so the other face must be
        // culled. The inversion flag flips that choice: scale -1 culls back faces normally and
        // front faces with the flag set.
        mode = ((s < 0.0f) != invertCullFaceSign) ? GFX_CULL_BACK : GFX_CULL_FRONT;
    }
    setCullFace(mode);
}

// Opacity multiplies down the hierarchy: from 1.0, pushing 0.5 twice gives 0.25. The caller must
// hand the returned value to popOpacity, in reverse order of the pushes. Only the step away from
// full opacity turns node transparency on, and only the return to it turns it off.
float eDrawContext::pushOpacity(float f)
{
    const float prev = opacity;
    if (prev >= 1.0f)
        setNodeTransp(true);
    opacity = f * prev;
    ets_setOpacity(opacity, this);
    return prev;
}

void eDrawContext::popOpacity(float previous)
{
    opacity = previous;
    ets_setOpacity(previous, this);
    if (previous >= 1.0f)
        setNodeTransp(false);
}

void eDrawContext::setNodeTransp(bool on)
{
    if (on == nodeTransparent)
        return;
    nodeTransparent = on;
    const bool transparentBinding = ((currentFlags >> 1) & 3) != 0;
    if (transparentBinding != on)
    {
        const int pass = currentPass;
        // An impossible pass defeats setMaterial's early return, so the same material goes through
        // shader selection again. This is skipped when the current binding already agrees with the
        // wanted transparency.
        currentPass = -1;
        setMaterial(currentMaterial, pass);
    }
}

// ---------------------------------------------------------------------------
// Fog

void setGXFog(eFogEnv*, const unsigned char colour[4])
{
    gfxSetFog(GFX_FOG_NONE, 0.0f, 1.0f, 0.1f, 1.0f, toColor(colour));
}

void eDrawContext::setFogColorOverride(unsigned int rgba)
{
    // Big-endian storage puts the top byte first, so 0x11223344 gives red 0x11 and alpha 0x44 on
    // any host. The value is picked up the next time setFogEnv changes environment with the
    // override enabled.
    putBE32(fogColorOverride, rgba);
}

void eDrawContext::setFogEnv(eFogEnv* fe)
{
    if (fe == currentFogEnv)
        return;
    const unsigned char black[4] = {0, 0, 0, 0};
    if (fe)
    {
        if (fogColorOverrideEnabled)
            std::memcpy(g_drawLocal.fogColor, fogColorOverride, 4);
        else
        {
            float rgb[3] = {0, 0, 0};
            if (_Hooks.fogEnvColor)
                _Hooks.fogEnvColor(fe, rgb);
            for (int i = 0; i < 3; ++i)
                g_drawLocal.fogColor[i] = (unsigned char)eFloatToInt(255.0f * rgb[i]);
            g_drawLocal.fogColor[3] = 255;
        }
        // fogColor keeps the real colour even when black is sent for an additive material, so
        // setMaterial can restore it later.
        setGXFog(fe, ((currentFlags >> 1) & 3) == 2 ? black : g_drawLocal.fogColor);
    }
    else
        setGXFog(fe, black);
    currentFogEnv = fe;
}

// ---------------------------------------------------------------------------
// 2-D and occlusion modes

void eDrawContext::beginOrtho2D(float left, float right, float bottom, float top)
{
    gfxMtx34 id;
    identity34(id);
    // This overwrites the object's position matrix, so a call must be paired with endOrtho2D,
    // which marks the transform dirty for reloading.
    gfxLoadPosMtx(id, GFX_PNMTX0);
    gfxMtx44 p;
    gfxMtxOrtho(p, top, bottom, left, right, -1.0f, 1.0f);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
}

void eDrawContext::endOrtho2D()
{
    // Inside an ortho node the surrounding projection is the -1 to 1 square; elsewhere it is the
    // saved perspective.
    if (_Hooks.isInOrthoNode && _Hooks.isInOrthoNode())
    {
        gfxMtx44 p;
        gfxMtxOrtho(p, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
        gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    }
    else
    {
        gfxMtx44 p;
        toMtx44(perspective, p);
        gfxSetProjection(p, GFX_PERSPECTIVE);
    }
    dirtyTransform();
}

void eDrawContext::beginOccMode(const ePoint4& sPlane, const ePoint4& tPlane)
{
    colorChannels();
    gfxMtx34 m = {{sPlane.x, sPlane.y, sPlane.z, sPlane.w}, {tPlane.x, tPlane.y, tPlane.z, tPlane.w}, {0, 0, 0, 1}};
    // Goes three rows after the lookup matrix from applyModelviewTop, so both can be loaded
    // together. The constant last row gives a third coordinate of 1.
    gfxLoadTexMtx(m, GFX_PTTEXMTX0 + 3, GFX_MTX3x4);
}

void eDrawContext::xformTexGenAndBeginOccMode(const ePoint4& origin, const ePoint4& sAxis, const ePoint4& tAxis)
{
    const eMatrix4& m = modelview.getTop();
    auto xf = [&m](const ePoint4& v) {
        return ePoint4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                       m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                       m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                       m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
    };
    const ePoint4 o = xf(origin);
    auto plane = [&o](const ePoint4& a) {
        const float d = a.norm();
        // A zero axis (planes never set) generates zero coordinates rather
        // than coordinates that are not numbers.
        if (!(d > 0.0f))
            return ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
        ePoint4 p(a.x / d, a.y / d, a.z / d, 0.0f);
        // The offset measures distance from the transformed origin. With an identity modelview,
        // origin x = 3 and axis (2, 0, 0, 0), the plane is (1, 0, 0, -3), so x = 3 maps to 0 and x
        // = 5 to 2.
        p.w = a.w / d - (p.x * o.x + p.y * o.y + p.z * o.z);
        return p;
    };
    beginOccMode(plane(xf(sAxis)), plane(xf(tAxis)));
}

void eDrawContext::endOccMode()
{
    gfxSetNumChans(1);
    defaultTexGens();
    gfxMtx34 id;
    identity34(id);
    for (int i = 0; i < 3; ++i)
        loadTexMtx(id, i);
    gfxSetNumTexGens(3);
}

// ---------------------------------------------------------------------------
// Instanced batches

eMultiMatrix* eDrawContext::queueBatch(eGeoSet* g, eMaterial* m, eEnvironment* e)
{
    // The context owns the batch. The caller may fill it through the returned pointer, which is
    // good only until a flush or the destructor deletes it.
    eMultiMatrix* b = new eMultiMatrix();
    b->begin(g, m, e);
    batches.add(b);
    return b;
}

void eDrawContext::flushMultiMatrix(eEnvironment* env)
{
    if (batches.length() <= 0)
        return;
    // Work done here is counted in the batch block; the caller's block is put back at the end.
    int* const remembered = stats;
    selectStatBlock(BATCH_STAT_BLOCK);

    eArray<eMultiMatrix*> picked;
    for (eMultiMatrix* b : batches)
        if (b->geoset && (!env || b->environment == env))
            picked.add(b);
    if (picked.length() > 0)
    {
        // A stable order: equal materials keep their queue order.
        for (int i = 1; i < picked.length(); ++i)
            for (int k = i; k > 0 && eMultiMatrix_compare(&picked[k], &picked[k - 1]) < 0; --k)
                std::swap(picked[k], picked[k - 1]);
        setProxyInstancingEffect();
        for (eMultiMatrix* b : picked)
            b->flush(this);

        if (!env)
        {
            for (eMultiMatrix* b : batches)
                delete b;
            batches.empty();
        }
        else
        {
            // Removes from the end and stops at the first batch that has a geometry set and
            // another environment. With environments A, B, A queued and A flushed, the last A is
            // deleted and the first two entries stay.
            while (batches.length() > 0)
            {
                eMultiMatrix* last = batches[batches.length() - 1];
                if (last->geoset && last->environment != env)
                    break;
                delete batches.pop();
            }
        }
    }
    stats = remembered;
}

