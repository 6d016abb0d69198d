// Line of sight and probes of an actor over the colliders its box lists:
// where a probe ends for each axis and hero rule, what it met, and the
// segment aimed at the hero.
#include "game/gadgets/GadgetWorld.h"
#include "engine/collision/MeshFixture.h"

#include "engine/collision/ALBox.h"
#include "game/combat/melee/TraceGadget.h"
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
eMaterial* surface(unsigned int value)
{
    eMaterial* m = new eMaterial();
    m->physicProp.surface = value;
    return m;
}

const char* const kEye = "  gadget eTraceGadget eye\n";

// The watcher's world: its actor at (0, 0, 100) with a box of half size
// `half` around it, placed after the colliders so that it lists them.
struct TraceWorld : GadgetWorld
{
    explicit TraceWorld(const std::string& gadgets = kEye) : GadgetWorld(gadgets, false)
    {
        scene->setAsCurrent();
        actor->localSRP = actor->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 0.0f, 100.0f), 1.0f);
    }
    eTraceGadget* eye() { return gadget<eTraceGadget>(); }
    void place(float half = 2000.0f)
    {
        eALBox* box = new eALBox(actor, eBox3(ePoint3(-half), ePoint3(half)));
        box->kind = eALBox::KIND_INTERACTIVE;
        const eSRP heroAt = hero ? hero->worldSRP : eSRP(eCtorIDENTITY);
        begin();
        // The restart put both back on their initial placements.
        actor->localSRP = actor->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 0.0f, z), 1.0f);
        if (hero)
            hero->localSRP = hero->worldSRP = heroAt;
        box->setPos(ePoint3(0.0f, 0.0f, z));
    }
    float z = 100.0f; // the actor's height
    eTriMesh* floorAt(float z, eMaterial* m = nullptr)
    {
        eGeoSet* g = triangles({ePoint3(-500, -500, z), ePoint3(500, -500, z), ePoint3(500, 500, z),
                                ePoint3(-500, -500, z), ePoint3(500, 500, z), ePoint3(-500, 500, z)});
        g->buildAB();
        return boxedMeshOf(scene, g, m);
    }
    // A wall across the x axis at x, from z 0 to 400.
    eTriMesh* wallAt(float x)
    {
        eGeoSet* g = triangles({ePoint3(x, -300, 0), ePoint3(x, 300, 0), ePoint3(x, 300, 400), ePoint3(x, -300, 0),
                                ePoint3(x, 300, 400), ePoint3(x, -300, 400)});
        g->buildAB();
        return boxedMeshOf(scene, g);
    }
};

eQuat turnZ(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}
} // namespace

