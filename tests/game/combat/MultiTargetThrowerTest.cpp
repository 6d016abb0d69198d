// The multi-target thrower: the target cost and the two cone searches, the
// throw's message series with the power of the arrow, the throw timing,
// cannon picks with the cursor and the throws in their order, a target that
// leaves while chosen, replicated thrower indexes on a client, and the
// fatal configuration reports.
#include "engine/script/support/CompileSupport.h"

#include "engine/core/Factory.h"
#include "game/shell/GameApplication.h"
#include "game/net/ActorState.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Ortho.h"

#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/projectiles/MultiEggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/throwers/PowerArrowGadget.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// What reached an egg or the thrower's actor, in order; the target of
// "aim_to" and the floats beside.
struct Heard
{
    std::vector<std::string> names;
    std::vector<eRefCounter*> aims;
    float powerL = -1.0f;
};
Heard g_heard;

int record(eObject*, eMsg* msg)
{
    g_heard.names.push_back(msg->name.c_str());
    if (msg->equals("aim_to"))
        g_heard.aims.push_back(msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr);
    float f = 0.0f;
    if (msg->equals("powerL") && eGetMessageNumber(msg, f))
        g_heard.powerL = f;
    return 1;
}

std::string body(const std::string& extra, const std::string& bone)
{
    return "  gadget eEggsFactory eggs\n  prop eggs.meshName = \"?actor egg { }\"\n  prop eggs.maxEggs = 3\n"
           "  gadget eMultiTargetThrower thrower\n" +
           (bone.empty() ? std::string() : "  prop thrower.linkBoneName = \"" + bone + "\"\n") + extra;
}

// A thrower actor of script class cls at the origin facing -y with a hand
// bone (and a group "grp" beside it), and target actors placed round it,
// run as the application's frame loop runs them. The projection is the
// identity, so that a point's x and y are its place on the screen.
struct ThrowerWorld : ScriptActorWorld
{
    eGameApplication* app = new eGameApplication();
    eTransform* hand = nullptr;
    eRef<eObserver> camera = new eObserver();
    std::vector<std::unique_ptr<CompiledScript>> targets;
    eRef<Gadget> ear = new Gadget();
    float savedProjection[16];

    explicit ThrowerWorld(const std::string& extra, const char* cls = "Thrower", bool start = true,
                          const std::string& bone = "hand", bool withPool = true)
    {
        std::memcpy(savedProjection, g_observer._ProjectionMatrix, sizeof savedProjection);
        static const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(g_observer._ProjectionMatrix, id, sizeof id);
        scene->setAsCurrent();
        app->scene = scene.get();
        app->observer = camera.get();
        std::string lines = body(extra, bone);
        if (!withPool)
            lines = lines.substr(lines.find("  gadget eMultiTargetThrower"));
        if (!compileActor(std::string("actor ") + cls + " {\n" + lines + "}\n"))
            return;
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        hand = new eTransform(eString("hand"), actor);
        new eGroup(eString("grp"), actor);
        g_heard = Heard();
        if (start)
            begin();
    }
    ~ThrowerWorld()
    {
        for (auto& t : targets)
            if (t->actor)
            {
                t->actor->end();
                scene->detachChild(t->actor.get());
            }
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        theMPGame.setActiveViewport(eMPGame::SPLIT_SCREEN);
        theMPGame.isServer = false;
        theMPGame.detachAllPlayers();
        app->scene = nullptr;
        delete app;
        std::memcpy(g_observer._ProjectionMatrix, savedProjection, sizeof savedProjection);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            t += 1.0f / 30.0f;
            app->update(1.0f / 30.0f, t);
        }
    }
    int send(Gadget* g, const char* name)
    {
        eMsg m{eString(name)};
        return g->vhandler(&m);
    }
    eMultiTargetThrower* thrower() const { return gadget<eMultiTargetThrower>(); }
    eEggsFactory* eggs() const { return gadget<eEggsFactory>(); }
    // A target actor of script class cls at p, begun and enabled.
    eEggTarget* target(const ePoint3& p, const char* cls = "Crate")
    {
        targets.push_back(std::make_unique<CompiledScript>(std::string("actor ") + cls + " {\n  gadget eEggTarget t\n}\n"));
        Actor* a = targets.back()->actor.get();
        EXPECT_NE(a, nullptr);
        scene->attachChild(a, -1);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        a->begin();
        eEggTarget* t = nullptr;
        for (int i = 0; i < a->gadgets.length(); ++i)
            if (Gadget* g = a->gadgets[i].get(); g && g->instanceOf(&eEggTarget::_TypeInfo))
                t = static_cast<eEggTarget*>(g);
        t->enableTarget(true);
        return t;
    }
    void endTarget(eEggTarget* t) { t->getActor()->end(); }
    int status(const char* name) { return thrower()->getStatus(eString(name), nullptr); }
    void sendFloat(const char* name, float v)
    {
        eRefMsg m(eString(name), new eFloat(v));
        thrower()->vhandler(&m);
    }
    void listenOnEggs()
    {
        for (int i = 0; i < eggs()->eggs.length(); ++i)
            eggs()->getIthEgg(i)->addListener(ear.get(), &record, nullptr, nullptr);
    }
};
} // namespace

