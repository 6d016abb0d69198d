// The set-up procedures of the named shaders and their building blocks.
//
// A stage computes, for colour and alpha apart, d + lerp(a, b, c) and writes
// PREV or one of the registers REG0..REG2; the last stage leaves the pixel in
// PREV. Unless said otherwise a stage adds, has no bias, scale 1 and clamps.
#include "engine/render/ShaderFactory.h"

#include "engine/core/MathUtil.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "platform/gfx/gfx.h"

#include "engine/render/GCTexture.h"
#include "engine/render/Texture.h"

constinit ShaderSetupState g_shaderSetup;

namespace
{
enum Reg
{
    PREV = GFX_TEVPREV,
    REG0 = GFX_TEVREG0,
    REG1 = GFX_TEVREG1,
    REG2 = GFX_TEVREG2
};

const uint32_t NO_COORD = GFX_TEXCOORD_NULL;
const uint32_t NO_MAP = GFX_TEXMAP_NULL;
const int NO_CHAN = GFX_COLOR_NULL;

const gfxColor kWhite = {255, 255, 255, 255};

// The colour input that reads a register's colour.
int colourOf(int reg)
{
    return GFX_CC_CPREV + 2 * reg;
}

struct Inputs
{
    int a, b, c, d;
};

const Inputs kZeroAlpha = {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO};

// One whole stage.
void stage(uint32_t s, Inputs colour, Inputs alpha, int reg, uint32_t coord, uint32_t map, int chan,
           int colourScale = GFX_CS_SCALE_1, bool colourClamp = true, bool alphaClamp = true)
{
    gfxSetTevColorIn(s, colour.a, colour.b, colour.c, colour.d);
    gfxSetTevAlphaIn(s, alpha.a, alpha.b, alpha.c, alpha.d);
    gfxSetTevColorOp(s, GFX_TEV_ADD, GFX_TB_ZERO, colourScale, colourClamp, reg);
    gfxSetTevAlphaOp(s, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, alphaClamp, reg);
    gfxSetTevOrder(s, coord, map, chan);
}

int mapCount(const eMaterial* m)
{
    return m ? m->getNumMaps() : 0;
}

void swapTable3(int r, int g, int b, int a)
{
    gfxSetTevSwapModeTable(3, r, g, b, a);
}

// K value of a float colour component: 255 x v truncated, keeping only the
// low eight bits (no clamping, as the data was tuned on).
uint8_t wrapByte(float v)
{
    return uint8_t(eFloatToInt(255.0f * v));
}

uint8_t clampByte(float v)
{
    const int32_t i = eFloatToInt(255.0f * v);
    return uint8_t(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// ---------------------------------------------------------------------------
// The image of a texture as the fetches bind it.

struct Image
{
    enum Kind
    {
        NONE,    // no texture or no bitmap: the stage samples nothing
        PLAIN,   // one texture object
        ALPHA,   // colour object and the alpha sub-bitmap's object
        PALETTE  // two index textures with two intensity-alpha palettes
    };
    Kind kind = NONE;
    gfxTexObj obj[2];
    const gfxTlutObj* tlut[2] = {nullptr, nullptr};
};

// Steps shared by every fetch: the bitmap's current image, uploaded on first
// use; the texture's transform for the coordinate; the wrap modes.
Image prepareImage(eTexture* tex, int coord, bool direct = false)
{
    Image img;
    eDrawContext* dc = eDrawContext::_Current;
    eBitmap* b = tex ? tex->getBitmap() : nullptr;
    if (b && !direct)
        b = b->getSubBitmap(dc);
    if (!b)
        return img;
    if (!b->getNativeTexture())
        b->upload();
    eGCNativeTexture* native = b->getNativeTexture();
    if (!native)
        return img;
    if (dc)
        dc->setTexTransform(tex->getTexTransform(), coord);
    const int wrapS = (tex->flags & eTexture::CLAMP_U) ? GFX_CLAMP : GFX_REPEAT;
    const int wrapT = (tex->flags & eTexture::CLAMP_V) ? GFX_CLAMP : GFX_REPEAT;
    const int objs = native->numTexObjs < 2 ? (native->numTexObjs < 1 ? 1 : native->numTexObjs) : 2;
    for (int i = 0; i < objs; ++i)
    {
        gfxInitTexObjWrapMode(&native->texObj[i], wrapS, wrapT);
        img.obj[i] = native->texObj[i];
    }
    if (b->hasPalette())
    {
        img.kind = Image::PALETTE;
        img.tlut[0] = &native->tlut[0];
        img.tlut[1] = &native->tlut[1];
    }
    else if (b->getAlphaSubBitmap() && objs == 2)
        img.kind = Image::ALPHA;
    else
        img.kind = Image::PLAIN;
    return img;
}

bool hasPaletteOrAlpha(eTexture* tex)
{
    eBitmap* b = tex ? tex->getBitmap() : nullptr;
    return b && (b->hasPalette() || b->getAlphaSubBitmap());
}

// A texture the masked fetch can bind: one with an alpha sub-bitmap, or a
// plain one (no palette) whose own alpha serves as the mask.
bool maskableImage(eTexture* tex)
{
    eBitmap* b = tex ? tex->getBitmap() : nullptr;
    if (b)
        b = b->getSubBitmap(eDrawContext::_Current);
    return b && (b->getAlphaSubBitmap() || !b->hasPalette());
}

// Loads the image's first object into map m (or nothing).
uint32_t loadFirst(const Image& img, uint32_t m)
{
    if (img.kind == Image::NONE)
        return NO_MAP;
    gfxLoadTexObj(&img.obj[0], m);
    return m;
}

eTexture* mapOf(eMaterial* m, int i)
{
    return m ? m->getMap(i) : nullptr;
}

// ---------------------------------------------------------------------------
// Building blocks

// Brings a texture's colour and alpha into register r with one or two
// stages.
void fetch(int r, eTexture* tex, uint32_t coord, int swap, bool ignoreAlphaMap)
{
    Image img = prepareImage(tex, int(coord));
    const uint32_t m = uint32_t(g_shaderSetup.hwTexMapId), s = uint32_t(g_shaderSetup.tevStage);
    if (img.kind == Image::ALPHA && !ignoreAlphaMap)
    {
        gfxLoadTexObj(&img.obj[0], m);
        gfxLoadTexObj(&img.obj[1], m + 1);
        gfxSetTevSwapMode(s, 0, swap);
        stage(s, {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC}, kZeroAlpha, PREV, coord, m, NO_CHAN);
        gfxSetTevSwapMode(s + 1, 0, 3);
        stage(s + 1, {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV},
              {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA}, r, coord, m + 1, NO_CHAN);
        g_shaderSetup.hwTexMapId += 2;
        g_shaderSetup.tevStage += 2;
    }
    else if (img.kind == Image::PALETTE)
    {
        // Each half reads the palette slot that carries its own palette.
        img.obj[0].tlut = uint8_t(m);
        img.obj[1].tlut = uint8_t(m + 1);
        gfxLoadTlut(img.tlut[0], m);
        gfxLoadTlut(img.tlut[1], m + 1);
        gfxLoadTexObj(&img.obj[0], m);
        gfxLoadTexObj(&img.obj[1], m + 1);
        gfxSetTevSwapMode(s, 0, swap ? swap : 1);
        gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0 + 2);
        stage(s, {GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_ZERO},
              {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA}, r, coord, m, NO_CHAN);
        gfxSetTevSwapMode(s + 1, 0, swap ? swap : 2);
        gfxSetTevKColorSel(s + 1, GFX_TEV_KCSEL_K0 + 1);
        stage(s + 1, {GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, colourOf(r)},
              {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA}, r, coord, m + 1, NO_CHAN);
        g_shaderSetup.hwTexMapId += 2;
        g_shaderSetup.tevStage += 2;
    }
    else
    {
        const uint32_t map = loadFirst(img, m);
        gfxSetTevSwapMode(s, 0, swap);
        stage(s, {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC},
              {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA}, r, coord, map, NO_CHAN);
        g_shaderSetup.hwTexMapId += 1;
        g_shaderSetup.tevStage += 1;
    }
}

// One stage reading the texture's colour object with the given inputs;
// returns the stage, so the caller can select a constant for it.
uint32_t fetch1_tevStage(int r, eTexture* tex, uint32_t coord, int chan, int swap, Inputs colour, Inputs alpha)
{
    Image img = prepareImage(tex, int(coord));
    const uint32_t map = loadFirst(img, uint32_t(g_shaderSetup.hwTexMapId));
    const uint32_t s = uint32_t(g_shaderSetup.tevStage);
    gfxSetTevSwapMode(s, swap, swap);
    stage(s, colour, alpha, r, coord, map, chan);
    g_shaderSetup.hwTexMapId += 1;
    g_shaderSetup.tevStage += 1;
    return s;
}

// r = REG0 x texture colour, with the alpha sub-bitmap's red as alpha.
void fetch_mult_REG0_TEX(int r, eTexture* tex, uint32_t coord)
{
    Image img = prepareImage(tex, int(coord));
    const uint32_t m = uint32_t(g_shaderSetup.hwTexMapId), s = uint32_t(g_shaderSetup.tevStage);
    const uint32_t colourMap = loadFirst(img, m);
    // Without an alpha sub-bitmap the colour object's own alpha is the mask,
    // read through the plain swap table rather than the intensity one.
    uint32_t alphaMap = colourMap;
    if (img.kind == Image::ALPHA)
    {
        gfxLoadTexObj(&img.obj[1], m + 1);
        alphaMap = m + 1;
    }
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_ZERO, GFX_CC_C0, GFX_CC_TEXC, GFX_CC_ZERO}, kZeroAlpha, PREV, coord, colourMap, NO_CHAN);
    gfxSetTevSwapMode(s + 1, 0, img.kind == Image::ALPHA ? 3 : 0);
    stage(s + 1, {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_A0, GFX_CA_TEXA}, r, coord, alphaMap, NO_CHAN);
    g_shaderSetup.hwTexMapId += 2;
    g_shaderSetup.tevStage += 2;
}