// Where the probe ends, from the start (0, 0, 100).
TEST(TraceGadget, ProbeEndPoints)
{
    struct Case
    {
        const char* what;
        float axis, d, zOffset;
        bool clamp, autoZ;
        float interpolation;
        bool hero;
        ePoint3 heroAt;
        float turn; // of the start node, degrees about z
        ePoint3 end;
    } cases[] = {
        {"vertical ignores the rest", -1, -500, 30, true, true, 1, true, ePoint3(300, 0, 100), 0, ePoint3(0, 0, -400)},
        {"axis 2.7 is axis 2", 2.7f, 100, 0, false, false, 0, false, {}, 0, ePoint3(0, 100, 100)},
        {"axis 7 is a point", 7, 100, 5, false, false, 0, false, {}, 0, ePoint3(0, 0, 105)},
        {"axis turned with the node", 0, 100, 0, false, false, 0, false, {}, 180, ePoint3(-100, 0, 100)},
        {"height offset", 1, 50, 20, false, false, 0, false, {}, 0, ePoint3(-50, 0, 120)},
        {"clamped to the hero", 0, 1000, 0, true, false, 0, true, ePoint3(300, 0, 100), 0, ePoint3(300, 0, 100)},
        {"shorter than the hero", 0, 200, 0, true, false, 0, true, ePoint3(300, 0, 100), 0, ePoint3(200, 0, 100)},
        {"clamp without a hero", 0, 1000, 0, true, false, 0, false, {}, 0, ePoint3(1000, 0, 100)},
        {"ends at the hero", 0, 10, 40, false, false, 0.5f, true, ePoint3(70, 80, 90), 0, ePoint3(70, 80, 130)},
        {"height toward the hero", 0, 50, 0, false, true, 0, true, ePoint3(100, 0, 200), 0,
         ePoint3(50, 0, 100 + 50 * 0.70710678f)},
    };
    for (const Case& c : cases)
    {
        TraceWorld w;
        if (c.hero)
            w.makeHero(c.heroAt);
        w.place();
        eTraceGadget* g = w.eye();
        ASSERT_NE(g, nullptr);
        w.actor->worldSRP.rotation = turnZ(c.turn);
        g->traceAxsis = c.axis;
        g->targetZOffset = c.zOffset;
        g->clampTraceToTargetDistant = c.clamp;
        g->autotargetingZ = c.autoZ;
        g->interpolationFactorAtStart = c.interpolation;
        g->trace(c.d);
        EXPECT_NEAR(g->_trace.from.x, 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(g->_trace.from.z, 100.0f, 1e-4f) << c.what;
        EXPECT_NEAR(g->_trace.to.x, c.end.x, 1e-3f) << c.what;
        EXPECT_NEAR(g->_trace.to.y, c.end.y, 1e-3f) << c.what;
        EXPECT_NEAR(g->_trace.to.z, c.end.z, 1e-3f) << c.what;
    }
}

// What a probe met: nothing before any trace; water counts as a point.
// Both reference heights sit at the probe's end, so a surface counts as a
// point (the lower record) only at or below that end: met by a probe rising
// from under it, while a probe falling onto it records an obstacle above.
TEST(TraceGadget, ProbeStatuses)
{
    struct Case
    {
        unsigned int floorSurface; // 0: no floor
        float z, d;                // the actor's height, the probe's length
        bool water, any, collision;
    } cases[] = {
        {0, -100, 500, false, false, false},
        {1, -100, 500, false, true, true},
        {0x10000000, -100, 500, true, true, true},
        {0x10000000, 100, -500, false, false, true},
        {1, -100, 50, false, false, false}, // short of the surface
    };
    for (const Case& c : cases)
    {
        TraceWorld w;
        w.z = c.z;
        if (c.floorSurface)
            w.floorAt(0.0f, surface(c.floorSurface));
        w.place();
        eTraceGadget* g = w.eye();
        EXPECT_FALSE(g->getStatus(eString("isWaterPoint"), nullptr));
        EXPECT_FALSE(g->getStatus(eString("isAnyPoint"), nullptr));
        EXPECT_FALSE(g->getStatus(eString("isCollision"), nullptr));
        g->trace(c.d);
        EXPECT_EQ(bool(g->getStatus(eString("isWaterPoint"), nullptr)), c.water) << c.floorSurface;
        EXPECT_EQ(bool(g->getStatus(eString("isAnyPoint"), nullptr)), c.any) << c.floorSurface;
        EXPECT_EQ(bool(g->getStatus(eString("isCollision"), nullptr)), c.collision) << c.floorSurface;
    }
}

// Line of sight to the hero: aimed 70 above it, both ends raised by the
// offset; a wall between them blocks it; no hero answers false.
TEST(TraceGadget, SightOfTheHero)
{
    {
        TraceWorld w;
        w.place();
        EXPECT_FALSE(w.eye()->getStatus(eString("canTraceToHero"), nullptr));
    }
    for (bool wall : {false, true})
    {
        TraceWorld w;
        w.makeHero(ePoint3(400, 0, 0));
        if (wall)
            w.wallAt(200.0f);
        w.place();
        eTraceGadget* g = w.eye();
        g->targetZOffset = 10.0f;
        EXPECT_EQ(bool(g->getStatus(eString("canTraceToHero"), nullptr)), !wall);
        EXPECT_NEAR(g->_trace.from.z, 110.0f, 1e-4f);
        EXPECT_NEAR(g->_trace.to.x, 400.0f, 1e-4f);
        EXPECT_NEAR(g->_trace.to.z, 80.0f, 1e-4f);
        EXPECT_EQ(bool(g->getStatus(eString("isCollision"), nullptr)), wall);
        // The transform forms trace to the node's position.
        EXPECT_EQ(g->canTraceTo(w.hero.get()), !wall);
        EXPECT_EQ(g->canTraceTo(ePoint3(0, 0, 100), w.hero.get()), !wall);
        EXPECT_FALSE(g->canTraceTo(nullptr));
    }
    {
        // An actor out of the collision has no box: nothing is visited and
        // nothing blocks (it once read through the missing box).
        TraceWorld w;
        w.makeHero(ePoint3(400, 0, 0));
        w.wallAt(200.0f);
        w.begin();
        ASSERT_EQ(w.actor->getALBox(), nullptr);
        EXPECT_TRUE(w.eye()->getStatus(eString("canTraceToHero"), nullptr));
    }
}

// An end outside the actor's box warns, and the trace still runs.
TEST(TraceGadget, EndOutsideTheBoxWarns)
{
    TraceWorld w;
    w.place(50.0f);
    eTraceGadget* g = w.eye();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(g->canTraceTo(ePoint3(0, 0, 100), ePoint3(0, 0, 120)));
    const std::string inside = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(g->canTraceTo(ePoint3(0, 0, 100), ePoint3(500, 0, 100)));
    const std::string outside = testing::internal::GetCapturedStdout();
    EXPECT_EQ(inside.find("albox is too small"), std::string::npos);
    EXPECT_EQ(outside.find("albox is too small"), 0u) << outside;
}

// The start node is looked up at begin; a missing one stops there.
TEST(TraceGadget, StartNode)
{
    TraceWorld w(std::string(kEye) + "  prop eye.startPoint = \"head\"\n");
    w.place();
    EXPECT_EQ(w.eye()->_startNode, w.head);

    TraceWorld bad(std::string(kEye) + "  prop eye.startPoint = \"nowhere\"\n");
    const std::string text = FATAL_TEXT(bad.place());
    EXPECT_EQ(text.substr(0, text.find('\n')), "no start node 'nowhere' under actor 'tester'");
}
