// The calm-down panel's shake and pulsation, and the stroking hand that
// pins the rider's hand to a spline on the horse.
#include "engine/ui/UIScreenWorld.h"
#include "GroomingLayout.h"

#include "engine/core/MathFuncs.h"
#include "game/camera/ConstrainCtrl.h"
#include "game/care/HorseStroking.h"
#include "game/care/UICalmDown.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/ui/UIEffect.h"

#include <cmath>

namespace
{

// The "pulsator" effect sits inside the parallel effect "pulsate" and targets a node one level
// deeper than the one "show" blends.
std::string calmLayout()
{
    return layout(area("root", area("calm_down")),
                  blendEffect("show", "$._nodes[0]") +
                      "<item value=\"eUIParallelEffect\">" + prop("_name", "pulsate") +
                      "<property name=\"_effects\" type=\"objectRef[]\">" +
                      blendEffect("pulsator", "$._nodes[0]._nodes[0]") + "</property></item>");
}

// Builds the panel's actor from script text and begins it by hand. If the script gave no actor, c
// stays null, so tests check w.c before using it.
struct Calm : ScreenWorld
{
    eUICalmDown* c = nullptr;
    Calm()
        : ScreenWorld("actor Calm {\n  gadget eUICalmDown panel\n  prop panel.rootAssetFilename = \"ui/calm.exui\"\n}\n",
                      false)
    {
        // The layout must be on disc before begin(), since the panel's rootAssetFilename prop
        // names this file relative to the media folder.
        EXPECT_TRUE(writeTestFile(discGetRoot() + std::string("/media/ui/calm.exui"), calmLayout()));
        if (!actor)
            return;
        EXPECT_EQ(FATAL_TEXT(begin()), "<no fatal error>");
        c = gadget<eUICalmDown>();
    }
};

} // namespace

TEST(CalmDown, TheTargetStaysWithinZeroAndTheMaximum)
{
    Calm w;
    ASSERT_TRUE(w.c);
    ASSERT_TRUE(w.c->pulsator);
    // Pairs of the value asked for and the target expected: 25 is cut to 20, -3 is raised to 0,
    // and 7.5 lies in range and passes unchanged.
    const float cases[][2] = {{25.0f, 20.0f}, {-3.0f, 0.0f}, {7.5f, 7.5f}};
    for (const auto& k : cases)
    {
        w.c->setAmplitude(k[0]);
        EXPECT_EQ(w.c->updAmplitude, k[1]) << k[0];
    }
}

TEST(CalmDown, SettlingEasesTheShakeAndStopsThePulsation)
{
    Calm w;
    ASSERT_TRUE(w.c);
    w.c->showPanel(true);
    EXPECT_TRUE(w.c->pulsating);
    // The amplitude is written directly to start at 5 at once; setAmplitude() moves just the
    // target, which step() then approaches.
    w.c->amplitude = 5.0f;
    w.c->setAmplitude(0.0f);
    int updates = 0, stoppedAt = -1;
    // The cap of 1000 updates ends the loop if the amplitude never settles, so that the counts
    // below fail instead of the test hanging.
    while (w.c->amplitude >= 0.03f && updates < 1000)
    {
        w.c->step(1.0f);
        ++updates;
        if (!w.c->pulsating && stoppedAt < 0)
            stoppedAt = updates;
        // The shake follows the amplitude.
        EXPECT_LE(std::fabs(w.c->rotation), w.c->amplitude + 1e-6f);
    }
    // Each step leaves 95 % of the gap to 0, so after n updates the amplitude is 5 * 0.95^n: about
    // 0.031 after 99 and 0.0296 after 100.
    EXPECT_EQ(updates, 100); // 5 % of the gap each update
    // By the same formula the amplitude is about 1.54 after 23 updates and 1.46 after 24.
    EXPECT_EQ(stoppedAt, 24); // the first below 1.5
    // Each pulse lasts (1 + maximum - amplitude) frames.
    auto* pulse = static_cast<eUIEffectWithDuration*>(w.c->pulsator);
    // The pulsation stopped during the loop, so it is switched on again by hand. With amplitude
    // and target both at 10 the step eases nothing, and the duration is 1 + 20 - 10 = 11.
    w.c->pulsating = true;
    w.c->amplitude = w.c->updAmplitude = 10.0f;
    w.c->step(1.0f);
    EXPECT_NEAR(pulse->getDuration(), 11.0f, 1e-3f);
}

