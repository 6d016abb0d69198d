// Bullet trails: the shared group and the mesh begin makes, the trail's
// timing, its tail, width and fade, and the ribbons its modifier lays out.
#include "engine/anim/Animate.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/TrialEffectGadget.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"

#include "game/fx/GadgetWorld.h"

#include <cmath>

namespace
{

struct Bullet : GadgetWorld
{
    eRef<eTrialEffectGadget> gadget = new eTrialEffectGadget();
    eAnimate clock;

    Bullet()
    {
        // The texture as the bitmap cache would hold it after loading.
        static bool added = false;
        if (!added)
        {
            added = true;
            eBitmap* b = new eBitmap(4, 4, eBitmap::RGBA8);
            b->clear(255, 255, 255, 255);
            theFactory.addExternal(eString("\\particle\\TEXTURES\\crossboweffect.tga"), b, &theFactory_loadBitmap);
        }
        clock.setDelta(1.0f);
        place(actor.get(), ePoint3(0.0f, 0.0f, 100.0f));
        gadget->begin(actor.get(), nullptr);
        gadget->restart();
    }
    void start()
    {
        eRef<eMsg> m = new eMsg(eString("startTrial"));
        EXPECT_EQ(gadget->vhandler(m.get()), 1);
    }
    // The projectile moves by d; then the gadget updates.
    void fly(const ePoint3& d)
    {
        place(actor.get(), actor->getPos() + d);
        gadget->update(&clock);
    }
    ePoint3 vertex(int i)
    {
        eGeoSet* g = gadget->mesh->getGeoSet();
        gadget->modifier->evalState(g);
        return g->getPointArray()->items[i];
    }
    unsigned char grey()
    {
        eGeoSet* g = gadget->mesh->getGeoSet();
        gadget->modifier->evalState(g);
        return g->getColorArray()->items[5].r;
    }
};

} // namespace

TEST(BulletTrail, BeginHangsAnOffAdditiveMeshInTheScenesTrailGroup)
{
    Bullet w;
    eNode* group = w.scene->getChild(eString("$trialEffectGroup"));
    ASSERT_NE(group, nullptr);
    eTriMesh* mesh = w.gadget->mesh.get();
    EXPECT_EQ(mesh->getParent(), group);
    EXPECT_EQ(mesh->getName(), eString("enemyBullets"));
    EXPECT_FALSE(mesh->isEnabled());
    EXPECT_FALSE(mesh->isCollide());
    EXPECT_EQ(mesh->getModifier(), w.gadget->modifier.get());
    eMaterial* m = mesh->getMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getTranspMode(), eMaterial::TM_ADDITIVE);
    EXPECT_NE(m->flags & eMaterial::TWO_SIDED, 0u);
    ASSERT_NE(m->getMap(0), nullptr);
    EXPECT_EQ(m->getMap(0)->getWrapU(), eTexture::CLAMP);
    EXPECT_EQ(m->getMap(0)->getWrapV(), eTexture::CLAMP);
    eGeoSet* g = mesh->getGeoSet();
    ASSERT_EQ(g->getNumVerts(), 8);
    ASSERT_EQ(g->getStripLength()->count, 2);
    EXPECT_EQ(g->getStripLength()->items[0], 4);
    EXPECT_EQ(g->getStripLength()->items[1], 4);
    EXPECT_FALSE(g->isIndexed()); // the strips run over the vertices in order
    EXPECT_EQ(g->computeNumTris(), 4);
    EXPECT_EQ(g->getTexCoordArray(0)->items[6].x, 0.0f);
    EXPECT_EQ(g->getTexCoordArray(0)->items[7].y, 1.0f);
    EXPECT_TRUE(w.gadget->isSimulated());

    // A second gadget shares the group.
    eRef<Actor> other = new Actor();
    w.scene->attachChild(other.get(), -1);
    eRef<eTrialEffectGadget> second = new eTrialEffectGadget();
    second->begin(other.get(), nullptr);
    EXPECT_EQ(second->group.get(), group);
    EXPECT_EQ(static_cast<eGroup*>(group)->numChildren(), 2);
    int groups = 0;
    for (int i = 0; i < w.scene->numChildren(); ++i)
        groups += w.scene->getIthChild(i)->getName() == eString("$trialEffectGroup");
    EXPECT_EQ(groups, 1);
}

