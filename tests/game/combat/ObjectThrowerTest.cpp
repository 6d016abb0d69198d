// The object thrower: picking from the pool by distance (a height counting
// a fifth), the aiming cone and the nearest target in it, the throw's
// messages in order after startFrame, aiming at the partner, and objects
// or targets freed while held.
#include "engine/anim/Animate.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/smashing/ObjectThrower.h"
#include "game/combat/smashing/ObjectThrowerPool.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// An actor that writes down what it is told: the name, and for a reference
// value its kind ("null", the class name, or the float).
struct Listener : Actor
{
    int vhandler(eMsg* m) override
    {
        std::string entry = m->name.c_str();
        if (m->instanceOf(&eRefMsg::_TypeInfo))
        {
            eRefCounter* v = static_cast<eRefMsg*>(m)->getParam();
            if (!v)
                entry += ":null";
            else if (v->instanceOf(&eFloat::_TypeInfo))
                entry += ":" + std::to_string(int(std::lround(numberIn(v))));
            else
                entry += std::string(":") + v->getType()->name;
        }
        heard.push_back(entry);
        if (m->equals("start_carrying"))
            return accept;
        return Actor::vhandler(m);
    }
    std::vector<std::string> heard;
    int accept = 1;
};

struct ThrowWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Listener> farmhand = new Listener();
    eTransform* hand = nullptr;
    eRef<eObjectThrower> thrower = new eObjectThrower();
    std::vector<eRef<Listener>> things;

    ThrowWorld()
    {
        scene->setAsCurrent();
        scene->anim.setDelta(1.0f);
        theObjectThrowerPool.restart();
        theMPGame.detachAllPlayers();
        farmhand->setName("farmhand");
        scene->attachChild(farmhand.get(), -1);
        hand = new eTransform(eString("reka"), farmhand.get());
        place(hand, ePoint3(0.0f, -20.0f, 100.0f));
        farmhand->gadgets.add(thrower.get());
        thrower->setName("thr");
        thrower->begin(farmhand.get(), nullptr);
        thrower->restart();
    }
    ~ThrowWorld()
    {
        theObjectThrowerPool.restart();
        theMPGame.detachAllPlayers();
        farmhand->gadgets.empty();
        eScene::currentScene = previous;
    }
    static void place(eTransform* n, const ePoint3& p, const eQuat& q = eQuat::identityQuat)
    {
        n->localSRP = n->worldSRP = eSRP(q, p, 1.0f);
    }
    // A throwable at p registered with the pool.
    Listener* sack(const ePoint3& p)
    {
        Listener* s = new Listener();
        things.emplace_back(s);
        s->setName("sack");
        scene->attachChild(s, -1);
        place(s, p);
        theObjectThrowerPool.registerActor(s);
        return s;
    }
    // A target actor at p carrying an enabled egg target.
    eEggTarget* target(const ePoint3& p)
    {
        Listener* a = new Listener();
        things.emplace_back(a);
        a->setName("basket");
        scene->attachChild(a, -1);
        place(a, p);
        eEggTarget* t = new eEggTarget();
        a->gadgets.add(t);
        t->actor = a;
        t->enableTarget(true);
        return t;
    }
    void step(float frames = 1.0f)
    {
        eAnimate clock;
        clock.setDelta(frames);
        thrower->update(&clock);
        thrower->postUpdate();
    }
    int send(const char* name)
    {
        eMsg m{eString(name)};
        return thrower->vhandler(&m);
    }
};

std::string said(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}
} // namespace

