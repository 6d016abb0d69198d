#include "engine/app/Application.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/Startup.h"
#include "engine/app/Video.h"
#include "engine/core/Msg.h"
#include "platform/os/os.h"
#include "platform/video/video.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
uint64_t g_now = 0;
uint64_t fakeTime()
{
    return g_now;
}

struct Receiver : eRefCounter
{
    std::vector<std::string> got;
    int vhandler(eMsg* msg) override
    {
        got.push_back(msg->name.c_str());
        return 1;
    }
};

// Records what the frame does.
struct TestApp : eApplication
{
    std::vector<std::string> log;
    std::vector<float> ticks;
    std::vector<std::pair<float, float>> updates;
    void tick(float dt) override
    {
        ticks.push_back(dt);
        eApplication::tick(dt);
    }
    void update(float dt, float t) override
    {
        updates.push_back({dt, t});
        log.push_back("update");
        eApplication::update(dt, t);
    }
    void draw() override
    {
        log.push_back("draw");
        eApplication::draw();
    }
    // Runs one frame of dt seconds through tick.
    void runFrame(float dt)
    {
        log.clear();
        updates.clear();
        preTick();
        tick(dt);
        postTick();
    }
};

struct Counter : ePostUpdateCallback
{
    int calls = 0;
    eApplication* app = nullptr;
    ePostUpdateCallback* removeOnCall = nullptr;
    void postUpdate() override
    {
        ++calls;
        if (removeOnCall)
            app->removePostUpdateCallback(removeOnCall);
    }
};

struct FrameFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
        DEMOInitCW(nullptr);
        dc = new eDrawContext();
        dc->addRef();
    }
    static void TearDownTestSuite()
    {
        dc->release();
        osSetTimeSource(nullptr);
    }
    void SetUp() override
    {
        app = new TestApp();
        app->time = 1.0f; // past the first update unless a test restarts
    }
    void TearDown() override { delete app; }

    static eDrawContext* dc;
    TestApp* app = nullptr;
};
eDrawContext* FrameFixture::dc = nullptr;
} // namespace