// Ambient + (1 - ambient) x lit vertex colour; opacity x vertex alpha. Sets
// no swap selection: the stage keeps the tables it was last given.
void lightingStage(int reg = REG0)
{
    stage(uint32_t(g_shaderSetup.tevStage), {GFX_CC_C2, GFX_CC_ONE, GFX_CC_RASC, GFX_CC_ZERO},
          {GFX_CA_ZERO, GFX_CA_RASA, GFX_CA_A2, GFX_CA_ZERO}, reg, NO_COORD, NO_MAP, GFX_COLOR0A0);
    g_shaderSetup.tevStage += 1;
}

// PREV x REG0; the constant-alpha form keeps PREV's alpha.
void modulateStage(bool constantAlpha = false, int chan = NO_CHAN)
{
    const uint32_t s = uint32_t(g_shaderSetup.tevStage);
    gfxSetTevKColor(GFX_KCOLOR0, kWhite);
    gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0);
    gfxSetTevSwapMode(s, 0, 0);
    const Inputs alpha = constantAlpha ? Inputs{GFX_CA_ZERO, GFX_CA_APREV, GFX_CA_KONST, GFX_CA_ZERO}
                                       : Inputs{GFX_CA_ZERO, GFX_CA_A0, GFX_CA_APREV, GFX_CA_ZERO};
    stage(s, {GFX_CC_ZERO, GFX_CC_C0, GFX_CC_CPREV, GFX_CC_ZERO}, alpha, PREV, NO_COORD, NO_MAP, chan);
    g_shaderSetup.tevStage += 1;
}

