// The 2-D overlay group drawing a child on a small frame: where the child
// lands for an extent, the state the overlay sets for its children and puts
// back after them, the post-process it runs in the transparent pass only, and
// unlit meshes blending by their vertex alpha.
#include "engine/app/FSMeshFX.h"
#include "engine/app/PostProcess.h"
#include "engine/app/Video.h"
#include "engine/core/Msg.h"
#include "platform/gfx/gfx.h"
#include "platform/video/video.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TevRegisters.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"

namespace
{

// A red 20 x 20 square around (x, y) in the overlay's units; it notes what it
// saw of the overlay while drawing.
class Marker : public eNode
{
public:
    float x, y;
    bool sawOrtho = false;
    int sawStatBlock = -1;
    int sawDepthFn = -1;

    Marker(float x_, float y_) : x(x_), y(y_) { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext* dc) override
    {
        sawOrtho = isInOrthoNode();
        sawStatBlock = dc->getStatBlockIndex();
        sawDepthFn = g_drawState.currentDepthFn;
        passVertexColour();
        glColor4ub(255, 0, 0, 255);
        glBegin(GFX_QUADS);
        glVertex2f(x - 10.0f, y - 10.0f);
        glVertex2f(x + 10.0f, y - 10.0f);
        glVertex2f(x + 10.0f, y + 10.0f);
        glVertex2f(x - 10.0f, y + 10.0f);
        glEnd();
    }
};

struct Counter : eIPreDrawInterfaceCallback
{
    int calls = 0;
    void preDrawInterface(eDrawContext*) override { ++calls; }
};

struct Ortho2DTest : ::testing::Test
{
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc;
    eRef<eOrtho2D> overlay;
    Marker* marker = nullptr;