// Lower costs are better; the negative ones say why a target was rejected.
TEST(MultiTargetThrower, TargetCost)
{
    Actor a; // at the origin facing -y, eye at z 128
    a.worldSRP = eSRP(eCtorIDENTITY);
    const float nearDist = std::sqrt(50.0f * 50.0f + 100.0f * 100.0f + 100.0f * 100.0f);
    const float nearYaw = std::fabs(std::atan2(-100.0f, 50.0f) * 57.2958f + 90.0f);
    struct Case
    {
        ePoint3 p;
        float maxDist;
        float cost;
    } cases[] = {
        {ePoint3(0.0f, -1000.0f, 128.0f), 2000.0f, 100.0f},                  // straight ahead at eye height
        {ePoint3(50.0f, -100.0f, 228.0f), 2000.0f, nearYaw + 0.1f * nearDist}, // near the eye: elevation free
        {ePoint3(0.0f, -500.0f, 528.0f), 2000.0f, -4.0f},                     // too steep
        {ePoint3(0.0f, -1000.0f, 128.0f), 900.0f, -2.0f},                     // too far
        {ePoint3(0.0f, 1000.0f, 128.0f), 2000.0f, -3.0f},                     // behind
    };
    for (const Case& c : cases)
        EXPECT_NEAR(calculateTargetCost(&a, c.p, false, c.maxDist), c.cost, 1e-3f) << c.p.x << " " << c.p.y;
    EXPECT_EQ(calculateTargetCost(&a, ePoint3(0.0f, -100.0f, 0.0f), true, 2000.0f), -1.0f) << "no player camera";
}

// A network game searches the camera cone and never picks the thrower's
// partner; a local game's player cone can.
TEST(MultiTargetThrower, NetworkSearchSkipsPartners)
{
    ThrowerWorld w("", "Orvald");
    ASSERT_NE(w.thrower(), nullptr);
    eEggTarget* partner = w.target(ePoint3(0.0f, -500.0f, 128.0f), "Obrunt");
    eEggTarget* crate = w.target(ePoint3(0.0f, -900.0f, 128.0f));
    EXPECT_EQ(w.thrower()->getBestTarget(), partner) << "local: the nearer one";
    theMPGame.setActiveViewport(0);
    EXPECT_EQ(w.thrower()->getBestTarget(), crate) << "network: the partner is skipped";
    crate->enableTarget(false);
    EXPECT_EQ(w.thrower()->getBestTarget(), nullptr);
}

