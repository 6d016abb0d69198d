// The full-screen picture shower on a made-up clock (1/60 s a frame) and a
// made-up skip button: skipping, the shared skip timer, the run of an
// unskipped picture, the carried colour, the aspect window and the clipped
// rectangle fill.
#include "engine/app/Startup.h"
#include "engine/app/Video.h"
#include "game/shell/ScreenShower.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// The frames are presented on a headless display; they are drawn where a
// test makes a draw context (drawing a full screen a frame is slow here).
struct ScreenShower : ::testing::Test
{
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc;
    void SetUp() override
    {
        DEMOInitCW(nullptr);
        drawInit();
        eDrawContext::_Current = nullptr;
    }
    void draw() { dc = eRef<eDrawContext>(new eDrawContext()); }
    void TearDown() override
    {
        dc = nullptr;
        eDrawContext::_Current = previous;
    }
};

struct Rig
{
    eScreenShower shower;
    int frame = 0;
    std::function<bool(int)> held = [](int) { return false; };
    std::vector<eScreenShower::Frame> frames;

    Rig()
    {
        shower._user = this;
        shower._frameSeconds = [](void*, unsigned long long) { return 1.0f / 60.0f; };
        shower._skipHeld = [](void* u) {
            Rig* r = static_cast<Rig*>(u);
            return r->held(r->frame);
        };
        shower._frameShown = [](void* u, const eScreenShower::Frame& f) {
            Rig* r = static_cast<Rig*>(u);
            r->frames.push_back(f);
            ++r->frame;
        };
    }
    bool show(float& timer, eBitmap* b, float fadeIn, float hold, float fadeOut, float skipAfter)
    {
        frames.clear();
        return shower.showFullscreenBitmap(timer, b, fadeIn, hold, fadeOut, skipAfter, true, nullptr, nullptr);
    }
    float shownSeconds() const { return frames.empty() ? 0.0f : frames.back().t; }
};

eRef<eBitmap> picture(int w, int h)
{
    return eRef<eBitmap>(new eBitmap(w, h, eBitmap::RGBA8));
}
} // namespace

TEST_F(ScreenShower, UnskippedPictureRunsFadeInHoldFadeOutAndReturnsFalse)
{
    Rig rig;
    eRef<eBitmap> b = picture(16, 16);
    float timer = eScreenShower::NO_SKIP;
    EXPECT_FALSE(rig.show(timer, b.get(), 0.5f, 2.1f, 0.5f, 2.1f));
    EXPECT_NEAR(rig.shownSeconds(), 3.1f, 1.0f / 30.0f);
    EXPECT_EQ(timer, eScreenShower::NO_SKIP);
    // Fully covered at the start and at the end, the picture alone in the
    // hold.
    EXPECT_FLOAT_EQ(rig.frames.front().overlayAlpha, 1.0f);
    EXPECT_FLOAT_EQ(rig.frames[60].overlayAlpha, 0.0f);
    EXPECT_FLOAT_EQ(rig.frames.back().overlayAlpha, 1.0f);
    for (const auto& f : rig.frames)
        EXPECT_EQ(f.skipAlpha, 0.0f);
}

// The run's frame limit counts the pictures' frames: a headless run of N
// frames ends inside a picture, and the sequence's later pictures show none.
TEST_F(ScreenShower, TheRunsFrameLimitEndsThePictures)
{
    Rig rig;
    eRef<eBitmap> b = picture(16, 16);
    const uint32_t first = g_startup.frameIndex;
    engineSetFrameLimit(first + 3);
    float timer = eScreenShower::NO_SKIP;
    const bool cut = rig.show(timer, b.get(), 0.5f, 2.1f, 0.5f, 2.1f);
    const size_t shown = rig.frames.size();
    float fresh = eScreenShower::NO_SKIP;
    const bool next = rig.show(fresh, b.get(), 0.5f, 2.1f, 0.5f, 2.1f);
    const size_t shownNext = rig.frames.size();
    const int loop = g_startup.doLoop;
    engineSetFrameLimit(0);
    g_startup.doLoop = 1;
    g_startup.frameIndex = first;
    EXPECT_TRUE(cut);
    EXPECT_EQ(shown, 3u);
    EXPECT_TRUE(next);
    EXPECT_EQ(shownNext, 0u);
    EXPECT_EQ(loop, 0);
}

TEST_F(ScreenShower, PressBeforeSkipAfterDoesNothingAndAHeldButtonMustBeReleasedFirst)
{
    Rig rig;
    eRef<eBitmap> b = picture(16, 16);
    struct Case
    {
        const char* what;
        std::function<bool(int)> held;
    };
    const Case cases[] = {
        // Held from the first frame to the end: no release at all.
        {"held from the start", [](int) { return true; }},
        // A press and release before skipAfter only.
        {"early tap", [](int f) { return f >= 60 && f < 70; }},
    };
    for (const Case& c : cases)
    {
        rig.held = c.held;
        rig.frame = 0;
        float timer = eScreenShower::NO_SKIP;
        EXPECT_FALSE(rig.show(timer, b.get(), 0.5f, 2.1f, 0.5f, 2.1f)) << c.what;
        EXPECT_EQ(timer, eScreenShower::NO_SKIP) << c.what;
    }
}

