// Particle sets, emitters and their four kinds: births, ageing, the run
// states, the start places of each kind and the archive records.
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/PrtLookUp.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/ArchiveSupport.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"

#include <cmath>

namespace
{

// Scene for one emitter: root holds holder, holder holds the point emitter, and the emitter holds
// one set. Only root and holder are counted references; emiter and set are plain pointers that
// stay good while they hang in the tree.
struct Emitter
{
    eRef<eGroup> root = new eGroup();
    eRef<eTransform> holder = new eTransform();
    ePointEmiter* emiter = new ePointEmiter();
    eParticleSet* set = new eParticleSet();

    Emitter(float rate, float lifetime, int maxCount, bool continuous = true)
    {
        ePrtLookUp::initialize();
        // The same seed for every fixture, so two fixtures built alike and stepped alike draw the
        // same random numbers.
        eRnd::randomSeed = 1234;
        root->attachChild(holder.get(), -1);
        holder->attachChild(emiter, -1);
        emiter->attachChild(set, -1);
        set->rate = rate;
        set->lifetime = lifetime;
        set->maxCount = maxCount;
        set->continuous = continuous;
        // maxCount alone is only a number; this call sizes the particle arrays.
        set->setTotalCount(maxCount);
        // The curves are baked into tables for this lifetime, so a test that adds keys or changes
        // the lifetime later has to compile again before the tables show it.
        set->posCtrl->compile(lifetime);
        set->rotCtrl->compile(lifetime);
        set->colorCtrl->compile(lifetime);
        set->oscilationCtrl->compile(lifetime);
        emiter->scale = 1.0f;
        emiter->rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Steps until the emitter's clock reads age: the first step is half a
    // frame, every later one a whole frame (or what is left). Each step ages
    // the set as drawing it would.
    // The emitter as the root of an archive of its own.
    eRef<eParticleEmiter> detached()
    {
        // Taken before the detach, because the holder's reference may be the last one. Once the
        // returned reference goes too, emiter and set may no longer be used.
        eRef<eParticleEmiter> keep(emiter);
        holder->detachChild(emiter);
        return keep;
    }

    // The emitter must not be paused: its clock would stand still and the loop would never end.
    // stepTo(10) takes 11 steps: 0.5, then nine whole frames to 9.5, then the remaining 0.5.
    void stepTo(float age)
    {
        // The tolerance absorbs rounding. Without it a tiny remainder would cause one more step,
        // which counts as at least 0.001 and overshoots the age.
        while (emiter->globalCtrl.age < age - 1e-4f)
        {
            const float left = age - emiter->globalCtrl.age;
            // A negative lastTime means no step has been made yet, so the clock starts at 0; after
            // that the time moves on by one frame or by what is left.
            const float t = emiter->lastTime < 0.0f ? 0.0f : emiter->lastTime + std::fmin(1.0f, left);
            emiter->calculateUpdate(t, nullptr, 1.0f);
            // Has to follow calculateUpdate, which makes the births and fills in the step's
            // parameters that the ageing reads.
            set->liveParticle(emiter->globalCtrl.params);
        }
    }
};

// Hands a fresh message to the object and returns the handler's answer: 1 for the script messages
// checked below, -1 for an unknown name. The local reference keeps the message alive during the
// call and releases it afterwards, so callers can pass a bare new.
int send(eObject* o, eMsg* m)
{
    eRef<eMsg> hold(m);
    return o->vhandler(m);
}

} // namespace

// Three sets differing in rate, lifetime and whether they go on. emittedCount counts births since
// the start, getActiveCount those alive now.
TEST(ParticleSet, BirthsFollowTheRateUpToTheCapacity)
{
    // Rate 0.5 a frame: 5 alive after 10 frames, nobody dead yet.
    Emitter a(0.5f, 40.0f, 20);
    a.stepTo(10.0f);
    EXPECT_EQ(a.set->getActiveCount(), 5);
    EXPECT_EQ(a.set->deadCount, 0);

    // A set that does not go on stops after maxCount births, even when all
    // of them have died.
    Emitter b(1.0f, 3.0f, 10, false);
    b.stepTo(40.0f);
    EXPECT_EQ(b.set->emittedCount, 10);
    EXPECT_EQ(b.set->getActiveCount(), 0);

    // A set that goes on keeps replacing the dead.
    Emitter c(1.0f, 3.0f, 10, true);
    c.stepTo(40.0f);
    // About 40 births in 40 frames. With a lifetime of 3 only about three live at a time, so the
    // capacity of 10 never holds births back.
    EXPECT_GT(c.set->emittedCount, 30);
}

// Births stop at 100 and the last particle is dead by 150, so the set is empty at 200. Births then
// resume from the restart, not from the stop: two frames give one or two particles instead of a
// backlog of 100, and 30 frames give 30, within the lifetime of 50.
TEST(ParticleSet, StartingAgainMakesNoBurst)
{
    Emitter a(1.0f, 50.0f, 50);
    a.stepTo(100.0f);
    a.emiter->finishEmit();
    a.stepTo(200.0f);
    EXPECT_EQ(a.set->getActiveCount(), 0);
    a.emiter->startEmit();
    a.stepTo(202.0f);
    EXPECT_LE(a.set->getActiveCount(), 2);
    EXPECT_GE(a.set->getActiveCount(), 1);
    a.stepTo(230.0f);
    EXPECT_EQ(a.set->getActiveCount(), 30);
}

// Lifetime variation only shortens: 0.5 of 40 gives 20 to 40. Size and speed vary both ways about
// 1, so 0.2 gives 0.8 to 1.2. The lower ends are exclusive and the upper ones inclusive.
TEST(ParticleSet, VariationsStayInTheirRanges)
{
    Emitter a(100.0f, 40.0f, 2048);
    a.set->lifetimeVariation = 0.5f;
    a.set->sizeVariation = 0.2f;
    a.set->speedVariation = 0.3f;
    a.set->rotationEnabled = true;
    a.set->rotationSpeedVariation = 1.0f;
    a.stepTo(20.0f);
    // Exactly 100 x 20: the shortest possible life is over 20 frames, so nobody has died, and 2000
    // still fits the capacity of 2048.
    ASSERT_EQ(a.set->getActiveCount(), 2000);
    for (int i = 0; i < a.set->getActiveCount(); ++i)
    {
        const eParticle& p = a.set->particles[i];
        EXPECT_GT(p.lifetime, 20.0f);
        EXPECT_LE(p.lifetime, 40.0f);
        EXPECT_GT(p.sizeFactor, 0.8f);
        EXPECT_LE(p.sizeFactor, 1.2f);
        EXPECT_GT(p.speedFactor, 0.7f);
        EXPECT_LE(p.speedFactor, 1.3f);
        EXPECT_GE(p.rotationStart, 0);
        EXPECT_LE(p.rotationStart, 1048575);
    }
}

// NaN is the awkward case, as every ordered comparison with it is false: a check that only asked
// whether the age had reached the lifetime would keep such a particle for ever.
TEST(ParticleSet, LifetimesOfZeroOrLessEndAtOnce)
{
    for (float life : {0.0f, -5.0f, NAN})
    {
        Emitter a(1.0f, 10.0f, 10);
        a.stepTo(5.0f);
        ASSERT_GT(a.set->getActiveCount(), 0);
        const int live = a.set->getActiveCount();
        for (int i = 0; i < live; ++i)
            a.set->particles[i].lifetime = life;
        // Called without calculateUpdate, so no birth can refill the set. Nobody had died by age 5
        // of 10, hence deadCount equals the number that were alive.
        a.set->liveParticle(a.emiter->globalCtrl.params);
        EXPECT_EQ(a.set->getActiveCount(), 0) << life;
        EXPECT_EQ(a.set->deadCount, live);
    }
}

// A request above MAX_LIVE_PARTICLES is cut down to it, since the controllers work through scratch
// tables shared by all sets. Asking for fewer afterwards shrinks the storage as well: 192 + 144 =
// 336 bytes for three particles.
TEST(ParticleSet, CapacityStaysWithinTheScratch)
{
    eRef<eParticleSet> s = new eParticleSet();
    s->setTotalCount(5000);
    EXPECT_EQ(s->particles.count, MAX_LIVE_PARTICLES);
    EXPECT_EQ(s->getTotalCount(), MAX_LIVE_PARTICLES);
    s->setTotalCount(3);
    EXPECT_EQ(s->particles.capacity, 3);
    EXPECT_EQ(s->computeSize(), 64 * 3 + 16 * 9);
}

// The first draw in a frame runs the controllers and stores the frame number in lastPreparedFrame;
// a second draw in the same frame finds the number equal and reuses the arrays.
TEST(ParticleSet, PreparedOnceAFrameHoweverOftenDrawn)
{
    Emitter a(1.0f, 40.0f, 20);
    a.set->setMaterial(new eMaterial());
    // Both ends of the path are set, because births are spread between the previous and the
    // current place. With them equal, all six particles start at one point, and without curve keys
    // they stay there.
    a.emiter->position = a.emiter->previousPosition = ePoint3(5.0f, 6.0f, 7.0f);
    a.stepTo(6.0f);
    gfxInit();
    drawInit();
    setOrthoFrame(32, 32);
    // The current context is global, so it is put back at the end, after this test's own context
    // has been released.
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    eRef<eObserver> camera = new eObserver();
    camera->localSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    dc->observer = camera.get();
    const int before = dc->stats[4];
    a.set->innerDraw(dc.get());
    a.set->innerDraw(dc.get());
    EXPECT_EQ(dc->stats[4], before + 1);
    EXPECT_EQ(a.set->lastPreparedFrame, dc->frameNumber);
    // The controllers filled the arrays from the records.
    EXPECT_EQ(a.set->positions[0].x, 5.0f);
    EXPECT_EQ(a.set->positions[5].z, 7.0f);
    dc->endFrame();
    dc = nullptr;
    eDrawContext::_Current = previous;
}

// The first step is 0.5 whatever the time says, a jump of 10 is cut to 1, a repeated time still
// counts 0.001, and anything between is taken as it is. The age is their sum: 0.5 + 1 + 0.001 +
// 0.25 = 1.751.
TEST(ParticleEmiter, StepLengths)
{
    Emitter a(0.0f, 10.0f, 0);
    a.emiter->calculateUpdate(50.0f, nullptr, 1.0f);
    EXPECT_EQ(a.emiter->timeStep, 0.5f);
    a.emiter->calculateUpdate(60.0f, nullptr, 1.0f);
    EXPECT_EQ(a.emiter->timeStep, 1.0f);
    a.emiter->calculateUpdate(60.0f, nullptr, 1.0f);
    EXPECT_EQ(a.emiter->timeStep, 0.001f);
    a.emiter->calculateUpdate(60.25f, nullptr, 1.0f);
    EXPECT_EQ(a.emiter->timeStep, 0.25f);
    EXPECT_FLOAT_EQ(a.emiter->globalCtrl.age, 1.751f);
}

// An emitter that does not loop is stepped by the node update itself, drawn or not. At the end of
// its duration it switches off both itself and the parent, and a restart must bring both back.
TEST(ParticleEmiter, OneShotFinishesAndSwitchesOffItsPoolParent)
{
    ePrtLookUp::initialize();
    eRef<eTransform> pmt = new eTransform();
    pmt->setName("$pmt");
    ePointEmiter* e = new ePointEmiter();
    pmt->attachChild(e, -1);
    e->globalCtrl.loop = false;
    e->globalCtrl.setLifetime(100.0f);
    e->setPaused(false);
    ASSERT_TRUE(e->canBlockParent());
    float t = 0.0f;
    int steps = 0;
    // The bound on steps turns an emitter that never finishes into a failed check instead of a
    // hang.
    while (!e->globalCtrl.isEmited() && steps < 1000)
    {
        e->update(nullptr, 0.5f, t, nullptr, false);
        t += 0.5f;
        ++steps;
    }
    // The first step is half a frame and the other 199 are 0.5 each, so 200 steps make exactly
    // 100.
    EXPECT_EQ(steps, 200);
    EXPECT_EQ(e->globalCtrl.age, 100.0f);
    EXPECT_FALSE(e->isEnabled());
    EXPECT_FALSE(pmt->isEnabled());
    // Played again, it runs afresh.
    send(e, new eMsg("restartThenPlay"));
    EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(pmt->isEnabled());
    EXPECT_EQ(e->globalCtrl.age, 0.0f);
}

TEST(ParticleEmiter, ScriptMessages)
{
    Emitter a(1.0f, 10.0f, 10);
    eParticleEmiter* e = a.emiter;
    // The value may come boxed in an eRefMsg or directly in an eFloatMsg; either way it is clamped
    // to 0 to 1.
    EXPECT_EQ(send(e, new eRefMsg("setMasterBlend", new eFloat(1.7f))), 1);
    EXPECT_EQ(e->globalCtrl.params.masterBlend, 1.0f);
    send(e, new eFloatMsg("setMasterBlend", -0.2f));
    EXPECT_EQ(e->globalCtrl.params.masterBlend, 0.0f);

    // "stopEmit" leaves it paused even when it does not pause by default.
    EXPECT_EQ(send(e, new eMsg("stopEmit")), 1);
    EXPECT_TRUE(e->isPaused());
    // The next node update switches it off.
    e->update(nullptr, 1.0f, 0.0f, nullptr, false);
    EXPECT_FALSE(e->isEnabled());
    e->calculateUpdate(1.0f, nullptr, 1.0f); // paused: the clock does not run
    EXPECT_EQ(e->globalCtrl.age, 0.0f);
    send(e, new eMsg("play"));
    EXPECT_FALSE(e->isPaused());
    EXPECT_TRUE(e->isEnabled());
    send(e, new eMsg("finishEmit"));
    // The message goes to the emitter, but the flag is on its set: the emitter passes the stop and
    // the start on to its child.
    EXPECT_TRUE(a.set->emissionFinished);
    send(e, new eMsg("startEmit"));
    EXPECT_FALSE(a.set->emissionFinished);
    EXPECT_EQ(send(e, new eMsg("noSuchMessage")), -1);
}

// With a rate of 5, twenty frames would fill the set with 100 particles. A looping emitter nobody
// draws does no such work: the node update leaves its clock and its set alone.
TEST(ParticleEmiter, LoopingEmitterStepsOnlyWhenDrawn)
{
    Emitter a(5.0f, 40.0f, 100);
    for (int i = 0; i < 20; ++i)
        a.emiter->update(nullptr, 1.0f, float(i), nullptr, false);
    EXPECT_EQ(a.emiter->globalCtrl.age, 0.0f);
    EXPECT_EQ(a.set->getActiveCount(), 0);
    EXPECT_FALSE(a.emiter->updated);
}

// Prewarming takes one step per whole frame of the duration, 10.5 giving 10, and 1000 stops at
// 225. Each step advances the age by 2, so a duration of 50 ends at age 100 with 0.1 x 100 = 10
// particles. The lifetime of 1000 and the capacity of 200 keep deaths and the limit out of the
// count.
TEST(ParticleEmiter, PrewarmSteps)
{
    for (auto [duration, steps] : {std::pair{50.0f, 50}, {1000.0f, 225}, {10.5f, 10}})
    {
        Emitter a(0.1f, 1000.0f, 200);
        a.emiter->globalCtrl.setLifetime(duration);
        a.emiter->fakeUpdate(a.set);
        EXPECT_EQ(a.emiter->globalCtrl.age, 2.0f * float(steps)) << duration;
        EXPECT_EQ(a.set->getActiveCount(), int(0.1f * 2.0f * float(steps))) << duration;
        EXPECT_FALSE(a.emiter->updated);
    }
    // Pausing by default, or no transform above a world-space emitter: none.
    Emitter b(1.0f, 10.0f, 10);
    b.emiter->setPausedDefault(true);
    b.emiter->fakeUpdate(b.set);
    EXPECT_EQ(b.emiter->globalCtrl.age, 0.0f);
}

TEST(EmiterKinds, PointSpreadsBirthsAlongItsPath)
{
    Emitter a(20.0f, 100.0f, 100);
    a.emiter->setSpreadX(0.0f);
    // Two calls, because each one moves the current place into the previous one: the path then
    // runs from 0 to 10 along x.
    a.emiter->setNextSRP(1.0f, eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f));
    a.emiter->setNextSRP(1.0f, eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(10.0f, 0.0f, 0.0f));
    a.emiter->calculateUpdate(0.0f, nullptr, 1.0f); // half a frame: 10 births
    ASSERT_EQ(a.set->getActiveCount(), 10);
    for (int i = 0; i < 10; ++i)
    {
        // Ten births share the path evenly: the first is at 1, the last at 10, the current place.
        // Their birth times are 1/20 of a frame apart.
        EXPECT_NEAR(a.set->particles[i].position.x, float(i + 1), 1e-5f);
        // No spread: straight along +Z.
        EXPECT_NEAR(a.set->particles[i].direction.z, 1.0f, 1e-6f);
        EXPECT_NEAR(a.set->particles[i].birthTime, 0.05f * float(i), 1e-6f);
    }
}