void begin()
{
    g_shaderSetup.tevStage = 0;
    g_shaderSetup.hwTexMapId = 0;
}

void end()
{
    gfxSetNumTevStages(uint32_t(g_shaderSetup.tevStage < 1 ? 1 : g_shaderSetup.tevStage));
}

// Shader data parameter words, read by position.
float paramFloat(eMaterial* m, int word)
{
    const eShaderData* d = m ? m->getShaderData() : nullptr;
    return d && word < d->values.count ? d->getFloat(word) : 0.0f;
}

ePoint4 paramColour(eMaterial* m, int word)
{
    return ePoint4(paramFloat(m, word), paramFloat(m, word + 1), paramFloat(m, word + 2), paramFloat(m, word + 3));
}

// Shaders given fewer textures than they read draw as "Base1".
bool tooFewMaps(eMaterial* m, int needed)
{
    if (mapCount(m) >= needed)
        return false;
    shaderProcBase1(m);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// The standard shaders

void shaderProcBase1(eMaterial* m)
{
    begin();
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    if (mapCount(m) == 0)
    {
        gfxSetTevKColor(GFX_KCOLOR0, kWhite);
        gfxSetTevKColorSel(0, GFX_TEV_KCSEL_K0);
        stage(0, {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_RASC},
              {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_RASA}, PREV, NO_COORD, NO_MAP, GFX_COLOR0A0);
        g_shaderSetup.tevStage = 1;
    }
    else
        fetch(PREV, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    lightingStage();
    modulateStage();
    end();
}

void shaderProcComposite2(eMaterial* m)
{
    if (tooFewMaps(m, 2))
        return;
    begin();
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    fetch(REG0, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    fetch(PREV, mapOf(m, 1), GFX_TEXCOORD0 + 1, 0, false);
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_C0, GFX_CC_CPREV, GFX_CC_APREV, GFX_CC_ZERO},
          {GFX_CA_A0, GFX_CA_APREV, GFX_CA_APREV, GFX_CA_ZERO}, PREV, NO_COORD, NO_MAP, NO_CHAN);
    lightingStage();
    modulateStage();
    gfxSetNumTexGens(2);
    end();
}

void shaderProcComposite3(eMaterial* m)
{
    if (tooFewMaps(m, 3))
        return;
    begin();
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    fetch(REG1, mapOf(m, 2), GFX_TEXCOORD0 + 2, 0, false);
    fetch(REG0, mapOf(m, 1), GFX_TEXCOORD0 + 1, 0, false);
    fetch(PREV, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    // Overlays 1 and 2 by their alpha; the alpha inputs stay as the replace
    // operation sets them.
    for (int over : {GFX_CC_C0, GFX_CC_C1})
    {
        const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
        gfxSetTevOp(s, GFX_REPLACE);
        gfxSetTevSwapMode(s, 0, 0);
        gfxSetTevColorIn(s, GFX_CC_CPREV, over, over + 1, GFX_CC_ZERO);
        gfxSetTevOrder(s, NO_COORD, NO_MAP, NO_CHAN);
    }
    lightingStage();
    modulateStage(true);
    end();
}

void shaderProcSeparateOpacity1(eMaterial* m)
{
    if (tooFewMaps(m, 2))
        return;
    begin();
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    fetch(PREV, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    fetch(REG0, mapOf(m, 1), GFX_TEXCOORD0 + 1, 3, true);
    stage(uint32_t(g_shaderSetup.tevStage++), {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV},
          {GFX_CA_ZERO, GFX_CA_A0, GFX_CA_APREV, GFX_CA_ZERO}, PREV, NO_COORD, NO_MAP, NO_CHAN);
    lightingStage();
    modulateStage(false, GFX_COLOR0A0);
    end();
}

void shaderAdditiveComposite2(eMaterial* m)
{
    if (tooFewMaps(m, 2))
        return;
    begin();
    fetch(REG0, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    fetch(REG1, mapOf(m, 1), GFX_TEXCOORD0 + 1, 0, false);
    uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevKColor(GFX_KCOLOR0, kWhite);
    gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0);
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_ZERO, GFX_CC_C1, GFX_CC_A1, GFX_CC_ZERO}, {GFX_CA_ZERO, GFX_CA_APREV, GFX_CA_KONST, GFX_CA_ZERO},
          PREV, NO_COORD, NO_MAP, NO_CHAN);
    s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevKColor(GFX_KCOLOR0, kWhite);
    gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0);
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_CPREV, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_C0},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST}, PREV, NO_COORD, NO_MAP, NO_CHAN);
    lightingStage();
    modulateStage(true);
    end();
}