// "throw" waits for waitToThrowTime, then the carried egg hears its series;
// the power comes from the arrow's frames.
TEST(MultiTargetThrower, ThrowSendsTheSeriesWithArrowPower)
{
    ThrowerWorld w("  gadget ePowerArrowGadget arrow\n  prop thrower.powerArrowGadget = arrow\n"
                   "  prop thrower.waitToThrowTime = 5\n");
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    ePowerArrowGadget* arrow = w.gadget<ePowerArrowGadget>();
    ASSERT_EQ(t->powerArrowGadget, arrow);
    eEggTarget* crate = w.target(ePoint3(0.0f, -600.0f, 0.0f));
    w.listenOnEggs();

    w.send(t, "showAtBone");
    ASSERT_TRUE(t->carrying);
    Actor* egg = t->getEggToBeThrown();
    EXPECT_EQ(egg->getParent()->getParent(), w.hand) << "under the thrower's group at the bone";
    EXPECT_EQ(egg->throwerIndex, t->getThrowerSlot());
    EXPECT_EQ(egg->getOwner(), w.actor) << "the hold: the thrower's actor owns the egg";
    EXPECT_EQ(w.status("isCarryingEgg"), 1);

    w.send(arrow, "showPowerArrow");
    w.frames(45);
    w.send(arrow, "hidePowerArrow");
    EXPECT_FLOAT_EQ(arrow->timer, 45.0f);

    g_heard = Heard();
    w.send(t, "throw");
    EXPECT_EQ(w.status("canThrow"), 0);
    w.frames(4);
    EXPECT_EQ(w.status("canThrow"), 0) << "still waiting";
    EXPECT_TRUE(g_heard.names.empty());
    w.frames(1);
    EXPECT_EQ(w.status("canThrow"), 1);
    EXPECT_EQ(g_heard.names, std::vector<std::string>({"eagle", "orientation", "position", "aim_to", "powerL",
                                                       "powerZ", "numThrowedEgss", "startFly"}));
    EXPECT_FLOAT_EQ(g_heard.powerL, 3369.0f);
    ASSERT_EQ(g_heard.aims.size(), 1u);
    EXPECT_EQ(g_heard.aims[0], crate) << "the best target in the player cone";
    EXPECT_FALSE(t->carrying);
    EXPECT_EQ(t->getEggToBeThrown(), nullptr);
    EXPECT_EQ(t->lastThrownEgg, egg);
    EXPECT_EQ(w.status("areMyEggsReleased"), 0) << "the thrown egg is still out";
    w.eggs()->markEggAsFree(egg, true);
    EXPECT_EQ(w.status("areMyEggsReleased"), 1);
}

// The hold: the carried egg is owned by the thrower's actor and names the
// thrower's slot; both stay through the throw, and when the pool collects
// the hidden egg it names no thrower (-2) but keeps its owner, the actor
// that threw it. The pool's restart lets go of the owner, and so does the
// egg's own end; an owner that has ended reads as none.
TEST(MultiTargetThrower, HoldOwnsTheEggUntilReleased)
{
    ThrowerWorld w("  prop thrower.waitToThrowTime = 0\n  prop thrower.autoTargetSearching = false\n");
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    const int slot = t->getThrowerSlot();
    w.send(t, "showAtBone");
    eRef<Actor> egg = t->getEggToBeThrown();
    ASSERT_TRUE(egg);
    EXPECT_EQ(egg->getOwner(), w.actor);
    EXPECT_EQ(egg->throwerIndex, slot);

    w.send(t, "throw");
    w.frames(1);
    ASSERT_EQ(t->lastThrownEgg, egg.get());
    EXPECT_EQ(egg->getOwner(), w.actor) << "the thrower's actor still owns what it threw";
    EXPECT_EQ(egg->throwerIndex, slot);
    EXPECT_EQ(w.status("areMyEggsReleased"), 0);

    egg->setVisible(false);
    w.frames(1);
    EXPECT_EQ(egg->getParent(), nullptr) << "collected by the pool";
    EXPECT_EQ(egg->throwerIndex, -2);
    EXPECT_EQ(egg->getOwner(), w.actor);
    EXPECT_EQ(w.status("areMyEggsReleased"), 1);

    w.eggs()->restart();
    EXPECT_EQ(egg->getOwner(), nullptr);
    EXPECT_EQ(egg->throwerIndex, -2);

    // Held again, the egg ends: its owner goes with its session.
    w.send(t, "showAtBone");
    ASSERT_EQ(t->getEggToBeThrown(), egg.get());
    EXPECT_EQ(egg->getOwner(), w.actor);
    egg->end();
    EXPECT_EQ(egg->getOwner(), nullptr);
    egg->begin();

    // Held again, the thrower's actor ends (with its pool, which lets the
    // eggs go): the egg, kept alive here, names no owner that has ended.
    w.send(t, "showAtBone");
    eRef<Actor> other = t->getEggToBeThrown();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getOwner(), w.actor);
    w.actor->end();
    w.begun = false;
    EXPECT_EQ(other->getOwner(), nullptr);
}

