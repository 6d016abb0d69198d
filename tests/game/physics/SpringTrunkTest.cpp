// Spring trunks: the offer by touch or by stepping on, the flight's length
// and end, the extended range, the end event until "startFlyDown", and the
// replicated packet read back, cut short and naming actors without a trunk.
#include "ControllerWorld.h"

#include "game/physics/SpringTrunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
const char* const kSpringer = "actor Springer {\n"
                              "  gadget eHistory hist\n"
                              "  gadget ePadGadget pad\n"
                              "  gadget eSpringTrunkHolder holder\n"
                              "  gadget eSpringPhysics2 phys\n"
                              "}\n";
const char* const kTrunk = "actor Trunk {\n"
                           "  gadget eSpringTrunk2 trunk\n"
                           "}\n";
const char* const kNoHolder = "actor NoHolder {\n"
                              "  gadget eHistory hist\n"
                              "  gadget ePadGadget pad\n"
                              "  gadget eSpringPhysics2 phys\n"
                              "}\n";

std::vector<std::string> theTrunkEvents;
int logTrunkEvent(eObject*, eMsg* msg)
{
    theTrunkEvents.push_back(msg->name.c_str());
    return -1;
}

// A hero at the origin, high above an empty world, and a trunk beside it.
struct TrunkWorld : ControllerWorld
{
    TrunkWorld() : ControllerWorld(kSpringer, ePoint3(0.0f, 0.0f, 1000.0f)), trunkScript(kTrunk)
    {
        trunkActor = trunkScript.actor.get();
        scene->attachChild(trunkActor, -1);
        trunkActor->localSRP = trunkActor->worldSRP =
            eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 1000.0f), 1.0f);
        trunkActor->begin();
        theTrunkEvents.clear();
        trunkActor->addListener(nullptr, logTrunkEvent, "tavikOnMe", nullptr);
        physics()->gravity = 0.0f;
        trunk()->destination = ePoint3(0.0f, 0.0f, 1000.0f);
    }
    ~TrunkWorld()
    {
        trunkActor->end();
        scene->detachChild(trunkActor);
    }
    eSpringTrunk2* trunk() const
    {
        return static_cast<eSpringTrunk2*>(trunkActor->findGadget(&eSpringTrunk2::_TypeInfo));
    }
    eSpringPhysics2* spring() const { return gadget<eSpringPhysics2>(); }
    int say(const char* name)
    {
        eMsg m{eString(name)};
        return eSpringPhysics2::handler(spring(), &m);
    }
    void touch() { actor->sendr(trunkActor, "touch", actor); }
    void stepOnto() { actor->sendf(trunkActor, "tavik_stepped_onto", -3.0f); }
    CompiledScript trunkScript;
    Actor* trunkActor = nullptr;
};

int count(const std::string& events, const char* name)
{
    int n = 0;
    for (size_t at = events.find(name); at != std::string::npos; at = events.find(name, at + 1))
        ++n;
    return n;
}
} // namespace

// Touching offers the trunk unless "notByTouch"; stepping on always does;
// a disabled trunk offers nothing; "tavikOnMe" only when the holder took it.
TEST(SpringTrunk, OfferedByTouchOrStep)
{
    struct Row
    {
        bool notByTouch, enabled, step, taken;
    };
    const Row rows[] = {{false, true, false, true}, {true, true, false, false}, {true, true, true, true},
                        {false, false, false, false}, {false, false, true, false}};
    for (const Row& r : rows)
    {
        TrunkWorld w;
        eSpringTrunk2* t = w.trunk();
        ASSERT_TRUE(t && w.spring());
        t->notByTouch = r.notByTouch;
        eMsg m{eString(r.enabled ? "setSpringEnabled" : "setSpringDisabled")};
        eSpringTrunk2::handler(t, &m);
        w.events();
        theTrunkEvents.clear();
        if (r.step)
            w.stepOnto();
        else
            w.touch();
        eSpringTrunkHolder* h = w.gadget<eSpringTrunkHolder>();
        EXPECT_EQ(h->trunk.get() == t, r.taken) << r.notByTouch << r.enabled << r.step;
        EXPECT_EQ(count(w.events(), "springTrunk2"), r.taken ? 1 : 0);
        EXPECT_EQ(theTrunkEvents.size(), r.taken ? 1u : 0u);
        t->restart();
        EXPECT_TRUE(t->enabled);
    }
}

