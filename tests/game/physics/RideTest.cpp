// Riding: the parent listener's link modes (mount and dismount windows, the
// ballistic jump, staying in place, the path sweep) and the parent gadget
// that carries the rider (commands, the translation table and its checks,
// the begin order, linking once, commit and restart).
#include "ControllerWorld.h"

#include "engine/anim/Animate.h"
#include "engine/core/MathFuncs.h"
#include "game/physics/HeroParent.h"
#include "game/physics/ParentListener.h"
#include "engine/script/models/Anim.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* const kRider = "actor Rider {\n"
                           "  gadget eHistory hist\n"
                           "  gadget eParentListener listener\n"
                           "}\n";
const char* const kHorse = "actor Horse {\n"
                           "  gadget eHeroParent parent\n"
                           "}\n";

std::vector<std::string> theRiderMessages;

int logRiderMessage(eObject*, eMsg* msg)
{
    std::string s = msg->name.c_str();
    if (msg->getType() == &eRefMsg::_TypeInfo)
        if (eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam(); v && v->instanceOf(&eInt::_TypeInfo))
            s += "=" + std::to_string(int(numberIn(v)));
    theRiderMessages.push_back(s);
    return -1;
}

void expectNear(const ePoint3& a, const ePoint3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

// A rider (history, clips, listener) and a horse named "$hero" carrying a
// bone "+zun" 100 above its origin; the horse comes first in the scene.
struct RideWorld : ControllerWorld
{
    explicit RideWorld(const ePoint3& riderAt = ePoint3(0.0f), const char* horse = kHorse)
        : ControllerWorld(kRider, riderAt, false), horseScript(horse)
    {
        theRiderMessages.clear();
        horseActor = horseScript.actor.get();
        horseActor->name = eString("$hero");
        horseActor->localSRP = horseActor->worldSRP = eSRP(eCtorIDENTITY);
        bone = new eTransform(eString("+zun"), horseActor);
        bone->localSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 100.0f), 1.0f);
        bone->worldSRP = bone->localSRP;
        new eALBox(horseActor, eBox3(ePoint3(-600.0f), ePoint3(600.0f)));
        scene->attachChild(horseActor, 0);
        for (const char* n : {"stand", "mount", "dismount"})
            actor->anim.tracks.add(eRef<eTrack>(new eTrack(eString(n), 0.0f, 60.0f, ANIM_ONCE)));
        actor->addListener(nullptr, logRiderMessage, nullptr, nullptr);
        scene->anim.setDelta(1.0f);
    }
    ~RideWorld()
    {
        if (horseBegun)
            horseActor->end();
        scene->detachChild(horseActor);
    }
    void beginAll()
    {
        if (eHeroParent* p = parent())
            p->setChild(actor);
        horseActor->begin();
        horseBegun = true;
        begin();
    }
    eParentListener* listener() const { return gadget<eParentListener>(); }
    eHeroParent* parent() const
    {
        Gadget* g = horseActor->findGadget(&eHeroParent::_TypeInfo);
        return static_cast<eHeroParent*>(g);
    }
    // The listener linked to the bone by hand, as the parent gadget does.
    void link(bool interpolate)
    {
        eParentListener* l = listener();
        l->parent = horseActor;
        l->linkNode = bone;
        l->interpolate = interpolate;
        l->checkPowerUps = true;
        l->activate();
    }
    // One update of the listener with the rider's clip at `frame`; the
    // world pose follows as the scene would make it follow.
    void updateAt(int track, float frame)
    {
        if (track >= 0)
        {
            actor->anim.play(track, 0.0f, 0.0f, 0.0f);
            actor->anim.newest().time = frame;
        }
        actor->prevWorldSRP = actor->worldSRP;
        listener()->update(&actor->anim);
        actor->worldSRP = actor->localSRP;
    }

    CompiledScript horseScript;
    Actor* horseActor = nullptr;
    eTransform* bone = nullptr;
    bool horseBegun = false;
};

const int kMount = 1, kDismount = 2;
} // namespace

// Mount window 30 to 45: before it the rider waits at the access point,
// inside it moves by the time spent there over 15, after it sits on the
// bone. A window of no length is over at once.
// A counted pointer to a listener lets it go with the last reference (and
// does not unlink it instead).
TEST(Ride, ACountedListenerGoesWithItsLastReference)
{
    const int before = Gadget::_InstanceCount;
    {
        eRef<eParentListener> l = new eParentListener();
        EXPECT_EQ(Gadget::_InstanceCount, before + 1);
    }
    EXPECT_EQ(Gadget::_InstanceCount, before);
}

