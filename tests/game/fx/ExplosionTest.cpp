// The transform explosion: collecting parts, meshes and skin (with the
// animation prefix and the "#auto" wrappers), throwing parts from the hero
// or around a circle, the fall-speed rule, single detachments and putting
// everything back.

#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/fx/TransformExplosion.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Anim.h"

#include <cmath>
#include <vector>

namespace
{
Actor* g_hero = nullptr;

// Each test gets its own current scene with one actor in it, and under the actor a group that
// takes the parts and meshes. The scene, the hero lookup and the current-scene pointer are shared
// by the whole process, so they are saved here and put back afterwards.
struct Explosion : ::testing::Test
{
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<Actor> statue;
    eGroup* body = nullptr;
    Actor* (*keptHero)() = nullptr;
    std::vector<eRef<eTransformExplosion>> made;

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        // With a step of 1, one postUpdate moves a part by exactly its velocity, which the
        // position checks below rely on.
        scene->anim.setDelta(1.0f);
        statue = new Actor();
        statue->setName(eString("statue"));
        scene->attachChild(statue.get(), -1);
        body = new eGroup(eString("body"), statue.get());
        keptHero = eCollision::_GetHero;
        eCollision::_GetHero = [] { return g_hero; };
        g_hero = nullptr;
    }
    void TearDown() override
    {
        // Ended while the statue and the scene still exist. Tests that end an explosion themselves
        // have it ended a second time here.
        for (eRef<eTransformExplosion>& e : made)
            e->end(statue.get(), nullptr);
        made.clear();
        eCollision::_GetHero = keptHero;
        // Written directly because previous is null when no scene was current, and then there is
        // no object to call setAsCurrent on.
        eScene::currentScene = previous;
        statue = nullptr;
        scene = nullptr;
    }
    // The caller changes further settings before begin, which does the collecting. The reference
    // kept in made lets the explosion last until TearDown.
    eTransformExplosion* explosion()
    {
        eTransformExplosion* e = new eTransformExplosion();
        made.push_back(e);
        e->setName(eString("boom"));
        e->partsPrefix = "p_";
        e->skinName = "skin";
        return e;
    }
    // These tests run no scene update that would work out world positions, so both are written by
    // hand. They are equal because the body and the statue stay at the origin.
    eTransform* part(const char* name, const ePoint3& at)
    {
        eTransform* t = new eTransform(eString(name), body);
        t->localSRP.position = at;
        t->worldSRP.position = at;
        return t;
    }
    void send(eTransformExplosion* e, const char* name, eRefCounter* arg = nullptr)
    {
        eRefMsg m(eString(name), arg);
        e->vhandler(&m);
    }
};
} // namespace

