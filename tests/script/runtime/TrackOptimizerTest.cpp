/*
 * Checks the pass that drops unplayed tracks and replaces constant controllers by plain node
 * values. Actors are put into a named entry, the entry is queued, and processAllActors works
 * through the queue and prints a summary that the tests compare word for word. The hooks and the
 * entry list are global, so the second test restores the hooks when it is done.
 */
#include "support/TestSupport.h"

#include "anim/Animate.h"
#include "anim/LeafCtrl.h"
#include "anim/MultiCtrl.h"
#include "core/Quat.h"
#include "scene/Transform.h"
#include "script/runtime/Actor.h"
#include "script/models/TrackOptimizer.h"

#include <cmath>

namespace
{
// A controller without keys, whose value is therefore its default at any time.
eLeafCtrl<eFloatKey>* constant(float v)
{
    eLeafCtrl<eFloatKey>* c = new eLeafCtrl<eFloatKey>();
    c->defaultValue = v;
    return c;
}

std::string report()
{
    testing::internal::CaptureStdout();
    trackOptimizer::processAllActors();
    return testing::internal::GetCapturedStdout();
}

// Angles are in units of 65536 to a full turn. The quaternion needs half the angle, hence pi and
// not two pi: 16384 units, a quarter turn, give a half angle of pi / 4.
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
    // A shift of 0.05 and a turn of 2 units still count as equal; 0.2 or 10 units do not.
    EXPECT_TRUE(trackOptimizer::equals(at(0, 1000), at(0.05f, 1002)));
    EXPECT_FALSE(trackOptimizer::equals(at(0, 1000), at(0.2f, 1000)));
    EXPECT_FALSE(trackOptimizer::equals(at(0, 1000), at(0, 1010)));
}

TEST(TrackOptimizer, GroupRenamesUnplayedTracksAndUnplugsConstants)
{
    // Two actors of one script, three tracks; the script plays 0 and 2.
    eRef<Actor> actors[2] = {new Actor(), new Actor()};
    eRef<eTransform> node;
    for (eRef<Actor>& a : actors)
    {
        for (const char* n : {"idle", "swim", "run"})
            a->getAnimate()->tracks.add(new eTrack(n, 0, 10, eAnimLoopType(0)));
    }
    node = new eTransform();
    actors[0]->attachChild(node.get(), -1);
    eRef<eMultiFloatCtrl> vis = new eMultiFloatCtrl();
    // The two played values, 0.3 and 0.3005, are close enough to count as one constant. The 0.9
    // between them would prevent that if its track were not emptied first.
    vis->addTrack(constant(0.3f));
    vis->addTrack(constant(0.9f)); // unplayed: emptied first
    vis->addTrack(constant(0.3005f));
    node->visCtrl = vis.get();
    eRef<eMultiSRPCtrl> srp = new eMultiSRPCtrl();
    node->srpCtrl = srp.get();
    // One empty child for each of the three tracks.
    for (int i = 0; i < 3; ++i)
        srp->addTrack(nullptr);

    const trackOptimizer::Hooks saved = trackOptimizer::_Hooks;
    // The hook answers false for track 0 as well, yet that track is kept: the mismatch below still
    // reads its name as idle.
    trackOptimizer::_Hooks.isTrackPlayed = [](Actor*, int t) { return t == 2; };
    trackOptimizer::Entry* e = new trackOptimizer::Entry();
    e->name = "horses";
    e->actors.add(actors[0].get());
    e->actors.add(actors[1].get());
    trackOptimizer::addEntry(e);
    // Two tracks are track 1 in each of the two actors.
    EXPECT_EQ(report(), "trackOptimizer: 2 tracks, 1 ctrls, 0 nodes, 1 ctrls unplugged.\n");
    EXPECT_EQ(actors[1]->getAnimate()->tracks[1]->name, "<removed>");
    EXPECT_EQ(actors[0]->getAnimate()->tracks[2]->name, "run");
    EXPECT_EQ(node->visCtrl.get(), nullptr);
    // The constant moved into the node when the controller was unplugged; an alpha of 0.3 counts
    // as not visible.
    EXPECT_FLOAT_EQ(node->getAlpha(), 0.3f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->srpCtrl.get(), srp.get()); // no played child to compare: kept

    // Groups whose actors differ stop with the mismatch.
    actors[1]->getAnimate()->tracks[0]->name = "walk";
    // Track 0 is now "idle" in one actor and "walk" in the other; names are compared position by
    // position.
    e = new trackOptimizer::Entry();
    e->name = "horses";
    e->actors.add(actors[0].get());
    e->actors.add(actors[1].get());
    trackOptimizer::addEntry(e);
    EXPECT_FATAL(trackOptimizer::processAllActors(), "horses: [/idle vs /walk] track 0 name does match.");
    // The fatal stop leaves the entry in the list, so the test frees it itself.
    delete trackOptimizer::theEntries[0];
    trackOptimizer::theEntries.empty();
    trackOptimizer::_Hooks = saved;
}