// Rate 2 over the half-frame first step gives exactly one birth. Each call builds a new fixture
// and so reseeds the generator; both births draw the same spread, and only the start angle could
// make them differ.
TEST(EmiterKinds, StartAnglesWrapAtAFullTurn)
{
    auto direction = [](float angle) {
        Emitter a(2.0f, 100.0f, 10);
        a.emiter->setSpreadXStartAngle(angle);
        a.emiter->calculateUpdate(0.0f, nullptr, 1.0f);
        return a.set->particles[0].direction;
    };
    const ePoint3 d90 = direction(90.0f), d450 = direction(450.0f);
    EXPECT_NEAR(d90.x, d450.x, 1e-4f);
    EXPECT_NEAR(d90.y, d450.y, 1e-4f);
    EXPECT_NEAR(d90.z, d450.z, 1e-4f);
    // A quarter turn about Y carries the cone from +Z to +X.
    EXPECT_GT(std::fabs(d90.x), 0.99f);
}

// The generator is seeded once here, and the emitters are built without the fixture, so their
// scale, place and rotation are set by hand where a check depends on them.
TEST(EmiterKinds, PlaceOfEachKind)
{
    ePrtLookUp::initialize();
    eRnd::randomSeed = 99;
    eParticle p;

    eRef<eSphereEmiter> sphere = new eSphereEmiter();
    sphere->position = ePoint3(5.0f, 6.0f, 7.0f);
    sphere->scale = 0.5f;
    for (int i = 0; i < 50; ++i)
    {
        sphere->createParticle(p, 1.0f, 1.0f);
        const ePoint3 off = p.position - sphere->position;
        // The radius is 256 times the scale: 0.5 gives 128.
        EXPECT_NEAR(off.length(), 128.0f, 1e-2f);
        // Inside: towards the centre.
        EXPECT_NEAR((off * (1.0f / 128.0f) + p.direction).length(), 0.0f, 1e-4f);
    }

    eRef<ePlaneEmiter> plane = new ePlaneEmiter();
    plane->scale = 1.0f;
    plane->rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 50; ++i)
    {
        plane->createParticle(p, 1.0f, 1.0f);
        EXPECT_GT(p.position.x, -128.0f);
        EXPECT_LE(p.position.x, 128.0f);
        EXPECT_GT(p.position.y, -128.0f);
        EXPECT_LE(p.position.y, 128.0f);
        EXPECT_EQ(p.position.z, 0.0f);
        EXPECT_NEAR(p.direction.z, 1.0f, 1e-6f);
    }

    // A line under a transform turned a quarter about Z runs along Y.
    eRef<eTransform> t = new eTransform();
    eLineEmiter* line = new eLineEmiter();
    t->attachChild(line, -1);
    // The world transform is written directly, as no scene update runs here. The quaternion is x,
    // y, z, w with sine and cosine of 45 degrees, which is a turn of 90.
    t->worldSRP = eSRP(eQuat(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), ePoint3(0.0f), 2.0f);
    // restart works out the line's ends from the parent's transform, so it has to come after
    // worldSRP is set and before the first birth.
    line->restart(nullptr);
    EXPECT_NEAR(std::fabs(line->lineStart.y), 128.0f, 1e-3f);
    EXPECT_NEAR(line->lineStart.x, 0.0f, 1e-3f);
    line->createParticle(p, 1.0f, 1.0f);
    EXPECT_LE(std::fabs(p.position.y), 128.0f + 1e-3f);

    // Spreads outside a circle read inside the table.
    eRef<ePointEmiter> point = new ePointEmiter();
    point->rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    for (float spread : {-720.0f, 1e6f, 400.0f})
    {
        point->setSpreadX(spread);
        point->setSpreadY(spread);
        point->createParticle(p, 0.0f, 1.0f);
        EXPECT_NEAR(p.direction.length(), 1.0f, 1e-4f);
    }
}

