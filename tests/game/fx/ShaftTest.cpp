// The shaft gadget: its active period and events, bone lists from names or
// by default per player slot, attack bursts on a player in reach, and the
// required extra box. The electricity emitter is an archive the project's
// writer puts on a test disc.

#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "game/fx/OneShaft.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/Shaft.h"
#include "game/ai/enemies/ActorHelpers.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/physics/ExtraAlbox.h"
#include "platform/disc/disc.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Runs an eShaft by hand, one postUpdate() per frame, and judges it by the messages its actors
// hear and by its arcs, timer and bone lists. HearingActor logs a message's name before passing it
// to Actor::vhandler, so the log does not depend on what the base class does with it. ShaftTest
// gives every test its own scene, owner actor, extra box and temporary disc root, and puts the old
// scene and root back afterwards. A test makes its bones and attaches its players first, then
// calls shaft(), begin() and restart(), and only then sends "activate" and counts updates.
class HearingActor : public Actor
{
public:
    int vhandler(eMsg* msg) override
    {
        heard.push_back(msg->name.c_str());
        return Actor::vhandler(msg);
    }
    int count(const char* name) const
    {
        int n = 0;
        for (const std::string& s : heard)
            n += s == name;
        return n;
    }
    std::vector<std::string> heard;
};

struct ShaftTest : ::testing::Test
{
    std::string root;
    // Read while the fixture is being constructed, so it holds the root that was set before
    // SetUp() switches to the temporary one.
    std::string savedRoot = discGetRoot();
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<HearingActor> actor;
    eRef<eExtraAlbox> box;
    std::vector<eRef<eShaft>> made;

    void SetUp() override
    {
        root = makeTempDir("shaft");
        discSetRoot(root.c_str());
        eFS::shutdown();
        eRef<ePointEmiter> sparks = new ePointEmiter();
        sparks->setName(eString("sparks"));
        const std::vector<unsigned char> bytes = saveRoot(sparks.get(), eScene::AR_VERSION_CURRENT);
        ASSERT_TRUE(writeTestFile(root + "/media/particle/fx/electricity.ar", bytes.data(), bytes.size()));
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        // With a delta of 1, timers run in whole frames: a timer of 20 lasts for 20 postUpdate()
        // calls.
        scene->anim.setDelta(1.0f);
        actor = hearing("tesla", ePoint3(0.0f));
        box = new eExtraAlbox();
        // Larger than every distance used in these tests (450 at most), so the out-of-reach cases
        // are decided by the shaft's own range and not by the size of this box.
        box->r = 500.0f;
        box->h = 500.0f;
        box->begin(actor.get(), nullptr);
        theMPGame.detachAllPlayers();
    }
    void TearDown() override
    {
        // Shafts end first, while their actors, the box and the scene still exist; the references
        // in made keep them alive until this loop has run.
        for (eRef<eShaft>& s : made)
            s->end(s->getActor(), nullptr);
        made.clear();
        theMPGame.detachAllPlayers();
        box->end(actor.get(), nullptr);
        // Assigned directly because previous may be null, and then there is no scene to call
        // setAsCurrent() on.
        eScene::currentScene = previous;
        actor = nullptr;
        scene = nullptr;
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
    eRef<HearingActor> hearing(const char* name, const ePoint3& at)
    {
        eRef<HearingActor> a = new HearingActor();
        a->setName(eString(name));
        a->worldSRP.position = at;
        scene->attachChild(a.get(), -1);
        return a;
    }
    // Copies the actor's world placement once. Moving the actor's worldSRP later does not move
    // bones that were made earlier.
    eTransform* bone(Actor* a, const char* name)
    {
        eTransform* t = new eTransform(eString(name), a);
        t->worldSRP = a->worldSRP;
        return t;
    }
    // Returns a shaft that has not begun, so a test can still change its fields before calling
    // begin(). All shafts of a test share the one extra box. An empty bones string selects the
    // default bone names.
    eShaft* shaft(Actor* a, const char* bones)
    {
        eShaft* s = new eShaft();
        made.push_back(s);
        s->setName(eString("shaft"));
        s->textureName = "";
        s->bonesToAttach = bones;
        s->extraAlbox = box.get();
        a->gadgets.add(eRef<Gadget>(s));
        return s;
    }
    // Calls the shaft's handler directly and not through its actor, so the command itself adds
    // nothing to the actor's log.
    void send(eShaft* s, const char* name)
    {
        eMsg m(name);
        s->vhandler(&m);
    }
};
} // namespace

