// The smash volumes: a cylinder or sphere node of an actor's model, placed
// under a hand, tested against the meshes the actor's axis-list box lists;
// destroyable meshes hear "destroy", others only from a sphere told to test
// every mesh; what lies outside the listed colliders is never reached.
#include "engine/collision/MeshFixture.h"

#include "engine/core/Msg.h"
#include "game/combat/smashing/IsectGadgets.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// A breakable thing's owner: counts the "destroy" its meshes pass up.
struct Pot : eGroup
{
    Pot(const char* n, eGroup* parent) : eGroup(eString(n), parent) {}
    int vhandler(eMsg* m) override
    {
        if (m->equals("destroy"))
        {
            ++destroyed;
            return 1;
        }
        return eGroup::vhandler(m);
    }
    int destroyed = 0;
};

// A smasher at the origin with a hand 50 in front (scale handScale) holding
// the shape node; pots are walls across x = wallX near the hand, added
// before the smasher's box so that the box lists them.
struct SmashWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Actor> smasher = new Actor();
    eTransform* hand = nullptr;

    explicit SmashWorld(float handScale = 1.0f)
    {
        scene->setAsCurrent();
        smasher->setName("smasher");
        scene->attachChild(smasher.get(), -1);
        hand = new eTransform(eString("hand"), smasher.get());
        hand->localSRP = hand->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -50.0f, 0.0f), handScale);
    }
    ~SmashWorld() { eScene::currentScene = previous; }

    Pot* pot(const char* n, float wallX, bool destroyable)
    {
        Pot* p = new Pot(n, scene.get());
        eMaterial* m = new eMaterial();
        if (destroyable)
            m->physicProp.surface |= kDestroyableMaterial;
        boxedMeshOf(p, triangles({ePoint3(wallX, -60.0f, -5.0f), ePoint3(wallX, -40.0f, -5.0f),
                                  ePoint3(wallX, -50.0f, 25.0f)}),
                    m);
        return p;
    }
    void box()
    {
        eALBox* b = new eALBox(smasher.get(), eBox3(ePoint3(-150.0f), ePoint3(150.0f)));
        b->kind = eALBox::KIND_INTERACTIVE;
        b->setPos(ePoint3(0.0f));
    }
    eCylNode* cylinder(float r, float h)
    {
        eCylNode* c = new eCylNode();
        c->setName("cylHammer");
        c->radius = r;
        c->height = h;
        hand->attachChild(c, -1);
        return c;
    }
    eSphNode* sphere(float r)
    {
        eSphNode* s = new eSphNode();
        s->setName("sphHorseshoe");
        s->radius = r;
        hand->attachChild(s, -1);
        return s;
    }
    template <class G>
    G* gadget(const char* nodeName)
    {
        G* g = new G();
        g->setName("smash");
        if (nodeName)
            setShapeName(g, nodeName);
        smasher->gadgets.add(g);
        return g;
    }
    static void setShapeName(eCylinderIsectGadget* g, const char* n) { g->cylinderName = n; }
    static void setShapeName(eSphereIsectGadget* g, const char* n) { g->sphereName = n; }
};

std::string said(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}
} // namespace

// Left at "<none>" with no node given: begin passes, "isectAll" only warns
// (and answers 1); a name that finds nothing and a missing box are fatal.
TEST(IsectGadgets, SetUpAndWarnings)
{
    {
        SmashWorld w;
        Pot* p = w.pot("pot", 15.0f, true);
        w.box();
        eCylinderIsectGadget* c = w.gadget<eCylinderIsectGadget>(nullptr);
        eSphereIsectGadget* s = w.gadget<eSphereIsectGadget>(nullptr);
        c->begin(w.smasher.get(), nullptr);
        s->begin(w.smasher.get(), nullptr);
        eMsg isect(eString("isectAll"));
        std::string out = said([&] { EXPECT_EQ(c->vhandler(&isect), 1); });
        EXPECT_NE(out.find(" Node was not set. Use 'smash.setCylinder( Ref<eCylNode> )' or 'prop smash.cylinderName'"),
                  std::string::npos)
            << out;
        out = said([&] { EXPECT_EQ(s->vhandler(&isect), 1); });
        EXPECT_NE(out.find("Node was not set. Use 'smash.setSphere( Ref<eSphNode> )' or 'prop smash.sphereName'"),
                  std::string::npos)
            << out;
        EXPECT_EQ(p->destroyed, 0);
        // A node handed by message is used from then on.
        eRefMsg set(eString("setCylinder"), w.cylinder(30.0f, 20.0f));
        EXPECT_EQ(c->vhandler(&set), 1);
        EXPECT_EQ(c->vhandler(&isect), 1);
        EXPECT_EQ(p->destroyed, 1);
        w.smasher->gadgets.empty();
    }
    {
        SmashWorld w;
        w.box();
        eCylinderIsectGadget* c = w.gadget<eCylinderIsectGadget>("club");
        const std::string text = FATAL_TEXT(c->begin(w.smasher.get(), nullptr));
        EXPECT_EQ(text.rfind(" cant find eCylNode : club \n", 0), 0u) << text;
        w.smasher->gadgets.empty();
    }
    {
        SmashWorld w;
        w.cylinder(10.0f, 20.0f);
        w.sphere(10.0f);
        for (bool sphere : {false, true})
        {
            Gadget* g = sphere ? static_cast<Gadget*>(w.gadget<eSphereIsectGadget>("sph"))
                               : static_cast<Gadget*>(w.gadget<eCylinderIsectGadget>("CYL"));
            const std::string text = FATAL_TEXT(g->begin(w.smasher.get(), nullptr));
            EXPECT_EQ(text.rfind(" I need interactive albox.\n", 0), 0u) << text;
        }
        w.smasher->gadgets.empty();
    }
}

