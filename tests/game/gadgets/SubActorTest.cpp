// The extra animation on a few child nodes: where its pivot goes and what
// end leaves, which track it plays (looping or not, or the stand-in when the
// name finds none), the random pause before it plays by itself, and the
// blends in and out on the pivot's own clock.
#include "GadgetWorld.h"

#include "engine/anim/Animate.h"
#include "engine/core/Random.h"
#include "game/gadgets/attach/SubActor.h"
#include "engine/scene/Pivot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The eyelids under the head, with another child between them.
struct EyesWorld : GadgetWorld
{
    eTransform* lidL = nullptr;
    eTransform* other = nullptr;
    eTransform* lidR = nullptr;
    eSubActor* blink = nullptr;

    explicit EyesWorld(const std::string& props, bool withTracks = true, bool start = true)
        : GadgetWorld("  gadget eSubActor blink\n"
                      "  prop blink.childName = \"lidL\"\n"
                      "  prop blink.child2Name = \"lidR\"\n" +
                          props,
                      false)
    {
        scene->setAsCurrent();
        lidL = new eTransform(eString("lidL"), head);
        other = new eTransform(eString("brow"), head);
        lidR = new eTransform(eString("lidR"), head);
        if (withTracks)
        {
            eAnimate& a = actor->anim;
            a.tracks.add(eRef<eTrack>(new eTrack(eString("idle"), 0.0f, 100.0f, ANIM_REPEAT)));
            a.tracks.add(eRef<eTrack>(new eTrack(eString("eyes/close_eyes-short"), 0.0f, 20.0f, ANIM_ONCE)));
            a.tracks.add(eRef<eTrack>(new eTrack(eString("flutter"), 10.0f, 30.0f, ANIM_ONCE)));
        }
        if (start)
            startUp();
    }
    void startUp()
    {
        begin();
        blink = gadget<eSubActor>();
        actor->anim.play(0, 0.0f, 0.0f, 0.0f);
    }
    std::vector<std::string> children(eGroup* g) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < g->numChildren(); ++i)
            out.push_back(g->getIthChild(i)->name.c_str());
        return out;
    }
    bool inherits() const { return (blink->getPivot()->flags & ePivot::ANIM_INHERITANCE) != 0; }
};

using Names = std::vector<std::string>;
} // namespace

