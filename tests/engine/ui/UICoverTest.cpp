// The look-up of a picture that covers the whole screen opaquely, and the
// scene's passes around it: what counts as a cover and what does not, the
// last cover in drawing order winning, and the draws left out until the
// cover draws (or until the passes end when it never does).
#include "engine/ui/UIScreenWorld.h"

#include "platform/gfx/gfxDiscard.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/scene/SceneCover.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UICover.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/Ortho2D.h"

#include <functional>

namespace
{
// An 8 x 8 RGBA8 picture, uploaded, every texel opaque but texel (3, 5),
// whose alpha is lastAlpha.
eMaterial* picture(unsigned char lastAlpha = 255, eMaterial::TranspMode mode = eMaterial::TM_BLEND)
{
    eBitmap* b = new eBitmap(8, 8, eBitmap::RGBA8);
    for (int i = 0; i < 64; ++i)
    {
        unsigned char* p = b->getImage() + 4 * i;
        p[0] = 20, p[1] = 40, p[2] = 60, p[3] = 255;
    }
    b->getImage()[4 * (5 * 8 + 3) + 3] = lastAlpha;
    eMaterial* m = new eMaterial(b);
    m->setTranspMode(mode);
    m->upload();
    return m;
}

// The manager's overlay under a scene of its own, with the drawer's proxy.
struct CoverWorld : ScreenDisc
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();

    CoverWorld()
    {
        scene->setAsCurrent();
        theUIManager.begin(nullptr, nullptr);
        theUIDrawer.begin(nullptr, nullptr);
        theUIManager.restart();
        theUIDrawer.restart();
        scene->attachChild(theUIManager.getOrtho(), -1);
    }
    ~CoverWorld()
    {
        gfxSetDrawsDiscarded(false);
        scene->detachChild(theUIManager.getOrtho());
        theUIDrawer.end(nullptr, nullptr);
        theUIManager.end(nullptr, nullptr);
        eScene::currentScene = previous;
    }
};

// A screen of one full-screen area holding pictures, each placed by its
// cell (shares of the screen) and stretched over it.
struct Screen
{
    eRef<eUIRoot> root = new eUIRoot();
    eUIArrayArea* area = new eUIArrayArea();

    explicit Screen(float priority)
    {
        root->priority = priority;
        eUIFactory::setupFullScreen(root.get(), area);
        theUIDrawer.registerRoot(root.get(), priority);
    }
    eUIImage* add(eMaterial* m, const ePoint2& at = ePoint2(0.0f, 0.0f), const ePoint2& space = ePoint2(1.0f, 1.0f))
    {
        eUIImage* image = new eUIImage(m);
        area->addFloatingCell(image, at, space, eUINode::LEFT_TOP);
        image->setFitToMaxSpace(true);
        return image;
    }
};
} // namespace

TEST(UICover, WhatCoversTheScreen)
{
    struct Case
    {
        const char* what;
        std::function<void(Screen&, eUIImage*)> change;
        bool covers;
    };
    const Case cases[] = {
        {"opaque and full-screen", [](Screen&, eUIImage*) {}, true},
        {"without blending", [](Screen&, eUIImage* i) { i->setImage(picture(255, eMaterial::TM_OPAQUE)); }, true},
        {"faded to half", [](Screen&, eUIImage* i) { i->setBlend(0.5f); }, false},
        {"its area faded", [](Screen& s, eUIImage*) { s.area->setBlend(0.5f); }, false},
        {"its screen fading in", [](Screen& s, eUIImage*) { s.root->setGlobalBlend(0.5f); }, false},
        {"one texel not opaque", [](Screen&, eUIImage* i) { i->setImage(picture(254)); }, false},
        {"added colours", [](Screen&, eUIImage* i) { i->setImage(picture(255, eMaterial::TM_ADDITIVE)); }, false},
        {"alpha-tested", [](Screen&, eUIImage* i) { i->getImage()->flags |= eMaterial::ALPHA_TEST; }, false},
        {"cropped", [](Screen&, eUIImage* i) { i->setCrop(ePoint4(0.0f, 0.0f, 0.01f, 0.0f)); }, false},
        {"turned", [](Screen& s, eUIImage*) { s.area->setRotationDegrees(1.0f); }, false},
        {"a pixel short",
         [](Screen&, eUIImage* i) {
             i->setFitToMaxSpace(false);
             i->setSize(ePoint2(ORTHO_W - 1.0f, ORTHO_H), true);
         },
         false},
        {"moved right", [](Screen&, eUIImage* i) { i->setLeftTopMod(ePoint2(1.0f, 0.0f)); }, false},
        {"cut by its area", [](Screen& s, eUIImage*) { s.area->setMaxSpace(ePoint2(ORTHO_W, ORTHO_H - 1.0f)); }, false},
        {"no picture", [](Screen&, eUIImage* i) { i->setImage(nullptr); }, false},
    };
    for (const Case& c : cases)
    {
        CoverWorld w;
        Screen s(1.0f);
        eUIImage* image = s.add(picture());
        c.change(s, image);
        EXPECT_EQ(theUIDrawer.findCover(), c.covers ? image : nullptr) << c.what;
    }
}