// Straight up 1000 at 100 falling to 0.9: a vertical flight of about 19.8,
// "reachedEnd" every step after it until "startFlyDown".
TEST(SpringTrunk, FlightUpAndItsEnd)
{
    TrunkWorld w;
    eSpringPhysics2* p = w.spring();
    ASSERT_TRUE(p);
    w.touch();
    EXPECT_EQ(w.say("startFlyUp"), 1);
    EXPECT_NEAR(p->duration, 2.0f * 1000.0f / 100.9f, 1e-3f);
    EXPECT_NEAR(p->duration, 19.8f, 0.05f);
    EXPECT_TRUE(p->getStatus(eString("hasVerticalSpringTrajectory"), nullptr));
    w.events();
    float lastZ = w.position().z;
    int steps = 0;
    while (!p->reachedEnd && steps < 40)
    {
        w.frames(1);
        ++steps;
        EXPECT_GE(w.position().z, lastZ);
        lastZ = w.position().z;
    }
    EXPECT_NEAR(p->elapsed, float(steps), 1e-3f);
    // Each step advances at the speed of its start: a little ahead of the
    // continuous flight, never behind it.
    EXPECT_GE(steps, 15);
    EXPECT_LE(steps, 20);
    EXPECT_NEAR(w.position().z, 2000.0f, 60.0f);
    w.events();
    w.frames(3);
    EXPECT_EQ(count(w.events(), "reachedEnd"), 3);
    EXPECT_EQ(w.say("startFlyDown"), 1);
    EXPECT_FALSE(p->master);
    w.frames(2);
    EXPECT_EQ(count(w.events(), "reachedEnd"), 0);
}

// After "extendMasterRange" the landing point is the destination times
// jumpAttackRangeScale; a flight of no length is over at once.
TEST(SpringTrunk, ExtendedRangeAndEmptyFlights)
{
    {
        TrunkWorld w;
        eSpringTrunk2* t = w.trunk();
        t->destination = ePoint3(300.0f, 0.0f, 0.0f);
        t->jumpAttackRangeScale = 2.0f;
        w.touch();
        w.say("startFlyUp");
        EXPECT_NEAR(w.spring()->flightDist, 300.0f, 1e-3f);
        w.say("extendMasterRange");
        EXPECT_TRUE(t->extendedRange);
        w.say("startFlyUp");
        EXPECT_NEAR(w.spring()->flightDist, 600.0f, 1e-3f);
        for (int i = 0; i < 60 && !w.spring()->reachedEnd; ++i)
            w.frames(1);
        EXPECT_TRUE(w.spring()->reachedEnd);
        EXPECT_NEAR(w.position().x, 600.0f, 1e-2f) << "lands on the point";
        w.say("startFlyDown");
        EXPECT_FALSE(t->extendedRange);
    }
    for (const ePoint3& dest : {ePoint3(0.0f), ePoint3(0.0f, 0.0f, 500.0f)})
    {
        TrunkWorld w;
        eSpringTrunk2* t = w.trunk();
        t->destination = dest;
        if (dest.z > 0.0f)
            t->initialVelocity = t->endVelocity = 0.0f;
        w.touch();
        w.say("startFlyUp");
        w.frames(1);
        EXPECT_TRUE(w.spring()->reachedEnd);
        EXPECT_TRUE(std::isfinite(w.position().z));
    }
}

// The packet: 3 bytes at the end, 63 in flight, read back alike; a record
// cut short or naming an actor without a trunk gives no flight of it.
TEST(SpringTrunk, ReplicatedPacket)
{
    TrunkWorld w;
    eSpringPhysics2* p = w.spring();
    unsigned char buf[128];
    EXPECT_EQ(p->packBytes(buf), 3);
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0xFF);
    w.touch();
    w.say("startFlyUp");
    w.frames(4);
    const int n = p->packBytes(buf);
    EXPECT_EQ(n, 63);
    const float elapsed = p->elapsed;
    const ePoint3 pos = p->flightPos;

    TrunkWorld other;
    eSpringPhysics2* q = other.spring();
    q->unpackBytes(buf, 62); // cut short: nothing
    EXPECT_FALSE(q->master);
    EXPECT_TRUE(q->reachedEnd);
    q->unpackBytes(buf, n);
    EXPECT_FALSE(q->reachedEnd);
    EXPECT_TRUE(q->master);
    EXPECT_EQ(q->elapsed, elapsed);
    EXPECT_EQ(q->flightPos.z, pos.z);
    std::ostringstream dump;
    q->dumpBytes(dump, buf, n);
    EXPECT_NE(dump.str().find("springP.reachedEnd       = F"), std::string::npos) << dump.str();

    // The hero's own index names an actor without a trunk.
    int self = -1;
    for (int i = 0; i < Actor::theActors.length(); ++i)
        if (Actor::theActors[i] == w.actor)
            self = i;
    ASSERT_GE(self, 0);
    buf[0] = (unsigned char)(self >> 8);
    buf[1] = (unsigned char)self;
    q->unpackBytes(buf, n);
    EXPECT_FALSE(q->master);
    buf[0] = buf[1] = 0x7F; // far past the list
    q->unpackBytes(buf, n);
    EXPECT_FALSE(q->master);
    std::ostringstream none;
    q->dumpBytes(none, buf, 2);
    EXPECT_EQ(none.str(), "");

    // The history carries the packet among its clients'.
    EXPECT_EQ(w.history()->rplClientCount(), 2);
}

TEST(SpringTrunk, FlightNeedsAHolder)
{
    ControllerWorld w(kNoHolder, ePoint3(0.0f), false);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_NE(text.find("eSpringTrunkHolder gadget is needed to use eSpringPhysics2"), std::string::npos) << text;
}