TEST(CalmDown, TheMinimumItselfNeitherStartsNorStops)
{
    Calm w;
    ASSERT_TRUE(w.c);
    w.c->showPanel(true);
    // Exactly at the minimum, step() has to leave the flag as it found it, whichever way it stood.
    // Both comparisons are therefore strict, and setting the target equal keeps the easing from
    // moving the amplitude off the limit.
    for (bool pulsing : {true, false})
    {
        w.c->pulsating = pulsing;
        w.c->amplitude = w.c->updAmplitude = w.c->minAmplitude;
        w.c->step(1.0f);
        EXPECT_EQ(w.c->pulsating, pulsing);
    }
    // Shown twice: the second call changes nothing.
    w.c->pulsating = false;
    // The flag was cleared by hand just before, so a second call that repeated the work of showing
    // would set it again.
    w.c->showPanel(true);
    EXPECT_FALSE(w.c->pulsating);
    w.c->showPanel(false);
    EXPECT_FALSE(w.c->shown);
    // Hiding also puts the phase clock back to zero.
    EXPECT_EQ(w.c->phaseClock, 0.0f);
}

namespace
{

// A rider with a hand goal and its parent, and a spline parent on a horse.
struct Stroke
{
    eRef<eScene> scene = new eScene();
    // Read before the constructor body makes the new scene current, so that the destructor can put
    // the earlier one back.
    eScene* kept = eScene::current();
    eRef<Actor> rider = new Actor();
    eRef<eTransform> horseBack = new eTransform();
    eRef<eHorseStroking> hand = new eHorseStroking();
    ePoint2 keptCursor = eInputManager::pad[0].cur.cursor;

    explicit Stroke(bool withGoalParent = true)
    {
        scene->setAsCurrent();
        rider->setName(eString("rider"));
        scene->attachChild(rider.get(), -1);
        eTransform* arm = new eTransform();
        // With the name "shoulder" the lookup of "arm_goal_parent" finds nothing, though the hand
        // goal itself is still there.
        arm->setName(eString(withGoalParent ? "arm_goal_parent" : "shoulder"));
        rider->attachChild(arm, -1);
        eTransform* goal = new eTransform();
        goal->setName(eString("hand_goal"));
        arm->attachChild(goal, -1);
        horseBack->setName(eString("back"));
        scene->attachChild(horseBack.get(), -1);
        // Both names have to be set before begin(), which looks up the goal parent and prints the
        // message if it is missing.
        hand->ikTargetName = eString("hand_goal");
        hand->ikGoalParentName = eString("arm_goal_parent");
        testing::internal::CaptureStdout();
        hand->begin(rider.get(), nullptr);
        output = testing::internal::GetCapturedStdout();
        hand->restart();
        hand->setSplineParent(horseBack.get());
    }
    ~Stroke()
    {
        // The pad's cursor and the current scene are global, so both are restored for the tests
        // that follow.
        eInputManager::pad[0].cur.cursor = keptCursor;
        eScene::currentScene = kept;
    }
    // A straight stroke from (0, 0, 100) to (90, 0, 100).
    static eSpline3D* line()
    {
        eSpline3D* s = new eSpline3D();
        // The handles at x = 30 and x = 60 divide the stroke into equal thirds and lie on it,
        // which keeps it straight.
        s->addKnot(ePoint3(0, 0, 100), ePoint3(0, 0, 100), ePoint3(30, 0, 100), eString("a"));
        s->addKnot(ePoint3(90, 0, 100), ePoint3(60, 0, 100), ePoint3(90, 0, 100), eString("b"));
        return s;
    }
    static void pointerY(float y) { eInputManager::pad[0].cur.cursor = ePoint2(0.5f, y); }
    std::string output;
};

} // namespace

