// The demo disc's scripts: they load and compile from the disc, and the
// actors that run them move as the scripts say.
#include "core/FS.h"
#include "core/Factory.h"
#include "core/Platform.h"
#include "platform/disc/disc.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script/runtime/Actor.h"
#include "script/runtime/Script.h"
#include "script/runtime/ScriptLoad.h"
#include "script/runtime/ValueGadgets.h"
#include "anim/Animate.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>

namespace
{
struct DemoDisc
{
    DemoDisc()
    {
        discSetRoot((binaryDir() + "/disc").c_str());
        initLoadingSema();
        installScriptLoading();
        eFS::shutdown();
    }
    ~DemoDisc()
    {
        theFactory.purge();
        eFS::shutdown();
    }
};

float floatField(Actor* a, const char* name)
{
    const Script* s = a->getScript();
    return a->fields[s->fields[s->findField(name)].firstCell].f;
}
int intField(Actor* a, const char* name)
{
    const Script* s = a->getScript();
    return a->fields[s->fields[s->findField(name)].firstCell].i;
}
const char* activeLeaf(Actor* a) { return a->activeStates[a->activeStateCount - 1]->name.c_str(); }
} // namespace

// The level's pair as the game sets it up: both under "world", begun (the
// spinner's reference to the bell is linked), launched, then stepped.
TEST(DemoScripts, TheSpinnerTurnsShiftsOnItsTimerAndRingsTheBell)
{
    DemoDisc disc;
    eRef<eScene> scene = new eScene();
    eScene* previous = eScene::current();
    scene->setAsCurrent();
    eTransform* world = new eTransform(eString("world"), scene.get());
    // Copies of the factory's prototypes, as the level's proxies get them.
    eRef<Actor> s = factoryActor("scripts/demo/spinner.def");
    eRef<Actor> b = factoryActor("scripts/demo/bell.def");
    ASSERT_TRUE(s && b);
    Actor* spinner = s.get();
    Actor* bell = b.get();
    spinner->setName(eString("spinner"));
    bell->setName(eString("bell"));
    world->attachChild(spinner, -1);
    world->attachChild(bell, -1);
    EXPECT_EQ(spinner->getScript()->getFullInheritancePath(), eString("Spinner extends Turner extends Actor"));
    EXPECT_EQ(bell->getScript()->superScript.get(), spinner->getScript()->superScript.get()); // one Turner

    for (Actor* a : {spinner, bell})
        a->begin();
    scene->restart(nullptr);
    for (Actor* a : {spinner, bell})
        a->launch();
    EXPECT_STREQ(activeLeaf(spinner), "Slow");
    EXPECT_STREQ(activeLeaf(bell), "Still");
    // The scene's steps as the game takes them, one each 1/60 s, each half a
    // unit long (the clocks, timers and after blocks count frames of 1/30 s):
    // its event system, where after blocks wait, then the tree.
    float t = 0.0f;
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i)
        {
            t += 0.5f;
            scene->update(0.5f, t);
        }
    };
    step(10);
    EXPECT_EQ(intField(spinner, "_steps"), 10);
    EXPECT_FLOAT_EQ(floatField(spinner, "_heading"), 10.0f); // 1 degree a step
    // The turn about z is half the heading's angle.
    EXPECT_NEAR(spinner->getLocalRot().z, std::sin(10.0f * float(M_PI) / 360.0f), 1e-3f);

    // What the scripts say, step by step: the spinner's timer shifts it to
    // Fast after 30 units (60 steps), where it rings the bell; its after
    // block eases it off about 12 units later and its timer shifts it back
    // after 24. The bell swings 2.5 degrees a step for 12 units, the other
    // way after the second ring.
    struct Row
    {
        int step;
        const char* spinnerState;
        float speed;
        int laps;
        const char* bellState;
        int rings;
        float bellHeading;
    };
    const Row rows[] = {
        {59, "Slow", 1.0f, 0, "Still", 0, 0.0f},      {60, "Fast", 6.0f, 1, "Swinging", 1, 2.5f},
        {82, "Fast", 6.0f, 1, "Swinging", 1, 57.5f},  {83, "Fast", 6.0f, 1, "Still", 1, 60.0f},
        {85, "Fast", 6.0f, 1, "Still", 1, 60.0f},     {86, "Fast", 3.0f, 1, "Still", 1, 60.0f},
        {107, "Fast", 3.0f, 1, "Still", 1, 60.0f},    {108, "Slow", 1.0f, 1, "Still", 1, 60.0f},
        {167, "Slow", 1.0f, 1, "Still", 1, 60.0f},    {168, "Fast", 6.0f, 2, "Swinging", 2, 57.5f},
        {191, "Fast", 6.0f, 2, "Still", 2, 0.0f},
    };
    int at = 10;
    for (const Row& r : rows)
    {
        step(r.step - at);
        at = r.step;
        EXPECT_STREQ(activeLeaf(spinner), r.spinnerState) << r.step;
        EXPECT_FLOAT_EQ(floatField(spinner, "_speed"), r.speed) << r.step;
        EXPECT_EQ(intField(spinner, "_laps"), r.laps) << r.step;
        EXPECT_STREQ(activeLeaf(bell), r.bellState) << r.step;
        EXPECT_EQ(intField(bell, "_rings"), r.rings) << r.step;
        EXPECT_FLOAT_EQ(floatField(bell, "_heading"), r.bellHeading) << r.step;
    }
    EXPECT_EQ(intField(spinner, "_steps"), 191); // the root update ran every step

    for (Actor* a : {spinner, bell})
        a->end();
    eScene::currentScene = previous;
}
