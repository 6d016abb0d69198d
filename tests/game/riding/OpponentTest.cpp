// The race opponent: checkpoints in byte-wise name order, the stick it
// writes for a target aside or ahead, passing a checkpoint just under 750
// horizontally, the finished state, braking only for a crossing horse nearer
// to the checkpoint, and opponents that end one at a time.
#include "engine/script/support/CompileSupport.h"

#include "engine/anim/Animate.h"
#include "engine/core/Msg.h"
#include "game/riding/HorseAccessControl.h"
#include "game/riding/HorseOpponent.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
const char* const kOpponent = "actor Rival {\n"
                              "  gadget eHorseAccessControl ac\n"
                              "  gadget eHorseOpponent opp\n"
                              "}\n";

int theFinished = 0;

int countFinished(eObject*, eMsg* msg)
{
    if (msg->equals("finished"))
        ++theFinished;
    return -1;
}

// An opponent at the origin facing -y (its identity rotation), a "$hero"
// node far away, and checkpoints placed by the test.
struct Race : ScriptActorWorld
{
    eTransform* hero = nullptr;
    eAnimate clock;

    explicit Race(bool withHero = true, const char* source = kOpponent, bool start = true)
    {
        theFinished = 0;
        eHorseOpponent::_horses.clear();
        if (withHero)
            hero = node("$hero", ePoint3(100000.0f, 0.0f, 0.0f));
        if (!compileActor(source))
            return;
        actor->worldSRP = eSRP(eCtorIDENTITY);
        actor->addListener(nullptr, countFinished, nullptr, nullptr);
        if (start)
            begin();
        clock.setDelta(1.0f);
    }
    eTransform* node(const char* name, const ePoint3& at)
    {
        eTransform* t = new eTransform();
        t->setName(eString(name));
        t->worldSRP = eSRP(eCtorIDENTITY);
        t->worldSRP.position = at;
        scene->attachChild(t, -1);
        return t;
    }
    eHorseOpponent* opp() const { return gadget<eHorseOpponent>(); }
    eHorseAccessControl* ac() const { return gadget<eHorseAccessControl>(); }
    void moveTo(const ePoint3& p) { actor->worldSRP.position = p; }
    void update() { opp()->update(&clock); }
};

std::string names(const eArray<eNode*>& a)
{
    std::string s;
    for (int i = 0; i < a.count; ++i)
        s += (s.empty() ? "" : " ") + std::string(a[i]->getName().c_str());
    return s;
}
} // namespace

TEST(Opponent, CheckpointsAreRiddenInByteWiseNameOrder)
{
    Race r;
    ASSERT_TRUE(r.opp());
    for (int i = 1; i <= 10; ++i)
        r.node(("cp" + std::to_string(i)).c_str(), ePoint3(float(i) * 5000.0f, 0.0f, 0.0f));
    r.node("gate", ePoint3(0.0f));
    r.node("Cp0", ePoint3(0.0f)); // case counts in the order, not in the prefix
    r.opp()->currentCheckpoint = 4;
    r.opp()->collectCheckpoints(eString("CP"));
    EXPECT_EQ(names(r.opp()->checkpoints), "Cp0 cp1 cp10 cp2 cp3 cp4 cp5 cp6 cp7 cp8 cp9");
    EXPECT_EQ(r.opp()->getCurrentCheckpoint(), 0);
}

TEST(Opponent, SteeringFollowsTheAngleToTheTarget)
{
    // Facing -y; a target d degrees towards +x is to the horse's left in
    // its own terms and asks for a negative stick.
    struct Case
    {
        float degrees;
        float stick;
    } cases[] = {{45.0f, -1.0f}, {-45.0f, 1.0f}, {15.0f, -0.25f}, {-15.0f, 0.25f}, {0.0f, 0.0f}, {170.0f, -1.0f}};
    for (const Case& c : cases)
    {
        Race r;
        ASSERT_TRUE(r.opp());
        const float a = -1.5707963f + c.degrees * 3.14159265f / 180.0f;
        r.node("cp1", ePoint3(10000.0f * std::cos(a), 10000.0f * std::sin(a), 0.0f));
        r.opp()->collectCheckpoints(eString("cp"));
        r.update();
        EXPECT_NEAR(r.ac()->stick.x, c.stick, 1e-3f) << c.degrees;
        EXPECT_FALSE(r.ac()->brakeRequested) << c.degrees;
    }
}

TEST(Opponent, ACheckpointIsPassedJustUnder750Horizontally)
{
    struct Case
    {
        float x;
        int next; // 0: no next checkpoint
        int expected;
    } cases[] = {{749.9f, 0, 1}, {750.0f, 0, 0}, {760.0f, 0, 0},
                 // with a next checkpoint behind the horse, being nearer to
                 // it than the target is counts as passing
                 {760.0f, 1, 1}};
    for (const Case& c : cases)
    {
        Race r;
        ASSERT_TRUE(r.opp());
        r.node("cp1", ePoint3(c.x, 0.0f, 4000.0f)); // the height does not count
        if (c.next)
            r.node("cp2", ePoint3(-100.0f, 0.0f, 0.0f));
        r.opp()->collectCheckpoints(eString("cp"));
        r.update();
        EXPECT_EQ(r.opp()->getCurrentCheckpoint(), c.expected) << c.x << " " << c.next;
    }
}

