// Zones run their enter and leave tables as script actors of their class come
// and go; touch sensors turn contact messages climbing the tree into actions.
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchSensor.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

// Receives the actions' messages and notes, for each, the zone's invoker at
// that moment.
class eRecorder : public eRefCounter
{
public:
    int vhandler(eMsg* msg) override
    {
        eNode* who = zone ? zone->getLastActionInvoker() : nullptr;
        log.push_back(std::string(msg->name.c_str()) + ":" + (who ? who->name.c_str() : "-"));
        return 1;
    }
    eZone* zone = nullptr;
    std::vector<std::string> log;
};

struct ZoneFixture : ::testing::Test
{
    ZoneFixture()
    {
        hero = new Script();
        hero->name = "Hero";
        horse = new Script();
        horse->name = "Horse";
        world = new eTransform(eString("world"), scene);
        // The zone stands at (100, 0, 0) through its transform.
        world->setPos(ePoint3(100.0f, 0.0f, 0.0f));
        world->update(nullptr, 0.0f, 0.0f, &scene->localSRP, true);
        zone = new eBoxZone();
        zone->box = eBox3(ePoint3(0.0f, 0.0f, 0.0f), ePoint3(10.0f, 10.0f, 100.0f));
        zone->attachTo(world, -1);
        recorder.addRef(); // never freed: the fixture owns it
        zone->addEnterAction(&recorder, eString("enter"));
        zone->addLeaveAction(&recorder, eString("leave"));
        recorder.zone = zone;
    }

    // An actor of the script with a tall box around its position.
    Actor* actor(const char* name, Script* s, const ePoint3& p)
    {
        Actor* a = new Actor();
        a->name = name;
        a->setScript(s);
        a->attachTo(world, -1);
        new eALBox(a, eBox3(p - ePoint3(5.0f, 5.0f, 200.0f), p + ePoint3(5.0f, 5.0f, 200.0f)));
        place(a, p);
        return a;
    }
    void place(Actor* a, const ePoint3& p)
    {
        a->worldSRP.position = p;
        a->alBox->setPos(p);
    }
    void step() { zone->update(nullptr, 1.0f, 0.0f, &world->worldSRP, false); }

    // The recorder outlives the scene, whose actions refer to it.
    eRecorder recorder;
    eRef<eScene> scene = new eScene();
    eRef<Script> hero, horse;
    eTransform* world;
    eBoxZone* zone;
};

TEST_F(ZoneFixture, TestPointIsFiftyUnitsAboveTheActor)
{
    struct Case
    {
        float z;
        bool inside;
    } cases[] = {
        {-40.0f, true},  // up to 50 below the bottom face
        {-50.0f, true},  // the boundary is inside
        {-60.0f, false}, //
        {45.0f, true},   //
        {60.0f, false},  // less than 50 below the top face
        {120.0f, false}, // above it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        Actor* a = actor("a", hero, ePoint3(105.0f, 5.0f, c.z));
        step();
        EXPECT_EQ(zone->insideCount(), c.inside ? 1 : 0);
        a->detach();
        step();
        EXPECT_EQ(zone->insideCount(), 0);
    }
}

TEST_F(ZoneFixture, EnterAndLeaveRunOncePerActorInColliderOrder)
{
    Actor* a = actor("a", hero, ePoint3(0.0f, 5.0f, 10.0f));
    Actor* b = actor("b", hero, ePoint3(0.0f, 5.0f, 10.0f));
    actor("horse", horse, ePoint3(105.0f, 5.0f, 10.0f)); // not of the zone's class
    step();
    EXPECT_TRUE(recorder.log.empty());

    // Both walk in within one step.
    place(a, ePoint3(102.0f, 5.0f, 10.0f));
    place(b, ePoint3(104.0f, 5.0f, 10.0f));
    step();
    step();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"enter:a", "enter:b"}));
    EXPECT_EQ(zone->getLastActionInvoker(), b);

    // Leaving the sensor's box while inside is noticed in the next step.
    place(a, ePoint3(0.0f, 5.0f, 10.0f));
    step();
    EXPECT_EQ(recorder.log.back(), "leave:a");
    EXPECT_EQ(zone->insideCount(), 1);

    // Forgetting who is inside runs no leave actions; the next step finds b
    // again.
    recorder.log.clear();
    EXPECT_EQ(zone->sendv(zone, "emptyInsideInfo"), 1);
    EXPECT_EQ(zone->insideCount(), 0);
    step();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"enter:b"}));

    EXPECT_EQ(zone->sendv(zone, "execLeaveActions"), 1);
    EXPECT_EQ(recorder.log.back(), "leave:-");
}

