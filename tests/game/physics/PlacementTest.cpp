// The contact history's place in the world: riding moving geometry, the
// owners told when the character steps onto and off them, placing the
// actor on the ground, and start points.
#include "ControllerWorld.h"

#include "engine/core/MathFuncs.h"
#include "engine/scene/MPGame.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kKeeper = "actor Keeper {\n"
                            "  gadget eHistory hist\n"
                            "  gadget ePadGadget pad\n"
                            "}\n";

eQuat rotZ(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

eQuat rotX(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return eQuat(std::sin(h), 0.0f, 0.0f, std::cos(h));
}

float headingDegrees(const eQuat& q)
{
    return computeYaw(q) * 180.0f / 3.14159265f;
}

// An actor that writes down what it is told, in one shared log.
std::vector<std::string> theOwnerLog;
class OwnerActor : public Actor
{
public:
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("tavik_stepped_out") || msg->equals("tavik_stepped_onto"))
            theOwnerLog.push_back(getName().c_str() + std::string(":") + msg->name.c_str());
        return Actor::vhandler(msg);
    }
};
} // namespace

// The pose a step starts from follows the transform of the geometry stood
// on: its move, its turn about z (heading included), not its tilt.
TEST(Placement, MovingGeometryCarriesThePose)
{
    struct Row
    {
        const char* what;
        ePoint3 centre;
        eQuat before, after;
        ePoint3 moveBy;
        ePoint3 expected;
        float turn; // degrees of heading change
    };
    const Row rows[] = {
        {"moves 10 along x", ePoint3(0.0f), rotZ(0.0f), rotZ(0.0f), ePoint3(10.0f, 0.0f, 0.0f), ePoint3(10.0f, 0.0f, 0.0f),
         0.0f},
        {"turns 90 about a point 100 away", ePoint3(100.0f, 0.0f, 0.0f), rotZ(0.0f), rotZ(90.0f), ePoint3(0.0f),
         ePoint3(100.0f, 100.0f, 0.0f), 90.0f},
        {"tilts", ePoint3(100.0f, 0.0f, 0.0f), rotZ(0.0f), rotX(1.0f), ePoint3(0.0f), ePoint3(0.0f), 0.0f},
        {"turns and tilts", ePoint3(0.0f), rotZ(0.0f), rotX(20.0f) * rotZ(0.0f), ePoint3(0.0f), ePoint3(0.0f), 0.0f},
    };
    for (const Row& r : rows)
    {
        ControllerWorld w(kKeeper);
        eTransform* t = w.platform(r.centre, 200.0f);
        eTriMesh* floor = static_cast<eTriMesh*>(t->children[0].get());
        eHistory* h = w.history();
        h->setParent(floor);
        t->prevWorldSRP = eSRP(r.before, r.centre, 1.0f);
        t->worldSRP = eSRP(r.after, r.centre + r.moveBy, 1.0f);
        eSRP pose(rotZ(30.0f), ePoint3(0.0f), 1.0f);
        h->linkToParent(pose);
        const ePoint3 d = pose.position - r.expected;
        // The turn's direction is the engine's; the carried point stays on
        // the circle and a quarter turn away.
        if (r.turn != 0.0f)
        {
            EXPECT_NEAR((pose.position - r.centre).length(), 100.0f, 0.01f) << r.what;
            EXPECT_NEAR(pose.position.length(), 141.421f, 0.01f) << r.what;
            float turned = std::fabs(headingDegrees(pose.rotation) - headingDegrees(rotZ(30.0f)));
            EXPECT_NEAR(turned, 90.0f, 0.02f) << r.what;
        }
        else
        {
            EXPECT_LT(d.length(), 0.2f) << r.what << " " << pose.position;
            EXPECT_NEAR(headingDegrees(pose.rotation), headingDegrees(rotZ(30.0f)), 0.02f) << r.what;
        }
    }
}

// Leaving a platform keeps its speed for a jump, decaying by exp(-0.02)
// a frame.
TEST(Placement, ParentVelocityDecaysOffThePlatform)
{
    ControllerWorld w(kKeeper);
    eTransform* t = w.platform(ePoint3(0.0f), 200.0f);
    eHistory* h = w.history();
    h->setParent(static_cast<eGeometry*>(t->children[0].get()));
    t->prevWorldSRP = eSRP(rotZ(0.0f), ePoint3(0.0f), 1.0f);
    t->worldSRP = eSRP(rotZ(0.0f), ePoint3(6.0f, 0.0f, 0.0f), 1.0f);
    w.scene->anim.setDelta(2.0f);
    h->update(&w.scene->anim);
    EXPECT_NEAR(h->parentVelocity.x, 3.0f, 1e-5f);
    h->setParent(nullptr);
    h->update(&w.scene->anim);
    EXPECT_NEAR(h->parentVelocity.x, 3.0f * std::exp(-0.04f), 1e-5f);
}