// With autoShow a thrower may throw again only waitToShowTime frames after
// its last throw, and it takes the egg from the pool itself.
TEST(MultiTargetThrower, AutoShowWaitsBeforeTheNextThrow)
{
    ThrowerWorld w("  prop thrower.autoShow = true\n  prop thrower.waitToShowTime = 10\n"
                   "  prop thrower.waitToThrowTime = 0\n  prop thrower.autoTargetSearching = false\n");
    ASSERT_NE(w.thrower(), nullptr);
    w.listenOnEggs();
    w.frames(10);
    EXPECT_EQ(w.status("canThrow"), 1);
    w.send(w.thrower(), "throw");
    w.frames(1);
    EXPECT_EQ(std::count(g_heard.names.begin(), g_heard.names.end(), std::string("startFly")), 1);
    EXPECT_EQ(w.eggs()->getNumUsedEggs(), 1);
    w.frames(9);
    EXPECT_EQ(w.status("canThrow"), 0);
    w.frames(1);
    EXPECT_EQ(w.status("canThrow"), 1);
}

// Cursor picks: under 64 ortho units from a target's projection, at most
// ten; then the throws take the picks in order and tell while some remain.
TEST(MultiTargetThrower, CannonPicksAndThrowsInOrder)
{
    ThrowerWorld w("  prop thrower.findTargetUsing2DProjection = true\n  prop thrower.waitToThrowTime = 0\n"
                   "  prop thrower.autoShow = true\n  prop thrower.waitToShowTime = 0\n"
                   "  prop thrower.enableMultiTargetDisplay = true\n",
                   "Thrower", false);
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    new eGroup(eString("OrthoNode"), w.scene.get());
    // The frames' picture, in the resource cache.
    const eString frame("menu\\UserInterface\\cannonCursor_frame.tga");
    if (!theFactory.find(frame, &theFactory_loadBitmap))
    {
        eRef<eBitmap> b(new eBitmap(8, 8, eBitmap::RGBA8));
        b->clear(255, 255, 255, 255);
        theFactory.addExternal(frame, b.get(), &theFactory_loadBitmap);
    }
    w.begin();
    ASSERT_EQ(t->cursorFrames.length(), 10);
    // Targets on the identity projection: x and y are their screen place.
    eEggTarget* a = w.target(ePoint3(-0.5f, 0.0f, -120.0f));
    eEggTarget* b = w.target(ePoint3(0.0f, 0.3f, -120.0f));
    eEggTarget* c = w.target(ePoint3(0.5f, 0.0f, -120.0f));
    auto screenX = [](float x) { return ORTHO_W * 0.5f * (1.0f + x); };
    const float y0 = ORTHO_H * 0.5f;

    w.sendFloat("set2DCursorY", y0);
    w.sendFloat("set2DCursorX", screenX(-0.5f) + 64.0f);
    w.send(t, "tryToAcquireCannontarget");
    EXPECT_EQ(t->acquired.length(), 0) << "64 units away";
    w.sendFloat("set2DCursorX", screenX(-0.5f) + 63.0f);
    w.send(t, "tryToAcquireCannontarget");
    ASSERT_EQ(t->acquired.length(), 1);
    w.send(t, "tryToAcquireCannontarget");
    EXPECT_EQ(t->acquired.length(), 1) << "no target twice";
    w.sendFloat("set2DCursorX", screenX(0.5f));
    w.send(t, "tryToAcquireCannontarget");
    w.sendFloat("set2DCursorX", screenX(0.0f));
    w.sendFloat("set2DCursorY", ORTHO_H * 0.5f * (1.0f - 0.3f));
    w.send(t, "tryToAcquireCannontarget");
    ASSERT_EQ(t->acquired.length(), 3);

    // Ten picks at most: the eleventh is ignored.
    {
        eArray<eEggTarget*> saved = t->acquired;
        std::vector<eEggTarget*> more;
        for (int i = 0; i < 7; ++i)
            t->acquired.add(a); // stand-ins filling the list
        w.target(ePoint3(0.0f, -0.5f, -120.0f));
        w.sendFloat("set2DCursorY", ORTHO_H * 0.5f * 1.5f);
        w.send(t, "tryToAcquireCannontarget");
        EXPECT_EQ(t->acquired.length(), 10);
        t->acquired = saved;
    }

    // The frames mark the picks on the screen; a pick that leaves the
    // screen is dropped.
    w.frames(1);
    EXPECT_TRUE(t->cursorFrames[0]->isEnabled());
    EXPECT_NEAR(t->cursorFrames[0]->localSRP.position.x, screenX(-0.5f), 0.01f);
    EXPECT_TRUE(t->cursorFrames[2]->isEnabled());
    EXPECT_FALSE(t->cursorFrames[3]->isEnabled());
    eEggTarget* d = w.target(ePoint3(0.8f, 0.0f, -120.0f));
    t->acquired.add(d);
    d->getActor()->localSRP.position.x = d->getActor()->worldSRP.position.x = 3.0f;
    w.frames(1);
    ASSERT_EQ(t->acquired.length(), 3);
    EXPECT_FALSE(t->cursorFrames[3]->isEnabled());

    w.actor->addListener(w.ear.get(), &record, "thereAreStillTargets", nullptr);
    w.listenOnEggs();
    for (int i = 0; i < 3; ++i)
    {
        w.send(t, "throw");
        w.frames(1);
    }
    EXPECT_EQ(g_heard.aims, std::vector<eRefCounter*>({a, c, b}));
    EXPECT_EQ(std::count(g_heard.names.begin(), g_heard.names.end(), std::string("thereAreStillTargets")), 2);
}