// Most values must come back as saved, but some are settled on load: maxCount is cut from 100 to
// rate x lifetime = 0.5 x 40 = 20, the arrays are sized to match and the controllers are compiled.
TEST(ParticleEmiterRecords, EmitterWithASetRoundTrips)
{
    Emitter a(0.5f, 40.0f, 100);
    a.emiter->setName("fountain");
    a.emiter->setSpreadX(12.0f);
    a.emiter->setSpreadXStartAngle(30.0f);
    a.emiter->globalCtrl.setLifetime(250.0f);
    a.emiter->globalCtrl.alphaCurve.addKey({0.0f, 1.0f});
    a.emiter->globalCtrl.alphaCurve.addKey({250.0f, 0.0f});
    a.emiter->soundName = "crackle.wav";
    a.set->sizeVariation = 0.25f;
    a.set->iflName = "fx\\spark.ifl";
    a.set->rotationEnabled = true;
    a.set->posCtrl->sizeCurve.addKey({0.0f, 3.0f});

    // The temporary reference from detached() lives to the end of this statement, long enough for
    // the save. After it the checks use only the loaded copy.
    eRef<ePointEmiter> back = loadRootAs<ePointEmiter>(saveRoot(a.detached().get(), eScene::AR_VERSION_CURRENT), 0,
                                                         eScene::AR_VERSION_CURRENT);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), eString("fountain"));
    EXPECT_EQ(back->getSpreadX(), 12.0f);
    EXPECT_EQ(back->getSpreadXStartAngle(), 30.0f);
    EXPECT_EQ(back->globalCtrl.duration, 250.0f);
    EXPECT_EQ(back->globalCtrl.alphaCurve.getNumKeys(), 2);
    EXPECT_EQ(back->globalCtrl.alphaCurve.rangeXMax, 250.0f);
    EXPECT_EQ(back->soundName, eString("crackle.wav"));
    ASSERT_EQ(back->numChildren(), 1);
    eParticleSet* s = static_cast<eParticleSet*>(back->getIthChild(0));
    ASSERT_TRUE(s->instanceOf(&eParticleSet::_TypeInfo));
    // No more than are born over one lifetime can be alive at once.
    EXPECT_EQ(s->maxCount, 20);
    EXPECT_EQ(s->particles.count, 20);
    EXPECT_EQ(s->getName(), eString("Particle Set"));
    EXPECT_EQ(s->sizeVariation, 0.25f);
    EXPECT_EQ(s->iflName, eString("fx\\spark.ifl"));
    EXPECT_TRUE(s->rotationEnabled);
    ASSERT_TRUE(s->posCtrl);
    EXPECT_EQ(s->posCtrl->sizeCurve.getNumKeys(), 2); // a single key gains its twin at 1
    EXPECT_NE(s->posCtrl->sizeCurve.table, nullptr);  // compiled for the lifetime
    EXPECT_EQ(s->lastPreparedFrame, -1);
}

