/*
 * Registers groups of actors with trackOptimizer::addEntry, lets processAllActors work on them and
 * compares both the printed totals and the changed actors with what is expected. The entries live
 * in a global list that the tests share, so a test must not leave an unprocessed group behind. The
 * groups are built by hand from scripts, tracks, controllers and meshes, because what counts as
 * used is decided by the script's states, gadgets and properties.
 */
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/Quat.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Anim.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/models/TrackOptimizer.h"

#include <cmath>

namespace
{
// The controller gets no keys, only a default value, which makes it constant.
eLeafCtrl<eFloatKey>* constant(float v)
{
    eLeafCtrl<eFloatKey>* c = new eLeafCtrl<eFloatKey>();
    c->defaultValue = v;
    return c;
}

// Not a plain query: each call runs the optimizer over the registered entries and changes their
// actors.
std::string report()
{
    testing::internal::CaptureStdout();
    trackOptimizer::processAllActors();
    return testing::internal::GetCapturedStdout();
}

// A full turn is 65536 units, and a quaternion takes half the angle, hence pi and not two pi: 1000
// units are about 5.5 degrees, so half is about 0.048 radians around z.
eSRP at(float x, float angleUnits)
{
    eSRP s;
    s.scale = 1.0f;
    s.position = ePoint3(x, 0, 0);
    const float half = angleUnits * 3.14159265f / 65536.0f;
    s.rotation = eQuat(0, 0, std::sin(half), std::cos(half));
    return s;
}
} // namespace

TEST(TrackOptimizer, ReportAndSRPEquality)
{
    EXPECT_EQ(report(), "trackOptimizer: 0 tracks, 0 ctrls, 0 nodes, 0 ctrls unplugged.\n");
    // A shift of 0.05 with 2 angle units passes as equal, while 0.2 or 10 units alone does not.
    EXPECT_TRUE(trackOptimizer::equals(at(0, 1000), at(0.05f, 1002)));
    EXPECT_FALSE(trackOptimizer::equals(at(0, 1000), at(0.2f, 1000)));
    EXPECT_FALSE(trackOptimizer::equals(at(0, 1000), at(0, 1010)));
}

TEST(TrackOptimizer, GroupRenamesUnplayedTracksAndUnplugsConstants)
{
    // Two actors of one script, three tracks; the script's state "Run" plays
    // 2 (as its animation gadget linked it), so 0 and 2 are played.
    eRef<Script> script = new Script();
    script->name = "Horse";
    State* run = new State();
    run->name = "Run";
    script->addChild(run);
    script->registerState(run);
    run->animTrack = 2;
    eRef<Actor> actors[2] = {new Actor(), new Actor()};
    eRef<eTransform> node;
    for (eRef<Actor>& a : actors)
    {
        a->setScript(script);
        for (const char* n : {"idle", "swim", "run"})
            a->getAnimate()->tracks.add(new eTrack(n, 0, 10, eAnimLoopType(0)));
    }
    node = new eTransform();
    actors[0]->attachChild(node.get(), -1);
    eRef<eMultiFloatCtrl> vis = new eMultiFloatCtrl();
    vis->addTrack(constant(0.3f));
    vis->addTrack(constant(0.9f)); // unplayed: emptied first
    // Differs from the first child by only 0.0005, which still counts as the same constant.
    vis->addTrack(constant(0.3005f));
    node->visCtrl = vis.get();
    eRef<eMultiSRPCtrl> srp = new eMultiSRPCtrl();
    node->srpCtrl = srp.get();
    for (int i = 0; i < 3; ++i)
        srp->addTrack(nullptr);

    trackOptimizer::Entry* e = new trackOptimizer::Entry();
    e->name = "horses";
    e->actors.add(actors[0].get());
    e->actors.add(actors[1].get());
    trackOptimizer::addEntry(e);
    // The 2 tracks are "swim" in each of the two actors; the unplugged controller is the
    // visibility one, whose played children agree.
    EXPECT_EQ(report(), "trackOptimizer: 2 tracks, 1 ctrls, 0 nodes, 1 ctrls unplugged.\n");
    // An unplayed track is renamed and keeps its place, so "run" is still found at index 2.
    EXPECT_EQ(actors[1]->getAnimate()->tracks[1]->name, "<removed>");
    EXPECT_EQ(actors[0]->getAnimate()->tracks[2]->name, "run");
    EXPECT_EQ(node->visCtrl.get(), nullptr);
    // The constant has to move into the node itself, since no controller is left to supply it.
    EXPECT_FLOAT_EQ(node->getAlpha(), 0.3f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->srpCtrl.get(), srp.get()); // no played child to compare: kept

    // Groups whose actors differ stop with the mismatch.
    actors[1]->getAnimate()->tracks[0]->name = "walk";
    e = new trackOptimizer::Entry();
    e->name = "horses";
    e->actors.add(actors[0].get());
    e->actors.add(actors[1].get());
    trackOptimizer::addEntry(e);
    EXPECT_FATAL(trackOptimizer::processAllActors(), "horses: [/idle vs /walk] track 0 name does match.");
    // The fatal error leaves the entry in the global list, so it is removed by hand; here empty()
    // clears the array.
    delete trackOptimizer::theEntries[0];
    trackOptimizer::theEntries.empty();
}