// ---------------------------------------------------------------------------
// The special shaders

void shaderProcLightmap2(eMaterial* m)
{
    if (tooFewMaps(m, 2))
        return;
    begin();
    const uint8_t v = wrapByte(paramFloat(m, 0));
    const uint8_t w = wrapByte(paramFloat(m, 1));
    gfxSetTevKColor(GFX_KCOLOR0, gfxColor{v, v, v, 255});
    gfxSetTevColor(GFX_TEVREG1, gfxColor{w, w, w, 255});
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    fetch(REG0, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    // The light map remapped from [0, 1] to [min, max].
    const uint32_t ls = fetch1_tevStage(PREV, mapOf(m, 1), GFX_TEXCOORD0 + 1, NO_CHAN, 0,
                                        {GFX_CC_KONST, GFX_CC_C1, GFX_CC_TEXC, GFX_CC_ZERO},
                                        {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST});
    gfxSetTevKColorSel(ls, GFX_TEV_KCSEL_K0);
    // Base x light map x 2.
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_ZERO, GFX_CC_C0, GFX_CC_CPREV, GFX_CC_ZERO}, {GFX_CA_ZERO, GFX_CA_A0, GFX_CA_APREV, GFX_CA_ZERO},
          PREV, NO_COORD, NO_MAP, NO_CHAN, GFX_CS_SCALE_2);
    end();
}