TEST_F(ZoneFixture, AnActorRemovedWhileInsideLeavesSafely)
{
    eRef<Actor> a = actor("a", hero, ePoint3(105.0f, 5.0f, 10.0f));
    step();
    ASSERT_EQ(zone->insideCount(), 1);
    // The level drops the actor: its box leaves the lists, and nothing else
    // holds it but the zone.
    a->detach();
    Actor* raw = a.get();
    a = nullptr;
    step();
    EXPECT_EQ(recorder.log.back(), "leave:a");
    EXPECT_EQ(zone->insideCount(), 0);
    EXPECT_EQ(zone->getLastActionInvoker(), raw);
    zone->restart(nullptr);
    EXPECT_EQ(zone->getLastActionInvoker(), nullptr);
}

// An actor whose box is still on the lists when it is destroyed (it never
// joined the tree) leaves the sensor's list as its box goes.
TEST_F(ZoneFixture, ADestroyedCandidateLeavesTheSensor)
{
    eRef<Actor> loose = new Actor();
    loose->setScript(hero);
    const ePoint3 p(105.0f, 5.0f, 120.0f); // over the sensor, above the shape
    new eALBox(loose, eBox3(p - ePoint3(5.0f, 5.0f, 200.0f), p + ePoint3(5.0f, 5.0f, 200.0f)));
    loose->worldSRP.position = p;
    step();
    EXPECT_EQ(zone->insideCount(), 0);
    loose = nullptr;
    step();
    step();
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(ZoneFixture, SetActorClassFindsTheOverlapsAnew)
{
    actor("horse", horse, ePoint3(105.0f, 5.0f, 10.0f));
    step();
    EXPECT_EQ(zone->insideCount(), 0);
    eRef<eString2> cls = new eString2(eString("Horse"));
    EXPECT_EQ(zone->sendr(zone, "setActorClass", cls), 1);
    EXPECT_EQ(zone->getParent(), world);
    step();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"enter:horse"}));
}

TEST(Zone, ArchivedSensorClassAndColliderCount)
{
    eRef<eALZoneSensor> sensor = new eALZoneSensor();
    sensor->actorClass = "Horse";
    eRef<eALZoneSensor> now = loadRootAs<eALZoneSensor>(saveRoot(sensor, 177), 139, 177);
    EXPECT_EQ(now->actorClass, "Horse");
    // Before version 117 the class is not stored: every sensor tracks heroes.
    std::vector<unsigned char> v116 = saveRoot(sensor, 116);
    EXPECT_EQ(loadRootAs<eALZoneSensor>(v116, 100, 177)->actorClass, "Hero");
    // The collider count closes the record there.
    v116[v116.size() - 4] = 1;
    EXPECT_FATAL(loadRootAs<eALZoneSensor>(v116, 100, 177), "eALZoneSensor: nonzero number of colliders in stream.");
}

TEST(Zone, BoxZoneRoundTripAndClone)
{
    eRef<eScene> scene = new eScene();
    eRef<eBoxZone> zone = new eBoxZone();
    EXPECT_EQ(zone->name, "Zone");
    EXPECT_TRUE(zone->flags & eNode::D3);
    zone->box = eBox3(ePoint3(1.0f, 2.0f, 3.0f), ePoint3(4.0f, 5.0f, 6.0f));
    eRef<eRecorder> target = new eRecorder();
    zone->addEnterAction(target, eString("on"));
    eRef<eBoxZone> back = loadRootAs<eBoxZone>(saveRoot(zone, 177), 139, 177);
    EXPECT_EQ(back->box.max.z, 6.0f);
    EXPECT_EQ(back->enterActions.actions.count, 1);
    EXPECT_TRUE(back->flags & eZone::PLACE_SENSOR);
    ASSERT_TRUE(back->getSensor());
    EXPECT_TRUE(back->getSensor()->instanceOf(&eALZoneSensor::_TypeInfo));

    eCloner cloner;
    eRef<eBoxZone> copy = cloner.clone(zone);
    EXPECT_EQ(copy->box.min.y, 2.0f);
    EXPECT_EQ(copy->enterActions.actions[0].message, "on");
    ASSERT_TRUE(copy->getSensor());
    EXPECT_EQ(copy->getSensor()->getOwner(), copy.get());
}