TEST(HorseStroking, ThePointersHeightPicksThePlaceOnTheStroke)
{
    Stroke w;
    Stroke::pointerY(0.5f);
    // Halfway up, the height and its complement are both 0.5, so this checks the easing alone; the
    // two ends below fix the direction.
    EXPECT_FLOAT_EQ(w.hand->getSplineParameter(), ease(0.5f, 0.5f, 0.0f));
    w.hand->setInvertParameter(true);
    EXPECT_FLOAT_EQ(w.hand->getSplineParameter(), 1.0f - ease(0.5f, 0.5f, 0.0f));
    w.hand->setInvertParameter(false);
    Stroke::pointerY(1.0f); // the bottom of the screen: the stroke's start
    EXPECT_FLOAT_EQ(w.hand->getSplineParameter(), 0.0f);
    Stroke::pointerY(0.0f);
    EXPECT_FLOAT_EQ(w.hand->getSplineParameter(), 1.0f);
}

TEST(HorseStroking, TheHandFollowsUntilDeactivated)
{
    Stroke w;
    ASSERT_TRUE(w.hand->constraint);
    w.hand->setSpline(Stroke::line());
    // The second spline has to replace the first under the horse's back, so just one node of that
    // name may be found afterwards.
    w.hand->setSpline(Stroke::line());
    eArray<eNode*> found;
    collectNodesByNameAndType(found, w.horseBack.get(), eString("stroke_mocap_spline"), &eNode::_TypeInfo);
    EXPECT_EQ(found.count, 1);
    w.hand->setOffset(ePoint3(0, 0, 5));
    Stroke::pointerY(1.0f);
    w.hand->update(nullptr);
    EXPECT_NEAR(w.hand->constraint->_worldSRP.position.x, 0.0f, 1e-3f);
    // The spline's height of 100 plus the offset of 5.
    EXPECT_NEAR(w.hand->constraint->_worldSRP.position.z, 105.0f, 1e-3f);
    Stroke::pointerY(0.0f);
    w.hand->update(nullptr);
    EXPECT_NEAR(w.hand->constraint->_worldSRP.position.x, 90.0f, 1e-3f);
    // Frozen while deactivated.
    w.hand->deactivate();
    // The pointer is back at the start of the stroke, which would give x = 0; the constraint keeps
    // the 90 from the last active update.
    Stroke::pointerY(1.0f);
    w.hand->update(nullptr);
    EXPECT_NEAR(w.hand->constraint->_worldSRP.position.x, 90.0f, 1e-3f);
    w.hand->activate();
    // After activate() the next update takes up the pointer's present place, with no restart()
    // needed.
    w.hand->update(nullptr);
    EXPECT_NEAR(w.hand->constraint->_worldSRP.position.x, 0.0f, 1e-3f);
}

TEST(HorseStroking, AMissingGoalParentIsReportedAndNothingMoves)
{
    Stroke w(false);
    // The two parts of the message are searched for separately, so the text between them is left
    // open.
    EXPECT_NE(w.output.find("Transform "), std::string::npos) << w.output;
    EXPECT_NE(w.output.find("._ikGoalParentName = \"arm_goal_parent\" not found in 'avator'."), std::string::npos)
        << w.output;
    EXPECT_EQ(w.hand->constraint, nullptr);
    // There is no constraint to move here. The calls have no expectations of their own: the test
    // passes if they return.
    w.hand->setSpline(Stroke::line());
    w.hand->activate();
    w.hand->update(nullptr);
    w.hand->restart();
}