// The last cover drawn wins; pictures after it that do not cover leave it
// the cover; a screen faded out shows none.
TEST(UICover, TheLastCoverInDrawingOrderWins)
{
    CoverWorld w;
    Screen low(1.0f), high(2.0f);
    eUIImage* under = low.add(picture());
    EXPECT_EQ(theUIDrawer.findCover(), under);
    eUIImage* over = high.add(picture());
    high.add(picture(), ePoint2(0.25f, 0.25f), ePoint2(0.5f, 0.5f));
    high.add(picture(200));
    EXPECT_EQ(theUIDrawer.findCover(), over);
    high.root->setGlobalBlend(0.0f);
    EXPECT_EQ(theUIDrawer.findCover(), under) << "the upper screen faded out";
    low.root->setGlobalBlend(0.0f);
    EXPECT_EQ(theUIDrawer.findCover(), nullptr) << "both faded out";
}

// The passes left out every draw from their start until the cover draws;
// when the cover never draws, the passes' end keeps the draws again and
// counts the miss. "-nocover" looks for no cover at all.
TEST(UICover, DrawsAreLeftOutUntilTheCoverDraws)
{
    CoverWorld w;
    Screen s(1.0f);
    eUIImage* under = s.add(picture(), ePoint2(0.25f, 0.25f), ePoint2(0.5f, 0.5f));
    eUIImage* cover = s.add(picture());
    ASSERT_TRUE(g_sceneCover.beginPasses && g_sceneCover.endPasses);

    const UICoverStats before = getUICoverStats();
    ASSERT_TRUE(g_sceneCover.beginPasses(w.scene.get()));
    EXPECT_TRUE(gfxDrawsDiscarded());
    uiCoverDrawing(under);
    EXPECT_TRUE(gfxDrawsDiscarded());
    uiCoverDrawing(cover);
    EXPECT_FALSE(gfxDrawsDiscarded());
    g_sceneCover.endPasses();
    EXPECT_EQ(getUICoverStats().framesCovered, before.framesCovered + 1);
    EXPECT_EQ(getUICoverStats().coversMissed, before.coversMissed);

    ASSERT_TRUE(g_sceneCover.beginPasses(w.scene.get()));
    g_sceneCover.endPasses();
    EXPECT_FALSE(gfxDrawsDiscarded());
    EXPECT_EQ(getUICoverStats().coversMissed, before.coversMissed + 1);

    // An overlay hung elsewhere than straight under the scene, or faded,
    // hides nothing.
    theUIManager.getOrtho()->setAlpha(0.5f);
    EXPECT_FALSE(g_sceneCover.beginPasses(w.scene.get()));
    theUIManager.getOrtho()->setAlpha(1.0f);
    eRef<eScene> other = new eScene();
    EXPECT_FALSE(g_sceneCover.beginPasses(other.get()));

    setUICoverEnabled(false);
    EXPECT_FALSE(g_sceneCover.beginPasses(w.scene.get()));
    EXPECT_FALSE(gfxDrawsDiscarded());
    setUICoverEnabled(true);
}