// The hand is at (0, -20, 100); catchDist 80.
TEST(ObjectThrower, PicksWithinCatchDistance)
{
    struct Row
    {
        ePoint3 offset; // from the hand
        bool picked;
    };
    const Row rows[] = {
        {ePoint3(80.0f, 0.0f, 0.0f), true},   {ePoint3(0.0f, 80.5f, 0.0f), false},
        {ePoint3(0.0f, 0.0f, 400.0f), true},  {ePoint3(0.0f, 0.0f, -405.0f), false},
        {ePoint3(48.0f, 0.0f, 320.0f), true}, // 48^2 + 64^2 = 80^2
    };
    for (const Row& r : rows)
    {
        ThrowWorld w;
        Listener* s = w.sack(ePoint3(0.0f, -20.0f, 100.0f) + r.offset);
        EXPECT_EQ(w.thrower->isObjectNearHand(), r.picked) << r.offset;
        EXPECT_EQ(w.thrower->takeObjectNow(), r.picked) << r.offset;
        EXPECT_EQ(w.thrower->carried(), r.picked ? s : nullptr);
    }
    // The nearer of two; in front of the actor (it faces -y).
    ThrowWorld w;
    w.sack(ePoint3(0.0f, -20.0f, 150.0f));
    Listener* nearer = w.sack(ePoint3(5.0f, -20.0f, 100.0f));
    EXPECT_EQ(w.thrower->pickBestObject(ePoint3(0.0f, -20.0f, 100.0f)), nearer);
    EXPECT_TRUE(w.thrower->isObjectInFront(0.0f));
    Listener* ahead = w.sack(ePoint3(0.0f, -600.0f, 0.0f));
    EXPECT_EQ(w.thrower->pickBestObject(ePoint3(0.0f, -560.0f, 0.0f)), ahead);
    EXPECT_TRUE(w.thrower->isObjectInFront(560.0f));
    EXPECT_FALSE(w.thrower->isObjectInFront(-560.0f));
}

// An empty pool answers false everywhere; an object that does not answer 1
// to "start_carrying" is not taken; one registered twice is one entry.
TEST(ObjectThrower, EmptyPoolRefusalAndPoolEntries)
{
    ThrowWorld w;
    EXPECT_FALSE(w.thrower->isObjectNearHand());
    EXPECT_FALSE(w.thrower->isObjectInFront(0.0f));
    EXPECT_FALSE(w.thrower->takeObjectNow());
    Listener* s = w.sack(ePoint3(0.0f, -20.0f, 100.0f));
    s->accept = 0;
    EXPECT_FALSE(w.thrower->takeObjectNow());
    EXPECT_FALSE(w.thrower->isCarryingThrowable());
    ASSERT_EQ(s->heard, std::vector<std::string>{"start_carrying:eTransform"});
    s->accept = 2;
    EXPECT_FALSE(w.thrower->takeObjectNow());
    s->accept = 1;
    EXPECT_TRUE(w.thrower->takeObjectNow());
    EXPECT_TRUE(w.thrower->isCarryingThrowable());

    theObjectThrowerPool.registerActor(s);
    EXPECT_EQ(theObjectThrowerPool.objects.length(), 1);
    theObjectThrowerPool.unregisterActor(s);
    EXPECT_EQ(theObjectThrowerPool.objects.length(), 0);
    const std::string out = said([&] { theObjectThrowerPool.unregisterActor(s); });
    EXPECT_NE(out.find("unregister: object 'sack' not found in pool."), std::string::npos) << out;
}

// The object blends from where it lay into the hand over 3 frames, then
// follows it; the update right after the pick-up leaves it in place.
TEST(ObjectThrower, CarryBlendsIntoTheHand)
{
    ThrowWorld w;
    Listener* s = w.sack(ePoint3(60.0f, -20.0f, 100.0f));
    ASSERT_TRUE(w.thrower->takeObjectNow());
    w.step();
    EXPECT_FLOAT_EQ(s->localSRP.position.x, 60.0f);
    w.step();
    w.step(); // carried 2 of 3 frames: a third of the way is left
    EXPECT_NEAR(s->localSRP.position.x, 20.0f, 1e-4f);
    w.step();
    EXPECT_NEAR(s->localSRP.position.x, 0.0f, 1e-5f);
    ThrowWorld::place(w.hand, ePoint3(5.0f, 6.0f, 7.0f));
    w.step();
    EXPECT_NEAR(s->localSRP.position.y, 6.0f, 1e-5f);
}

