// The horse and rider staged inside the menus: the proxy's place in the UI
// group and its removal, the activation delay, the figures' headings and the
// hero as a third figure.
#include "CustomFixture.h"

#include "engine/core/Factory.h"
#include "game/custom/HorseAndRiderOnOrtho.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawProxy.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIManager.h"

#include <cmath>

namespace
{

struct Stage : ::testing::Test
{
    eScene* previousScene = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Actor> owner = new Actor();
    eRef<eHorseAndRiderOnOrtho> stage = new eHorseAndRiderOnOrtho();

    void SetUp() override
    {
        scene->setAsCurrent();
        owner->setName(eString("menu"));
        scene->attachChild(owner.get(), -1);
        theUIManager.begin(nullptr, nullptr);
        // The figures' scripts as the cache holds them (emptied again at the
        // end: actors must not outlive the test's scene registry).
        eRef<Actor> horse = horseActor("figure_horse");
        eRef<Actor> rider = riderActor("figure_rider");
        theFactory.addExternal("stagetest/horse", horse.get(), &eHorseAndRiderOnOrtho::loadFigureScript);
        theFactory.addExternal("stagetest/rider", rider.get(), &eHorseAndRiderOnOrtho::loadFigureScript);
        stage->firstScript = "stagetest/horse";
        stage->secondScript = "stagetest/rider";
        stage->setName(eString("stage"));
    }
    void TearDown() override
    {
        if (stage)
            stage->end(owner.get(), nullptr);
        theUIManager.end(nullptr, nullptr);
        theFactory.purge();
        eScene::currentScene = previousScene;
    }
    // One drawn frame at scene time t (animation frames).
    void drawAt(float t)
    {
        scene->getAnimate()->setOuterTime(t);
        eDrawContext dc;
        dc.beginFrame(nullptr);
        stage->draw(&dc);
        dc.endFrame();
    }
};

} // namespace

TEST_F(Stage, TheProxyGoesAfterCcAndLeavesWithTheGadget)
{
    eGroup* ui = theUIManager.getUIGroup(nullptr, true);
    ASSERT_NE(ui, nullptr);
    // Without "cc": at the end.
    const int before = ui->numChildren();
    stage->begin(owner.get(), nullptr);
    ASSERT_EQ(ui->numChildren(), before + 1);
    EXPECT_EQ(ui->getIthChild(before), stage->drawProxy.get());
    EXPECT_EQ(stage->drawProxy->getName(), "horseAndRiderOnOrtho");
    stage->end(owner.get(), nullptr);
    EXPECT_EQ(ui->numChildren(), before);
    // With "cc": right after it. Destroyed without an end, it leaves too.
    eRef<eGroup> cc = new eGroup();
    cc->setName(eString("cc"));
    ui->attachChild(cc.get(), 0);
    stage->begin(owner.get(), nullptr);
    EXPECT_EQ(ui->getIthChild(1), stage->drawProxy.get());
    stage = nullptr;
    EXPECT_EQ(ui->numChildren(), before + 1);
    cc->detach();
}

TEST_F(Stage, FiguresAreDrawnAfterTheDelay)
{
    stage->begin(owner.get(), nullptr);
    ASSERT_TRUE(stage->firstActor && stage->secondActor);
    EXPECT_EQ(stage->firstActor->getName(), "stage.first");
    EXPECT_EQ(stage->secondActor->getName(), "stage.girl");
    stage->restart();
    drawAt(0.0f);
    EXPECT_EQ(stage->drawnFrames, 0); // not active
    stage->activate(true);
    drawAt(30.0f);
    drawAt(74.0f); // 2.47 s
    EXPECT_EQ(stage->drawnFrames, 0);
    // A second activation starts the delay again.
    stage->activate(true);
    drawAt(140.0f);
    EXPECT_EQ(stage->drawnFrames, 0);
    drawAt(152.0f); // 2.6 s after it
    drawAt(153.0f);
    EXPECT_EQ(stage->drawnFrames, 1);
    stage->activate(false);
    drawAt(160.0f);
    EXPECT_EQ(stage->drawnFrames, 1);
}

TEST_F(Stage, FiguresStandAtTheirPlacesAndHeadings)
{
    stage->begin(owner.get(), nullptr);
    stage->_firstYaw = 90.0f;
    eRef<Actor> hero = horseActor("the_hero");
    hero->localSRP.position = ePoint3(1, 2, 3);
    for (bool useHero : {false, true})
    {
        stage->useHeroAsThird = useHero;
        stage->activate(true);
        stage->update(nullptr);
        // Player slot 0 is empty: only horse and rider.
        EXPECT_EQ(stage->third(), nullptr);
    }
    // A quarter turn about z, as the engine's axis-angle turns count it.
    const eQuat q = stage->firstActor->localSRP.rotation;
    const eQuat quarter(eAxisAngle(ePoint3(0, 0, 1), 16384, true));
    EXPECT_NEAR(q.z, quarter.z, 1e-5f);
    EXPECT_NEAR(q.w, quarter.w, 1e-5f);
    EXPECT_NEAR(std::fabs((q * ePoint3(1, 0, 0)).y), 1.0f, 1e-5f);
    EXPECT_EQ(stage->secondActor->localSRP.position.x, -127.395f);
    EXPECT_EQ(hero->localSRP.position.x, 1.0f);
    // The hero of slot 0 joins only when asked for.
    theMPGame.attachPlayer(hero.get(), nullptr);
    stage->useHeroAsThird = false;
    stage->update(nullptr);
    EXPECT_EQ(hero->localSRP.position.x, 1.0f);
    stage->useHeroAsThird = true;
    stage->update(nullptr);
    EXPECT_EQ(stage->third(), hero.get());
    EXPECT_EQ(hero->localSRP.position.x, -127.395f);
    theMPGame.detachAllPlayers();
}