// The target list shrinks by moving its last entry: a thrower whose target
// index falls off the list has no target; a target that ends leaves the
// acquired picks too.
TEST(MultiTargetThrower, LeavingTargetsLeaveNoDanglingChoice)
{
    ThrowerWorld w("");
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    // The camera looks along -y, as the thrower does.
    const float h = 0.785398f;
    w.camera->localSRP.rotation = eQuat(std::sin(h), 0.0f, 0.0f, std::cos(h));
    eEggTarget* first = w.target(ePoint3(0.0f, -1500.0f, 0.0f));
    eEggTarget* second = w.target(ePoint3(0.0f, -400.0f, 0.0f));
    w.send(t, "getNextTarget");
    ASSERT_TRUE(t->hasTarget);
    ASSERT_EQ(t->getCurrentTarget(), second);
    t->acquired.add(first);
    w.endTarget(first);
    EXPECT_EQ(t->acquired.length(), 0);
    EXPECT_EQ(t->getCurrentTarget(), nullptr) << "index 1 of a list of one";
    w.frames(1);
    EXPECT_FALSE(t->hasTarget);
    EXPECT_EQ(t->current, -1);
}

// On a client the server's thrower indexes arrive in the actors' records:
// the thrower named throws its own eggs and lets them go back to the pool;
// an index naming an actor its pool does not hold is reported and changes
// nothing, and an index naming no thrower is ignored.
TEST(MultiTargetThrower, ClientReplicatedIndexes)
{
    ThrowerWorld w("");
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    theMPGame.setActiveViewport(0);
    theMPGame.isServer = false;
    const int slot = t->getThrowerSlot();
    ASSERT_EQ(theActorThrowerMgr.throwers[slot], t);
    auto replicate = [](Actor* a, int index) {
        eActorState s;
        buildActorState(&s, a);
        s.throwerIndex = int16_t(index);
        unpackActorState(a, &s, AS_THROWER, false);
    };
    Actor* egg = w.eggs()->getIthEgg(1);
    replicate(egg, slot);
    EXPECT_EQ(w.eggs()->getNumUsedEggs(), 1);
    EXPECT_EQ(egg->throwerIndex, slot);
    EXPECT_EQ(egg->getOwner(), w.actor) << "the client's thrower takes hold too";
    EXPECT_EQ(t->lastThrownEgg, egg);

    Actor stranger;
    testing::internal::CaptureStdout();
    replicate(&stranger, slot);
    EXPECT_EQ(stranger.throwerIndex, -1);
    stranger.throwerIndex = short(slot);
    replicate(&stranger, -2);
    t->throwActor(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("throwActor(): actor <> not found in factory."), std::string::npos) << out;
    EXPECT_NE(out.find("detachActor(): actor <> not found in factory."), std::string::npos) << out;
    EXPECT_EQ(w.eggs()->getNumUsedEggs(), 1);
    replicate(w.eggs()->getIthEgg(2), 511); // no thrower there
    EXPECT_EQ(w.eggs()->getNumUsedEggs(), 1);

    replicate(egg, -2);
    EXPECT_EQ(egg->throwerIndex, -2);
    EXPECT_EQ(egg->getParent(), nullptr);
    EXPECT_EQ(w.eggs()->getNumUsedEggs(), 0);
}