void shaderTerrain2(eMaterial* m)
{
    if (tooFewMaps(m, 3))
        return;
    begin();
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    fetch(REG1, mapOf(m, 2), GFX_TEXCOORD0 + 1, 3, false);
    fetch(REG0, mapOf(m, 1), GFX_TEXCOORD0, 0, false);
    fetch(PREV, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevOp(s, GFX_REPLACE);
    gfxSetTevSwapMode(s, 0, 0);
    gfxSetTevColorIn(s, GFX_CC_CPREV, GFX_CC_C0, GFX_CC_C1, GFX_CC_ZERO);
    gfxSetTevOrder(s, NO_COORD, NO_MAP, NO_CHAN);
    lightingStage();
    modulateStage(true);
    end();
}

void shaderTerrain3RGB(eMaterial* m)
{
    if (tooFewMaps(m, 4))
        return;
    begin();
    gfxSetNumTexGens(2);
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_GREEN);
    const ePoint4 shadow = paramColour(m, 0);
    gfxSetTevKColor(GFX_KCOLOR0 + 3, gfxColor{wrapByte(shadow.x), wrapByte(shadow.y), wrapByte(shadow.z), 255});
    // Control map: red into REG1's colour, green into its alpha; it takes
    // map 0, which the shadow stage reads again.
    fetch1_tevStage(REG1, mapOf(m, 3), GFX_TEXCOORD0 + 1, NO_CHAN, 3,
                    {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC},
                    {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA});
    fetch1_tevStage(PREV, mapOf(m, 0), GFX_TEXCOORD0, NO_CHAN, 0, {GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC},
                    kZeroAlpha);
    fetch1_tevStage(PREV, mapOf(m, 1), GFX_TEXCOORD0, NO_CHAN, 0, {GFX_CC_CPREV, GFX_CC_TEXC, GFX_CC_C1, GFX_CC_ZERO},
                    kZeroAlpha);
    fetch1_tevStage(PREV, mapOf(m, 2), GFX_TEXCOORD0, NO_CHAN, 0, {GFX_CC_CPREV, GFX_CC_TEXC, GFX_CC_A1, GFX_CC_ZERO},
                    kZeroAlpha);
    // Towards the shadow colour by the control map's blue.
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevSwapMode(s, 2, 2);
    gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0 + 3);
    stage(s, {GFX_CC_CPREV, GFX_CC_KONST, GFX_CC_TEXC, GFX_CC_ZERO},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST}, PREV, GFX_TEXCOORD0 + 1, GFX_TEXMAP0, NO_CHAN);
    lightingStage();
    modulateStage();
    end();
}

void shaderLacznikRGB(eMaterial* m)
{
    if (tooFewMaps(m, 2))
        return;
    begin();
    const ePoint4 shadow = paramColour(m, 0);
    gfxSetTevKColor(GFX_KCOLOR0,
                    gfxColor{wrapByte(shadow.x), wrapByte(shadow.y), wrapByte(shadow.z), wrapByte(shadow.w)});
    fetch(REG0, mapOf(m, 1), GFX_TEXCOORD0 + 1, 2, true);
    fetch(PREV, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevSwapMode(s, 0, 0);
    gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0);
    stage(s, {GFX_CC_CPREV, GFX_CC_KONST, GFX_CC_C0, GFX_CC_ZERO},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_APREV}, PREV, NO_COORD, NO_MAP, NO_CHAN);
    end();
}

void shaderEnvRimLighting(eMaterial* m)
{
    if (tooFewMaps(m, 2))
        return;
    begin();
    ePoint4 c = paramColour(m, 0);
    const float k = paramFloat(m, 4);
    ePoint3 rim(c.x * k, c.y * k, c.z * k);
    eWIIShaderFactory* f = static_cast<eWIIShaderFactory*>(theShaderFactory.get());
    if (f && f->selected)
        rim = f->selectionColor;
    gfxSetTevKColor(GFX_KCOLOR0 + 3, gfxColor{clampByte(rim.x), clampByte(rim.y), clampByte(rim.z), 0});
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_TEXMTX0, false, GFX_PTIDENTITY);
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 1, GFX_TG_MTX3x4, GFX_TG_NRM, GFX_IDENTITY, true, GFX_PTTEXMTX0);
    gfxSetNumTexGens(2);
    fetch(PREV, mapOf(m, 0), GFX_TEXCOORD0, 0, false);
    const uint32_t rs =
        fetch1_tevStage(REG1, mapOf(m, mapCount(m) - 1), GFX_TEXCOORD0 + 1, NO_CHAN, 0,
                        {GFX_CC_ZERO, GFX_CC_KONST, GFX_CC_TEXC, GFX_CC_ZERO}, kZeroAlpha);
    gfxSetTevKColorSel(rs, GFX_TEV_KCSEL_K0 + 3);
    lightingStage();
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_ZERO, GFX_CC_C0, GFX_CC_CPREV, GFX_CC_C1}, {GFX_CA_ZERO, GFX_CA_A0, GFX_CA_APREV, GFX_CA_ZERO},
          PREV, NO_COORD, NO_MAP, NO_CHAN);
    end();
}

