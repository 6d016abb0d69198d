// The training stars: the row laid along the spline, taking stars in order
// or in any order with the skipped ones taken silently, the speed verdicts
// and the end-of-row events, the window of visible stars fading in, and the
// refusals (missing spline or status, bad counts, a bad index from a
// script).
#include "engine/script/support/CompileSupport.h"

#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/riding/StarsManager.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace
{
std::string theLog;

int logMessage(eObject* self, eMsg* msg)
{
    static const std::set<std::string> kTold = {"activated", "eat", "wasEatenWithCorrectSpeed",
                                                 "wasEatenWithIncorrectSpeed", "forceMeFirst", "perfect",
                                                 "notPerfect", "allCollected", "faster", "slower"};
    const std::string name = msg->name.c_str();
    if (!kTold.count(name))
        return -1;
    std::string who = static_cast<eNode*>(self)->getName().c_str();
    if (who.rfind("star_", 0) == 0)
        who = who.substr(5, who.find('_', 5) - 5); // the star's index
    theLog += (theLog.empty() ? "" : " ") + who + ":" + name;
    return -1;
}

const char* const kStar = "actor Star {\n  gadget eStarsManagerStatus status\n}\n";

// A course actor with its stars manager over a straight "+training1" of
// 1000 units along +x (a star every 100 units for ten stars) and a hero the
// test moves by hand.
struct Training : ScriptActorWorld
{
    std::unique_ptr<CompiledScript> star;
    std::unique_ptr<eGameApplication> app;
    eRef<Actor> hero = new Actor();

    explicit Training(const std::string& props, const char* starSource = kStar, bool withSpline = true)
    {
        theLog.clear();
        star = std::make_unique<CompiledScript>(starSource);
        cacheScript(eString("gpObjects\\star\\_scripts\\star.def"), star->script.get());
        app = std::make_unique<eGameApplication>();
        // The application starts with an empty scene of its own, which
        // became the current one: the course lives in the world's scene.
        scene->setAsCurrent();
        app->setHero(hero.get());
        hero->worldSRP.position = ePoint3(0.0f, 5000.0f, 0.0f);
        if (withSpline)
        {
            eBezierSplineNode* node = new eBezierSplineNode();
            node->setName(eString("+training1"));
            eSpline3D* c = new eSpline3D();
            for (int i = 0; i <= 2; ++i)
            {
                const ePoint3 at(500.0f * float(i), 0.0f, 0.0f);
                c->addKnot(at, at - ePoint3(500.0f / 3.0f, 0.0f, 0.0f), at + ePoint3(500.0f / 3.0f, 0.0f, 0.0f),
                           eString("k"));
            }
            node->addSpline(c);
            scene->attachChild(node, -1);
        }
        if (!compileActor("actor Course {\n  gadget eStarsManager stars\n  prop stars.actorName = \"star\"\n" +
                          props + "}\n"))
            return;
        actor->setName(eString("course"));
        actor->addListener(actor, logMessage, nullptr, nullptr);
    }
    // The factory hands the first star out as its cached copy: the next
    // test must not meet this one's.
    ~Training() { theFactory.purge(); }
    // Begins the course, lays the row out and listens to the stars.
    void start()
    {
        begin();
        for (int i = 0; i < mgr()->stars.length(); ++i)
            mgr()->stars[i]->addListener(mgr()->stars[i].get(), logMessage, nullptr, nullptr);
        mgr()->activate();
    }
    eStarsManager* mgr() const { return gadget<eStarsManager>(); }
    eStarsManagerStatus* status(int i) const { return mgr()->statuses[i]; }
    // The hero at star i (or anywhere), then one frame.
    void rideTo(const ePoint3& p)
    {
        hero->worldSRP.position = p;
        step(1, 1.0f);
    }
    void rideThrough(int i) { rideTo(mgr()->stars[i]->worldSRP.position + ePoint3(0.0f, 60.0f, 0.0f)); }
    std::string log()
    {
        std::string s = theLog;
        theLog.clear();
        return s;
    }
};
} // namespace

