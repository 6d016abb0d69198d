// The direction arrow: its turn towards a target in the own actor's frame,
// step by step in 16-bit angle units from the reset state, the look
// forward, the camera it is drawn with (the model's own or the default),
// a model without its turning part, and its draw proxy in the UI group when
// the gadget ends or dies.
#include "engine/core/Factory.h"
#include "engine/core/Quat.h"
#include "game/camera/Camera.h"
#include "game/screens/UIDirectionArrow.h"
#include "engine/render/DrawProxy.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"
#include "engine/ui/UIManager.h"

#include <cmath>
#include <vector>

namespace
{
// An arrow model: a pivot with the turning transform "+rot" and, when asked,
// a camera "Camera01" at (0, -500, 200) looking at a target at (0, 0, 50).
ePivot* arrowModel(bool camera, const char* rotName = "+rot")
{
    ePivot* root = new ePivot(eString("Direction_Arrow"), nullptr);
    new eTransform(eString(rotName), root);
    if (camera)
    {
        eCamera* cam = new eCamera();
        cam->setName(eString("Camera01"));
        cam->localSRP.position = ePoint3(0.0f, -500.0f, 200.0f);
        root->attachChild(cam, -1);
        eTransform* target = new eTransform(eString("Camera01.Target"), root);
        target->localSRP.position = ePoint3(0.0f, 0.0f, 50.0f);
        cam->setTarget(target);
    }
    return root;
}

struct Arrow : ::testing::Test
{
    eScene* previousScene = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Actor> hero = new Actor();
    eRef<Actor> goal = new Actor();
    eRef<eUIDirectionArrow> arrow = new eUIDirectionArrow();

    void SetUp() override
    {
        scene->setAsCurrent();
        hero->setName(eString("hero"));
        goal->setName(eString("goal"));
        scene->attachChild(hero.get(), -1);
        scene->attachChild(goal.get(), -1);
        theUIManager.begin(nullptr, nullptr);
        static bool cached = false;
        if (!cached)
        {
            cached = true;
            theFactory.addExternal("arrowtest/camera", arrowModel(true), &loadFxObjectProxy);
            theFactory.addExternal("arrowtest/plain", arrowModel(false), &loadFxObjectProxy);
            theFactory.addExternal("arrowtest/norot", arrowModel(false, "rot"), &loadFxObjectProxy);
        }
        arrow->fxName = "arrowtest/plain";
    }
    void TearDown() override
    {
        if (arrow)
            arrow->end(hero.get(), nullptr);
        theUIManager.end(nullptr, nullptr);
        eScene::currentScene = previousScene;
    }
    static void place(Actor* a, const eSRP& srp)
    {
        a->localSRP = srp;
        a->worldSRP = srp;
    }
    void start()
    {
        arrow->begin(hero.get(), nullptr);
        arrow->restart();
    }
    // The angle after each of n steps, in units.
    std::vector<int> turns(int n)
    {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
        {
            arrow->postUpdate();
            out.push_back(arrow->getCurrentUnits());
        }
        return out;
    }
};
} // namespace

// Half a turn is 32768.0 in single precision, -32768 in 16 bits: a target
// straight ahead is reached by decreasing units, 36 steps of 910 and a snap.
TEST_F(Arrow, ATargetAheadIsReachedIn36StepsAndASnap)
{
    // The hero turned a quarter about z and moved: "ahead" is his own +y.
    const eSRP heroSRP(eQuat(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), 16384, true)), ePoint3(300.0f, -200.0f, 0.0f),
                       1.0f);
    place(hero.get(), heroSRP);
    place(goal.get(), eSRP(eQuat::identityQuat, heroSRP * ePoint3(0.0f, 5000.0f, 0.0f), 1.0f));
    start();
    EXPECT_EQ(arrow->getCurrentUnits(), -32768);
    EXPECT_FLOAT_EQ(arrow->currentAngle, 3.14159265f);
    arrow->setTarget(goal.get());
    const std::vector<int> steps = turns(38);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(steps[i], 32768 - 910 * (i + 1)) << "step " << i + 1;
    EXPECT_EQ(steps[36], 0);
    EXPECT_EQ(steps[37], 0);
    EXPECT_EQ(arrow->currentAngle, 0.0f);
    // The turning part shows pi + the angle.
    const eQuat expected(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), 32768, true));
    const eQuat rot = arrow->getRotNode()->getLocalRot();
    EXPECT_NEAR(std::fabs(rot.x * expected.x + rot.y * expected.y + rot.z * expected.z + rot.w * expected.w), 1.0f,
                1e-6f);

    // Looking forward brings it back to pi the same way round.
    arrow->lookForward = true;
    const std::vector<int> back = turns(37);
    EXPECT_EQ(back[0], -910);
    EXPECT_EQ(back[36], -32768);
}