TEST(Ride, MountWindow)
{
    RideWorld w;
    w.beginAll();
    w.link(false);
    eParentListener* l = w.listener();
    const ePoint3 access(54.05f, 0.0f, 0.0f), bone(0.0f, 0.0f, 100.0f);
    expectNear(l->accessPos, access);
    struct Row
    {
        float frame;
        float share;
    };
    const Row rows[] = {{10.0f, 0.0f}, {29.0f, 0.0f}, {31.0f, 1.0f / 15.0f}, {32.0f, 2.0f / 15.0f},
                        {40.0f, 3.0f / 15.0f}, {50.0f, 1.0f}};
    for (const Row& r : rows)
    {
        w.updateAt(kMount, r.frame);
        expectNear(w.position(), access + (bone - access) * r.share);
        EXPECT_EQ(w.actor->velocity[0], 0.0f) << "no velocity while mounting";
    }

    l->mountStart = l->mountStop = 40.0f;
    l->mountTime = 0.0f;
    w.updateAt(kMount, 40.0f);
    expectNear(w.position(), bone);
}

// The dismount share is clamped: time spent inside the window past its
// length leaves the rider at the access point, not beyond.
TEST(Ride, DismountShareIsClamped)
{
    RideWorld w;
    w.beginAll();
    w.link(false);
    eParentListener* l = w.listener();
    w.updateAt(kDismount, 25.0f);
    expectNear(w.position(), ePoint3(0.0f, 0.0f, 100.0f) + (l->accessPos - ePoint3(0.0f, 0.0f, 100.0f)) / 15.0f);
    for (int i = 0; i < 30; ++i)
        w.updateAt(kDismount, 25.0f);
    expectNear(w.position(), l->accessPos);
    l->dismountStart = l->dismountStop = 20.0f;
    l->dismountTime = 0.0f;
    w.updateAt(kDismount, 20.0f);
    expectNear(w.position(), l->accessPos);
}

// A ballistic link to a bone 150 away and 30 higher starts at 10 across
// and 39.5 up; once the link time is over the rider is glued to the bone.
// While staying in place the progress holds at 0 and only the speed along
// the rider's own y axis remains, 20 % less each frame, none upward.
TEST(Ride, BallisticLinkAndStayingInPlace)
{
    RideWorld w(ePoint3(-150.0f, 0.0f, 70.0f));
    w.beginAll();
    eParentListener* l = w.listener();
    l->stayInPoint = true;
    w.actor->velocity[0] = 3.0f;
    w.actor->velocity[1] = -10.0f;
    w.actor->velocity[2] = 5.0f;
    w.link(true);
    w.updateAt(-1, 0.0f);
    EXPECT_EQ(l->linkElapsed, 0.0f);
    expectNear(ePoint3(w.actor->velocity[0], w.actor->velocity[1], w.actor->velocity[2]), ePoint3(0.0f, -8.0f, 0.0f));
    expectNear(w.position(), ePoint3(-150.0f, -8.0f, 70.0f));

    // Back where the jump starts from.
    w.actor->localSRP.position = w.actor->worldSRP.position = ePoint3(-150.0f, 0.0f, 70.0f);
    l->stayInPoint = false;
    l->jumpOnBiped = true;
    l->computeInitVel();
    expectNear(ePoint3(w.actor->velocity[0], w.actor->velocity[1], w.actor->velocity[2]), ePoint3(10.0f, 0.0f, 39.5f));
    for (int i = 0; i < 14; ++i)
        w.updateAt(-1, 0.0f);
    EXPECT_NEAR(w.position().x, -10.0f, 1e-3f) << "10 across each frame";
    EXPECT_GT(w.position().z, 70.0f) << "on the arc";
    w.updateAt(-1, 0.0f);
    expectNear(w.position(), ePoint3(0.0f, 0.0f, 100.0f));
}

// The path sweep tests one position for a short move, more for longer
// ones, at most five.
TEST(Ride, PathSweepPositions)
{
    struct Row
    {
        float x;
        int steps;
    };
    for (const Row& r : {Row{3.0f, 1}, Row{25.0f, 2}, Row{200.0f, 5}, Row{0.0f, 1}})
    {
        RideWorld w(ePoint3(-r.x, 0.0f, 100.0f));
        w.beginAll();
        w.link(false);
        w.listener()->linkDuration = 0.0f;
        w.updateAt(-1, 0.0f);
        EXPECT_EQ(w.listener()->lastSweepSteps, r.steps) << r.x;
        expectNear(w.position(), ePoint3(0.0f, 0.0f, 100.0f));
    }
}

