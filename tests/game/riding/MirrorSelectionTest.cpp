// Mirrored actors and pointer selection: the reflection's placement and
// culling as the actor's contents are drawn, and which pointer positions
// select a sphere projected through the frame's view.
#include "engine/script/support/CompileSupport.h"

#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/core/Box.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/Camera.h"
#include "game/riding/MirrorActor.h"
#include "game/riding/MouseSelectionGadget.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Records the modelview and the culling sense it is drawn with, and, as a
// mesh does, hands the modelview to the graphics layer when it changed.
struct Probe : eNode
{
    Probe() { flags |= NO_VFC; }
    void innerDraw(eDrawContext* dc) override
    {
        ++draws;
        top = dc->modelview.getTop();
        inverted = dc->invertCullFaceSign;
        const int before = dc->frameCounters[1];
        dc->syncTransform();
        loads += dc->frameCounters[1] - before;
    }
    int draws = 0;
    int loads = 0;
    eMatrix4 top;
    bool inverted = false;
};

ePoint3 apply(const eMatrix4& m, const ePoint3& p)
{
    const float* a = m.m;
    return ePoint3(a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
                   a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]);
}

void expectNear(const ePoint3& a, const ePoint3& b, float tol = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

const char* const kSelectable = "actor Lamp {\n"
                                "  gadget eMouseSelectionGadget sel\n"
                                "  gadget eMirrorActor mirror\n"
                                "  prop sel.extensionAfterSelected = 2.5\n"
                                "  prop sel.parentName = \"post\"\n"
                                "}\n";
} // namespace

TEST(MirrorActor, DrawsTheActorReflectedInThePlaneY240WithCullingTurnedOver)
{
    ScriptActorWorld w;
    ASSERT_TRUE(w.compileActor(kSelectable));
    Actor* a = w.actor;
    Probe* probe = new Probe();
    a->attachChild(probe, -1);
    w.begin();
    eMirrorActor* mirror = w.gadget<eMirrorActor>();
    ASSERT_TRUE(mirror && mirror->proxy);
    // The proxy stands right after the actor in its group.
    eDrawProxy* proxy = mirror->proxy;
    EXPECT_EQ(w.scene->indexOfChild(proxy), w.scene->indexOfChild(a) + 1);
    EXPECT_EQ(proxy->getName(), "eMirrorActor drawProxy");
    EXPECT_EQ(proxy->target, mirror);
    EXPECT_EQ(proxy->flags & eNode::DRAW_PASSES, eMirrorActor::kDrawPassMask);

    eRef<eDrawContext> dc = new eDrawContext();
    dc->passMask = 0;
    const struct
    {
        float yaw, scale;
        ePoint3 at;
    } cases[] = {{0.0f, 1.0f, ePoint3(10.0f, 100.0f, 5.0f)}, {0.7f, 2.0f, ePoint3(-40.0f, 300.0f, 12.0f)}};
    for (const auto& k : cases)
    {
        a->localSRP = a->worldSRP = eSRP(buildQuat(0.0f, 0.0f, 1.0f, k.yaw), k.at, k.scale);
        mirror->draw(dc.get());
        EXPECT_TRUE(probe->inverted);
        EXPECT_FALSE(dc->invertCullFaceSign);
        EXPECT_EQ(dc->modelview.getDepth(), 0);
        // Every point of the actor lands at its reflection (x, 480 - y, z).
        for (const ePoint3& p : {ePoint3(0.0f), ePoint3(3.0f, 7.0f, 11.0f), ePoint3(0.0f, -20.0f, 0.0f)})
        {
            const ePoint3 world = a->worldSRP * p;
            expectNear(apply(probe->top, p), ePoint3(world.x, 480.0f - world.y, world.z));
        }
    }
    EXPECT_NEAR(apply(probe->top, ePoint3(0.0f)).y, 180.0f, 1e-3f); // y 300 mirrored

    // Drawn where the transform of the proxy's place is loaded already: the
    // actor's meshes load the mirrored one, and what draws after the image
    // loads its own again.
    dc->currentTransform = dc->loadedTransform = a;
    probe->loads = 0;
    mirror->draw(dc.get());
    EXPECT_EQ(probe->loads, 1);
    Probe after;
    after.innerDraw(dc.get());
    EXPECT_EQ(after.loads, 1);
    dc->currentTransform = dc->loadedTransform = nullptr;

    // Pitch and roll do not reach the image.
    a->worldSRP.rotation = buildQuat(1.0f, 0.0f, 0.0f, 0.4f);
    EXPECT_EQ(eMirrorActor::mirrorSRP(a->worldSRP), eMirrorActor::mirrorSRP(eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f),
                                                                                  a->worldSRP.position,
                                                                                  a->worldSRP.scale)));

    // The end takes the proxy out of the scene: nothing draws through a
    // gadget that is gone, and a new begin adds a single image.
    eRef<eDrawProxy> held = proxy;
    a->end();
    w.begun = false;
    EXPECT_FALSE(w.scene->hasChild(held.get()));
    EXPECT_EQ(held->target, nullptr);
    a->begin();
    w.begun = true;
    a->begin();
    int proxies = 0;
    for (int i = 0; i < w.scene->numChildren(); ++i)
        proxies += w.scene->getIthChild(i)->instanceOf(&eDrawProxy::_TypeInfo);
    EXPECT_EQ(proxies, 1);
}

