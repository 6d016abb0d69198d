// The named shaders on the software graphics processor: stage counts for
// plain, palette and alpha-image textures, the numbers the special shaders
// promise, and one reference picture per shader.
#include "engine/render/RenderSupport.h"

#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/ShaderAdapter.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"

#include <functional>

namespace
{
typedef std::function<eColor4ub(int x, int y)> Painter;

eBitmap* rgbaBitmap(int w, int h, const Painter& paint)
{
    eBitmap* b = new eBitmap(w, h, eBitmap::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, paint(x, y));
    return b;
}

eTexture* texture(eBitmap* b, bool clamp = false)
{
    eTexture* t = new eTexture(b);
    if (clamp)
        t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    return t;
}

unsigned char ramp(int v, int n)
{
    return (unsigned char)(255 * v / (n - 1));
}

// The textures of the pictures, 16 x 16.
eTexture* checker()
{
    return texture(rgbaBitmap(16, 16, [](int x, int y) {
        return ((x / 4 + y / 4) & 1) ? eColor4ub{230, 60, 40, 255} : eColor4ub{40, 90, 220, 255};
    }));
}
eTexture* overlayByX()
{
    return texture(rgbaBitmap(16, 16, [](int x, int y) {
        return eColor4ub{250, 230, (unsigned char)(y * 10), ramp(x, 16)};
    }), true);
}
eTexture* overlayByY()
{
    return texture(rgbaBitmap(16, 16, [](int x, int y) {
        return ((x + y) & 4) ? eColor4ub{30, 240, 60, ramp(y, 16)} : eColor4ub{240, 240, 240, ramp(y, 16)};
    }), true);
}
eTexture* redRamp()
{
    return texture(rgbaBitmap(16, 16, [](int x, int y) {
        return eColor4ub{ramp(x, 16), (unsigned char)(y * 16), ramp(15 - y, 16), 255};
    }), true);
}
eTexture* greyBlob()
{
    return texture(rgbaBitmap(16, 16, [](int x, int y) {
        const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
        const unsigned char v = (unsigned char)(d > 64 ? 40 : 255 - 3 * d);
        return eColor4ub{v, v, v, 255};
    }), true);
}
eTexture* stripes()
{
    return texture(rgbaBitmap(16, 16, [](int x, int y) {
        return ((x + 2 * y) & 8) ? eColor4ub{200, 170, 60, 255} : eColor4ub{90, 60, 30, 255};
    }));
}
eTexture* plain(eColor4ub c)
{
    return texture(rgbaBitmap(4, 4, [c](int, int) { return c; }));
}

// A palette bitmap: two colours by a checker.
eTexture* paletteChecker()
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::PAL8_RGBA8);
    unsigned char* pal = b->getPalette();
    const unsigned char entries[2][4] = {{250, 200, 20, 255}, {20, 120, 60, 255}};
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k)
            pal[4 * i + k] = entries[i & 1][k];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            b->getImage()[16 * y + x] = (unsigned char)(((x / 4) ^ (y / 4)) & 1);
    return texture(b);
}

// A DXT1 bitmap with a DXT1 alpha sub-bitmap (a disc).
eTexture* alphaImage()
{
    eBitmap* colour = rgbaBitmap(16, 16, [](int x, int y) {
        return eColor4ub{(unsigned char)(60 + 10 * x), (unsigned char)(200 - 8 * y), 50, 255};
    });
    colour->convertTo(eBitmap::DXT1);
    eBitmap* alpha = rgbaBitmap(16, 16, [](int x, int y) {
        const int d = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
        const unsigned char v = d < 150 ? 255 : 0;
        return eColor4ub{v, v, v, 255};
    });
    alpha->convertTo(eBitmap::DXT1);
    colour->setAlphaSubBitmap(alpha);
    return texture(colour);
}

struct ShaderFixture : ::testing::Test
{
    void SetUp() override
    {
        if (!theShaderFactory)
            installShaderFactory();
        beginMaterialScene(gfxColor{30, 30, 30, 255});
        dc = beginSceneDrawContext(previous);
        dc->setGlobalAmbient(ePoint4(0.2f, 0.2f, 0.25f, 1.0f));
        lit = new eMaterialState;
    }
    void TearDown() override
    {
        dc->setGlobalAmbient(ePoint4(0, 0, 0, 0));
        endSceneDrawContext(dc, previous);
    }

