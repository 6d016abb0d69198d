// The demo level's animated node: its track moves it as the keys say, and
// the game's frames show it moving while the rest of the level stands still.
#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "support/ArchiveSupport.h"
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

TEST(DemoAnim, TheSwingFollowsItsTrack)
{
    std::ifstream in(binaryDir() + "/disc/media/levels/demo.ar", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eScene* previous = eScene::current();
    eRef<eScene> s = loadRootAs<eScene>(bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, "demo.ar");
    eNode* n = s->findNode(eString("swing"));
    ASSERT_TRUE(n && n->instanceOf(&ePivot::_TypeInfo));
    ePivot* swing = static_cast<ePivot*>(n);
    ASSERT_EQ(swing->numTracks(), 1);
    EXPECT_EQ(swing->anim.tracks[0]->getName(), eString("turnAndBob"));

    s->restart(nullptr);
    for (int i = 0; i < 15; ++i)
        s->update(1.0f, float(i + 1));
    // A quarter of the way: half way up (flat tangents) and a quarter turn.
    EXPECT_NEAR(swing->localSRP.position.z, 0.4f, 1e-5f);
    EXPECT_EQ(swing->localSRP.position.x, 4.0f);
    const eQuat q = swing->localSRP.rotation;
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q.w, -std::sqrt(0.5f), 1e-5f);
    for (int i = 15; i < 60; ++i)
        s->update(1.0f, float(i + 1));
    // Round again: the track repeats.
    EXPECT_NEAR(swing->localSRP.position.z, 0.0f, 1e-5f);
    eScene::currentScene = previous;
}

TEST(DemoAnim, TheGameShowsTheBoxMoving)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demoanim", "", 101, {70, 100}, "", run), "");
    const std::vector<unsigned char>&early = run.frames[0], &late = run.frames[1];
    const int w = run.w, h = run.h;
    // Once the ball lies still, only the grey box, at the right of the
    // gallery, the two waving puppets in front, the hero in front of the
    // boxes, the walker on its path, the two scripted bars at the front and
    // the looker at the front left move.
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
            // The bloom over the level's picture spreads a faint halo (a few
            // levels) around each moving thing: a pixel counts beyond that.
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(early[i + size_t(c)]) - int(late[i + size_t(c)])));
            if (most <= 10)
                continue;
            ++changed;
            const bool box = x >= 370 && x < 470 && y >= 180 && y < 300;
            const bool puppet = (x >= 120 && x < 220 && y >= 185 && y < 320) || (x >= 370 && x < 470 && y >= 300 && y < 350);
            const bool hero = x >= 325 && x < 395 && y >= 215 && y < 325;
            const bool onPath = x >= 210 && x < 320 && y >= 240 && y < 300; // the walker, frames 70 to 100
            const bool scripted = (x >= 100 && x < 215 && y >= 250 && y < 325) || (x >= 230 && x < 345 && y >= 280 && y < 360);
            const bool looker = x >= 40 && x < 120 && y >= 225 && y < 345;
            EXPECT_TRUE(box || puppet || hero || onPath || scripted || looker) << x << "," << y;
            if (changed > 40000)
                break;
        }
    EXPECT_GT(changed, 500);

    expectDemoReference(run, 1, "demo_anim_frame", "tests/engine/anim/data", "demo_anim_actual");
}