// A thrower over a multi-egg factory: the server may have thrown from
// another member than the one this client has selected, and the client
// still throws the egg the server named.
TEST(MultiTargetThrower, ClientThrowsFromAnyMemberOfAMultiFactory)
{
    ThrowerWorld w("  gadget eEggsFactory stones\n  prop stones.meshName = \"?actor stone { }\"\n"
                   "  prop stones.maxEggs = 2\n  gadget eMultiEggsFactory weapons\n"
                   "  prop weapons.factory01 = eggs\n  prop weapons.factory02 = stones\n"
                   "  prop thrower.factory = weapons\n");
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    eMultiEggsFactory* weapons = w.gadget<eMultiEggsFactory>();
    ASSERT_NE(weapons, nullptr);
    ASSERT_EQ(t->getFactory(), weapons);
    ASSERT_EQ(weapons->getCurrent(), w.eggs());
    eEggsFactory* stones = weapons->_factories[1];
    ASSERT_NE(stones, nullptr);
    theMPGame.setActiveViewport(0);
    theMPGame.isServer = false;
    Actor* stone = stones->getIthEgg(0);
    eActorState s;
    buildActorState(&s, stone);
    s.throwerIndex = int16_t(t->getThrowerSlot());
    testing::internal::CaptureStdout();
    unpackActorState(stone, &s, AS_THROWER, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("not found in factory"), std::string::npos) << out;
    EXPECT_EQ(t->lastThrownEgg, stone);
    EXPECT_EQ(stone->throwerIndex, t->getThrowerSlot());
}