// The cone is strict at autoAimingAngle, measured horizontally, and wraps
// at the seam behind the actor.
TEST(ObjectThrower, AimingCone)
{
    ThrowWorld w;
    const float rad = 3.14159265358979f / 180.0f;
    auto dirAt = [&](float degrees) { return ePoint3(std::cos(degrees * rad), std::sin(degrees * rad), 50.0f); };
    struct Row
    {
        float facing; // degrees of the actor's -y axis
        float target; // degrees of the direction tested
        bool inside;
    };
    const Row rows[] = {
        {-90.0f, -90.0f + 15.0f, false}, {-90.0f, -90.0f + 14.9f, true}, {-90.0f, -90.0f - 14.9f, true},
        {-90.0f, 90.0f, false},          {179.5f, -179.5f, true},        {-179.5f, 179.5f, true},
        {179.5f, 0.0f, false},
    };
    for (const Row& r : rows)
    {
        // Turned from facing -y (-90 degrees) to r.facing.
        ThrowWorld::place(w.farmhand.get(), ePoint3(0.0f),
                          buildQuat(ePoint3(0.0f, 0.0f, 1.0f), -(r.facing + 90.0f) * rad));
        const ePoint3 f = w.farmhand->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
        ASSERT_NEAR(f.x, std::cos(r.facing * rad), 1e-4f) << r.facing;
        ASSERT_NEAR(f.y, std::sin(r.facing * rad), 1e-4f) << r.facing;
        EXPECT_EQ(w.thrower->checkCone(dirAt(r.target)), r.inside) << r.facing << " " << r.target;
    }
}

// The nearest candidate inside the cone closer than 1,000,000; disabled,
// hidden, own and out-of-cone targets are not candidates.
TEST(ObjectThrower, BestTarget)
{
    ThrowWorld w;
    eEggTarget* atLimit = w.target(ePoint3(0.0f, -1000000.0f, 0.0f));
    eArray<eEggTarget*> list;
    list.add(nullptr);
    list.add(atLimit);
    EXPECT_EQ(w.thrower->getBestTarget(list), nullptr) << "exactly 1,000,000 away";
    eEggTarget* inside = w.target(ePoint3(0.0f, -999000.0f, 0.0f));
    list.add(inside);
    EXPECT_EQ(w.thrower->getBestTarget(list), inside);

    eEggTarget* disabled = w.target(ePoint3(0.0f, -100.0f, 0.0f));
    disabled->enableTarget(false);
    eEggTarget* hidden = w.target(ePoint3(0.0f, -110.0f, 0.0f));
    hidden->getActor()->setVisible(false);
    eEggTarget* off = w.target(ePoint3(0.0f, -120.0f, 0.0f));
    off->getActor()->setEnable(false);
    eEggTarget* behind = w.target(ePoint3(0.0f, 130.0f, 0.0f));
    eEggTarget* own = new eEggTarget();
    w.farmhand->gadgets.add(own);
    own->actor = w.farmhand.get();
    own->enableTarget(true);
    for (eEggTarget* t : {disabled, hidden, off, behind, own})
        list.add(t);
    EXPECT_EQ(w.thrower->getBestTarget(list), inside);
    eEggTarget* near = w.target(ePoint3(30.0f, -500.0f, 0.0f));
    list.add(near);
    EXPECT_EQ(w.thrower->getBestTarget(list), near);
}

// "throw" 4 frames after "startAim" with startFrame 10: the throw waits for
// the post-update 10 frames after "startAim", then tells the object its
// launch in order ("aim_to" null: no target) and the actor "objectThrowed".
// "timeOut" comes every update while aiming past setMaxTime.
TEST(ObjectThrower, ThrowAfterStartFrame)
{
    ThrowWorld w;
    w.thrower->startFrame = 10.0f;
    w.thrower->setMaxTime = 2.0f;
    Listener* s = w.sack(ePoint3(0.0f, -20.0f, 100.0f));
    ASSERT_TRUE(w.thrower->takeObjectNow());
    EXPECT_EQ(w.send("startAim"), 1);
    EXPECT_EQ(s->heard.back(), "start_aiming:eObjectThrower");
    auto timeOuts = [&] {
        int n = 0;
        for (const std::string& h : w.farmhand->heard)
            n += h == "timeOut";
        return n;
    };
    for (int f = 1; f <= 4; ++f)
        w.step();
    EXPECT_EQ(timeOuts(), 3) << "at 2, 3 and 4 frames";
    EXPECT_EQ(w.send("throw"), 1);
    s->heard.clear();
    for (int f = 5; f <= 9; ++f)
        w.step();
    EXPECT_TRUE(s->heard.empty());
    EXPECT_TRUE(w.thrower->isCarryingThrowable());
    EXPECT_EQ(timeOuts(), 3) << "no more once thrown";
    w.step();
    const std::vector<std::string> launch = {"prepareToFly", "eagle:Actor",  "position:eTransform", "aim_to:null",
                                             "powerL:0",     "powerZ:0",     "startFly"};
    EXPECT_EQ(s->heard, launch);
    EXPECT_FALSE(w.thrower->isCarryingThrowable());
    EXPECT_EQ(w.farmhand->heard.back(), "objectThrowed");
}

