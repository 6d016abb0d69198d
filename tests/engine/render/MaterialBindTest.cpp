// Binding materials through the draw context: the redundant-state cache, the
// transparency rules, lighting switches, opacity and the combiner's colour
// registers; and the immediate mode.
#include "engine/render/RenderSupport.h"

#include "engine/core/Point.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/LightSlots.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/TevRegisters.h"
#include "support/TestSupport.h"

namespace
{
struct BindFixture : ::testing::Test
{
    void SetUp() override
    {
        beginMaterialScene();
        dc = beginSceneDrawContext(previous);
    }
    void TearDown() override
    {
        endSceneDrawContext(dc, previous);
        g_lightSlots.numActiveA3DLights = 0;
        g_lightSlots.lightMask = 0;
    }

    eMaterial* material(unsigned int flags, int maps = 1, eMaterialState* ms = nullptr)
    {
        eMaterial* m = new eMaterial;
        m->flags = flags;
        m->setNumMaps(maps);
        m->setMaterialState(ms);
        held.add(eRef<eMaterial>(m));
        return m;
    }

    // What a colour register holds: its colour, and its alpha as a grey.
    gfxColor readRegister(int reg)
    {
        gfxSetNumTevStages(1);
        gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR_NULL);
        gfxSetTevSwapMode(0, 0, 0);
        gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO);
        gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ZERO, GFX_BL_ZERO, GFX_LO_COPY);
        gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV + 2 * reg);
        drawSceneQuad(0, 0, 4, 4);
        gfxColor c = gfxPeekColor(1, 1);
        gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_APREV + 2 * reg);
        drawSceneQuad(0, 0, 4, 4);
        c.a = gfxPeekColor(1, 1).r;
        return c;
    }

    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc;
    eArray<eRef<eMaterial>> held;
};
} // namespace

TEST_F(BindFixture, RedundantChangesReachNothing)
{
    eRef<eMaterialState> lit = new eMaterialState;
    eMaterial* a = material(eMaterial::TWO_SIDED | 2, 1, lit);
    eMaterial* b = material(0, 2, lit);

    uint64_t before = gfxGetCommandCount();
    dc->setMaterial(a, 0);
    const uint64_t firstBind = gfxGetCommandCount() - before;
    EXPECT_GT(firstBind, 0u);

    // The same material and pass: only the statistics move.
    const int calls = dc->stats[6], binds = dc->stats[7];
    before = gfxGetCommandCount();
    dc->setMaterial(a, 0);
    dc->setMaterialState(lit);
    dc->setCullFace(dc->cullMode);
    dc->setFogEnv(nullptr);
    EXPECT_EQ(gfxGetCommandCount(), before);
    EXPECT_EQ(dc->stats[6], calls + 1);
    EXPECT_EQ(dc->stats[7], binds);

    // A change of cull face under a two-sided material reaches nothing; the
    // next one-sided material brings it.
    dc->setCullFace(GFX_CULL_BACK);
    EXPECT_EQ(gfxGetCommandCount(), before);
    dc->setMaterial(b, 0);
    EXPECT_GT(gfxGetCommandCount(), before);
    EXPECT_EQ(dc->cullMode, GFX_CULL_BACK);

    // Another pass of the same material binds again.
    before = gfxGetCommandCount();
    dc->setMaterial(b, 1);
    EXPECT_GT(gfxGetCommandCount(), before);
    EXPECT_EQ(dc->stats[7], binds + 2);
}

TEST_F(BindFixture, TransparencyRules)
{
    struct Case
    {
        unsigned int flags;
        int maps, pass;
        unsigned int applied;
        bool depthWrite;
    } cases[] = {
        {0x0, 1, 0, 0x0, true},
        {0x2 | 0x8, 1, 0, 0x8, true},       // blended with alpha test: opaque, tested
        {0x0 | 0x8, 2, 1, 0x2, false},      // opaque in a later pass: blended, untested
        {0x0, 2, 2, 0x12, false},           // a pass past the maps: "no map"
        {0x4, 1, 0, 0x4, false},            // additive
        {0x6, 1, 0, 0x6, false},            // the unnamed mode: opaque blending, no depth writes
        {0x1, 0, 0, 0x11, true},            // no maps: every pass is past them
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags * 100 + c.pass);
        dc->setMaterial(nullptr, 0);
        dc->setMaterial(material(c.flags, c.maps), c.pass);
        EXPECT_EQ(dc->currentFlags, c.applied);
        EXPECT_EQ(dc->depthWrite, c.depthWrite);
        EXPECT_EQ(g_drawState.currentDepthWrite, c.depthWrite ? 1 : 0);
    }
}