// The cylinder tests only destroyable meshes; its size follows the size of
// the hand's world scale (-2 smashes like 2); the sphere told to test every
// mesh destroys a plain one too; a pot outside the smasher's box is never
// reached however large the shape.
TEST(IsectGadgets, WhatIsDestroyed)
{
    struct Row
    {
        const char* what;
        bool sphere;
        float handScale;
        float radius;
        bool onlyDestroyable;
        int breakable, plain, far;
    };
    const Row rows[] = {
        {"cylinder, plain wall spared", false, 1.0f, 20.0f, true, 1, 0, 0},
        {"cylinder too thin", false, 1.0f, 10.0f, true, 0, 0, 0},
        {"cylinder, mirrored hand", false, -2.0f, 10.0f, true, 1, 0, 0},
        {"huge cylinder", false, 1.0f, 5000.0f, true, 1, 0, 0},
        {"sphere, destroyable only", true, 1.0f, 20.0f, true, 1, 0, 0},
        {"sphere, every mesh", true, 1.0f, 20.0f, false, 1, 1, 0},
        {"sphere, mirrored hand", true, -2.0f, 10.0f, false, 1, 1, 0},
        {"huge sphere", true, 1.0f, 5000.0f, false, 1, 1, 0},
    };
    for (const Row& r : rows)
    {
        SmashWorld w(r.handScale);
        Pot* breakable = w.pot("clay", 15.0f, true);
        Pot* plain = w.pot("plain", -15.0f, false);
        Pot* far = w.pot("far", 1000.0f, true);
        w.box();
        Gadget* g;
        if (r.sphere)
        {
            w.sphere(r.radius);
            eSphereIsectGadget* s = w.gadget<eSphereIsectGadget>("SPH");
            s->isectOnlyDestroyable = r.onlyDestroyable;
            g = s;
        }
        else
        {
            w.cylinder(r.radius, 20.0f);
            g = w.gadget<eCylinderIsectGadget>("cylham");
        }
        g->begin(w.smasher.get(), nullptr);
        eMsg isect(eString("isectAll"));
        EXPECT_EQ(g->vhandler(&isect), 1);
        EXPECT_EQ(breakable->destroyed, r.breakable) << r.what;
        EXPECT_EQ(plain->destroyed, r.plain) << r.what;
        EXPECT_EQ(far->destroyed, r.far) << r.what;
        w.smasher->gadgets.empty();
    }
}

// One collider may group several meshes under one box. The hit flag is the
// collider's: the meshes of the group tested before the first one the shape
// reaches are spared, that one and every destroyable mesh after it hear
// "destroy" (every mesh after it, for a sphere told to test them all); a
// lone pot the shape misses, a collider of its own, is spared.
TEST(IsectGadgets, AGroupedColliderBreaksFromItsFirstHitMeshOn)
{
    struct Row
    {
        const char* what;
        bool sphere;
        bool onlyDestroyable;
        int want[5];
    };
    // In the group's order: a pot beside the shape, one in its way, one
    // beside it, a plain one beside it, one more in its way.
    const float xs[] = {90.0f, 15.0f, -90.0f, 60.0f, 12.0f};
    const bool breakable[] = {true, true, true, false, true};
    const Row rows[] = {
        {"cylinder", false, true, {0, 1, 1, 0, 1}},
        {"sphere, destroyable only", true, true, {0, 1, 1, 0, 1}},
        {"sphere, every mesh", true, false, {0, 1, 1, 1, 1}},
    };
    for (const Row& row : rows)
    {
        SmashWorld w;
        eGroup* group = new eGroup(eString("potShelf"), w.scene.get());
        eMaterial* clay = new eMaterial();
        clay->physicProp.surface |= kDestroyableMaterial;
        eMaterial* plain = new eMaterial();
        Pot* pots[5];
        for (int i = 0; i < 5; ++i)
        {
            pots[i] = new Pot("shelfPot", group);
            meshOf(pots[i],
                   triangles({ePoint3(xs[i], -60.0f, -5.0f), ePoint3(xs[i], -40.0f, -5.0f),
                              ePoint3(xs[i], -50.0f, 25.0f)}),
                   breakable[i] ? clay : plain);
        }
        group->setNoCollisionFlags(eNode::COLLIDE_ALL);
        new eALBox(group, eBox3(ePoint3(-100.0f, -70.0f, -10.0f), ePoint3(100.0f, -30.0f, 30.0f)));
        Pot* lone = w.pot("lonePot", -60.0f, true);
        w.box();
        Gadget* g;
        if (row.sphere)
        {
            w.sphere(20.0f);
            eSphereIsectGadget* s = w.gadget<eSphereIsectGadget>("sph");
            s->isectOnlyDestroyable = row.onlyDestroyable;
            g = s;
        }
        else
        {
            w.cylinder(20.0f, 20.0f);
            g = w.gadget<eCylinderIsectGadget>("cyl");
        }
        g->begin(w.smasher.get(), nullptr);
        eMsg isect(eString("isectAll"));
        EXPECT_EQ(g->vhandler(&isect), 1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pots[i]->destroyed, row.want[i]) << row.what << ", pot " << i;
        EXPECT_EQ(lone->destroyed, 0) << row.what;
        w.smasher->gadgets.empty();
    }
}