    eMaterial* material(std::initializer_list<eTexture*> maps, const char* shader = nullptr)
    {
        eMaterial* m = new eMaterial;
        for (eTexture* t : maps)
            m->addMap(t);
        m->setMaterialState(lit);
        if (shader)
            m->setShaderData(new eShaderData(theShaderFactory->getShaderByName(shader)));
        held.add(eRef<eMaterial>(m));
        return m;
    }

    // Binds the material and draws the standard quad: lit vertex colours
    // that differ at the corners.
    void draw(eMaterial* m, bool bulge = false)
    {
        dc->setMaterial(m, 0);
        const gfxColor corners[4] = {{255, 255, 255, 255}, {255, 200, 160, 255}, {150, 170, 255, 255},
                                     {200, 255, 200, 255}};
        drawSceneQuad(4, 4, 60, 60, corners, bulge);
    }

    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc;
    eRef<eMaterialState> lit;
    eArray<eRef<eMaterial>> held;
};

// The stages a shader's procedure uses for a material.
int stagesOf(eMaterial* m)
{
    selectShader(m)->proc(m);
    return g_shaderSetup.tevStage;
}
} // namespace

TEST_F(ShaderFixture, StageCounts)
{
    struct Case
    {
        const char* shader; // null: chosen by the textures
        std::vector<eTexture*> maps;
        int stages;
    };
    const Case cases[] = {
        {nullptr, {}, 3},
        {nullptr, {checker()}, 3},
        {nullptr, {paletteChecker()}, 4},
        {nullptr, {alphaImage()}, 4},
        {nullptr, {checker(), overlayByX()}, 5},
        {nullptr, {checker(), overlayByX(), overlayByY()}, 7},
        {nullptr, {checker(), paletteChecker(), overlayByY()}, 8},
        {"SeparateOpacity1", {checker(), redRamp()}, 5},
        {"AdditiveComposite2", {checker(), overlayByX()}, 6},
        {"Lightmap2", {checker(), greyBlob()}, 3},
        {"Lightmap2+s", {checker(), greyBlob()}, 3},
        {"Terrain2", {checker(), stripes(), redRamp()}, 6},
        {"Terrain3+s_RGB", {checker(), stripes(), overlayByY(), redRamp()}, 7},
        {"Lacznik1+s_RGB", {checker(), redRamp()}, 3},
        {"EnvRimLighting", {checker(), greyBlob()}, 4},
        {"shaderGrassFx", {alphaImage(), stripes()}, 3},
        {"shaderGrassFx", {checker(), stripes()}, 3}, // masked by its own alpha
        {"Grass1+s", {checker()}, 3},
        {"GrayColor1", {checker()}, 5},
        // Too few textures, or a grey of a palette: drawn as "Base1".
        {"EnvRimLighting", {checker()}, 3},
        {"shaderGrassFx", {checker()}, 3},
        {"shaderGrassFx", {paletteChecker(), stripes()}, 4},
        {"Terrain3+s_RGB", {checker()}, 3},
        {"GrayColor1", {paletteChecker()}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shader ? c.shader : "by textures");
        eMaterial* m = new eMaterial;
        eRef<eMaterial> hold = m;
        for (eTexture* t : c.maps)
            m->addMap(t);
        if (c.shader)
            m->setShaderData(new eShaderData(theShaderFactory->getShaderByName(c.shader)));
        EXPECT_EQ(stagesOf(m), c.stages) << c.maps.size();
    }
}