// Meshes the actor's animation gadget does not show go, unless a node
// property of its script refers to them; child actors are left alone.
TEST(TrackOptimizer, UnshownMeshesGoUnlessAPropertyNamesThem)
{
    eRef<Script> script = new Script();
    script->name = "Rider";
    // The gadget must be described before setScript, which makes the actor's gadgets[0] used
    // below.
    script->gadgets.add(GadgetDesc(eString("anim"), &Anim::_TypeInfo, 0));
    script->gadgetCount = 1;
    script->nodePaths.add(eString("lo_saddle"));
    Property* saddleRef = new Property(short(Script::addString("saddle")));
    // Node value 0 goes with nodePaths[0], "lo_saddle", and with the actor's nodes[0] filled
    // below.
    saddleRef->setNodeValue(0);
    script->properties.add(eRef<Property>(saddleRef));
    eRef<Actor> rider = new Actor();
    rider->setScript(script);
    rider->getAnimate()->tracks.add(new eTrack("idle", 0, 10, eAnimLoopType(0)));
    static_cast<Anim*>(rider->gadgets[0].get())->prefix = "hi_";
    auto mesh = [](const char* name, eGroup* parent) {
        return new eTriMesh(eString(name), parent, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    };
    mesh("hi_body", rider);
    mesh("com_tail", rider);
    mesh("lo_body", rider);
    rider->nodes[0] = mesh("lo_saddle", rider);
    eRef<Actor> child = new Actor();
    rider->attachChild(child.get(), -1);
    mesh("lo_child", child);

    trackOptimizer::Entry* e = new trackOptimizer::Entry();
    e->name = "riders";
    e->actors.add(rider.get());
    trackOptimizer::addEntry(e);
    // Only "lo_body" goes: "hi_body" has the prefix, "com_tail" is kept as well, the property
    // holds "lo_saddle", and "lo_child" belongs to another actor. The single track is track 0,
    // which counts as played.
    EXPECT_EQ(report(), "trackOptimizer: 0 tracks, 0 ctrls, 1 nodes, 0 ctrls unplugged.\n");
    EXPECT_TRUE(rider->findNode(eString("hi_body")));
    EXPECT_TRUE(rider->findNode(eString("com_tail")));
    EXPECT_FALSE(rider->findNode(eString("lo_body")));
    EXPECT_TRUE(rider->findNode(eString("lo_saddle")));
    EXPECT_TRUE(rider->findNode(eString("lo_child")));
}