TEST(Stars, TheRowIsLaidEvenlyAlongTheSpline)
{
    Training w("  prop stars.maxStarsVisible = 4\n");
    ASSERT_TRUE(w.mgr());
    w.start();
    eStarsManager* m = w.mgr();
    ASSERT_EQ(m->stars.length(), 10);
    eGroup* group = m->group.get();
    ASSERT_TRUE(group);
    EXPECT_EQ(std::string(group->getName().c_str()).rfind("_starsGroupCounter_", 0), 0u);
    EXPECT_TRUE(group->isEnabled());
    for (int i = 0; i < 10; ++i)
    {
        Actor* s = m->stars[i].get();
        EXPECT_EQ(s->getName(), eString(("star_" + std::to_string(i) + "_+training1").c_str()));
        EXPECT_EQ(s->getParent(), group);
        EXPECT_NEAR(s->worldSRP.position.x, 100.0f * float(i + 1), 1.0f) << i;
        EXPECT_NEAR(s->worldSRP.position.y, 0.0f, 1e-3f);
        EXPECT_EQ(s->getInitialPos().x, s->worldSRP.position.x);
        EXPECT_EQ(s->getAlpha(), i < 4 ? 1.0f : 0.0f) << i;
        // Only the current star may be taken in an ordered row.
        EXPECT_EQ(w.status(i)->canBeEaten, i == 0) << i;
        EXPECT_EQ(w.status(i)->firstStar, i == 0) << i;
    }
    // Heading +x: the yaw is a quarter turn, stored half a turn on.
    EXPECT_NEAR(std::fabs(m->stars[0]->worldSRP.rotation.z), 0.7071f, 1e-3f);
    EXPECT_NEAR(std::fabs(m->stars[0]->worldSRP.rotation.w), 0.7071f, 1e-3f);
    EXPECT_EQ(w.log().substr(0, 22), "0:activated 1:activate");
    EXPECT_EQ(m->currentStar, 0);

    m->deactivate();
    EXPECT_FALSE(group->isEnabled());
    w.rideThrough(0);
    EXPECT_EQ(w.log(), ""); // a row switched off takes nothing
}

TEST(Stars, AnOrderedRowTakesOnlyTheCurrentStarAndJudgesTheSpeed)
{
    Training w("");
    ASSERT_TRUE(w.mgr());
    w.start();
    w.log();
    // Verdicts the stars' scripts would have set.
    for (int i = 0; i < 10; ++i)
        w.status(i)->correctSpeed = true;
    w.status(1)->correctSpeed = false;
    w.status(1)->speedDiff = -3.0f;
    w.status(2)->correctSpeed = false;
    w.status(2)->speedDiff = 2.7f;
    w.status(3)->correctSpeed = false;
    w.status(3)->speedDiff = 0.4f; // truncates to no verdict
    w.status(4)->speedDiff = -9.0f; // ignored: the speed was right

    w.rideThrough(3);
    EXPECT_EQ(w.log(), "");
    w.rideThrough(0);
    EXPECT_EQ(w.log(), "0:wasEatenWithCorrectSpeed 1:forceMeFirst");
    EXPECT_FALSE(w.mgr()->stars[0]->isVisible());
    EXPECT_EQ(w.mgr()->currentStar, 1);
    w.rideThrough(1);
    EXPECT_EQ(w.log(), "1:wasEatenWithIncorrectSpeed 2:forceMeFirst course:faster");
    w.rideThrough(2);
    EXPECT_EQ(w.log(), "2:wasEatenWithIncorrectSpeed 3:forceMeFirst course:slower");
    w.rideThrough(3);
    EXPECT_EQ(w.log(), "3:wasEatenWithIncorrectSpeed 4:forceMeFirst");
    w.rideThrough(4);
    EXPECT_EQ(w.log(), "4:wasEatenWithCorrectSpeed 5:forceMeFirst");
    for (int i = 5; i < 9; ++i)
        w.rideThrough(i);
    w.log();
    w.rideThrough(9);
    EXPECT_EQ(w.log(), "9:wasEatenWithCorrectSpeed course:notPerfect course:allCollected");
    EXPECT_EQ(w.mgr()->currentStar, -1);
    EXPECT_EQ(w.mgr()->getNumCorrectStars(), 7);
    EXPECT_EQ(w.mgr()->getNumIncorrectStars(), 3);
    // The run is over: nothing more happens.
    w.rideThrough(9);
    EXPECT_EQ(w.log(), "");
}

TEST(Stars, AFullRowAtTheRightSpeedIsPerfect)
{
    Training w("  prop stars.numStars = 3\n");
    ASSERT_TRUE(w.mgr());
    w.start();
    w.log();
    for (int i = 0; i < 3; ++i)
        w.status(i)->correctSpeed = true;
    for (int i = 0; i < 3; ++i)
        w.rideThrough(i);
    EXPECT_EQ(w.log(), "0:wasEatenWithCorrectSpeed 1:forceMeFirst 1:wasEatenWithCorrectSpeed 2:forceMeFirst "
                       "2:wasEatenWithCorrectSpeed course:perfect course:allCollected");
}