TEST_F(Explosion, PartsMeshesAndSkinAreCollectedWithTheAnimationPrefix)
{
    Anim* anim = new Anim();
    // With this prefix the names looked for become "st_p_" and "st_skin", each matched at the
    // start of a node's name.
    anim->prefix = "st_";
    statue->gadgets.add(eRef<Gadget>(anim));
    eTransform* arm = part("st_p_arm", ePoint3(0.0f));
    new eTransform(eString("p_plain"), body); // lacks the prefix
    // Matches neither name, and stands before the leg so that the wrapper's index check means
    // something.
    new eTriMesh(eString("first"), body, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eTriMesh* leg = new eTriMesh(eString("st_p_leg"), body, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eTriMesh* skin = new eTriMesh(eString("st_skin_main"), body, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    // Read before begin, which moves the leg below a new wrapper. The wrapper has to take over
    // this very place among the body's children.
    const int legIndex = body->indexOfChild(leg);
    eTransformExplosion* e = explosion();
    // Makes a matching mesh that has no transform of its own into a part, by putting a "#auto"
    // transform above it. Hence two parts: the arm and the leg's wrapper.
    e->autoBuildXforms = true;
    e->begin(statue.get(), nullptr);
    ASSERT_EQ(e->parts.count, 2);
    EXPECT_EQ(e->parts[0]->node, arm);
    eTransform* wrap = e->parts[1]->node;
    EXPECT_EQ(wrap->getName(), eString("#auto"));
    EXPECT_EQ(body->indexOfChild(wrap), legIndex);
    EXPECT_EQ(leg->getParent(), wrap);
    ASSERT_EQ(e->meshes.count, 1); // not counted again inside its wrapper
    EXPECT_EQ(e->meshes[0], leg);
    ASSERT_EQ(e->skins.count, 1);
    EXPECT_EQ(e->skins[0], skin);
    eNode* env = scene->getChild(eString("_detachedGroupEnv"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(e->detachTransform->getParent(), env);
    EXPECT_EQ(e->detachTransform->getName(), eString("_detachXformForActorstatue"));
    // The group stays off until a part is thrown into it.
    EXPECT_FALSE(e->detachTransform->isEnabled());

    eTransformExplosion* lost = explosion();
    lost->hierarchyRoot = "nowhere";
    // rfind with position 0 can only match at the very start, so a result of 0 means that the
    // message begins with this text.
    EXPECT_EQ(FATAL_TEXT(lost->begin(statue.get(), nullptr)).rfind("Cannot find nowhere node in actor statue", 0),
              0u);
}

TEST_F(Explosion, CircleThrowsStepByFortyFiveDegrees)
{
    // The bare prefix is already a match, and equal names still give eight separate parts.
    for (int i = 0; i < 8; ++i)
        part("p_", ePoint3(float(i), 0.0f, 0.0f));
    eTransformExplosion* e = explosion();
    e->explodeOnCircle = true;
    e->begin(statue.get(), nullptr);
    eRnd::randomSeed = 1234;
    send(e, "activate");
    // The same seed again replays the numbers the throw has just used. The loop must therefore
    // draw them as the throw did: part by part, four each, the angle first.
    eRnd::randomSeed = 1234;
    for (int k = 0; k < 8; ++k)
    {
        // Declarators are evaluated from left to right, so r1 to r4 keep the order of the draws.
        const float r1 = eRnd::ranf(), r2 = eRnd::ranf(), r3 = eRnd::ranf(), r4 = eRnd::ranf();
        const ePoint3 v = e->parts[k]->velocity / e->power;
        // Takes the random offsets off x and y again, leaving a circle of radius 0.4 whose angle
        // is the part's own step plus up to 45 degrees from r1.
        const float theta = std::atan2((v.y - 0.4f * r3) / 0.4f, (v.x - 0.4f * r2) / 0.4f);
        float base = (theta - 3.14159265f / 4.0f * r1) * 180.0f / 3.14159265f;
        // atan2 answers within half a turn either way. For k = 5 and r1 = 0.5 the angle 247.5
        // comes back as -112.5; less 22.5 that is -135, and a full turn more gives 225 = 5 * 45.
        // The limit is -1 and not 0 so that k = 0, rounded to just below zero, is not turned into
        // 360.
        if (base < -1.0f)
            base += 360.0f;
        EXPECT_NEAR(base, 45.0f * float(k), 1e-2f) << k;
        EXPECT_NEAR(v.z, 3.0f + 0.5f * r4, 1e-5f);
        EXPECT_EQ(e->parts[k]->node->getParent(), e->detachTransform.get());
    }
    EXPECT_EQ(e->detachedCount, 8);
    EXPECT_TRUE(e->detachTransform->isEnabled());
}

TEST_F(Explosion, PartsFlyAwayFromTheHeroOrElseFromTheActor)
{
    eTransform* p = part("p_1", ePoint3(100.0f, 0.0f, 0.0f));
    eRef<Actor> hero = new Actor();
    hero->worldSRP.position = ePoint3(200.0f, 0.0f, 0.0f);
    // The part lies at x = 100, between the actor at 0 and the hero at 200. Without a hero it
    // flies towards +x, with one towards -x; the sign lets one comparison serve both.
    struct Case
    {
        Actor* hero;
        float sign;
    } cases[] = {{nullptr, 1.0f}, {hero.get(), -1.0f}};
    eTransformExplosion* e = explosion();
    e->begin(statue.get(), nullptr);
    for (const Case& c : cases)
    {
        // Set after begin, so the hero has to be looked up at the moment of the throw.
        g_hero = c.hero;
        send(e, "activate");
        const ePoint3 v = e->parts[0]->velocity;
        EXPECT_GT(v.x * c.sign, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_GT(v.z, 0.0f);
        EXPECT_NEAR(v.length(), e->power, 1e-3f);
        // A part already detached is not thrown again, so it must be put back before the next
        // case.
        send(e, "restartHierarchy");
        EXPECT_EQ(p->getParent(), body);
    }
}

TEST_F(Explosion, APartFallingFasterThan150VanishesAtOnce)
{
    // The low gravity keeps the part flying after one step; the high one takes its fall past the
    // limit within that same step.
    for (float gravity : {5.0f, 200.0f})
    {
        eTransform* p = part("p_x", ePoint3(0.0f, 50.0f, 300.0f));
        eTransformExplosion* e = explosion();
        e->gravityFactor = gravity;
        e->begin(statue.get(), nullptr);
        send(e, "activate");
        e->postUpdate();
        ePhysicInfo* info = e->parts[0];
        EXPECT_EQ(info->flying, gravity < 100.0f) << gravity;
        EXPECT_EQ(p->getAlpha(), gravity < 100.0f ? 1.0f : 0.0f);
        // Position follows velocity, with no surroundings to bounce off.
        EXPECT_NEAR(p->worldSRP.position.z, 300.0f + info->velocity.z, 1e-3f);
        if (gravity > 100.0f)
        {
            // Nothing left to move: the detach group switches off.
            e->postUpdate();
            EXPECT_FALSE(e->detachTransform->isEnabled());
        }
        e->end(statue.get(), nullptr);
        send(e, "restartHierarchy");
        // Both rounds use the same name. Left in the body, this part would be collected by the
        // next explosion as well and could stand at parts[0].
        p->detach();
    }
}

TEST_F(Explosion, DetachXformTwiceDetachesOnceAndRestartPutsAllBack)
{
    eTransform* a = part("p_a", ePoint3(10.0f, 0.0f, 0.0f));
    eTransform* b = part("p_b", ePoint3(-10.0f, 0.0f, 0.0f));
    eRef<eSRPCombineCtrl> ctrl = new eSRPCombineCtrl();
    // A detached part must lose its controller, and the restart must give the same one back.
    a->setSRPCtrl(ctrl.get());
    eTriMesh* piece = new eTriMesh(eString("p_mesh"), body, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eTriMesh* skin = new eTriMesh(eString("skin"), body, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    // Disabled beforehand to show that the restart brings back the earlier state and does not
    // simply enable every mesh.
    piece->setEnable(false);
    eTransformExplosion* e = explosion();
    e->begin(statue.get(), nullptr);
    send(e, "detachXform", a);
    const ePoint3 v = e->parts[0]->velocity;
    send(e, "detachXform", a);
    EXPECT_EQ(e->parts[0]->velocity.x, v.x); // not thrown again
    EXPECT_EQ(a->getParent(), e->detachTransform.get());
    EXPECT_EQ(a->getSRPCtrl(), nullptr);
    EXPECT_EQ(b->getParent(), body);
    EXPECT_TRUE(skin->isEnabled()); // a single part leaves the skin alone

    send(e, "activate");
    EXPECT_TRUE(piece->isEnabled());
    EXPECT_FALSE(skin->isEnabled());
    EXPECT_EQ(b->getParent(), e->detachTransform.get());
    // Moves the parts away from their places, so that the restart has positions to undo.
    for (int i = 0; i < 5; ++i)
        e->postUpdate();
    send(e, "restartHierarchy");
    for (eTransform* t : {a, b})
    {
        EXPECT_EQ(t->getParent(), body);
        EXPECT_EQ(t->getAlpha(), 1.0f);
    }
    EXPECT_EQ(a->getSRPCtrl(), ctrl.get());
    EXPECT_EQ(a->localSRP.position.x, 10.0f);
    EXPECT_FALSE(piece->isEnabled());
    EXPECT_TRUE(skin->isEnabled());
    EXPECT_FALSE(e->detachTransform->isEnabled());
    EXPECT_FALSE(e->parts[0]->detached);
}

// Among colliders: a stone thrown down at a floor stops a part's size above
// it, is turned back up, slowed by the damping, and from that first contact
// fades over the blend time; without the floor it falls straight through.
TEST_F(Explosion, PartsBounceOffTheFloorAmongTheCollidersAndFade)
{
    const float s = 500.0f;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(6);
    const ePoint3 corners[6] = {ePoint3(-s, -s, 0.0f), ePoint3(s, -s, 0.0f), ePoint3(s, s, 0.0f),
                                ePoint3(-s, -s, 0.0f), ePoint3(s, s, 0.0f),  ePoint3(-s, s, 0.0f)};
    for (int i = 0; i < 6; ++i)
        g->pointArray->items[i] = corners[i];
    g->buildAB();
    // The floor is flat, so its box is given half a unit on every side to have some thickness.
    const eBox3 bounds(ePoint3(-s - 0.5f, -s - 0.5f, -0.5f), ePoint3(s + 0.5f, s + 0.5f, 0.5f));
    eRef<eMaterial> stone = new eMaterial();
    eTriMesh* floor = new eTriMesh(eString("floor"), scene.get(), stone.get(), bounds);
    floor->setGeoSet(g);
    floor->setNoCollisionFlags(eNode::COLLIDE_ALL);
    floor->getALBox()->set(bounds);
    // The other tests give the statue no box. This one reaches well beyond the floor and the whole
    // fall, so the two boxes overlap throughout.
    new eALBox(statue.get(), eBox3(ePoint3(-1000.0f), ePoint3(1000.0f)));

    // The round with the floor comes first, because the other one leaves the loop early and skips
    // the clean-up at its end.
    for (bool withFloor : {true, false})
    {
        // A floor that takes part in no collision is not there for the stone.
        floor->setNoCollisionFlags(withFloor ? (unsigned short)eNode::COLLIDE_ALL : (unsigned short)0xFF);
        eTransform* p = part("p_stone", ePoint3(0.0f, 0.0f, 40.0f));
        eTransformExplosion* e = explosion();
        e->partSize = 10.0f;
        e->gravityFactor = 1.0f;
        e->blendTime = 30.0f;
        e->begin(statue.get(), nullptr);
        send(e, "activate");
        ePhysicInfo* info = e->parts[0];
        // Replaces the random upward throw with a known fall. Even without gravity, twelve steps
        // of 8 lead from 40 down to -56, far below the -20 asked for when there is no floor.
        info->velocity = ePoint3(0.0f, 0.0f, -8.0f);
        float lowest = 1e9f;
        int bounced = -1;
        // Stops at the first contact, since the fade checked below is that of a single step.
        for (int step = 0; step < 12 && bounced < 0; ++step)
        {
            e->postUpdate();
            lowest = std::fmin(lowest, p->worldSRP.position.z);
            if (info->collided)
                bounced = step;
        }
        if (!withFloor)
        {
            EXPECT_EQ(bounced, -1);
            EXPECT_LT(lowest, -20.0f);
            EXPECT_EQ(p->getAlpha(), 1.0f);
            break;
        }
        ASSERT_GE(bounced, 0);
        EXPECT_GE(lowest, 10.0f - 1e-3f);
        EXPECT_GT(info->velocity.z, 0.0f);
        // Gravity adds at most 1 a step: a contact in the third step allows 8 + 3 = 11, and the
        // damping must bring the speed below that.
        EXPECT_LT(info->velocity.length(), 8.0f + float(bounced + 1));
        EXPECT_NEAR(info->fade, 1.0f - 1.0f / 30.0f, 1e-4f);
        // After one of 30 steps the fade is about 0.967 and the alpha about 1.93. The alpha drops
        // below 1 only once the fade is under one half.
        EXPECT_NEAR(p->getAlpha(), 2.0f * info->fade, 1e-4f);
        e->end(statue.get(), nullptr);
        send(e, "restartHierarchy");
        p->detach();
    }
}