// A plant texture without an alpha sub-bitmap still takes the ground colour
// projected as its second texture: a dark ground texel leaves the lit colour,
// a white one brightens it to the texture's own, and the plant stays opaque.
TEST_F(ShaderFixture, GrassWithoutAMaskTakesTheProjectedColour)
{
    auto centreAfter = [this](eColor4ub ground) {
        clearScene({30, 30, 30, 255});
        dc->modelview.loadIdentity();
        dc->applyModelviewTop();
        dc->beginOccMode(ePoint4(1.0f / 32, 0, 0, 0), ePoint4(0, 1.0f / 32, 0, 0));
        eMaterial* grass = material({plain({255, 255, 255, 255}), plain(ground)}, "shaderGrassFx");
        grass->flags |= eMaterial::ALPHA_TEST;
        draw(grass);
        dc->endOccMode();
        return gfxPeekColor(32, 32);
    };
    const gfxColor dark = centreAfter({0, 0, 0, 255});
    const gfxColor shaded = centreAfter({153, 153, 153, 255});
    const gfxColor bright = centreAfter({255, 255, 255, 255});
    EXPECT_EQ(bright.r, 255);
    EXPECT_EQ(bright.g, 255);
    EXPECT_EQ(bright.b, 255);
    EXPECT_LT(dark.r + dark.g + dark.b, shaded.r + shaded.g + shaded.b);
    EXPECT_LT(shaded.r + shaded.g + shaded.b, 3 * 255);
    EXPECT_NE(dark.r, 30); // drawn, not cut away by the alpha test
}

TEST_F(ShaderFixture, GreyWeights)
{
    // Unlit, so the lighting stage passes the white vertex colour: the grey
    // itself reaches the frame.
    lit->setA3DEnabled(false);
    struct Case
    {
        eColor4ub texel;
        int grey;
    } cases[] = {{{255, 0, 0, 255}, 77}, {{0, 255, 0, 255}, 150}, {{0, 0, 255, 255}, 28}, {{255, 255, 255, 255}, 255}};
    for (const Case& c : cases)
    {
        eMaterial* m = material({plain(c.texel)}, "GrayColor1");
        dc->setMaterial(m, 0);
        drawSceneQuad(4, 4, 60, 60);
        const gfxColor px = gfxPeekColor(30, 30);
        EXPECT_EQ(px.r, c.grey);
        EXPECT_EQ(px.g, c.grey);
        EXPECT_EQ(px.b, c.grey);
    }
    lit->setA3DEnabled(true);
}

TEST_F(ShaderFixture, SpecialCasesDrawAsPromised)
{
    // With min = max the light map has no effect.
    eMaterial* a = material({checker(), greyBlob()}, "Lightmap2");
    eMaterial* b = material({checker(), stripes()}, "Lightmap2");
    for (eMaterial* m : {a, b})
    {
        m->getShaderData()->setFloat(0, 0.4f);
        m->getShaderData()->setFloat(1, 0.4f);
    }
    draw(a);
    const std::vector<unsigned char> withBlob = grabScene();
    clearScene({30, 30, 30, 255});
    draw(b);
    EXPECT_EQ(grabScene(), withBlob);

    // A rim-lit material with one texture draws exactly as "Base1".
    eRef<eTexture> base = checker();
    clearScene({30, 30, 30, 255});
    draw(material({base}, "EnvRimLighting"));
    const std::vector<unsigned char> rim = grabScene();
    clearScene({30, 30, 30, 255});
    draw(material({base}));
    EXPECT_EQ(grabScene(), rim);
}

// ---------------------------------------------------------------------------
// Reference pictures

TEST_F(ShaderFixture, StandardShaderPictures)
{
    draw(material({checker()}));
    EXPECT_SCENE("shader_base1");

    clearScene({30, 30, 30, 255});
    draw(material({checker(), overlayByX()}));
    EXPECT_SCENE("shader_composite2");

    clearScene({30, 30, 30, 255});
    draw(material({checker(), overlayByX(), overlayByY()}));
    EXPECT_SCENE("shader_composite3");

    clearScene({30, 30, 30, 255});
    eMaterial* sep = material({checker(), redRamp()});
    sep->flags |= eMaterial::SEPARATE_OPACITY | 2; // blended by the opacity map
    draw(sep);
    EXPECT_SCENE("shader_separate_opacity");

    clearScene({30, 30, 30, 255});
    draw(material({checker(), overlayByX()}, "AdditiveComposite2"));
    EXPECT_SCENE("shader_additive");

    clearScene({30, 30, 30, 255});
    draw(material({paletteChecker()}));
    EXPECT_SCENE("shader_palette");
}