TEST(Stars, AnyOrderWithAutoEatTakesTheSkippedStarsSilently)
{
    Training w("  prop stars.constrainOrder = false\n");
    ASSERT_TRUE(w.mgr());
    w.start();
    w.log();
    for (int i = 0; i < 10; ++i)
        w.status(i)->correctSpeed = true;
    w.rideThrough(5);
    EXPECT_EQ(w.log(), "5:wasEatenWithCorrectSpeed 0:eat 1:eat 2:eat 3:eat 4:eat 6:forceMeFirst");
    EXPECT_EQ(w.mgr()->nextToEat, 6);
    EXPECT_EQ(w.mgr()->getNumCorrectStars() + w.mgr()->getNumIncorrectStars(), 1);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(w.mgr()->stars[i]->isVisible()) << i;
        EXPECT_FALSE(w.status(i)->canBeEaten) << i;
    }
    w.rideThrough(2); // already taken on the way
    EXPECT_EQ(w.log(), "");
    for (int i = 6; i < 9; ++i)
        w.rideThrough(i);
    w.log();
    w.rideThrough(9);
    // Complete by position, not perfect: five stars never counted.
    EXPECT_EQ(w.log(), "9:wasEatenWithCorrectSpeed course:notPerfect course:allCollected");
}

TEST(Stars, WithoutAutoEatTheRowEndsWhenEveryStarWasTaken)
{
    Training w("  prop stars.constrainOrder = false\n  prop stars.autoEat = false\n  prop stars.numStars = 3\n");
    ASSERT_TRUE(w.mgr());
    w.start();
    w.log();
    w.rideThrough(1);
    EXPECT_EQ(w.log(), "1:wasEatenWithIncorrectSpeed 0:forceMeFirst");
    EXPECT_EQ(w.mgr()->nextToEat, 0);
    w.rideThrough(0);
    EXPECT_EQ(w.log(), "0:wasEatenWithIncorrectSpeed 2:forceMeFirst");
    EXPECT_EQ(w.mgr()->nextToEat, 2);
    w.rideThrough(2);
    EXPECT_EQ(w.log(), "2:wasEatenWithIncorrectSpeed course:notPerfect course:allCollected");
}

TEST(Stars, StarsBeyondTheWindowCannotBeTakenAndFadeInAsItMoves)
{
    Training w("  prop stars.constrainOrder = false\n  prop stars.maxStarsVisible = 2\n");
    ASSERT_TRUE(w.mgr());
    w.start();
    w.log();
    w.rideThrough(3); // alpha 0: not there yet
    EXPECT_EQ(w.log(), "");
    EXPECT_EQ(w.mgr()->nextToEat, 0);
    w.rideThrough(0);
    eStarsManagerStatus* third = w.status(2);
    EXPECT_TRUE(third->fading);
    EXPECT_FALSE(w.status(3)->fading);
    w.rideTo(ePoint3(0.0f, 5000.0f, 0.0f));
    for (int f = 0; f < 14; ++f)
        w.rideTo(ePoint3(0.0f, 5000.0f, 0.0f));
    // Fifteen frames of a thirty-frame fade.
    EXPECT_NEAR(w.mgr()->stars[2]->getAlpha(), 0.5f, 0.04f);
    EXPECT_TRUE(third->fading);
    for (int f = 0; f < 20; ++f)
        w.rideTo(ePoint3(0.0f, 5000.0f, 0.0f));
    EXPECT_EQ(w.mgr()->stars[2]->getAlpha(), 1.0f);
    EXPECT_FALSE(third->fading);
}

TEST(Stars, RefusalsAreClearAndNeverFaultAnIndex)
{
    {
        Training w("", kStar, false);
        ASSERT_TRUE(w.actor);
        const std::string text = FATAL_TEXT(w.actor->begin());
        EXPECT_EQ(text.rfind("Node |+training1| not found on the scene ", 0), 0u) << text;
    }
    {
        Training w("", "actor Star {\n}\n");
        ASSERT_TRUE(w.mgr());
        const std::string text = FATAL_TEXT(w.begin());
        EXPECT_EQ(text.rfind("All actors connected to the starsManager should have eStarsManagerStatus !!!", 0), 0u)
            << text;
    }
    {
        // An empty row and an instant fade are refused and clamped.
        Training w("  prop stars.numStars = 0\n  prop stars.blendTime = 0.0\n  prop stars.constrainOrder = false\n"
                   "  prop stars.maxStarsVisible = 0\n");
        ASSERT_TRUE(w.mgr());
        w.start();
        EXPECT_EQ(w.mgr()->stars.length(), 1);
        w.mgr()->eatStar(-1);
        w.mgr()->eatStar(1);
        w.mgr()->eatStar(0x7FFFFFFF);
        EXPECT_TRUE(w.mgr()->stars[0]->isVisible());
        // The lone star starts unseen and fades in over the clamped frame.
        w.status(0)->fading = true;
        w.rideTo(ePoint3(0.0f, 5000.0f, 0.0f));
        w.rideTo(ePoint3(0.0f, 5000.0f, 0.0f));
        EXPECT_EQ(w.mgr()->stars[0]->getAlpha(), 1.0f);
        w.log();
        w.mgr()->eatStar(0);
        EXPECT_EQ(w.log(), "0:eat");
        EXPECT_FALSE(w.mgr()->stars[0]->isVisible());
    }
}