TEST_F(BindFixture, AlphaTestDrawsUnblended)
{
    // Untextured "Base1": the lit vertex colour times the lighting stage
    // (here the lit colour again), the alpha the opacity. A blended material
    // with alpha test keeps pixels above 128, unblended.
    eRef<eMaterialState> unlit = new eMaterialState;
    unlit->setA3DEnabled(false);
    eMaterial* m = material(0x2 | 0x8, 0, unlit);
    for (float opacity : {0.4f, 0.6f})
    {
        SCOPED_TRACE(opacity);
        clearScene({0, 0, 0, 255});
        const float prev = dc->pushOpacity(opacity);
        dc->setMaterial(m, 0);
        drawSceneQuad(8, 8, 24, 24, gfxColor{200, 100, 50, 255});
        dc->popOpacity(prev);
        const gfxColor c = gfxPeekColor(16, 16);
        if (opacity < 0.5f)
            EXPECT_EQ(c.r, 0);
        else
        {
            EXPECT_EQ(c.r, 157); // 200 x 200 / 255
            EXPECT_EQ(c.g, 39);
        }
    }
}

TEST_F(BindFixture, OpacityRebindsOnlyOpaqueMaterials)
{
    eMaterial* opaque = material(0);
    eMaterial* blended = material(0x2);
    for (eMaterial* m : {opaque, blended})
    {
        dc->setMaterial(m, 0);
        const int binds = dc->stats[7];
        const float prev = dc->pushOpacity(0.5f);
        EXPECT_EQ(prev, 1.0f);
        EXPECT_EQ(dc->opacity, 0.5f);
        EXPECT_EQ(g_tevRegisters.opacityAsByte, 127);
        EXPECT_EQ(dc->stats[7], binds + (m == opaque ? 1 : 0));
        dc->popOpacity(prev);
        EXPECT_EQ(dc->opacity, 1.0f);
        EXPECT_EQ(g_tevRegisters.opacityAsByte, 255);
    }
    // Before the first frame the opacity is 0, and so is every push.
    eDrawContext fresh;
    EXPECT_EQ(fresh.pushOpacity(0.5f), 0.0f);
    EXPECT_EQ(fresh.opacity, 0.0f);
    eDrawContext::_Current = dc.get();
}

TEST_F(BindFixture, LightingSwitchesLightsAndAmbient)
{
    g_lightSlots.numActiveA3DLights = 2;
    eRef<eMaterialState> lit = new eMaterialState, unlit = new eMaterialState;
    unlit->setA3DEnabled(false);
    g_tevRegisters.ambLightTable[0] = ePoint4(0.6f, 0.6f, 0.6f, 1);
    g_tevRegisters.ambLightTable[1] = ePoint4(0.6f, 0.6f, 0.6f, 1);
    dc->setGlobalAmbient(ePoint4(0.2f, 0.2f, 0.2f, 0));
    EXPECT_EQ(g_tevRegisters.globalAmbAsCXColor.r, 255);

    dc->setMaterial(material(0, 1, lit), 0);
    EXPECT_TRUE(dc->isA3DEnabled());
    EXPECT_EQ(g_lightSlots.lightMask, 3);
    gfxColor reg2 = readRegister(3);
    EXPECT_EQ(reg2.r, 255);
    EXPECT_EQ(reg2.a, 255);

    // Unlit: lights off and black ambient; opacity still in the alpha.
    dc->setMaterial(material(0, 1, unlit), 0);
    EXPECT_EQ(g_lightSlots.lightMask, 0);
    ets_setOpacity(0.5f, dc);
    reg2 = readRegister(3);
    EXPECT_EQ(reg2.r, 0);
    EXPECT_EQ(reg2.a, 127);
    ets_setOpacity(1.0f, dc);

    g_tevRegisters.ambLightTable[0] = g_tevRegisters.ambLightTable[1] = ePoint4(0, 0, 0, 0);
    dc->setGlobalAmbient(ePoint4(0, 0, 0, 0));
}