TEST_F(Arrow, TargetsBehindOrGoneGiveNoTurn)
{
    place(hero.get(), eSRP(eCtorIDENTITY));
    place(goal.get(), eSRP(eQuat::identityQuat, ePoint3(0.0f, -800.0f, 0.0f), 1.0f));
    start();
    arrow->setTarget(goal.get());
    EXPECT_EQ(turns(3), std::vector<int>(3, -32768));

    // To the right (desired 16384): the shorter arc from half a turn.
    place(goal.get(), eSRP(eQuat::identityQuat, ePoint3(800.0f, 0.0f, 0.0f), 1.0f));
    EXPECT_EQ(turns(1)[0], 32768 - 910);
    // A target that left the scene counts as none.
    scene->detachChild(goal.get());
    EXPECT_EQ(arrow->getTarget(), nullptr);
    EXPECT_EQ(turns(1)[0], -32768);
    arrow->restart();
    EXPECT_EQ(arrow->getTarget(), nullptr);
}

TEST_F(Arrow, TheModelsCameraOrTheDefaultOne)
{
    start();
    EXPECT_EQ(arrow->getModel()->getName(), eString("eUIDirectionArrow.root"));
    EXPECT_EQ(arrow->eye.x, 0.0f);
    EXPECT_EQ(arrow->eye.y, -1000.0f);
    EXPECT_EQ(arrow->eye.z, 300.0f);
    EXPECT_EQ(arrow->lookAt.x + arrow->lookAt.y + arrow->lookAt.z, 0.0f);
    EXPECT_EQ(arrow->fovY, 60.0f);
    arrow->end(hero.get(), nullptr);

    arrow = new eUIDirectionArrow();
    arrow->fxName = "arrowtest/camera";
    start();
    EXPECT_EQ(arrow->eye.y, -500.0f);
    EXPECT_EQ(arrow->eye.z, 200.0f);
    EXPECT_EQ(arrow->lookAt.z, 50.0f);
    eCamera probe;
    EXPECT_FLOAT_EQ(arrow->fovY, probe.getCurrentFovY() * 57.29578f);
    // Camera and target, childless, are taken out of the drawn model.
    eGroup* model = static_cast<eGroup*>(arrow->getModel());
    EXPECT_EQ(model->numChildren(), 1);
}

TEST_F(Arrow, AModelWithoutItsTurningPartIsFatal)
{
    arrow->fxName = "arrowtest/norot";
    EXPECT_NE(FATAL_TEXT(arrow->begin(hero.get(), nullptr)).find("eTransform '+rot' not found."), std::string::npos);
}

TEST_F(Arrow, TheProxyLeavesTheUIGroupWhenTheGadgetEndsOrDies)
{
    eGroup* group = theUIManager.getUIGroup(hero.get(), false);
    ASSERT_NE(group, nullptr);
    const int before = group->numChildren();
    start();
    ASSERT_EQ(group->numChildren(), before + 1);
    eDrawProxy* proxy = arrow->getDrawProxy();
    EXPECT_EQ(group->getIthChild(before), proxy);
    EXPECT_EQ(proxy->target, arrow.get());
    EXPECT_TRUE(proxy->ortho);
    arrow->end(hero.get(), nullptr);
    EXPECT_EQ(group->numChildren(), before);

    // Begun again, then destroyed without an end.
    start();
    EXPECT_EQ(group->numChildren(), before + 1);
    arrow = nullptr;
    EXPECT_EQ(group->numChildren(), before);
}