TEST(Opponent, AfterTheLastCheckpointItBrakesAndFinishesOnEveryUpdate)
{
    Race r;
    ASSERT_TRUE(r.opp());
    r.opp()->collectCheckpoints(eString("nothing"));
    for (int i = 0; i < 3; ++i)
        r.update();
    EXPECT_EQ(theFinished, 3);
    EXPECT_TRUE(r.ac()->brakeRequested);
    EXPECT_NEAR(r.ac()->stick.y, 1.0f - 3.0f / 60.0f, 1e-5f);
    EXPECT_EQ(r.opp()->getCurrentCheckpoint(), 0);

    r.node("cp1", ePoint3(100.0f, 0.0f, 0.0f));
    r.opp()->collectCheckpoints(eString("cp"));
    r.update(); // passes it
    EXPECT_EQ(theFinished, 3);
    r.update();
    EXPECT_EQ(theFinished, 4);
    EXPECT_EQ(r.opp()->getCurrentCheckpoint(), 1);
    r.opp()->startRace();
    EXPECT_EQ(r.opp()->finishTime, 0.0f);
}

TEST(Opponent, BrakesOnlyForACrossingHorseNearerToTheCheckpoint)
{
    struct Case
    {
        const char* what;
        ePoint3 hero;
        float checkpointY;
        bool brake;
    } cases[] = {{"in the path, nearer", ePoint3(20.0f, -250.0f, 0.0f), -5000.0f, true},
                 {"in the path, farther", ePoint3(20.0f, -250.0f, 0.0f), 5000.0f, false},
                 {"beside the path", ePoint3(2000.0f, -250.0f, 0.0f), -5000.0f, false}};
    for (const Case& c : cases)
    {
        Race r;
        ASSERT_TRUE(r.opp());
        r.hero->worldSRP.position = c.hero;
        r.node("cp1", ePoint3(0.0f, c.checkpointY, 0.0f));
        r.opp()->collectCheckpoints(eString("cp"));
        r.update(); // records the positions
        r.moveTo(ePoint3(0.0f, -10.0f, 0.0f));
        r.update(); // 10 a frame towards -y: the wedge reaches 300 ahead
        EXPECT_EQ(r.ac()->brakeRequested, c.brake) << c.what;
    }
}

TEST(Opponent, OpponentsEndOneAtATimeAndSkipWithoutHeroOrAccessControl)
{
    Race r;
    ASSERT_TRUE(r.opp());
    CompiledScript second(kOpponent);
    ASSERT_TRUE(second.actor);
    r.scene->attachChild(second.actor.get(), -1);
    second.actor->worldSRP = eSRP(eCtorIDENTITY);
    second.actor->begin();
    ASSERT_EQ(eHorseOpponent::_horses.size(), 3u);

    r.actor->end();
    r.begun = false;
    ASSERT_EQ(eHorseOpponent::_horses.size(), 2u);
    eHorseOpponent* other = nullptr;
    for (int i = 0; i < second.actor->gadgets.length(); ++i)
        if (Gadget* g = second.actor->gadgets[i].get(); g && g->instanceOf(&eHorseOpponent::_TypeInfo))
            other = static_cast<eHorseOpponent*>(g);
    ASSERT_TRUE(other);
    other->update(&r.clock); // still finds its own entry and the hero
    EXPECT_TRUE(other->accessControl->brakeRequested);
    second.actor->end();
    r.scene->detachChild(second.actor.get());
    EXPECT_TRUE(eHorseOpponent::_horses.empty());

    // The script compiler captures output itself: compile first, then
    // catch the warnings of begin.
    Race lonely(false, kOpponent, false);
    Race bare(true, "actor Rival {\n  gadget eHorseOpponent opp\n}\n", false);
    ASSERT_TRUE(lonely.opp() && bare.opp());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    eHorseOpponent::_horses.clear();
    lonely.scene->setAsCurrent();
    lonely.begin();
    lonely.update();
    std::string out = testing::internal::GetCapturedStdout();
    out += testing::internal::GetCapturedStderr();
    EXPECT_FALSE(lonely.ac()->brakeRequested);
    lonely.actor->end();
    lonely.begun = false;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bare.scene->setAsCurrent();
    bare.begin();
    bare.update();
    out += testing::internal::GetCapturedStdout();
    out += testing::internal::GetCapturedStderr();
    EXPECT_EQ(theFinished, 0);
    EXPECT_NE(out.find("$hero"), std::string::npos) << out;
    EXPECT_NE(out.find("eHorseAccessControl"), std::string::npos) << out;
}