// The pivot takes the first node's place and the nodes; the pivot's clock
// shares the actor's tracks. At end the nodes go back after their parent's
// other children and the pivot leaves the scene.
TEST(SubActor, PivotInAndOut)
{
    EyesWorld w("");
    ASSERT_NE(w.blink, nullptr);
    ePivot* p = w.blink->getPivot();
    EXPECT_EQ(w.children(w.head), (Names{"#subActor", "brow"}));
    EXPECT_EQ(w.children(p), (Names{"lidL", "lidR"}));
    ASSERT_EQ(p->anim.tracks.length(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p->anim.tracks[i].get(), w.actor->anim.tracks[i].get()) << i;
    // The default name finds its track by the name before "-".
    EXPECT_EQ(w.blink->trackIndex, 1);
    EXPECT_EQ(w.blink->trackLength, 20.0f);
    eRef<ePivot> keep(p);
    w.actor->end();
    w.begun = false;
    EXPECT_EQ(w.children(w.head), (Names{"brow", "lidL", "lidR"}));
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(p->numChildren(), 0);
}

// "loop " in any case with any blanks after it: the pivot plays a repeating
// copy of the track; the actor's own track keeps its loop type.
TEST(SubActor, LoopPrefix)
{
    struct Case
    {
        const char* name;
        int track;
        bool looping;
    } cases[] = {{"LOOP  flutter", 2, true}, {"loop flutter", 2, true}, {"Loop flutter", 2, true},
                 {"flutter", 2, false},      {"loopflutter", 0, false}};
    for (const Case& c : cases)
    {
        EyesWorld w(std::string("  prop blink.animName = \"") + c.name + "\"\n", true, false);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        w.startUp();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(w.blink->trackIndex, c.track) << c.name;
        EXPECT_EQ(w.blink->looping, c.looping) << c.name;
        const eTrack* mine = w.blink->getPivot()->anim.tracks[c.track].get();
        const eTrack* own = w.actor->anim.tracks[c.track].get();
        EXPECT_EQ(mine->loopType, c.looping ? ANIM_REPEAT : own->loopType) << c.name;
        EXPECT_EQ(mine != own, c.looping) << c.name;
        EXPECT_EQ(own->loopType, c.track == 0 ? ANIM_REPEAT : ANIM_ONCE) << c.name;
        if (c.looping)
        {
            EXPECT_EQ(mine->name, own->name);
            EXPECT_EQ(mine->interval.min, 10.0f);
            EXPECT_EQ(mine->interval.max, 30.0f);
        }
    }
}

// A name that finds no track: the actor's tracks on the console, the
// survivable error, and the first track stands in. An actor with no track at
// all never activates.
TEST(SubActor, UnknownTrack)
{
    EyesWorld w("  prop blink.animName = \"x\"\n", true, false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    w.startUp();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE((out + err).find("flutter"), std::string::npos) << out << err;
    EXPECT_NE((out + err).find("Anim 'x' not found."), std::string::npos) << err;
    EXPECT_EQ(w.blink->trackIndex, 0);
    w.blink->activatePivot();
    EXPECT_TRUE(w.blink->isActive());

    EyesWorld bare("", false, false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bare.startUp();
    const std::string bareOut = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(bareOut.find("Anim 'eyes/close_eyes' not found."), std::string::npos);
    EXPECT_EQ(bare.blink->trackIndex, -1);
    bare.blink->activatePivot();
    EXPECT_FALSE(bare.blink->isActive());
    bare.frames(400);
    EXPECT_FALSE(bare.blink->isActive());
}

// Set-up errors name the nodes.
TEST(SubActor, NodeErrors)
{
    {
        EyesWorld w("  prop blink.child3Name = \"lidX\"\n", true, false);
        EXPECT_NE(FATAL_TEXT(w.startUp()).find("Node 'lidX' not found."), std::string::npos);
    }
    {
        EyesWorld w("  prop blink.child3Name = \"neck\"\n", true, false);
        const std::string fatal = FATAL_TEXT(w.startUp());
        EXPECT_NE(fatal.find("Nodes '$/tester/neck/head/lidL' and '$/tester/neck' should have same parent.\n"
                             "child1Name: 'lidL'\nchild3Name: 'neck'\n"),
                  std::string::npos)
            << fatal;
    }
}

// The pause before the next activation is drawn from the shared generator:
// 150 to 210 frames of scene time with the defaults. With either bound at 0
// it never comes.
TEST(SubActor, RandomPause)
{
    EyesWorld w("");
    const uint32_t saved = eRnd::randomSeed;
    const uint32_t seeds[] = {0u, 1u, 18u, 0x7fffffffu, 0xfffffffeu, 0xffffffffu, 123456789u};
    for (uint32_t seed : seeds)
    {
        eRnd::randomSeed = seed;
        const uint32_t next = seed * 214013u + 2531011u;
        const float now = w.scene->anim.getOuterTime();
        w.blink->deactivatePivot();
        const float pause = w.blink->nextActivationTime - now;
        EXPECT_GE(pause, 150.0f) << seed;
        EXPECT_LE(pause, 210.0f) << seed;
        EXPECT_NEAR(pause, 150.0f + float(double(next) / 4294967296.0) * 60.0f, 1e-3f) << seed;
    }
    eRnd::randomSeed = saved;

    // By itself, once the pause has run out, and not before.
    w.blink->restart();
    const float due = w.blink->nextActivationTime;
    int frames = 0;
    while (!w.blink->isActive() && frames < 400)
    {
        w.frames(1);
        ++frames;
    }
    EXPECT_TRUE(w.blink->isActive());
    EXPECT_GT(w.scene->anim.getOuterTime(), due);
    EXPECT_LE(w.scene->anim.getOuterTime(), due + 1.0f);

    for (const char* props : {"  prop blink.minRandomTime = 0.0\n", "  prop blink.maxRandomTime = 0.0\n"})
    {
        EyesWorld idle(props);
        idle.frames(400);
        EXPECT_FALSE(idle.blink->isActive()) << props;
    }
}

// Blend in (two slots on the pivot's clock), the extra track alone, the
// automatic blend out blendOutTime before its end, then idle again with the
// actor's clock handed down.
TEST(SubActor, BlendsInAndOut)
{
    EyesWorld w("  prop blink.minRandomTime = 0.0\n");
    EXPECT_FALSE(w.blink->isBlending());
    w.blink->activatePivot();
    EXPECT_TRUE(w.blink->isActive());
    EXPECT_FALSE(w.inherits());
    const eAnimState& top = w.blink->getPivot()->anim.newest();
    EXPECT_EQ(top.trackIndex, 1);
    std::vector<char> seen; // b: blending, s: the extra track alone, i: idle
    for (int i = 0; i < 40; ++i)
    {
        w.frames(1);
        const char c = !w.blink->isActive() ? 'i' : (w.blink->isBlending() ? 'b' : 's');
        if (seen.empty() || seen.back() != c)
            seen.push_back(c);
    }
    // The gadget sees the finished blend out at its next update (it runs
    // before the nodes' clock steps), one frame of the actor's own track.
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "bsbsi");
    EXPECT_TRUE(w.inherits());
}

// A looping extra track without the automatic blend out plays on until the
// script asks for the blend out.
TEST(SubActor, LoopPlaysUntilBlendOut)
{
    EyesWorld w("  prop blink.minRandomTime = 0.0\n"
                "  prop blink.animName = \"loop flutter\"\n"
                "  prop blink.canAutoBlendOut = false\n");
    w.blink->activatePivot();
    w.frames(100);
    EXPECT_TRUE(w.blink->isActive());
    EXPECT_FALSE(w.blink->isBlending());
    EXPECT_EQ(w.blink->getPivot()->anim.newest().loopType, ANIM_REPEAT);
    w.blink->blendOut();
    EXPECT_TRUE(w.blink->isBlending());
    w.frames(12);
    EXPECT_FALSE(w.blink->isActive());
}
