// The animation player: blending, loop types, names, rate ramps and its
// archive form.
#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <sstream>

namespace {

// The order of the calls fixes each track's index, which is what play takes; the array keeps a
// counted reference to the new track.
void addTrack(eAnimate& a, const char* name, float first, float last, eAnimLoopType loop)
{
    a.tracks.add(eRef<eTrack>(new eTrack(eString(name), first, last, loop)));
}

} // namespace

TEST(Animate, NewPlayerIsAFreeRunningClock)
{
    eAnimate a;
    EXPECT_EQ(a.activeCount, 1);
    EXPECT_EQ(a.newestIndex, 1);
    EXPECT_EQ(a.newest().loopType, ANIM_CLOCK);
    EXPECT_EQ(a.getDelta(), 1.0f);
    EXPECT_FALSE(a.outerClockRunning);
    a.update(3.0f);
    EXPECT_EQ(a.newest().innerTime, 3.0f);
    EXPECT_EQ(a.getOuterTime(), 0.0f); // the outer clock is stopped
    EXPECT_FALSE(a.isAtEndOfTrack());
}

TEST(Animate, LoopTypes)
{
    eAnimate a;
    addTrack(a, "once", 0.0f, 10.0f, ANIM_ONCE);
    addTrack(a, "loop", 10.0f, 20.0f, ANIM_REPEAT);
    // The offset 25 counts from the track's start at 10: the outer time is 10 + 25 = 35, and the
    // inner time wraps within the 10 frames to 10 + 5 = 15.
    a.play(1, 0.0f, 25.0f, 0.0f);
    EXPECT_EQ(a.newest().innerTime, 15.0f);
    EXPECT_EQ(a.newest().outerTrackTime, 35.0f);
    a.play(0, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 14; ++i)
        a.update(1.0f);
    // After 14 steps the track played once holds its inner time at the end, 10, while the outer
    // time runs on to 14.
    EXPECT_EQ(a.newest().innerTime, 10.0f);
    EXPECT_EQ(a.newest().outerTrackTime, 14.0f);
    EXPECT_TRUE(a.isAtEndOfTrack());
    // A negative time wraps up from the end: -3 + 10 = 7.
    EXPECT_EQ(inRangeTime(-3.0f, 10.0f), 7.0f);
}