TEST_F(ShaderFixture, SpecialShaderPictures)
{
    eMaterial* lm = material({checker(), greyBlob()}, "Lightmap2");
    lm->getShaderData()->setFloat(0, 0.1f);
    lm->getShaderData()->setFloat(1, 0.9f);
    draw(lm);
    EXPECT_SCENE("shader_lightmap");

    clearScene({30, 30, 30, 255});
    draw(material({checker(), stripes(), redRamp()}, "Terrain2"));
    EXPECT_SCENE("shader_terrain2");

    clearScene({30, 30, 30, 255});
    eMaterial* t3 = material({checker(), stripes(), overlayByY(), redRamp()}, "Terrain3+s_RGB");
    for (int i = 0; i < 4; ++i)
        t3->getShaderData()->setFloat(i, i == 3 ? 1.0f : 0.1f * float(i + 1));
    draw(t3);
    EXPECT_SCENE("shader_terrain3");

    clearScene({30, 30, 30, 255});
    eMaterial* lz = material({stripes(), redRamp()}, "Lacznik1+s_RGB");
    lz->getShaderData()->setFloat(0, 0.2f);
    lz->getShaderData()->setFloat(2, 0.5f);
    lz->getShaderData()->setFloat(3, 1.0f);
    draw(lz);
    EXPECT_SCENE("shader_shadow_tint");

    clearScene({30, 30, 30, 255});
    draw(material({stripes()}, "GrayColor1"));
    EXPECT_SCENE("shader_grey");
}

TEST_F(ShaderFixture, RimAndGrassPictures)
{
    // The rim lookup runs through the view-dependent matrix of a modelview
    // that stands back from the camera.
    gfxMtx44 p;
    gfxMtxOrtho(p, 0, float(kSceneH), 0, float(kSceneW), -100, 100);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    dc->modelview.translate(ePoint3(0, 0, -5));
    dc->applyModelviewTop();
    eMaterial* rim = material({checker(), greyBlob()}, "EnvRimLighting");
    rim->getShaderData()->setFloat(4, 0.6f);
    draw(rim, true);
    EXPECT_SCENE("shader_rim");

    // A rim brighter than 1 saturates: twice as bright draws the same.
    std::vector<unsigned char> frames[2];
    for (int i = 0; i < 2; ++i)
    {
        clearScene({30, 30, 30, 255});
        dc->setMaterial(nullptr, 0);
        rim->getShaderData()->setFloat(4, i == 0 ? 1.5f : 3.0f);
        draw(rim, true);
        frames[i] = grabScene();
    }
    EXPECT_EQ(frames[0], frames[1]);

    // Selected: the rim takes the selection colour (red).
    clearScene({30, 30, 30, 255});
    theShaderFactory->setSelected(true);
    dc->setMaterial(nullptr, 0);
    draw(rim, true);
    theShaderFactory->setSelected(false);
    EXPECT_SCENE("shader_rim_selected");

    // The shader adapter's computed lookup in place of the blob: dark where
    // the normals face the viewer, the rim colour where they lean away.
    clearScene({30, 30, 30, 255});
    dc->setMaterial(nullptr, 0);
    eShaderAdapter::initClass();
    eMaterial* lookup = material({checker(), eShaderAdapter::_EnvRimLightingLookupTexture.get()}, "EnvRimLighting");
    lookup->getShaderData()->setFloat(4, 1.0f);
    draw(lookup, true);
    EXPECT_SCENE("shader_rim_lookup");

    // Grass: the second texture projected along two planes of the position.
    clearScene({30, 30, 30, 255});
    dc->modelview.loadIdentity();
    dc->applyModelviewTop();
    dc->beginOccMode(ePoint4(1.0f / 32, 0, 0, 0), ePoint4(0, 1.0f / 32, 0, 0));
    eMaterial* grass = material({alphaImage(), stripes()}, "shaderGrassFx");
    grass->flags |= eMaterial::ALPHA_TEST; // the disc of the alpha image
    draw(grass);
    dc->endOccMode();
    EXPECT_SCENE("shader_grass");
}