TEST_F(BindFixture, RegisterEdgeCases)
{
    struct Case
    {
        float opacity;
        int byte;
    } cases[] = {{1.5f, 255}, {-1.0f, 0}, {0.999f, 254}, {0.5f, 127}};
    for (const Case& c : cases)
    {
        ets_setOpacity(c.opacity, dc);
        EXPECT_EQ(g_tevRegisters.opacityAsByte, c.byte);
    }
    ets_setOpacity(1.0f, dc);
    EXPECT_TRUE(g_tevRegisters.fast == (readRegister(3).r == 0));

    // Occlusion mode loads REG0 once per change.
    ets_setOccColor(gfxColor{10, 20, 30, 0});
    uint64_t before = gfxGetCommandCount();
    ets_setOccMode(true);
    EXPECT_EQ(gfxGetCommandCount(), before + 1);
    ets_setOccMode(true);
    EXPECT_EQ(gfxGetCommandCount(), before + 1);
    const gfxColor occ = readRegister(1);
    EXPECT_EQ(occ.g, 20);
    EXPECT_EQ(occ.a, 255);
    ets_setOccMode(false);
}

TEST_F(BindFixture, ImmediateMode)
{
    glColor3f(2.0f, 0.5f, -1.0f);
    EXPECT_EQ(getCurrentColor(), 0xFF7F00FFu);
    glColor4ub(1, 2, 3, 4);
    EXPECT_EQ(getCurrentColor(), 0x01020304u);

    // A triangle in the current colour, through a stage passing the vertex
    // colour.
    gfxSetNumChans(1);
    gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_VTX, 0, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
    glColor4ub(90, 180, 30, 255);
    glBegin(GFX_TRIANGLES);
    glVertex2f(4, 4);
    glVertex2f(60, 4);
    glVertex2f(4, 60);
    glEnd();
    EXPECT_EQ(immediateVertexCount(), 3);
    const gfxColor c = gfxPeekColor(10, 10);
    EXPECT_EQ(c.r, 90);
    EXPECT_EQ(c.g, 180);
    EXPECT_EQ(gfxPeekColor(58, 58).r, 0);

    // Past 256 vertices the rest are dropped; an end without vertices sends
    // nothing.
    glBegin(GFX_POINTS);
    for (int i = 0; i < 300; ++i)
        glVertex3f(1, 1, 0);
    EXPECT_EQ(immediateVertexCount(), IMMEDIATE_MAX_VERTICES);
    glEnd();
    glBegin(GFX_LINES);
    glEnd();
}

TEST(ShaderSelection, ByTexturesFlagsAndData)
{
    if (!theShaderFactory)
        installShaderFactory();
    eWiiShaderDesc* const* t = wiiShaderArray();
    struct Case
    {
        int maps;
        unsigned int flags;
        int want;
    } cases[] = {
        {0, 0, SHADER_BASE1},        {1, 0, SHADER_BASE1},        {2, 0, SHADER_COMPOSITE2},
        {2, 0x80, SHADER_SEPARATE_OPACITY1}, {3, 0x80, SHADER_COMPOSITE3}, {3, 0, SHADER_COMPOSITE3},
        {4, 0, SHADER_BASE1},
    };
    for (const Case& c : cases)
    {
        eRef<eMaterial> m = new eMaterial;
        m->setNumMaps(c.maps);
        m->flags = c.flags;
        EXPECT_EQ(selectShader(m), t[c.want]) << c.maps;
    }
    eRef<eMaterial> m = new eMaterial;
    m->setShaderData(new eShaderData(theShaderFactory->getShaderByName("GrayColor1")));
    EXPECT_EQ(selectShader(m), t[SHADER_GRAY_COLOR1]);
    EXPECT_EQ(selectShader(nullptr), t[SHADER_BASE1]);
}