TEST(MultiTargetThrower, FatalConfigurationReports)
{
    struct Case
    {
        const char* lines;
        const char* bone;
        bool player;
        const char* text;
    } cases[] = {
        {"", "nothing", false, "thrower.linkBoneName: no bone named 'nothing'"},
        {"", "grp", false, "thrower.linkBoneName: bone 'grp' in not a eTransform"},
        {"", "", false, "property 'thrower.linkBoneName' should be specified"},
        {"  prop thrower.enableMultiTargetDisplay = true\n", "hand", false, "Cannot find ortho node !"},
        {"  prop thrower.gunXformName = \"gun\"\n", "hand", true, "Cannot find child under the observer gun"},
        {"  prop thrower.gunXformName = \"sight\"\n", "hand", true, "Need ePadGadget..."},
        {"  prop thrower.useOrientationFromCamera = true\n", "hand", false, "useOrientationFromCamera: actor"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ThrowerWorld w(c.lines, "Thrower", false, c.bone);
        ASSERT_NE(w.actor, nullptr);
        new eTransform(eString("sight"), w.camera.get());
        if (c.player)
            theMPGame.attachPlayer(w.actor, w.camera.get());
        const std::string text = FATAL_TEXT(w.begin());
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
    {
        ThrowerWorld w("", "Thrower", false, "hand", false);
        ASSERT_NE(w.actor, nullptr);
        EXPECT_EQ(FATAL_TEXT(w.begin()), "gadget eMultiTargetThrower needs eEggsFactory in actor tester");
    }
    {
        // A thrower kept in reserve has no pool to ask.
        ThrowerWorld w("", "Thrower", false);
        ASSERT_NE(w.thrower(), nullptr);
        w.thrower()->reserve = true;
        w.begin();
        EXPECT_EQ(FATAL_TEXT(w.status("areMyEggsReleased")), " No eggs factory in MutitargetThrower in Actor tester");
    }
}

// The sight hangs under the thrower's switch of the scene and follows the
// current target after each update, hidden when the target is out of reach
// or gone; end takes it and the post-update call away.
TEST(MultiTargetThrower, SightFollowsTheCurrentTarget)
{
    const eString model("thrower_sight.ar");
    if (!theFactory.find(model, &loadFxObjectProxy))
    {
        eRef<eGroup> g = new eGroup(eString("sightModel"), nullptr);
        theFactory.addExternal(model, g.get(), &loadFxObjectProxy);
    }
    ThrowerWorld w("  prop thrower.sightArName = \"thrower_sight.ar\"\n  prop thrower.maxTargetingDist = 1000\n");
    eMultiTargetThrower* t = w.thrower();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->sight, nullptr);
    EXPECT_EQ(std::string(t->sight->getName().c_str()), "tester_sight");
    EXPECT_EQ(std::string(t->sight->getParent()->getName().c_str()), "#eMultiTargetThrower_staticSwitchthrower");
    EXPECT_FALSE(t->sight->isVisible());
    // The camera looks along -y, as the thrower does.
    const float h = 0.785398f;
    w.camera->localSRP.rotation = eQuat(std::sin(h), 0.0f, 0.0f, std::cos(h));
    eEggTarget* crate = w.target(ePoint3(0.0f, -400.0f, 0.0f));
    w.send(t, "getNextTarget");
    ASSERT_TRUE(t->hasTarget);
    w.frames(1);
    EXPECT_TRUE(t->sight->isVisible());
    EXPECT_TRUE(t->sight->isEnabled());
    EXPECT_FLOAT_EQ(t->sight->localSRP.position.y, crate->getTargetPos().y);
    crate->getActor()->localSRP.position.y = crate->getActor()->worldSRP.position.y = -1200.0f;
    w.frames(1);
    EXPECT_FALSE(t->sight->isVisible()) << "beyond maxTargetingDist";
    w.send(t, "discardTarget");
    EXPECT_FALSE(t->hasTarget);
    eRef<eTransform> sight = t->sight;
    w.actor->end();
    w.begun = false;
    EXPECT_EQ(sight->getParent(), nullptr);
    for (int i = 0; i < w.app->postUpdateCallbacks.length(); ++i)
        EXPECT_NE(w.app->postUpdateCallbacks[i], static_cast<ePostUpdateCallback*>(t));
}

// The "factory" property names the pool; without it the first one declared.
TEST(MultiTargetThrower, FactoryPropertyChoosesThePool)
{
    for (const bool named : {false, true})
    {
        ThrowerWorld w(std::string("  gadget eEggsNotStatic spare\n  prop spare.meshName = \"?actor egg { }\"\n") +
                       (named ? "  prop thrower.factory = spare\n" : ""));
        ASSERT_NE(w.thrower(), nullptr);
        eEggsFactory* spare = nullptr;
        for (int i = 0; i < w.actor->gadgets.length(); ++i)
            if (Gadget* g = w.actor->gadgets[i].get(); g && g->getName() == "spare")
                spare = static_cast<eEggsFactory*>(g);
        EXPECT_EQ(w.thrower()->getFactory() == spare, named);
        w.send(w.thrower(), "showAtBone");
        EXPECT_EQ(spare->getNumUsedEggs(), named ? 1 : 0);
    }
}
