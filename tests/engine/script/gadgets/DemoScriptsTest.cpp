// The demo disc's scripts: they load and compile from the disc, and the
// actors that run them move as the scripts say.
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/script/models/Anim.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/scene/Traverse.h"
#include "engine/anim/Animate.h"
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

// The level's pair as the game sets it up: both under "world" in the level's
// global environment with the star the bell refers to, begun (the spinner's
// reference to the bell and the bell's to the star are linked), launched,
// then stepped.
TEST(DemoScripts, TheSpinnerTurnsShiftsOnItsTimerAndRingsTheBell)
{
    DemoDisc disc;
    eRef<eScene> scene = new eScene();
    eScene* previous = eScene::current();
    scene->setAsCurrent();
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    // Copies of the factory's prototypes, as the level's proxies get them.
    eRef<Actor> s = factoryActor("scripts/demo/spinner.def");
    eRef<Actor> b = factoryActor("scripts/demo/bell.def");
    eRef<Actor> star = factoryActor("scripts/demo/star.def");
    ASSERT_TRUE(s && b && star);
    Actor* spinner = s.get();
    Actor* bell = b.get();
    spinner->setName(eString("spinner"));
    bell->setName(eString("bell"));
    world->attachChild(spinner, -1);
    world->attachChild(bell, -1);
    star->setName(eString("star")); // the bell's ring forces it eaten
    world->attachChild(star, -1);
    EXPECT_EQ(spinner->getScript()->getFullInheritancePath(), eString("Spinner extends Turner extends Actor"));
    EXPECT_EQ(bell->getScript()->superScript.get(), spinner->getScript()->superScript.get()); // one Turner

    for (Actor* a : {spinner, bell, star.get()})
        a->begin();
    scene->restart(nullptr);
    for (Actor* a : {spinner, bell, star.get()})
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

    for (Actor* a : {spinner, bell, star.get()})
        a->end();
    eScene::currentScene = previous;
}

namespace
{
int theFinishedEvents = 0;
int countFinished(eObject*, eMsg* msg)
{
    if (msg->equals("finished"))
        ++theFinishedEvents;
    return -1;
}
} // namespace

// The looker as the game sets it up: loaded from its script, which names the
// hero's base and its own animation list, begun, launched and stepped. Idle
// repeats "idle" (60 frames) and, 70 frames in, blends over 6 to Look, which
// plays "look" (30 frames) once; the "finished" event of its end shifts it
// back, blending over 10.
TEST(DemoScripts, TheLookerPlaysItsStatesTracksAndBlendsBackWhenLookFinishes)
{
    DemoDisc disc;
    eRef<eScene> scene = new eScene();
    eScene* previous = eScene::current();
    scene->setAsCurrent();
    eTransform* world = new eTransform(eString("world"), scene.get());
    eRef<Actor> l = factoryActor("scripts/demo/looker.def");
    ASSERT_TRUE(l);
    Actor* looker = l.get();
    looker->setName(eString("looker"));
    world->attachChild(looker, -1);
    eAnimate* clock = looker->getAnimate();
    ASSERT_EQ(clock->numTracks(), 2);
    EXPECT_EQ(clock->tracks[0]->name, eString("idle"));
    EXPECT_EQ(clock->tracks[1]->name, eString("look"));
    looker->begin();
    scene->restart(nullptr);
    looker->launch();
    theFinishedEvents = 0;
    looker->addListener(nullptr, countFinished, nullptr, nullptr);
    // Every root carries the gadget, whichever script declares nothing.
    Anim* anim = nullptr;
    for (int i = 0; i < looker->gadgets.length(); ++i)
        if (looker->gadgets[i] && looker->gadgets[i]->getType() == &Anim::_TypeInfo)
            anim = static_cast<Anim*>(looker->gadgets[i].get());
    ASSERT_NE(anim, nullptr);
    EXPECT_STREQ(activeLeaf(looker), "Idle");
    eTransform* torso = static_cast<eTransform*>(findNode(looker, eString("torso")));
    ASSERT_NE(torso, nullptr);

    // Steps of half a frame, as the game takes them. The torso sways about
    // y in "idle" (-0.3 at frame 30: a quaternion y of -sin 0.15) and turns
    // about z in "look" (1.2 at its end: z of sin 0.6). A finished one-shot
    // holds its last pose, so the blend back starts from the look's end.
    struct Row
    {
        int step;
        const char* state;
        const char* track;
        bool blending;
        int finished; // events sent to the actor
        int looks;
        float torsoY, torsoZ;
    };
    const float sway = -std::sin(0.15f), turned = std::sin(0.6f);
    const Row rows[] = {
        {60, "Idle", "idle", false, 0, 0, sway, 0.0f},
        {120, "Idle", "idle", false, 0, 0, 0.0f, 0.0f}, // a loop ended: no event
        {139, "Idle", "idle", false, 0, 0, NAN, 0.0f},
        {140, "Look", "look", true, 0, 1, NAN, 0.0f},   // the blend starts from idle's pose
        {152, "Look", "look", false, 0, 1, 0.0f, NAN},  // 6 frames on, look alone
        {199, "Look", "look", false, 0, 1, 0.0f, NAN},
        {200, "Idle", "idle", true, 1, 1, 0.0f, turned}, // finished, once
        {219, "Idle", "idle", true, 1, 1, NAN, NAN},
        {220, "Idle", "idle", false, 1, 1, NAN, 0.0f}, // 10 frames on, idle alone
        {338, "Idle", "idle", false, 1, 1, NAN, 0.0f},
        {339, "Look", "look", true, 1, 2, NAN, 0.0f},
        {399, "Idle", "idle", true, 2, 2, 0.0f, turned},
    };
    float t = 0.0f;
    int at = 0;
    float lookZ = 0.0f, idleY = 0.0f;
    for (const Row& r : rows)
    {
        for (; at < r.step; ++at)
        {
            t += 0.5f;
            scene->update(0.5f, t);
        }
        EXPECT_STREQ(activeLeaf(looker), r.state) << r.step;
        ASSERT_GE(anim->currentTrack, 0) << r.step;
        EXPECT_EQ(clock->tracks[anim->currentTrack]->name, eString(r.track)) << r.step;
        EXPECT_EQ(anim->getStatus("isBlending", nullptr) != 0, r.blending) << r.step;
        EXPECT_EQ(theFinishedEvents, r.finished) << r.step;
        EXPECT_EQ(intField(looker, "_finished"), r.finished) << r.step; // the script's handler ran as often
        EXPECT_EQ(intField(looker, "_looks"), r.looks) << r.step;
        const eQuat q = torso->getLocalRot();
        if (!std::isnan(r.torsoY))
        {
            EXPECT_NEAR(q.y, r.torsoY, 2e-3f) << r.step;
        }
        if (!std::isnan(r.torsoZ))
        {
            EXPECT_NEAR(q.z, r.torsoZ, 2e-3f) << r.step;
        }
        if (r.step == 199)
            lookZ = q.z;
        if (r.step == 60)
            idleY = q.y;
    }
    // The two tracks pose the torso apart.
    EXPECT_GT(lookZ, 0.5f);
    EXPECT_LT(idleY, -0.1f);

    looker->end();
    eScene::currentScene = previous;
}