// --- Touch sensors ---------------------------------------------------------

class eMsgLog : public eGroup
{
public:
    int vhandler(eMsg* msg) override
    {
        seen.push_back(msg->name.c_str());
        return eGroup::vhandler(msg);
    }
    std::vector<std::string> seen;
};

TEST(TouchSensor, RunsItsTablesWithTheSenderAsInvoker)
{
    eRef<eScene> scene = new eScene();
    eMsgLog* top = new eMsgLog();
    top->attachTo(scene, -1);
    eTouchSensor* sensor = new eTouchSensor();
    sensor->attachTo(top, -1);
    eGroup* mesh = new eGroup(eString("mesh"), sensor);
    eRef<eGroup> target = new eGroup();
    // A delay keeps the firing on the event system, where its invoker shows.
    eAction a(target, eString("ping"), nullptr, 5.0f, false);
    sensor->actions[eTouchSensor::TOUCH].add(a);

    eRef<eGroup> toucher = new eGroup();
    EXPECT_EQ(toucher->sendv(mesh, "touch"), 1);
    ASSERT_EQ(scene->eventSys.pendingCount(), 1);
    EXPECT_EQ(scene->eventSys.pending(0).trigger, toucher.get());
    EXPECT_EQ(scene->eventSys.pending(0).sender, sensor);
    // "untouch" has no actions but is answered; "destroy" passes the sensor.
    toucher->sendv(mesh, "untouch");
    toucher->sendv(mesh, "destroy");
    EXPECT_EQ(top->seen, (std::vector<std::string>{"destroy"}));
    // An inactive sensor lets the events climb.
    sensor->active = 0;
    toucher->sendv(mesh, "touch");
    EXPECT_EQ(top->seen.back(), "touch");
    EXPECT_EQ(scene->eventSys.pendingCount(), 1);
}

TEST(TouchSensor, ArchivedTables)
{
    eRef<eTouchSensor> sensor = new eTouchSensor();
    eRef<eGroup> target = new eGroup();
    for (int i = 0; i < eTouchSensor::NUM_EVENTS; ++i)
    {
        eAction a(target, eString(eTouchSensor::_EventsName[i]), nullptr, 0.0f, false);
        sensor->actions[i].add(a);
    }
    std::vector<unsigned char> bytes = saveRoot(sensor, 177);
    eRef<eTouchSensor> back = loadRootAs<eTouchSensor>(bytes, 139, 177);
    for (int i = 0; i < eTouchSensor::NUM_EVENTS; ++i)
        EXPECT_EQ(back->actions[i].actions.count, 1);

    // An archive of two tables: the later events have no actions. The count
    // follows the group record; find it as the word 4 before the first table.
    eRef<eTouchSensor> two = new eTouchSensor();
    two->actions[0].add(sensor->actions[0].actions[0]);
    two->actions[1].add(sensor->actions[1].actions[0]);
    std::vector<unsigned char> b2 = saveRoot(two, 177);
    eRef<eTouchSensor> whole = loadRootAs<eTouchSensor>(b2, 139, 177);
    EXPECT_EQ(whole->actions[1].actions.count, 1);
    // The two empty tables close the record: drop them and store 2.
    ASSERT_GE(b2.size(), 12u);
    b2.resize(b2.size() - 8);
    size_t countAt = std::string::npos;
    for (size_t i = 0; i + 4 <= b2.size(); ++i)
        if (b2[i] == 4 && b2[i + 1] == 0 && b2[i + 2] == 0 && b2[i + 3] == 0 && b2[i + 4] == 1 && b2[i + 5] == 0)
            countAt = i;
    ASSERT_NE(countAt, std::string::npos);
    b2[countAt] = 2;
    eRef<eTouchSensor> partial = loadRootAs<eTouchSensor>(b2, 139, 177);
    EXPECT_EQ(partial->actions[0].actions.count, 1);
    EXPECT_EQ(partial->actions[1].actions.count, 1);
    EXPECT_EQ(partial->actions[2].actions.count, 0);
    // Five tables do not fit the sensor.
    b2[countAt] = 5;
    EXPECT_NE(FATAL_TEXT(loadRootAs<eTouchSensor>(b2, 139, 177)), "<no fatal error>");
}

} // namespace