// From A's geometry onto B's: the step after the change A hears that the
// character stepped out, then B that it stepped onto it, with the vertical
// speed.
TEST(Placement, OwnersHearSteppingOntoAndOff)
{
    ControllerWorld w(kKeeper);
    eRef<Actor> a = new OwnerActor(), b = new OwnerActor();
    a->setName("A");
    b->setName("B");
    a->attachTo(w.scene, -1);
    b->attachTo(w.scene, -1);
    eTriMesh* onA = w.floor(ePoint3(0.0f), 100.0f, 0, a.get());
    eTriMesh* onB = w.floor(ePoint3(300.0f, 0.0f, 0.0f), 100.0f, 0, b.get());
    eHistory* h = w.history();
    theOwnerLog.clear();
    eSRP pose(eCtorIDENTITY);
    // Each step: the link at its start, then the collision response's
    // record of the ground.
    const eGeometry* grounds[] = {onA, onA, onB, onB, nullptr};
    std::vector<std::string> heard;
    for (const eGeometry* g : grounds)
    {
        h->linkToParent(pose);
        std::string s;
        for (const std::string& e : theOwnerLog)
            s += (s.empty() ? "" : " ") + e;
        heard.push_back(s);
        theOwnerLog.clear();
        h->setPrevParent(h->getGeoParent());
        h->setParent(const_cast<eGeometry*>(g));
    }
    const std::vector<std::string> expected = {"", "A:tavik_stepped_onto", "",
                                               "A:tavik_stepped_out B:tavik_stepped_onto", ""};
    EXPECT_EQ(heard, expected);
    h->linkToParent(pose);
    EXPECT_EQ(theOwnerLog, std::vector<std::string>{"B:tavik_stepped_out"});
    w.scene->detachChild(a.get());
    w.scene->detachChild(b.get());
}

// The launch puts the actor on ground up to 512 below (or above) it.
TEST(Placement, LaunchPutsTheActorOnNearGround)
{
    struct Row
    {
        float groundZ;
        float expectedZ;
    };
    for (const Row& r : {Row{-300.0f, -300.0f}, Row{-600.0f, 0.0f}, Row{-511.0f, -511.0f}})
    {
        ControllerWorld w(kKeeper, ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f, 0.0f, r.groundZ), 300.0f);
        w.begin();
        EXPECT_NEAR(w.position().z, r.expectedZ, 1e-3f) << r.groundZ;
    }
}

// "setPos" puts the actor at a node's pose and drops it onto the ground;
// over a void it stays where the node is.
TEST(Placement, SetPosDropsOntoTheGround)
{
    ControllerWorld w(kKeeper);
    w.floor(ePoint3(500.0f, 0.0f, -40.0f), 100.0f);
    eRef<eTransform> target = new eTransform(eString("target"), w.scene);
    target->worldSRP = eSRP(rotZ(45.0f), ePoint3(500.0f, 0.0f, 0.0f), 1.0f);
    w.history()->setVelocity(ePoint3(1.0f, 2.0f, 3.0f));
    eRef<eRefMsg> msg = new eRefMsg(eString("setPos"), target.get());
    w.events();
    EXPECT_EQ(w.actor->vhandler(msg.get()), 1);
    EXPECT_NEAR(w.position().z, -40.0f, 1e-3f);
    EXPECT_EQ(w.history()->getVelocity().length(), 0.0f);
    EXPECT_EQ(w.events(), "forceStandbyState");
    target->worldSRP.position = ePoint3(-5000.0f, 0.0f, 0.0f);
    w.history()->setVelocity(ePoint3(1.0f, 2.0f, 3.0f));
    w.actor->vhandler(msg.get());
    EXPECT_EQ(w.position().x, -5000.0f);
    EXPECT_EQ(w.history()->getVelocity().z, 3.0f);
}

// The second player looks for "zun02"; a missing start point is fatal.
TEST(Placement, AMissingStartPointStops)
{
    ControllerWorld w(kKeeper);
    eRef<Actor> first = new Actor();
    const int saved = theMPGame.numPlayers;
    theMPGame.viewports[0].actor = eMPGame_actorNode(first.get());
    theMPGame.viewports[1].actor = eMPGame_actorNode(w.actor);
    theMPGame.numPlayers = 2;
    const std::string text = FATAL_TEXT(w.history()->chooseStartPoint());
    theMPGame.viewports[0].actor = nullptr;
    theMPGame.viewports[1].actor = nullptr;
    theMPGame.numPlayers = saved;
    EXPECT_NE(text.find("startPoint 'zun02' not found."), std::string::npos) << text;
}