TEST(BulletTrail, TheTrailStartsDarkJumpsItsTailAndFadesOverEightFrames)
{
    Bullet w;
    w.start();
    EXPECT_TRUE(w.gadget->mesh->isEnabled());
    w.fly(ePoint3(40.0f, 0.0f, 0.0f));
    EXPECT_EQ(w.gadget->modifier->alpha, 0.0f);
    EXPECT_EQ(w.grey(), 0);
    EXPECT_POINT_EQ(w.gadget->start, ePoint3(40.0f, 0.0f, 100.0f)); // set at the first update
    w.fly(ePoint3(40.0f, 0.0f, 0.0f));
    EXPECT_POINT_EQ(w.gadget->start, ePoint3(56.0f, 0.0f, 100.0f));
    EXPECT_POINT_EQ(w.gadget->end, ePoint3(80.0f, 0.0f, 100.0f));
    EXPECT_FLOAT_EQ(w.gadget->modifier->alpha, 0.6f * 0.75f);
    EXPECT_FLOAT_EQ(w.gadget->modifier->width, 1.5f);
    EXPECT_EQ(w.grey(), 114); // 255 x 0.45, truncated
    // The bounds reach 512 beyond both ends.
    EXPECT_FLOAT_EQ(w.gadget->mesh->getBoxBound().min.x, 56.0f - 512.0f);
    EXPECT_FLOAT_EQ(w.gadget->mesh->getBoxBound().max.z, 612.0f);
    for (int i = 2; i < 8; ++i)
        w.fly(ePoint3(10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(w.gadget->active);
    EXPECT_FLOAT_EQ(w.gadget->modifier->width, 6.0f);
    EXPECT_EQ(w.gadget->modifier->alpha, 0.0f);
    w.fly(ePoint3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(w.gadget->active);
    // Past the end of the fade the opacity is below zero; the trail stays
    // black rather than wrapping to a bright byte.
    EXPECT_LT(w.gadget->modifier->alpha, 0.0f);
    EXPECT_EQ(w.grey(), 0);
    const ePoint3 kept = w.gadget->end;
    w.fly(ePoint3(10.0f, 0.0f, 0.0f));
    EXPECT_POINT_EQ(w.gadget->end, kept);

    // "stopTrial" hides at once; a restart also keeps it off after restarts.
    w.start();
    eRef<eMsg> stop = new eMsg(eString("stopTrial"));
    EXPECT_EQ(w.gadget->vhandler(stop.get()), 1);
    EXPECT_FALSE(w.gadget->mesh->isEnabled());
    EXPECT_TRUE(w.gadget->active);
    w.gadget->restart();
    EXPECT_FALSE(w.gadget->active);
    EXPECT_EQ(w.gadget->mesh->flags & eNode::ENABLED_ON_RESTART, 0u);
}

TEST(BulletTrail, RestartingARunningTrailStartsFromThePresentPosition)
{
    Bullet w;
    w.start();
    for (int i = 0; i < 4; ++i)
        w.fly(ePoint3(0.0f, 30.0f, 0.0f));
    w.start();
    EXPECT_EQ(w.gadget->age, 0.0f);
    EXPECT_EQ(w.gadget->frameCount, 0);
    EXPECT_POINT_EQ(w.gadget->start, ePoint3(0.0f, 120.0f, 100.0f));
    w.fly(ePoint3(0.0f, 30.0f, 0.0f));
    EXPECT_POINT_EQ(w.gadget->start, ePoint3(0.0f, 150.0f, 100.0f));
}

TEST(BulletTrail, RibbonsHaveNoWidthInAVerticalFlight)
{
    struct Case
    {
        ePoint3 step;
        float halfWidth; // of the first ribbon at the tail
    };
    const Case cases[] = {{{0.0f, 0.0f, 50.0f}, 0.0f}, {{0.0f, 0.0f, -50.0f}, 0.0f}, {{50.0f, 0.0f, 0.0f}, 1.5f}};
    for (const Case& c : cases)
    {
        Bullet w;
        w.start();
        w.fly(c.step);
        w.fly(c.step);
        const ePoint3 tail = w.gadget->start, head = w.gadget->end;
        EXPECT_NEAR((w.vertex(0) - tail).length(), c.halfWidth, 1e-5f);
        EXPECT_NEAR((w.vertex(1) - tail).length(), c.halfWidth, 1e-5f);
        EXPECT_NEAR((w.vertex(3) - head).length(), 2.0f * c.halfWidth, 1e-5f);
        EXPECT_NEAR((w.vertex(4) - tail).length(), c.halfWidth, 1e-5f);
    }
    // Level flight along x: the first ribbon lies across y, the second
    // across z.
    Bullet w;
    w.start();
    w.fly(ePoint3(50.0f, 0.0f, 0.0f));
    w.fly(ePoint3(50.0f, 0.0f, 0.0f));
    EXPECT_NEAR(std::fabs(w.vertex(0).y), 1.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(w.vertex(4).z - 100.0f), 1.5f, 1e-5f);
}