// Sound, local and the start angles are not part of a version 70 record, so the values set here
// must come back as defaults.
TEST(ParticleEmiterRecords, Version70Record)
{
    Emitter a(1.0f, 10.0f, 10);
    a.emiter->setPausedDefault(true);
    // Made to disagree with the default on purpose: the loaded emitter is paused, so its state
    // follows the default and not this flag.
    a.emiter->paused = false;
    a.emiter->soundName = "x.wav";
    a.emiter->local = true;
    a.emiter->setSpreadXStartAngle(40.0f);
    a.emiter->setSpreadYStartAngle(50.0f);
    eRef<ePointEmiter> back = loadRootAs<ePointEmiter>(saveRoot(a.detached().get(), 70), 0, eScene::AR_VERSION_CURRENT);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isPaused());
    EXPECT_TRUE(back->isPausedByDefault());
    EXPECT_TRUE(back->soundName.isEmpty());
    EXPECT_FALSE(back->local);
    EXPECT_EQ(back->getSpreadXStartAngle(), 0.0f);
    EXPECT_EQ(back->getSpreadYStartAngle(), 0.0f);
    // The set's image list came later too.
    eParticleSet* s = static_cast<eParticleSet*>(back->getIthChild(0));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->iflName.isEmpty());
}

TEST(ParticleEmiterRecords, ShortOrHostileSetRecordsStopCleanly)
{
    Emitter a(1.0f, 10.0f, 10);
    std::vector<unsigned char> bytes = saveRoot(a.set, eScene::AR_VERSION_CURRENT);
    // Cut anywhere: the archive's own fatal, never a read past the end.
    for (size_t cut : {bytes.size() - 3, bytes.size() / 2, size_t(40)})
    {
        std::vector<unsigned char> shorter(bytes.begin(), bytes.begin() + long(cut));
        // The fatal is caught as text, so the loop can go on to the next cut.
        const std::string text = FATAL_TEXT(loadRootAs<eParticleSet>(shorter, 0, eScene::AR_VERSION_CURRENT));
        EXPECT_NE(text.find("failed to read"), std::string::npos) << cut << ": " << text;
    }
}