// The tilt left at the release fades over 15 frames; the heading stays.
TEST(Ride, ReleaseFadesTheTilt)
{
    RideWorld w;
    w.beginAll();
    w.link(false);
    w.updateAt(-1, 0.0f);
    const eQuat tilted = buildQuat(1.0f, 0.0f, 0.0f, 0.5f);
    w.actor->localSRP.rotation = tilted;
    w.parent()->detachListener();
    EXPECT_FALSE(w.listener()->linked);
    for (int i = 0; i < 16; ++i)
        w.updateAt(-1, 0.0f);
    const eQuat q = w.actor->localSRP.rotation;
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-4f) << "upright again";
    w.listener()->restart();
    EXPECT_EQ(w.listener()->unlinkTimer, -1.0f);
}

// The parent gadget's commands about its rider.
TEST(Ride, ParentCommands)
{
    RideWorld w;
    w.beginAll();
    eHeroParent* p = w.parent();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getChild(), w.actor);
    struct Row
    {
        const char* name;
        int type;
        bool warns;
    };
    for (const Row& r : {Row{"DEATH_SNOWBOARD", 7, false}, Row{"DEATH_LAVA", 3, false}, Row{"DEATH_BEAR", 1, true},
                         Row{"", 1, true}})
    {
        eStringMsg m(eString("setDieType"), eString(r.name));
        testing::internal::CaptureStdout();
        EXPECT_EQ(eHeroParent::handler(p, &m), 1);
        const std::string err = testing::internal::GetCapturedStdout();
        EXPECT_EQ(p->deathType, r.type) << r.name;
        EXPECT_EQ(err.find("unknown death type") != std::string::npos, r.warns) << r.name << ": " << err;
    }

    eStringMsg lava(eString("setDieType"), eString("DEATH_LAVA"));
    eHeroParent::handler(p, &lava);
    theRiderMessages.clear();
    eFloatMsg hurt(eString("decreaseEnergy"), 12.7f);
    EXPECT_EQ(eHeroParent::handler(p, &hurt), 1);
    ASSERT_EQ(theRiderMessages.size(), 2u);
    EXPECT_EQ(theRiderMessages[0], "death_type=3");
    EXPECT_EQ(theRiderMessages[1], "decrease_energy=12");

    // "kill" only while the rider rides this horse.
    eMsg kill{eString("kill")};
    theRiderMessages.clear();
    eHeroParent::handler(p, &kill);
    EXPECT_TRUE(theRiderMessages.empty());
    eRef<Actor> other(new Actor());
    w.listener()->parent = other.get();
    eHeroParent::handler(p, &kill);
    EXPECT_TRUE(theRiderMessages.empty());
    w.listener()->parent = nullptr;
    eMsg link{eString("linkToMe")};
    eHeroParent::handler(p, &link);
    theRiderMessages.clear();
    eHeroParent::handler(p, &kill);
    ASSERT_EQ(theRiderMessages.size(), 2u);
    EXPECT_EQ(theRiderMessages[0], "death_type=3");
    EXPECT_EQ(theRiderMessages[1], "getKilled");

    // Navigation: no navigation point, so only the way into the bone.
    eMsg out{eString("enableOutNavi")}, in{eString("enableInNavi")};
    eHeroParent::handler(p, &out);
    EXPECT_FALSE(w.listener()->naviEnabled);
    eHeroParent::handler(p, &in);
    EXPECT_TRUE(w.listener()->naviEnabled);
    expectNear(w.listener()->naviPos, ePoint3(0.0f, 0.0f, 100.0f));
}

// "autoLink" links once: after "detachFromMe" the rider stays free.
TEST(Ride, AutoLinkLinksOnce)
{
    RideWorld w;
    w.beginAll();
    eHeroParent* p = w.parent();
    p->autoLink = true;
    p->update(nullptr);
    EXPECT_TRUE(w.listener()->linked);
    EXPECT_FALSE(p->autoLink);
    eMsg detach{eString("detachFromMe")};
    eHeroParent::handler(p, &detach);
    EXPECT_FALSE(w.listener()->linked);
    p->update(nullptr);
    EXPECT_FALSE(w.listener()->linked);
}