TEST_F(ScreenShower, SkipFadesToTheColourInHalfASecondAndEndsTheSequence)
{
    Rig rig;
    eRef<eBitmap> b = picture(16, 16);
    rig.shower._fadeOutColor = ePoint3(1.0f, 1.0f, 1.0f);
    // Released at first, pressed from frame 150 (2.5 s, after skipAfter).
    rig.held = [](int f) { return f >= 150; };
    float timer = eScreenShower::NO_SKIP;
    EXPECT_TRUE(rig.show(timer, b.get(), 0.5f, 2.1f, 0.5f, 2.1f));
    EXPECT_LT(timer, 0.0f);
    // The press seen after frame 150 is drawn; 30 frames of fade follow.
    EXPECT_NEAR(rig.shownSeconds(), 2.5f + 0.5f, 3.0f / 60.0f);
    const eScreenShower::Frame& last = rig.frames.back();
    EXPECT_GT(last.skipAlpha, 0.9f);
    EXPECT_EQ(last.colour.x, 1.0f);
    // Skip alpha grows monotonically during the fade.
    for (size_t i = 152; i < rig.frames.size(); ++i)
        EXPECT_GE(rig.frames[i].skipAlpha, rig.frames[i - 1].skipAlpha);

    // The later pictures of the sequence return at once, drawing nothing.
    rig.frames.clear();
    EXPECT_TRUE(rig.shower.showFullscreenBitmap(timer, b.get(), 0.2f, 4.6f, 0.2f, 0.0f, true, b.get(), b.get()));
    EXPECT_TRUE(rig.frames.empty());
}

TEST_F(ScreenShower, CarriedColourMakesLaterPicturesFadeInFromTheFadeOutColour)
{
    Rig rig;
    eRef<eBitmap> b = picture(16, 16);
    rig.shower._fadeInColor = ePoint3(0.0f, 0.0f, 0.0f);
    rig.shower._fadeOutColor = ePoint3(1.0f, 1.0f, 1.0f);
    rig.shower._carryColor = true;
    float timer = eScreenShower::NO_SKIP;
    rig.show(timer, b.get(), 0.5f, 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(rig.frames.front().colour.x, 0.0f);
    EXPECT_FALSE(rig.frames.front().fadeOutPhase);
    rig.show(timer, b.get(), 0.5f, 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(rig.frames.front().colour.x, 1.0f);
    EXPECT_EQ(rig.frames.front().colour.y, 1.0f);

    // Without carrying, every picture fades in from the fade-in colour.
    Rig plain;
    plain.shower._fadeOutColor = ePoint3(1.0f, 1.0f, 1.0f);
    float t2 = eScreenShower::NO_SKIP;
    plain.show(t2, b.get(), 0.5f, 0.5f, 0.5f, 0.0f);
    plain.show(t2, b.get(), 0.5f, 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(plain.frames.front().colour.x, 0.0f);
}

TEST_F(ScreenShower, KeepAspectShowsTheMiddleOfAWidePictureOnAFourToThreeScreen)
{
    const float w = ORTHO_W, h = ORTHO_H;
    ORTHO_H = 448.0f;
    ORTHO_W = 448.0f * 4.0f / 3.0f;
    float u0 = 0, u1 = 0;
    eScreenShower::aspectWindow(1600, 900, u0, u1);
    EXPECT_FLOAT_EQ(u0, 0.125f);
    EXPECT_FLOAT_EQ(u1, 0.875f);
    // A 4:3 picture fills the screen exactly.
    eScreenShower::aspectWindow(640, 480, u0, u1);
    EXPECT_NEAR(u0, 0.0f, 1e-6f);
    EXPECT_NEAR(u1, 1.0f, 1e-6f);

    // The frames drawn carry the same window.
    draw();
    Rig rig;
    eRef<eBitmap> b = picture(64, 36);
    float timer = eScreenShower::NO_SKIP;
    rig.show(timer, b.get(), 0.0f, 0.1f, 0.1f, 0.0f);
    ASSERT_FALSE(rig.frames.empty());
    EXPECT_FLOAT_EQ(rig.frames[0].uFrom, 0.125f);
    EXPECT_FLOAT_EQ(rig.frames[0].uTo, 0.875f);
    ORTHO_W = w;
    ORTHO_H = h;
}

TEST_F(ScreenShower, FillRectIncludesBothBoundsAndIsClippedToTheBitmap)
{
    const eColor4ub white{255, 255, 255, 255};
    const eColor4ub zero{0, 0, 0, 0};
    eRef<eBitmap> b = picture(8, 6);
    eScreenShower::fillRect(b.get(), 0, 0, 7, 5, zero);
    eScreenShower::fillRect(b.get(), 3, 2, 3, 2, white);
    int set = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            set += b->getPixel(x, y, false, false) == white;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(b->getPixel(3, 2, false, false), white);

    // Far past the bitmap's edges: only the pixels inside change.
    eRef<eBitmap> c = picture(8, 6);
    eScreenShower::fillRect(c.get(), 0, 0, 7, 5, zero);
    eScreenShower::fillRect(c.get(), 5, 4, 300, 400, white);
    EXPECT_EQ(c->getPixel(7, 5, false, false), white);
    EXPECT_EQ(c->getPixel(4, 5, false, false), zero);
    EXPECT_EQ(c->getPixel(7, 3, false, false), zero);
}