TEST(Animate, BlendsAndTheRingOfFourStates)
{
    eAnimate a;
    for (int i = 0; i < 5; ++i)
        addTrack(a, "t", 0.0f, 100.0f, ANIM_REPEAT);
    a.play(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.activeCount, 1);
    // A blend of 0 replaces what was playing, so the count stayed 1; a blend of 10 stacks a second
    // state over the first.
    a.play(1, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.activeCount, 2);
    for (int i = 0; i < 5; ++i)
        a.update(1.0f);
    // The weight grows linearly with the blend, 5 of 10 frames here; at 10 of 10 it reaches 1 and
    // the covered state is dropped.
    EXPECT_FLOAT_EQ(a.newest().weight, 0.5f);
    for (int i = 0; i < 5; ++i)
        a.update(1.0f);
    EXPECT_EQ(a.newest().weight, 1.0f);
    EXPECT_EQ(a.activeCount, 1);

    // A fifth overlapping play reuses the oldest slot; the new oldest plays
    // at full weight.
    a.play(2, 10.0f, 0.0f, 0.0f);
    a.play(3, 10.0f, 0.0f, 0.0f);
    a.play(4, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.activeCount, 4);
    // Noted before the next play, since that play must move the oldest index on while the count
    // stays at 4.
    const int oldest = a.oldestIndex();
    a.play(0, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(a.activeCount, 4);
    EXPECT_EQ(a.states[a.oldestIndex()].weight, 1.0f);
    EXPECT_EQ(a.states[a.oldestIndex()].blendTime, 0.0f);
    EXPECT_NE(a.oldestIndex(), oldest);
    // A negative blend stacks a slot but takes over at the first update.
    a.play(1, -1.0f, 0.0f, 0.0f);
    a.update(1.0f);
    EXPECT_EQ(a.activeCount, 1);
}

TEST(Animate, NamesRatesAndRestart)
{
    eAnimate a;
    addTrack(a, "walking", 0.0f, 1.0f, ANIM_ONCE);
    addTrack(a, "walk", 0.0f, 1.0f, ANIM_ONCE);
    addTrack(a, "walk-b", 0.0f, 1.0f, ANIM_ONCE);
    // A name matches when it is equal or goes on with a dash, and the lowest matching index wins:
    // walking is passed over here, while in the second player walk-a at 0 is found before walk at
    // 1.
    EXPECT_EQ(a.getAnimByName(eString("walk")), 1);
    EXPECT_EQ(a.getAnimByName(eString("walki")), -1);
    eAnimate b;
    addTrack(b, "walk-a", 0.0f, 1.0f, ANIM_ONCE);
    addTrack(b, "walk", 0.0f, 1.0f, ANIM_ONCE);
    EXPECT_EQ(b.getAnimByName(eString("walk")), 0);

    // The rate ramps from 1 to 2 over 10 frames: 1 + 5/10 = 1.5 halfway. On arrival the duration
    // drops to 0, and a ramp of 0 frames takes effect at once.
    a.setRate(2.0f, 10.0f);
    for (int i = 0; i < 5; ++i)
        a.update(1.0f);
    EXPECT_FLOAT_EQ(a.computeRate(), 1.5f);
    for (int i = 0; i < 5; ++i)
        a.update(1.0f);
    EXPECT_EQ(a.computeRate(), 2.0f);
    EXPECT_EQ(a.rateDuration, 0.0f);
    a.setRate(3.0f, 0.0f);
    EXPECT_EQ(a.computeRate(), 3.0f);

    a.startFrame = 0.5f;
    a.playOnRestart = false;
    // Restart puts the newest state at startFrame and, with playOnRestart off, leaves the player
    // paused although the outer clock runs.
    a.restart();
    EXPECT_TRUE(a.isPaused());
    EXPECT_TRUE(a.outerClockRunning);
    EXPECT_EQ(a.newest().time, 0.5f);
    EXPECT_FALSE(a.wasStateChanged()); // the rate is 1 again, track 0 at the start
    a.playOnRestart = true;
    EXPECT_FALSE(a.wasStateChanged());
}

TEST(Animate, ArchiveFormKeepsStatesAndTracks)
{
    eAnimate a;
    addTrack(a, "idle", 0.0f, 8.0f, ANIM_REPEAT);
    addTrack(a, "run", 10.0f, 20.0f, ANIM_ONCE);
    a.play(0, 0.0f, 0.0f, 0.0f);
    a.play(1, 10.0f, 2.0f, 0.0f, eInterval(10.0f, 20.0f), 0.25f, 0.5f, ANIM_ONCE);
    // One update leaves the second state partway through its blend, so both states are still
    // active and the compared weight is not a trivial 0 or 1.
    a.update(1.0f);
    a.startFrame = 4.0f;

    for (int version : {111, 177})
    {
        eArchive out;
        out.saveBegin(version, false);
        // serialize serves both directions; the archive decides, by whether saveBegin or loadBegin
        // came before it.
        a.serialize(out);
        out.saveClose();
        eArchive in;
        in.loadFromMemory(out.data(), out.length(), "a.ar");
        in.loadBegin(100, 177, false);
        eAnimate b;
        b.serialize(in);
        in.loadClose();
        SCOPED_TRACE(version);
        ASSERT_EQ(b.activeCount, 2);
        EXPECT_EQ(b.newestIndex, 1);
        EXPECT_EQ(b.newest().trackIndex, 1);
        EXPECT_EQ(b.newest().time, a.newest().time);
        EXPECT_EQ(b.newest().weight, a.newest().weight);
        EXPECT_EQ(b.states[0].trackIndex, 0);
        EXPECT_EQ(b.startFrame, 4.0f);
        ASSERT_EQ(b.numTracks(), 2);
        EXPECT_EQ(b.tracks[1]->getName(), eString("run"));
        EXPECT_EQ(b.tracks[1]->loopType, ANIM_ONCE);
        EXPECT_EQ(b.newest().easeIn, 0.25f);
    }

    // A quick save carries no tracks: the loaded player keeps its own.
    eArchive out;
    out.saveBegin(177, true);
    a.serialize(out);
    out.saveClose();
    eArchive in;
    in.loadFromMemory(out.data(), out.length(), "q.ar");
    in.loadBegin(100, 177, true);
    eAnimate c;
    // A track of its own is needed to tell keeping from loading: the saved player had two, and one
    // remains.
    addTrack(c, "mine", 0.0f, 1.0f, ANIM_ONCE);
    c.serialize(in);
    in.loadClose();
    ASSERT_EQ(c.numTracks(), 1);
    EXPECT_EQ(c.tracks[0]->getName(), eString("mine"));
}

TEST(Animate, DumpTracks)
{
    eAnimate a;
    addTrack(a, "idle", 0.0f, 8.0f, ANIM_REPEAT);
    std::ostringstream os;
    a.dumpTracks(os);
    EXPECT_EQ(os.str(), "Tracks: \n 0: (name: idle, interval: (0, 8), LT: R) \n\n");
}

namespace
{
// The player's record alone, saved at a version.
std::vector<unsigned char> savePlayer(eAnimate& a, int version, bool quick = false)
{
    eArchive out;
    out.saveBegin(version, quick);
    a.serialize(out);
    out.saveClose();
    return std::vector<unsigned char>(out.data(), out.data() + out.length());
}

void loadPlayer(eAnimate& a, const std::vector<unsigned char>& bytes)
{
    eArchive in;
    in.loadFromMemory(bytes.data(), bytes.size(), "p.ar");
    in.loadBegin(30, 177, false);
    a.serialize(in);
    in.loadClose();
}
} // namespace

TEST(Animate, OlderStateRecordsAndDamagedOnes)
{
    eAnimate a;
    addTrack(a, "idle", 0.0f, 8.0f, ANIM_REPEAT);
    addTrack(a, "run", 10.0f, 20.0f, ANIM_ONCE);
    a.play(0, 0.0f, 3.0f, 0.0f);
    a.play(1, 10.0f, 2.0f, 0.0f, eInterval(10.0f, 20.0f), 0.25f, 0.5f, ANIM_ONCE);
    for (int i = 0; i < 3; ++i)
        a.update(1.0f);

    // Before version 111 a state has no outer times and no easing: the outer
    // track time is the inner time and the ease values are 0.
    const std::vector<unsigned char> v110 = savePlayer(a, 110), v111 = savePlayer(a, 111), v37 = savePlayer(a, 37);
    // Version 111 adds four floats to each of the two states: both outer times, ease in and ease
    // out, 4 * 4 = 16 bytes.
    EXPECT_EQ(v111.size(), v110.size() + 2 * 16);
    EXPECT_EQ(v110.size(), v37.size() + 2 * 4); // the discarded float of version 38 on
    eAnimate old;
    loadPlayer(old, v110);
    ASSERT_EQ(old.activeCount, 2);
    EXPECT_EQ(old.newest().easeIn, 0.0f);
    EXPECT_EQ(old.newest().easeOut, 0.0f);
    EXPECT_EQ(old.newest().outerTrackTime, a.newest().innerTime);
    EXPECT_EQ(old.newest().innerTime, a.newest().innerTime);
    eAnimate current;
    loadPlayer(current, v111);
    EXPECT_EQ(current.newest().easeOut, 0.5f);
    EXPECT_EQ(current.newest().outerTrackTime, a.newest().outerTrackTime);
    EXPECT_EQ(current.newest().prevOuterTrackTime, a.newest().prevOuterTrackTime);

    // An active count beyond the four slots, and a state of a track the
    // player does not have, are refused.
    std::vector<unsigned char> bad = v111;
    // Byte 12 holds the active count; 7 exceeds the four slots, and the 0 tried next is refused
    // too, as even a new player has one active state.
    bad[12] = 7;
    eAnimate b;
    EXPECT_FATAL(loadPlayer(b, bad), "archive p.ar failed to read.");
    bad[12] = 0;
    EXPECT_FATAL(loadPlayer(b, bad), "archive p.ar failed to read.");
    eAnimate stray;
    addTrack(stray, "only", 0.0f, 1.0f, ANIM_ONCE);
    addTrack(stray, "two", 0.0f, 1.0f, ANIM_ONCE);
    // Track 1 is played and then cut, so the saved state names index 1 while one track, index 0,
    // is left.
    stray.play(1, 0.0f, 0.0f, 0.0f);
    stray.tracks.cutByIndex(1);
    EXPECT_FATAL(loadPlayer(b, savePlayer(stray, 177)), "archive p.ar failed to read.");
    // A player without tracks keeps its clock state on index 0.
    eAnimate bare;
    EXPECT_EQ(FATAL_TEXT(loadPlayer(b, savePlayer(bare, 177))), "<no fatal error>");
}

TEST(Animate, DumpState)
{
    eAnimate a;
    addTrack(a, "idle", 0.0f, 8.0f, ANIM_REPEAT);
    a.play(0, 0.0f, 2.0f, 0.0f);
    std::ostringstream os;
    a.dumpState(os);
    // Numbers are padded on the left with dots and names on the right. Starting at offset 2 leaves
    // both inner times at 2 while the outer pair reads 1 and 2.
    EXPECT_EQ(os.str(), "Animate: [rate: 1, startFrame: 0]\n"
                        " - idle........... t=..2.0 itt=(..2.0, ..2.0) ott=(..1.0, ..2.0) bt=..0.0 bs=..0.0 "
                        "bef=..0.0 bet=..0.0 w=1.000 id=..0\n\n");
}