// Commit and restart: a rider linked at the last commit is linked again;
// the horse goes to the hero's initial pose unless told to stay, the next
// update asks the horse's script to "startRide", and that link does not
// blend.
TEST(Ride, RestartLinksAgain)
{
    for (bool skip : {false, true})
    {
        RideWorld w;
        w.beginAll();
        eHeroParent* p = w.parent();
        p->lnkInterpEnabled = true;
        p->skipSRPSetupWhenReataching = skip;
        p->sendLinkMsgs();
        EXPECT_TRUE(w.listener()->interpolate);
        p->commit();
        EXPECT_TRUE(p->wasLinked);
        w.horseActor->localSRP.position = ePoint3(500.0f, 0.0f, 0.0f);
        w.listener()->restart();
        p->restart();
        EXPECT_TRUE(p->reattachPending);
        // Without a game application there is no hero: the pose stays.
        expectNear(w.horseActor->localSRP.position, ePoint3(500.0f, 0.0f, 0.0f));
        std::vector<std::string> horseMessages;
        p->sendLinkMsgs();
        EXPECT_FALSE(w.listener()->interpolate) << "the relink does not blend";
        p->update(nullptr);
        EXPECT_FALSE(p->reattachPending);
        // Unlinked at the next commit: no reattach after the next restart.
        p->detachListener();
        p->commit();
        p->restart();
        EXPECT_FALSE(p->reattachPending);
    }
}

// The translation table: the rider's clip of the same name per horse clip;
// "expect" tolerates that many missing required clips and stops with the
// numbered list past it.
TEST(Ride, TranslationTable)
{
    const char* horse = "actor Horse {\n"
                        "  gadget eHeroParent parent\n"
                        "  state Gallop(\"gallop\") { }\n"
                        "  state Trot(\"trot\") { }\n"
                        "  state Walk(\"walk\") { }\n"
                        "  state Mount(\"mount\") { }\n"
                        "}\n";
    RideWorld w(ePoint3(0.0f), horse);
    for (const char* n : {"mount", "gallop", "trot", "walk", "extra"})
        w.horseActor->anim.tracks.add(eRef<eTrack>(new eTrack(eString(n), 0.0f, 60.0f, ANIM_ONCE)));
    w.beginAll();
    eHeroParent* p = w.parent();
    p->expect = 3;
    p->buildTranslationTable();
    ASSERT_EQ(p->translationTable.count, 5);
    EXPECT_EQ(p->translationTable[0], 1) << "mount";
    EXPECT_EQ(p->translationTable[1], -1);
    EXPECT_EQ(p->translationTable[4], -1);
    p->useAnim0 = true;
    p->buildTranslationTable();
    for (int i = 0; i < p->translationTable.count; ++i)
        EXPECT_EQ(p->translationTable[i], 0);
    p->useAnim0 = false;
    p->expect = 2;
    const std::string fatal = FATAL_TEXT(p->buildTranslationTable());
    EXPECT_NE(fatal.find("More than 2 animation(s) not found in actor"), std::string::npos) << fatal;
    EXPECT_NE(fatal.find("1: gallop\n2: trot\n3: walk\n"), std::string::npos) << fatal;
}

// The horse must begin before its rider: placed after it under their
// common parent, the table building stops with the order error.
TEST(Ride, ParentMustComeFirst)
{
    RideWorld w;
    w.beginAll();
    eHeroParent* p = w.parent();
    EXPECT_EQ(FATAL_TEXT(p->checkIfCheckIsAfterParentIsSceneTree()), "<no fatal error>");
    w.scene->detachChild(w.horseActor);
    w.scene->attachChild(w.horseActor, -1);
    const std::string fatal = FATAL_TEXT(p->checkIfCheckIsAfterParentIsSceneTree());
    EXPECT_NE(fatal.find("'begin()'"), std::string::npos) << fatal;
    EXPECT_NE(fatal.find("childIdx=0, parentIdx=1, commonParent="), std::string::npos) << fatal;
    // Different trees share no ancestor: the same error, not a crash.
    eRef<Actor> loose(new Actor());
    p->setChild(loose.get());
    const std::string apart = FATAL_TEXT(p->checkIfCheckIsAfterParentIsSceneTree());
    EXPECT_NE(apart.find("commonParent=<none>"), std::string::npos) << apart;
    p->setChild(w.actor);
}