TEST_F(ShaftTest, AMissingExtraBoxStops)
{
    eShaft* s = shaft(actor.get(), "");
    s->extraAlbox = nullptr;
    // rfind(text, 0) can match only at position 0, so this is a "starts with" check and the
    // message may go on after the expected text.
    EXPECT_EQ(FATAL_TEXT(s->begin(actor.get(), nullptr)).rfind("eShaft::extraAlbox not set up correctly \n", 0), 0u);
}

TEST_F(ShaftTest, BoneNamesAreCutAtSemicolonsAndTrimmed)
{
    eTransform* a = bone(actor.get(), "a");
    eTransform* b = bone(actor.get(), "b");
    eTransform* c = bone(actor.get(), "c");
    eShaft* s = shaft(actor.get(), " a ; b;c ");
    s->begin(actor.get(), nullptr);
    // The pool has 24 arcs. Index 0 has 12 segments and index 4 has 20; the tests below look for
    // strikes from index 4 on.
    EXPECT_EQ(s->shafts.count, 24);
    EXPECT_EQ(s->shafts[0]->modifier->numSegments, 12);
    EXPECT_EQ(s->shafts[4]->modifier->numSegments, 20);
    EXPECT_FALSE(s->group->isEnabled());
    EXPECT_EQ(s->group->getName(), eString("shaftsGrouptesla"));
    s->restart();
    // No player is attached in this test, and the names land in list 0. The count is asserted
    // first so that the reads below stay within the list.
    ASSERT_EQ(s->boneLists[0].count, 3);
    EXPECT_EQ(s->boneLists[0][0], a);
    EXPECT_EQ(s->boneLists[0][1], b);
    EXPECT_EQ(s->boneLists[0][2], c);

    // An unknown bone passes begin() and stops only in restart(), which is where names are looked
    // up.
    eShaft* wrong = shaft(actor.get(), "a;paw");
    wrong->begin(actor.get(), nullptr);
    EXPECT_EQ(FATAL_TEXT(wrong->restart()).rfind("eTransform 'paw' not found.", 0), 0u);
}

TEST_F(ShaftTest, APeriodFiresFor380FramesAndEndsAfter400)
{
    bone(actor.get(), "spark");
    eShaft* s = shaft(actor.get(), "spark");
    s->begin(actor.get(), nullptr);
    s->restart();
    send(s, "activate");
    EXPECT_EQ(actor->count("shaftActive"), 1);
    EXPECT_TRUE(s->group->isEnabled());
    int lastFired = -1;
    for (int f = 1; f <= 400; ++f)
    {
        // An arc counts as fired in a frame if it was idle before the update and has time left
        // after it. Without this snapshot, an arc still burning from an earlier frame would push
        // lastFired too far.
        std::vector<bool> idle;
        for (int i = 0; i < s->shafts.count; ++i)
            idle.push_back(s->shafts[i]->isIdle());
        s->postUpdate();
        for (int i = 0; i < s->shafts.count; ++i)
            if (idle[size_t(i)] && s->shafts[i]->timeLeft > 0.0f)
                lastFired = f;
    }
    EXPECT_GT(lastFired, 360);
    EXPECT_LE(lastFired, 380);
    EXPECT_EQ(actor->count("shaftInactive"), 0);
    // Update 401: the 400 before it sent no "shaftInactive". The group's state is checked one
    // update later still.
    s->postUpdate();
    EXPECT_EQ(actor->count("shaftInactive"), 1);
    EXPECT_FALSE(s->active);
    s->postUpdate();
    EXPECT_FALSE(s->group->isEnabled());
}

TEST_F(ShaftTest, DeactivateEndsNowAndAgainTwentyFramesLater)
{
    bone(actor.get(), "spark");
    eShaft* s = shaft(actor.get(), "spark");
    s->begin(actor.get(), nullptr);
    s->restart();
    send(s, "deactivate"); // not active: nothing
    EXPECT_EQ(actor->count("shaftInactive"), 0);
    send(s, "activate");
    for (int f = 0; f < 100; ++f)
        s->postUpdate();
    send(s, "deactivate");
    EXPECT_EQ(actor->count("shaftInactive"), 1);
    // Ending early sends the event at once and leaves 20 frames on the timer. Updates 1 to 20 send
    // nothing more, and the 21st sends the second event, just as a full period of 400 ends on
    // update 401.
    EXPECT_EQ(s->timer, 20.0f);
    for (int f = 0; f < 20; ++f)
        s->postUpdate();
    EXPECT_EQ(actor->count("shaftInactive"), 1);
    s->postUpdate();
    EXPECT_EQ(actor->count("shaftInactive"), 2);
}