void shaderGrassSmooth(eMaterial* m)
{
    // The mask comes from the first texture's alpha sub-bitmap, or from its
    // own alpha when it has none. A plant texture without a mask still takes
    // the projected ground colour; only a palette image (or none) draws as
    // "Base1".
    if (mapCount(m) < 2 || !maskableImage(mapOf(m, 0)))
    {
        shaderProcBase1(m);
        return;
    }
    begin();
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_RED);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetTexCoordGen(GFX_TEXCOORD0 + 1, GFX_TG_MTX3x4, GFX_TG_POS, GFX_TEXMTX0, false, GFX_PTTEXMTX0 + 3);
    gfxSetNumTexGens(2);
    gfxSetTevKColor(GFX_KCOLOR0, kWhite);
    const uint32_t s = fetch1_tevStage(REG0, mapOf(m, 1), GFX_TEXCOORD0 + 1, GFX_COLOR0A0, 0,
                                       {GFX_CC_RASC, GFX_CC_ONE, GFX_CC_TEXC, GFX_CC_ZERO},
                                       {GFX_CA_RASA, GFX_CA_KONST, GFX_CA_TEXA, GFX_CA_ZERO});
    gfxSetTevKColorSel(s, GFX_TEV_KCSEL_K0);
    fetch_mult_REG0_TEX(PREV, mapOf(m, 0), GFX_TEXCOORD0);
    end();
}

void shaderGrayColor1(eMaterial* m)
{
    eTexture* t = mapOf(m, 0);
    if (!t || hasPaletteOrAlpha(t))
    {
        shaderProcBase1(m);
        return;
    }
    begin();
    // The bitmap itself, without asking for its current image.
    Image img = prepareImage(t, GFX_TEXCOORD0, true);
    const uint32_t map = loadFirst(img, GFX_TEXMAP0);
    swapTable3(GFX_CH_RED, GFX_CH_RED, GFX_CH_RED, GFX_CH_GREEN);
    gfxSetTevKColor(GFX_KCOLOR0, gfxColor{77, 77, 77, 255});
    gfxSetTevKColor(GFX_KCOLOR0 + 3, gfxColor{150, 150, 150, 255});
    gfxSetTevColor(GFX_TEVREG0, gfxColor{28, 28, 28, 255});
    // Red x 77/255 + green x 150/255 + blue x 28/255.
    gfxSetTevSwapMode(0, 0, 3);
    gfxSetTevKColorSel(0, GFX_TEV_KCSEL_K0);
    stage(0, {GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, GFX_CC_ZERO},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST}, PREV, GFX_TEXCOORD0, map, NO_CHAN, GFX_CS_SCALE_1,
          false, false);
    gfxSetTevSwapMode(1, 0, 3);
    gfxSetTevKColorSel(1, GFX_TEV_KCSEL_K0 + 3);
    stage(1, {GFX_CC_ZERO, GFX_CC_TEXA, GFX_CC_KONST, GFX_CC_CPREV},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_APREV}, PREV, GFX_TEXCOORD0, map, NO_CHAN, GFX_CS_SCALE_1,
          false, false);
    gfxSetTevSwapMode(2, 0, 2);
    stage(2, {GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_C0, GFX_CC_CPREV},
          {GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_APREV}, PREV, GFX_TEXCOORD0, map, NO_CHAN);
    g_shaderSetup.hwTexMapId = 1;
    g_shaderSetup.tevStage = 3;
    lightingStage(REG1);
    const uint32_t s = uint32_t(g_shaderSetup.tevStage++);
    gfxSetTevSwapMode(s, 0, 0);
    stage(s, {GFX_CC_ZERO, GFX_CC_C1, GFX_CC_CPREV, GFX_CC_ZERO}, {GFX_CA_ZERO, GFX_CA_A1, GFX_CA_APREV, GFX_CA_ZERO},
          PREV, NO_COORD, NO_MAP, GFX_COLOR0A0);
    end();
}