// "startAim" with an empty hand only warns; "detachObject" tells the object
// "crash"; a string handed to "sendMsgToCarriedObject" is forwarded; a
// missing hand is fatal at begin.
TEST(ObjectThrower, MessagesAndSetUp)
{
    ThrowWorld w;
    const std::string out = said([&] { EXPECT_EQ(w.send("startAim"), 1); });
    EXPECT_NE(out.find("startAim() called, but no _throwableObject present."), std::string::npos) << out;
    Listener* s = w.sack(ePoint3(0.0f, -20.0f, 100.0f));
    ASSERT_TRUE(w.thrower->takeObjectNow());
    eRef<eString2> name = new eString2(eString("wiggle"));
    eRefMsg forward(eString("sendMsgToCarriedObject"), name.get());
    EXPECT_EQ(w.thrower->vhandler(&forward), 1);
    EXPECT_EQ(s->heard.back(), "wiggle");
    EXPECT_EQ(w.send("detachObject"), 1);
    EXPECT_EQ(s->heard.back(), "crash");
    EXPECT_FALSE(w.thrower->isCarryingThrowable());

    eRef<Actor> handless = new Actor();
    eRef<eObjectThrower> t = new eObjectThrower();
    handless->gadgets.add(t.get());
    const std::string text = FATAL_TEXT(t->begin(handless.get(), nullptr));
    EXPECT_EQ(text.rfind("no hand node named: 'reka'", 0), 0u) << text;
    handless->gadgets.empty();
}

// A carried object or an indicated target freed while held reads as gone:
// the thrower goes back to the empty hand.
TEST(ObjectThrower, FreedObjectAndTarget)
{
    ThrowWorld w;
    w.sack(ePoint3(0.0f, -20.0f, 100.0f));
    ASSERT_TRUE(w.thrower->takeObjectNow());
    w.send("startAim");
    w.thrower->showTargetIndicator(w.target(ePoint3(0.0f, -300.0f, 0.0f)));
    ASSERT_NE(w.thrower->indicated(), nullptr);
    w.things[1]->gadgets.empty(); // the target gadget goes
    EXPECT_EQ(w.thrower->indicated(), nullptr);
    w.scene->detachChild(w.things[0].get());
    theObjectThrowerPool.unregisterActor(w.things[0].get());
    w.things[0] = nullptr; // the sack goes
    EXPECT_FALSE(w.thrower->isCarryingThrowable());
    w.send("throw");
    w.step(20.0f);
    w.thrower->hideTargetIndicator();
    EXPECT_NE(w.farmhand->heard.empty() ? "" : w.farmhand->heard.back(), "objectThrowed");
}

// One player, or a second slot with no actor: only the powers 200 and 0,
// the actor not turned. Two players: the thrower turns to the partner and
// aims from its hand at 200 above the partner.
TEST(ObjectThrower, LookAtPartner)
{
    for (int setUp = 0; setUp < 2; ++setUp)
    {
        ThrowWorld w;
        theMPGame.attachPlayer(w.farmhand.get(), nullptr);
        if (setUp == 1)
        {
            theMPGame.attachPlayer(nullptr, nullptr);
            theMPGame.numPlayers = 2;
        }
        EXPECT_EQ(w.send("lookAtPartner"), 1);
        EXPECT_FLOAT_EQ(w.thrower->_powerL, 200.0f) << setUp;
        EXPECT_FLOAT_EQ(w.thrower->_powerZ, 0.0f) << setUp;
        EXPECT_FLOAT_EQ(w.farmhand->localSRP.rotation.w, 1.0f) << setUp;
    }
    ThrowWorld w;
    eRef<Actor> partner = new Actor();
    ThrowWorld::place(partner.get(), ePoint3(300.0f, 0.0f, 0.0f));
    theMPGame.attachPlayer(w.farmhand.get(), nullptr);
    theMPGame.attachPlayer(partner.get(), nullptr);
    w.send("lookAtPartner");
    const ePoint3 facing = w.farmhand->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f);
    EXPECT_NEAR(w.thrower->_powerL, 280.0f, 1e-2f);
    EXPECT_NEAR(w.thrower->_powerZ, 100.0f, 1e-3f);
}