TEST_F(FrameFixture, TimeStepClamp)
{
    struct Case
    {
        float in, out;
    } cases[] = {{0.0f, 0.0001f}, {0.00005f, 0.0001f}, {1.0f / 60.0f, 1.0f / 60.0f}, {0.5f, 1.0f / 15.0f}, {-1.0f, 0.0001f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(app->clampFrameTime(c.in), c.out) << c.in;
    // The level list's clamp is the one the running frame keeps.
    app->maxFrameDt = 0.05f;
    EXPECT_FLOAT_EQ(app->clampFrameTime(0.5f), 0.05f);
    app->frame(0.5f);
    ASSERT_EQ(app->ticks.size(), 1u);
    EXPECT_FLOAT_EQ(app->ticks[0], 0.05f);
}

TEST_F(FrameFixture, MainLoopMeasuresTheInjectedTimeBase)
{
    osSetTimeSource(&fakeTime);
    const uint64_t rate = osTicksPerSecond();
    struct Case
    {
        uint64_t ticks;
        float dt;
    } cases[] = {{0, 0.0001f}, {rate / 60, 1.0f / 60.0f}, {rate / 2, 1.0f / 15.0f}};
    g_startup.doLoop = 1;
    g_startup.prevTicks = g_now;
    for (const Case& c : cases)
    {
        g_now += c.ticks;
        ASSERT_TRUE(engineFrame(app));
        EXPECT_NEAR(app->ticks.back(), c.dt, 1e-6f);
    }
    osSetTimeSource(nullptr);
}

TEST_F(FrameFixture, HeadlessTimeBaseAdvancesOneVideoFrame)
{
    // Without pacing nothing waits for the clock: every frame lasts exactly
    // one retrace of the video mode, whatever the host's speed.
    vidUseRetraceTimeBase(true);
    g_startup.doLoop = 1;
    g_startup.prevTicks = osGetTime();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(engineFrame(app));
    // The first frame follows no retrace: its time is the clamp's minimum.
    ASSERT_EQ(app->ticks.size(), 4u);
    EXPECT_FLOAT_EQ(app->ticks[0], 0.0001f);
    for (size_t i = 1; i < app->ticks.size(); ++i)
        EXPECT_FLOAT_EQ(app->ticks[i], 1.0f / 60.0f);
    vidUseRetraceTimeBase(false);
}

TEST_F(FrameFixture, SubSteps)
{
    struct Case
    {
        float dt, animSpeed, slowRate;
        int steps;
        float stepDt;
    } cases[] = {
        {1.0f / 60.0f, 1.0f, 1.0f, 1, 1.0f / 60.0f},
        {1.0f / 15.0f, 1.0f, 1.0f, 1, 1.0f / 15.0f},
        {1.0f / 15.0f, 16.0f, 1.0f, 16, 1.0f / 15.0f},
        {1.0f / 15.0f, 2.0f, 0.5f, 1, 1.0f / 15.0f},
        {1.0f / 60.0f, 1.0f, 0.0f, 0, 0.0f}, // no sub-step, the length stays 0
        {1.0f / 60.0f, 0.0f, 1.0f, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        app->animSpeed = c.animSpeed;
        app->setSlowRate(c.slowRate);
        const float before = app->time;
        app->runFrame(c.dt);
        EXPECT_EQ(int(app->updates.size()), c.steps) << c.dt << " x " << c.animSpeed;
        EXPECT_FLOAT_EQ(app->getStepDt(), c.stepDt);
        EXPECT_FALSE(std::isnan(app->getStepDt()));
        for (auto& u : app->updates)
            EXPECT_FLOAT_EQ(u.first, c.stepDt);
        EXPECT_NEAR(app->time - before, c.dt * c.animSpeed * c.slowRate, 1e-5f);
    }
}

// The camera a level places is found by its class and its name's beginning,
// and the observer cuts to it on the first update after a restart.
TEST_F(FrameFixture, FirstUpdateAfterRestartAndDefaultCamera)
{
    eTypeInfo* cameraType = eTypeInfo::getTypeInfoByName("eCamera");
    ASSERT_TRUE(cameraType);
    eRef<Receiver> observer = new Receiver;
    eRef<eScene> scene = new eScene();
    eRef<eNode> other = static_cast<eNode*>(cameraType->factory());
    other->setName(eString("sideCamera"));
    scene->attachChild(other.get(), -1);
    app->observer = observer.get();
    app->scene = scene.get();

    app->restartScene();
    app->runFrame(1.0f / 60.0f);
    ASSERT_GE(app->log.size(), 3u);
    EXPECT_EQ(app->log[0], "update");
    EXPECT_EQ(app->log[1], "draw");
    EXPECT_EQ(app->log[2], "update");
    EXPECT_FLOAT_EQ(app->updates[0].first, 1.0f / 60.0f);
    EXPECT_EQ(app->updates[0].second, 0.0f);
    EXPECT_TRUE(observer->got.empty()); // no camera named "defaultCamera..."

    // A node of another class with the name is no camera.
    eRef<eNode> pivot = new eNode();
    pivot->setName(eString("defaultCameraPivot"));
    scene->attachChild(pivot.get(), -1);
    app->restartScene();
    app->runFrame(1.0f / 60.0f);
    EXPECT_TRUE(observer->got.empty());

    eRef<eNode> cam = static_cast<eNode*>(cameraType->factory());
    cam->setName(eString("defaultCamera01"));
    scene->attachChild(cam.get(), -1);
    app->restartScene();
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(observer->got, (std::vector<std::string>{"cut_to_camera"}));
    app->scene = nullptr;
}

TEST_F(FrameFixture, FreezingDeadFramesAndSingleSteps)
{
    app->setFrozenMask(eApplication::FREEZE_USER);
    app->runFrame(1.0f / 60.0f);
    EXPECT_TRUE(app->updates.empty());
    EXPECT_EQ(app->log, (std::vector<std::string>{"draw"})); // still drawn

    app->setSingleSteps(1);
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(app->updates.size(), 1u);
    EXPECT_EQ(app->singleSteps, 0);
    app->runFrame(1.0f / 60.0f);
    EXPECT_TRUE(app->updates.empty());

    app->setFrozenMask(0);
    app->setSingleSteps(5);
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(app->singleSteps, 0);

    app->setNumDeadFrames(3);
    for (int i = 0; i < 3; ++i)
    {
        app->runFrame(1.0f / 60.0f);
        EXPECT_TRUE(app->updates.empty()) << i;
    }
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(app->updates.size(), 1u);
}

TEST_F(FrameFixture, CallbacksAddedTwiceOrRemovedDuringARun)
{
    Counter a, b, c;
    a.app = b.app = c.app = app;
    app->addPostUpdateCallback(&a);
    app->addPostUpdateCallback(&a);
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(a.calls, 2);
    app->removePostUpdateCallback(&a);
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(a.calls, 3);
    app->removePostUpdateCallback(&a);
    app->removePostUpdateCallback(&a); // not in the list: nothing happens
    EXPECT_EQ(app->postUpdateCallbacks.length(), 0);

    // b removes itself: c moves into its place and is skipped for that run.
    b.removeOnCall = &b;
    app->addPostUpdateCallback(&b);
    app->addPostUpdateCallback(&c);
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(c.calls, 0);
    app->runFrame(1.0f / 60.0f);
    EXPECT_EQ(c.calls, 1);
    app->removePostUpdateCallback(&c);
}

TEST(KeyToggles, LowByteIndexesTheTable)
{
    eresetKeyToggleCount('T');
    esetKeyToggleCount(0x154, 3);
    EXPECT_EQ(egetKeyToggleCount('T'), 3);
    EXPECT_TRUE(eisKeyToggled('T'));
    esetKeyToggleCount('T', 2);
    EXPECT_FALSE(eisKeyToggled(0x154));
    eresetKeyToggleCount('T');
}

// "levels\empty" is built, not read: a scene holding one environment named
// "global_env".
TEST_F(FrameFixture, TheEmptyLevelIsASceneWithItsEnvironment)
{
    app->loadScene(theGlobalSettings.getOutputARName("levels\\empty"), true);
    eScene* s = app->getScene();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->numChildren(), 1);
    EXPECT_TRUE(s->getChild(eString("global_env")));
    app->scene = nullptr;
}

// The application's two default views of its observer: the perspective one it
// starts with, and the flat one of 400 by 400 units; both keep the range.
TEST_F(FrameFixture, TheDefaultViewsArePerspectiveAndFlat)
{
    eRef<eObserver> o = new eObserver(eString("o"), ePoint3(0.0f), 0.0f, 0.0f);
    o->setOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    o->setRange(1.0f, 2.0f);
    app->observer = o.get();
    app->defaultObserver();
    EXPECT_FALSE(o->isOrtho());
    EXPECT_FLOAT_EQ(o->fovY, 75.0f);

    app->defaultOrthoObserver();
    EXPECT_TRUE(o->isOrtho());
    EXPECT_EQ((std::vector<float>{o->orthoLeft, o->orthoRight, o->orthoBottom, o->orthoTop}),
              (std::vector<float>{-200.0f, 200.0f, -200.0f, 200.0f}));
    EXPECT_EQ(o->nearDist, 16.0f);
    EXPECT_EQ(o->farDist, 220000.0f);

    // Without an observer (or with something else in its place) nothing happens.
    eRef<Receiver> other = new Receiver;
    app->observer = other.get();
    app->defaultOrthoObserver();
    app->observer = nullptr;
}