// A clone copies the settings and the capacity but not the running state: the source has aged 5
// frames and holds particles, while the copy starts at age 0 with none.
TEST(ParticleEmiterRecords, ClonesShareTheirSetsControllers)
{
    Emitter a(2.0f, 30.0f, 40);
    a.emiter->globalCtrl.setLifetime(300.0f);
    a.emiter->setSpreadX(17.0f);
    a.stepTo(5.0f);
    eCloner cloner;
    eRef<ePointEmiter> copy(static_cast<ePointEmiter*>(cloner.cloneObject(a.emiter)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getSpreadX(), 17.0f);
    EXPECT_EQ(copy->globalCtrl.duration, 300.0f);
    EXPECT_EQ(copy->globalCtrl.age, 0.0f); // a clone starts afresh
    EXPECT_EQ(copy->prototype, a.emiter);
    EXPECT_EQ(a.emiter->cloneCount, 2);
    eParticleSet* s = static_cast<eParticleSet*>(copy->getIthChild(0));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getActiveCount(), 0);
    // The capacity is copied although the live particles are not, so the clone can emit straight
    // away.
    EXPECT_EQ(s->particles.count, 40);
    // Editing a shared controller changes the source's curves too.
    EXPECT_EQ(s->posCtrl.get(), a.set->posCtrl.get());
    s->posCtrl->sizeCurve.addKey({0.0f, 9.0f});
    EXPECT_EQ(a.set->posCtrl->sizeCurve.getNumKeys(), 1);
}