struct PointerWorld : ::testing::Test
{
    float savedW = ORTHO_W, savedH = ORTHO_H;
    eApplication app;
    eRef<eObserver> o = new eObserver(eString("o"), ePoint3(100.0f, 200.0f, 300.0f), 0.0f, 30.0f);
    eRef<eDrawContext> dc = new eDrawContext();

    PointerWorld()
    {
        ORTHO_W = 448.0f * 4.0f / 3.0f;
        ORTHO_H = 448.0f;
        o->setRange(10.0f, 10000.0f);
        o->worldSRP = o->localSRP; // placed at the root of no scene
        app.observer = o.get();
        dc->beginFrame(o.get());
    }
    ~PointerWorld() override
    {
        app.observer = nullptr;
        eInputManager::pad[0].cur.clear();
        ORTHO_W = savedW;
        ORTHO_H = savedH;
    }
    static void point(float x, float y) { eInputManager::pad[0].cur.cursor = ePoint2(x / ORTHO_W, y / ORTHO_H); }
    ePoint3 ahead(float d, float right = 0.0f) const { return o->getPos() + o->dir * d + o->right * right; }
};

TEST_F(PointerWorld, APointerInsideOrOnTheDiscSelectsTheSphere)
{
    eMouseSelectionGadget g;
    const ePoint3 c = ahead(500.0f, 40.0f);
    eSphere disc(c, 30.0f);
    ASSERT_TRUE(convertSphereInto2DScreenSpace(disc));
    EXPECT_EQ(disc.centre.z, 0.0f);
    EXPECT_GT(disc.radius, 5.0f);
    // About the sphere's radius scaled by the view (the rim is taken across
    // the line from the eye, not the view axis).
    ePoint3 rim = c + o->up * 30.0f;
    ASSERT_TRUE(convert3DPointInto2DScreenSpace(rim, 1.0f));
    EXPECT_NEAR(disc.radius, std::fabs(rim.y - disc.centre.y), 0.02f * disc.radius);

    const struct
    {
        float dx, dy;
        bool selected;
    } cases[] = {{0.0f, 0.0f, true}, {0.999f, 0.0f, true}, {0.0f, -0.999f, true}, {0.7f, 0.7f, true},
                 {1.001f, 0.0f, false}, {0.72f, 0.72f, false}, {-3.0f, 0.0f, false}};
    for (const auto& k : cases)
    {
        point(disc.centre.x + k.dx * disc.radius, disc.centre.y + k.dy * disc.radius);
        EXPECT_EQ(g.isSphereSelected(c, 30.0f), k.selected) << k.dx << ", " << k.dy;
    }
}

TEST_F(PointerWorld, SpheresBehindOrWithoutAVisibleRimAreNeverSelected)
{
    eMouseSelectionGadget g;
    // Behind the camera, on the line of sight: the pointer at the screen's
    // centre never selects it.
    point(ORTHO_W * 0.5f, ORTHO_H * 0.5f);
    EXPECT_TRUE(g.isSphereSelected(ahead(500.0f), 30.0f));
    EXPECT_FALSE(g.isSphereSelected(o->getPos() - o->dir * 500.0f, 30.0f));
    EXPECT_FALSE(g.isSphereSelected(o->getPos() - o->dir * 500.0f, 3000.0f));
    // The centre projects but every rim point falls off the screen.
    eSphere huge(ahead(500.0f), 5000.0f);
    EXPECT_FALSE(convertSphereInto2DScreenSpace(huge));
    EXPECT_FALSE(g.isSphereSelected(ahead(500.0f), 5000.0f));
    EXPECT_EQ(huge.radius, 5000.0f); // left as it was
    // Without an observer nothing can be seen.
    app.observer = nullptr;
    EXPECT_FALSE(g.isSphereSelected(ahead(500.0f), 30.0f));
}

TEST(MouseSelectionGadget, ScriptsSetItsPropertiesAndItFindsItsReferenceNode)
{
    ScriptActorWorld w;
    ASSERT_TRUE(w.compileActor(kSelectable));
    eTransform* post = new eTransform(eString("post"), w.scene.get());
    w.begin();
    eMouseSelectionGadget* g = w.gadget<eMouseSelectionGadget>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->extensionAfterSelected, 2.5f);
    EXPECT_EQ(g->selectionMeshName, "+selectionMesh");
    EXPECT_EQ(g->reference, post);
    EXPECT_FALSE(g->isSelected());
}
