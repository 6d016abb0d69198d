// Frames of the playing track turned into events: which frames fire in which
// update, forwards and backwards, over a wrap, and after a track change.
#include "EventLog.h"
#include "GadgetWorld.h"

#include "engine/anim/Animate.h"
#include "game/gadgets/attach/AnimNotyfier.h"

#include <gtest/gtest.h>

namespace
{
const char* const kEvents = "  gadget eAnimNotyfier n\n";

struct NotifierWorld : GadgetWorld
{
    eAnimate clock;
    eAnimNotyfier* n = nullptr;
    NotifierWorld(int a, int b, int c, int d) : GadgetWorld(kEvents)
    {
        clock.tracks.add(eRef<eTrack>(new eTrack(eString("walk"), 0.0f, 30.0f, ANIM_REPEAT)));
        clock.tracks.add(eRef<eTrack>(new eTrack(eString("trot"), 0.0f, 20.0f, ANIM_REPEAT)));
        n = gadget<eAnimNotyfier>();
        n->frameA = a;
        n->frameB = b;
        n->frameC = c;
        n->frameD = d;
        listenTo(actor);
    }
    // One update of the given step; the events it raised.
    std::vector<std::string> step(float s)
    {
        g_eventLog.clear();
        clock.update(s);
        n->update(&clock);
        return g_eventLog;
    }
};

using Events = std::vector<std::string>;
const char* const A = "notifyFrameA";
const char* const B = "notifyFrameB";
const char* const C = "notifyFrameC";
} // namespace

TEST(AnimNotyfier, ForwardFrames)
{
    NotifierWorld w(0, 2, 2, -1);
    w.clock.play(0, 0.0f, 0.0f, 0.0f);
    // Frame 0 at the first update (the watch starts just before 0); a frame
    // equal to the time reached fires then; equal frames fire in order.
    EXPECT_EQ(w.step(1.0f), (Events{A}));
    EXPECT_EQ(w.step(1.0f), (Events{B, C}));
    EXPECT_EQ(w.step(1.0f), (Events{}));
    // A clock that stands still changes nothing.
    const float before = w.n->prevTime;
    EXPECT_EQ(w.step(0.0f), (Events{}));
    EXPECT_EQ(w.n->prevTime, before);
}

// A looping track that wraps within one update reports neither the frames
// before its end nor those after its start.
TEST(AnimNotyfier, WrapReportsNeitherSide)
{
    NotifierWorld w(0, 1, 29, -1);
    w.clock.play(0, 0.0f, 27.0f, 27.0f);
    EXPECT_EQ(w.step(1.0f), (Events{A, B})); // 28, from just before 0
    EXPECT_EQ(w.step(1.0f), (Events{C}));    // 29
    EXPECT_EQ(w.step(2.0f), (Events{}));     // 31 -> 1
    EXPECT_EQ(w.step(1.0f), (Events{}));     // 2
}

// Backwards (a negative rate) a frame fires on t <= frame < previous; frame
// -1 never fires, even when the time runs below 0.
TEST(AnimNotyfier, BackwardFramesAndMinusOne)
{
    NotifierWorld w(8, 9, -1, -1);
    w.clock.play(0, 0.0f, 10.0f, 10.0f);
    w.clock.setRate(-1.0f, 0.0f);
    EXPECT_EQ(w.step(1.0f), (Events{})); // 9: the previous time is -0.01
    EXPECT_EQ(w.step(1.0f), (Events{A})); // 8
    w.n->frameD = -1;
    w.n->frameA = -1;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w.step(1.0f), (Events{})) << i; // down to -4
}

// Another track starts the watch again from just before 0; the same track
// played again does not.
TEST(AnimNotyfier, TrackSwitchResetsThePreviousTime)
{
    NotifierWorld w(0, -1, -1, -1);
    w.clock.play(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(w.step(5.0f), (Events{A}));
    w.clock.play(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(w.step(1.0f), (Events{}));
    w.clock.play(1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(w.step(1.0f), (Events{A}));
    // A level restart forgets the track too.
    w.n->restart();
    w.clock.play(1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(w.step(1.0f), (Events{A}));
}