TEST_F(ShaftTest, APlayerInReachIsAttackedInBurstsOf40Every60)
{
    eRef<HearingActor> victim = hearing("victim", ePoint3(200.0f, 0.0f, 0.0f));
    // Both actors need these two bones: the shaft below names none, so each slot's list is filled
    // from the default names.
    for (Actor* a : {static_cast<Actor*>(actor.get()), static_cast<Actor*>(victim.get())})
    {
        bone(a, "+prawy_silnik");
        bone(a, "+lewy_silnik");
    }
    ePowerUpManagerMP* manager = new ePowerUpManagerMP();
    victim->gadgets.add(eRef<Gadget>(manager));
    // The order of attaching decides the slots: the owner gets 0 and the victim 1. The next test
    // attaches them the other way round and expects ownSlot to be 1.
    theMPGame.attachPlayer(actor.get(), nullptr);
    theMPGame.attachPlayer(victim.get(), nullptr);
    eShaft* s = shaft(actor.get(), "");
    s->begin(actor.get(), nullptr);
    s->restart();
    EXPECT_EQ(s->ownSlot, 0);
    EXPECT_EQ(s->boneLists[1].count, 2);
    EXPECT_EQ(s->powerUpManagers[1], manager);
    send(s, "activate");
    // Latched over the whole run, because an arc that reached the victim may have gone out by the
    // last frame. Bones are direct children of their actor, so the parent of an arc's end tells
    // whose bone was hit.
    bool arcToVictim = false;
    for (int f = 0; f < 400; ++f)
    {
        s->postUpdate();
        for (int i = 4; i < s->shafts.count; ++i)
            arcToVictim = arcToVictim || (s->shafts[i]->timeLeft > 0.0f && s->shafts[i]->endTransform &&
                                          s->shafts[i]->endTransform->getParent() == victim.get());
    }
    // Bursts start at frames 1, 62, ... 367: the last 20 frames start none.
    EXPECT_EQ(victim->count("shaftTouching"), 7);
    EXPECT_EQ(actor->count("shaftAttack"), 7);
    EXPECT_EQ(manager->lastTouchSender, actor.get());
    EXPECT_TRUE(arcToVictim);

    // Out of reach: no attack.
    victim->worldSRP.position = ePoint3(301.0f, 0.0f, 0.0f);
    victim->heard.clear();
    send(s, "activate");
    for (int f = 0; f < 100; ++f)
        s->postUpdate();
    EXPECT_EQ(victim->count("shaftTouching"), 0);
}

// The victim has no bones here and the shaft names its bone explicitly, so list 0 stays empty
// while the owner's list 1 holds "spark". In 100 updates bursts start at frames 1 and 62, hence
// two touches.
TEST_F(ShaftTest, SlotsWithoutAShaftKeepAnEmptyListAndPartnersAreSpared)
{
    eRef<HearingActor> victim = hearing("victim", ePoint3(100.0f, 0.0f, 0.0f));
    bone(actor.get(), "spark");
    theMPGame.attachPlayer(victim.get(), nullptr);
    theMPGame.attachPlayer(actor.get(), nullptr);
    eShaft* s = shaft(actor.get(), "spark");
    s->begin(actor.get(), nullptr);
    s->restart();
    EXPECT_EQ(s->ownSlot, 1);
    EXPECT_EQ(s->boneLists[0].count, 0);
    EXPECT_EQ(s->boneLists[1].count, 1);
    send(s, "activate");
    for (int f = 0; f < 100; ++f)
        s->postUpdate();
    // Events go out; arcs from or to the empty list are not drawn.
    EXPECT_EQ(victim->count("shaftTouching"), 2);
    for (int i = 4; i < s->shafts.count; ++i)
        EXPECT_EQ(s->shafts[i]->endTransform, nullptr);

    // No script classes: no partners.
    EXPECT_FALSE(isActorPair(actor.get(), victim.get()));
    EXPECT_FALSE(isActorPair(nullptr, victim.get()));
}