    void SetUp() override
    {
        gfxInit();
        drawInit();
        beginUnlitFrame(64, 64);
        g_drawState.currentDepthFn = GFX_LEQUAL;
        previous = eDrawContext::_Current;
        dc = new eDrawContext();
        overlay = new eOrtho2D();
        marker = new Marker(160.0f, 120.0f);
        overlay->attachChild(marker, -1);
    }
    void TearDown() override
    {
        overlay = nullptr;
        dc = nullptr;
        eDrawContext::_Current = previous;
        DEMOSetRenderMode(nullptr);
    }
    bool redAt(int x, int y) const
    {
        const gfxColor c = gfxPeekColor(x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
};

} // namespace

TEST_F(Ortho2DTest, ChildrenLandInTheExtent)
{
    // With the defaults the extent is the interface's screen, whatever was set.
    dc->passMask = eNode::D1;
    overlay->setLeftRight(0.0f, 320.0f);
    overlay->innerDraw(dc);
    const int dx = int(160.0f / ORTHO_W * 64.0f), dy = int(120.0f / ORTHO_H * 64.0f);
    EXPECT_TRUE(redAt(dx, dy));
    EXPECT_FALSE(redAt(32, 32));
    EXPECT_EQ(overlay->_right, ORTHO_W);

    // Without them (0, 320, 240, 0) puts (160, 120) at the centre.
    clearFrame(64, 64);
    overlay->setUseDefaultSettings(false);
    overlay->setLeftRight(0.0f, 320.0f);
    overlay->setBottomTop(240.0f, 0.0f);
    overlay->innerDraw(dc);
    EXPECT_TRUE(redAt(32, 32));
    EXPECT_TRUE(redAt(31, 31));
    EXPECT_FALSE(redAt(dx, dy));
}

// The children see the overlay's own statistics block and the always-passing
// depth test; afterwards the scene's are back.
TEST_F(Ortho2DTest, StateForTheChildrenAndAfter)
{
    dc->passMask = eNode::D1;
    EXPECT_EQ(overlay->vfCull(dc), int(CULL_INSIDE));
    const int depthBefore = dc->modelview.getDepth();
    overlay->innerDraw(dc);
    EXPECT_TRUE(marker->sawOrtho);
    EXPECT_EQ(marker->sawStatBlock, int(eOrtho2D::OVERLAY_STAT_BLOCK));
    EXPECT_EQ(marker->sawDepthFn, int(GFX_ALWAYS));
    EXPECT_FALSE(isInOrthoNode());
    EXPECT_EQ(dc->getStatBlockIndex(), int(eDrawContext::DEFAULT_STAT_BLOCK));
    EXPECT_EQ(g_drawState.currentDepthFn, int(GFX_LEQUAL));
    EXPECT_EQ(dc->modelview.getDepth(), depthBefore);
}

// The post-process and the pre-draw hook run before the children in the
// transparent pass only, and only when switched on.
TEST_F(Ortho2DTest, PostProcessInTheTransparentPass)
{
    vidRenderMode mode = vidNtsc480Prog;
    mode.fbWidth = 64;
    mode.efbHeight = 48;
    DEMOSetRenderMode(&mode);
    Counter hook;
    overlay->setPreDrawInterfaceCallback(&hook);

    dc->passMask = eNode::D2;
    overlay->innerDraw(dc);
    EXPECT_EQ(hook.calls, 0);

    overlay->setApplyPostProcess(true);
    dc->passMask = eNode::D1;
    overlay->innerDraw(dc);
    EXPECT_EQ(hook.calls, 0);
    EXPECT_NE(getBloomInfo().windowHeight, 48);

    dc->passMask = eNode::D2;
    overlay->innerDraw(dc);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(getBloomInfo().windowHeight, 48);
    overlay->setPreDrawInterfaceCallback(nullptr);
}

// An unlit mesh with black vertex colours at alpha 128 over an opaque texture,
// blended, over a white frame: in the overlay its vertex alpha (times the opacity) weighs it, as it
// does for the cinema bands; drawn in 3-D the vertex alpha is not read and the
// mesh covers. Either way the alpha channel is back on its register after.
TEST_F(Ortho2DTest, UnlitMeshesBlendByTheirVertexAlphaInTheOverlay)
{
    // The draw context's own state, which materials bind over.
    gfxInit();
    drawInit();
    setOrthoFrame(64, 64);
    ets_setOpacity(1.0f, nullptr);
    dc->beginFrame(nullptr);
    eRef<eMaterial> m = new eMaterial();
    m->setTranspMode(eMaterial::TM_BLEND);
    m->flags |= eMaterial::TWO_SIDED;
    eRef<eBitmap> opaque = new eBitmap(4, 4, eBitmap::RGBA8);
    opaque->clear(255, 255, 255, 255);
    m->addMap(new eTexture(opaque.get()));
    m->upload();
    eGeoSet* g = createGeoSet(ORTHO_W, ORTHO_H, ePoint4(0.0f, 0.0f, 0.0f, 0.0f), true);
    for (int i = 0; i < g->getColorArray()->count; ++i)
        (*g->getColorArray())[i] = eRGBAColor{0, 0, 0, 128};
    eRef<eTriMesh> mesh = createMesh(m, "veil", g);
    overlay->detachChild(marker);
    overlay->attachChild(mesh, -1);
    dc->passMask = mesh->flags & eNode::DRAW_PASSES;
    dc->cullState = CULL_INSIDE; // the small frame has no frustum to cull by

    struct Case
    {
        const char* what;
        bool inOverlay;
        float opacity;
        int grey; // of the white background left
    };
    // 3-D first: the overlay leaves the scene's perspective projection
    // behind, which this frame has none of.
    for (const Case& c : {Case{"3-D", false, 1.0f, 0}, Case{"overlay", true, 1.0f, 127},
                          Case{"overlay at half opacity", true, 0.5f, 191}})
    {
        SCOPED_TRACE(c.what);
        clearFrame(64, 64, gfxColor{255, 255, 255, 255});
        const float outer = dc->pushOpacity(c.opacity);
        if (c.inOverlay)
            overlay->innerDraw(dc);
        else
            mesh->innerDraw(dc);
        dc->popOpacity(outer);
        const gfxColor px = gfxPeekColor(32, 32);
        EXPECT_NEAR(px.r, c.grey, 1);
        EXPECT_EQ(px.r, px.g);
        EXPECT_EQ(px.r, px.b);
        EXPECT_FALSE(g_tevRegisters.vtxAlpha);
    }
    dc->endFrame();
}

// Mesh effects get an overlay of their extent; an input helper made by its
// class id answers as any object.
TEST(UIClasses, OverlayForMeshEffectsAndInputHelper)
{
    ASSERT_TRUE(eFSMeshFX::_Hooks.newOverlay);
    eRef<eGroup> g(eFSMeshFX::_Hooks.newOverlay(0.0f, 480.0f, 272.0f, 0.0f));
    ASSERT_TRUE(g->instanceOf(&eOrtho2D::_TypeInfo));
    eOrtho2D* o = static_cast<eOrtho2D*>(g.get());
    EXPECT_FALSE(o->_useDefaultSettings);
    EXPECT_EQ(o->_right, 480.0f);
    EXPECT_EQ(o->_bottom, 272.0f);

    eTypeInfo* t = eTypeInfo::getTypeInfoByUID(0x9031112);
    ASSERT_EQ(t, &eInputHelper::_TypeInfo);
    eRef<eRefCounter> h(static_cast<eRefCounter*>(t->factory()));
    ASSERT_TRUE(h);
    eInputHelper* helper = static_cast<eInputHelper*>(h.get());
    EXPECT_EQ(helper->first.count, 0);
    EXPECT_EQ(helper->second.count, 0);
    EXPECT_EQ(helper->value, 0.0f);
    eMsg unknown("showEffect");
    eRef<eRefCounter> plain = new eRefCounter();
    EXPECT_EQ(h->vhandler(&unknown), plain->vhandler(&unknown));
}
