// Hanging: the edge controller's slide onto the hang point under a ledge
// (and its following a moving ledge), its counted pivot notifications and
// its class record; the ear walk's sub-steps, its keeping under a hangable
// ceiling and its sliding along the ceiling's boundary.
#include "ControllerWorld.h"

#include "game/physics/EdgePhysics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kHanger = "actor Hanger {\n"
                            "  gadget eHistory hist\n"
                            "  gadget ePadGadget pad\n"
                            "  gadget eEdgePhysics phys\n"
                            "}\n";
const char* const kEarWalker = "actor EarWalker {\n"
                               "  gadget eHistory hist\n"
                               "  gadget ePadGadget pad\n"
                               "  gadget eEarWalkPhysics phys\n"
                               "}\n";

void expectNear(const ePoint3& a, const ePoint3& b, float tol = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tol) << a << " " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " " << b;
}
} // namespace

// With interpTotal 3 the hang pose (d away from the ledge, H below it,
// facing along the ledge's normal) is reached after 3 frames, a third of
// the way each frame; the pivot is notified from then on, the second time
// one frame later; a moved ledge carries the hang pose with it.
TEST(Hang, EdgeSlidesOntoTheHangPoint)
{
    ControllerWorld w(kHanger, ePoint3(0.0f, 0.0f, 1000.0f), false);
    eTransform* ledge = new eTransform(eString("ledge"), w.scene.get());
    ledge->localSRP = ledge->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(300.0f, 0.0f, 1000.0f), 1.0f);
    eGeoEdge* edge = new eGeoEdge();
    edge->attachTo(ledge, -1);
    w.begin();
    eEdgePhysics* p = w.gadget<eEdgePhysics>();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->instanceOf(&eJumpPhysics::_TypeInfo));
    EXPECT_TRUE(p->instanceOf(&ePhysics::_TypeInfo));
    p->gravity = 0.0f;
    p->d = 40.0f;
    p->H = -120.0f;
    p->hanging = true;
    eHistory* h = w.history();
    h->edgeOwner = edge;
    h->edgeNavyPoint = ePoint3(0.0f, 0.0f, 200.0f);
    h->edgeNormal = ePoint3(0.0f, -1.0f, 0.0f);
    p->enter(nullptr);
    ePoint3 goal;
    eQuat rot;
    p->computeWorldEdgeNavy(goal, rot, 1);
    expectNear(goal, ePoint3(300.0f, 0.0f, 1200.0f) - rot * ePoint3(0.0f, -40.0f, -120.0f));
    const ePoint3 start = w.position();
    for (int i = 1; i <= 3; ++i)
    {
        w.frames(1);
        h->edgeOwner = edge; // the base's own edge search may look elsewhere
        const float k = float(i) / 3.0f;
        if (i < 3)
        {
            expectNear(w.position(), start + (goal - start) * k, 0.05f);
            EXPECT_EQ(p->cameraNotifyCount, 0);
        }
    }
    expectNear(w.position(), goal, 0.05f);
    EXPECT_EQ(p->cameraNotifyCount, 1);
    w.frames(1);
    EXPECT_EQ(p->cameraNotifyCount, 2);
    EXPECT_TRUE(p->getStatus(eString("wasCameraNotified"), nullptr));

    ledge->worldSRP.position.x += 50.0f;
    h->edgeOwner = edge;
    w.frames(1);
    expectNear(w.position(), goal + ePoint3(50.0f, 0.0f, 0.0f), 0.05f);
    p->restart();
    EXPECT_EQ(p->cameraNotifyCount, 0);
}

// The way to a hang point is cut by a wall across it; probes every 10
// units, 1 to 10 of them.
TEST(Hang, CutCollisionProbesTheWay)
{
    ControllerWorld w(kHanger, ePoint3(0.0f), false);
    w.wall(ePoint3(-200.0f, -100.0f, 0.0f), ePoint3(200.0f, -100.0f, 0.0f), -300.0f, 300.0f);
    w.begin();
    eEdgePhysics* p = w.gadget<eEdgePhysics>();
    struct Row
    {
        ePoint3 to;
        bool cut;
        int probes;
    };
    const Row rows[] = {{ePoint3(0.0f, 4.0f, 0.0f), false, 1},
                        {ePoint3(0.0f, 23.0f, 0.0f), false, 3},
                        {ePoint3(0.0f, 250.0f, 0.0f), false, 10},
                        {ePoint3(0.0f, -250.0f, 0.0f), true, -1}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(p->checkCutCollision(ePoint3(0.0f), r.to), r.cut) << r.to;
        if (r.probes > 0)
        {
            EXPECT_EQ(p->lastCutProbes, r.probes) << r.to;
        }
    }
}

TEST(Hang, EarWalkSubSteps)
{
    struct Row
    {
        float move;
        int steps;
    };
    for (const Row& r : {Row{0.0f, 1}, Row{4.0f, 1}, Row{23.0f, 5}, Row{50.0f, 10}, Row{200.0f, 10}})
        EXPECT_EQ(eEarWalkPhysics::subStepCount(ePoint3(r.move, 0.0f, 0.0f)), r.steps) << r.move;
}

// Under a hangable ceiling (x and y within 100 of the origin) the walker
// keeps hangHeight below it; walking into the boundary it slides along it
// and never leaves the ceiling.
TEST(Hang, EarWalkKeepsUnderTheCeiling)
{
    ControllerWorld w(kEarWalker, ePoint3(0.0f), false);
    const float z = 110.0f, s = 100.0f;
    // Facing down.
    w.mesh({ePoint3(-s, -s, z), ePoint3(s, s, z), ePoint3(s, -s, z), ePoint3(-s, -s, z), ePoint3(-s, s, z),
            ePoint3(s, s, z)},
           eEarWalkPhysics::HANGABLE);
    w.begin();
    eEarWalkPhysics* p = w.gadget<eEarWalkPhysics>();
    ASSERT_TRUE(p);
    p->enter(nullptr);
    auto walk = [&](const ePoint3& from, const ePoint3& by) {
        p->startSRP = p->newSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), from, 1.0f);
        p->desiredMove = by;
        p->collisionResponse();
        return p->newSRP.position;
    };
    const ePoint3 inside = walk(ePoint3(0.0f), ePoint3(30.0f, 0.0f, 0.0f));
    expectNear(inside, ePoint3(30.0f, 0.0f, 0.0f), 0.05f);
    EXPECT_EQ(p->lastSubSteps, 6);
    expectNear(p->hangPoint, ePoint3(30.0f, 0.0f, z), 0.05f);

    // Toward the +x boundary and a little along it.
    const ePoint3 slid = walk(ePoint3(80.0f, 0.0f, 0.0f), ePoint3(60.0f, 20.0f, 0.0f));
    EXPECT_LE(slid.x, s + 0.01f) << slid;
    EXPECT_GT(slid.y, 0.0f) << slid;
    EXPECT_NEAR(slid.z, 0.0f, 0.05f);
    EXPECT_LE(std::fabs(p->hangPoint.y), s);

    // Straight out across the boundary there is nothing to slide along.
    const ePoint3 kept = walk(ePoint3(90.0f, 0.0f, 0.0f), ePoint3(60.0f, 0.0f, 0.0f));
    EXPECT_LE(kept.x, s + 0.01f) << kept;
    EXPECT_NEAR(kept.z, 0.0f, 0.05f);
}