// Among the colliders of the extra box: pigeons and boars (or kinds that
// extend them) closer than the hurt range are told they die and each takes
// the next free strike arc, in the order the query met them; other kinds and
// animals out of range are left alone. With a single strike arc free, the
// first animal met takes it and the others are told all the same.
TEST_F(ShaftTest, AnimalsInReachAreStruckThroughTheColliders)
{
    eRef<Script> pigeon = new Script();
    pigeon->name = "Pigeon";
    eRef<Script> boar = new Script();
    boar->name = "Boar";
    eRef<Script> wildBoar = new Script();
    wildBoar->name = "WildBoar";
    wildBoar->superScript = boar.get();
    eRef<Script> cow = new Script();
    cow->name = "Cow";
    struct Row
    {
        const char* name;
        Script* kind;
        ePoint3 at;
        bool struck;
    };
    // Distances from the shaft's actor at the origin: pigeon 100, boar 200, wildBoar about 212,
    // cow about 71, farPigeon 450. The cow is the nearest but of the wrong kind, and farPigeon is
    // the right kind but too far, so each of them fails exactly one condition.
    const Row rows[] = {
        {"pigeon", pigeon.get(), ePoint3(100.0f, 0.0f, 0.0f), true},
        {"boar", boar.get(), ePoint3(0.0f, -200.0f, 0.0f), true},
        {"wildBoar", wildBoar.get(), ePoint3(-150.0f, 150.0f, 0.0f), true},
        {"cow", cow.get(), ePoint3(50.0f, 50.0f, 0.0f), false},
        {"farPigeon", pigeon.get(), ePoint3(450.0f, 0.0f, 0.0f), false},
    };
    std::vector<eRef<HearingActor>> animals;
    for (const Row& r : rows)
    {
        eRef<HearingActor> a = hearing(r.name, r.at);
        a->setScript(r.kind);
        // An animal's body takes part in collision, and so the animal does
        // (a group collides as its children do).
        eTransform* body = new eTransform(eString("body"), a.get());
        body->setNoCollisionFlags(eNode::COLLIDE_ALL);
        a->setNoCollisionFlags(eNode::COLLIDE_ALL);
        new eALBox(a.get(), eBox3(r.at - ePoint3(10.0f, 10.0f, 0.0f), r.at + ePoint3(10.0f, 10.0f, 40.0f)));
        animals.push_back(a);
    }
    bone(actor.get(), "tip");
    eShaft* s = shaft(actor.get(), "tip");
    s->begin(actor.get(), nullptr);
    s->restart();
    send(s, "activate");
    s->postUpdate();
    // The second shaft has one strike arc free.
    eShaft* busy = shaft(actor.get(), "tip");
    busy->begin(actor.get(), nullptr);
    busy->restart();
    send(busy, "activate");
    // Time left on arcs 5 to 23 keeps them from being idle, so only index 4 can be taken.
    for (int i = 5; i < 24; ++i)
        busy->shafts[i]->setTimeOut(100.0f);

    std::vector<Actor*> struck;
    for (size_t i = 0; i < animals.size(); ++i)
    {
        EXPECT_EQ(animals[i]->count("dieByTheElectricity"), rows[i].struck ? 1 : 0) << rows[i].name;
        if (rows[i].struck)
            struck.push_back(animals[i].get());
    }
    ASSERT_EQ(s->hits.count, 3);
    for (int h = 0; h < s->hits.count; ++h)
    {
        // Hits come in the order of the collider query, which need not be the order of rows, so
        // only membership is checked; the arcs are then matched against hits itself.
        EXPECT_NE(std::find(struck.begin(), struck.end(), s->hits[h]), struck.end());
        EXPECT_EQ(s->shafts[4 + h]->endTransform, s->hits[h]) << h;
        EXPECT_GT(s->shafts[4 + h]->timeLeft, 0.0f) << h;
    }
    EXPECT_TRUE(s->shafts[4 + 3]->isIdle());

    // Runs only now because the checks above expect exactly one message per struck animal, and
    // this update sends each of them another.
    busy->postUpdate();
    ASSERT_EQ(busy->hits.count, 3);
    EXPECT_EQ(busy->shafts[4]->endTransform, busy->hits[0]);
    for (int i = 5; i < 24; ++i)
        EXPECT_EQ(busy->shafts[i]->endTransform, nullptr) << i;
    // Two messages each, one per shaft, though the busy shaft had an arc for only one animal. The
    // cast holds because struck was filled from HearingActor references.
    for (Actor* a : struck)
        EXPECT_EQ(static_cast<HearingActor*>(a)->count("dieByTheElectricity"), 2);
}
