// The ridden horse: its script interface compiled and called, the start-up
// with its bones, body, geoms and rays, the pose copy, the ground fit on
// flat and sloping ground, the restarts, and the refusals.
#include "../physics/ControllerWorld.h"

#include "app/GlobalSettings.h"
#include "collision/OdeWorld.h"
#include "core/MathFuncs.h"
#include "game/riding/ode_horse.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HorseWorld.h"

TEST(Horse, ScriptInterface)
{
    HorseWorld w;
    ASSERT_TRUE(w.actor);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h);
    // Two calls of setupMaxVel(0.5) from the script quarter the speed.
    EXPECT_FLOAT_EQ(h->maxVelocityXY, 2.0f);
    EXPECT_FLOAT_EQ(h->maxVelocityFactor, 0.5f);

    // A cutscene stops the pose copy until it ends; neither message is
    // taken as handled.
    eMsg started("rtcStarted"), ended("rtcEnded");
    EXPECT_EQ(h->vhandler(&started), -1);
    const ePoint3 before = w.actor->localSRP.position;
    eOdeWorld::setBodyPos(h->body, ePoint3(500.0f, 0.0f, 600.0f));
    h->copyPositionFromOdeToMorlakin(1.0f, &theOdeWorld);
    expectNear(w.actor->localSRP.position, before);
    EXPECT_EQ(h->vhandler(&ended), -1);
    h->copyPositionFromOdeToMorlakin(1.0f, &theOdeWorld);
    expectNear(w.actor->localSRP.position, ePoint3(500.0f, 0.0f, 500.0f));

    // Difficulty: expert only at level 2 on the console platform.
    const int savedLevel = theGlobalSettings.difficultyLevel;
    const bool savedWii = theGlobalSettings.wiiSim;
    struct Row
    {
        int level;
        bool wii;
        bool easy, expert;
    } rows[] = {{0, true, true, false}, {1, true, false, false}, {2, false, false, false}, {2, true, false, true}};
    for (const Row& r : rows)
    {
        theGlobalSettings.difficultyLevel = r.level;
        theGlobalSettings.wiiSim = r.wii;
        h->update(nullptr);
        EXPECT_EQ(h->isEnableEasyMode(), r.easy) << r.level << r.wii;
        EXPECT_EQ(h->isExpertMode(), r.expert) << r.level << r.wii;
        EXPECT_EQ(h->isWii, r.wii);
    }
    theGlobalSettings.difficultyLevel = savedLevel;
    theGlobalSettings.wiiSim = savedWii;

    // Obstacle lookups: -1 answers the first, indexes past the course none.
    eRef<Actor> holder = new Actor();
    Actor* first = holder.get();
    eObstacleInfo o;
    o.actor = first;
    o.heightClass = 130;
    eOde_horse::_obstacleInfos.add(o);
    h->currentObstacle = -1;
    EXPECT_EQ(h->getCurrentObstacle(), first);
    h->currentObstacle = 1;
    EXPECT_EQ(h->getCurrentObstacle(), nullptr);
    EXPECT_EQ(h->getIthObstacleTransform(0), first);
    EXPECT_EQ(h->getIthObstacleTransform(1), nullptr);
    EXPECT_EQ(h->getIthObstacleTransform(-1), nullptr);
    EXPECT_EQ(h->getHeightObstacle(), 130);
    h->nextObstacle = 1;
    EXPECT_EQ(h->getActiveObstacle(), nullptr);
    EXPECT_EQ(h->getHeightObstacle(), 0);
    eOde_horse::_obstacleInfos.empty();
}

TEST(Horse, BodiesGeomsAndSensorIds)
{
    HorseWorld hero("$hero");
    hero.begin();
    eOde_horse* h = hero.horse();
    ASSERT_TRUE(h && h->body);
    EXPECT_EQ(h->playerIndex, 0);
    ASSERT_TRUE(h->avatarGeom && h->avatarRay);
    EXPECT_EQ(eOdeWorld::getSensorID(h->avatarRay), 8u);
    EXPECT_EQ(eOdeWorld::getSensorID(h->boxGeomTransform), 1u);
    EXPECT_EQ(eOdeWorld::getMaterialBits(h->boxGeom), unsigned(eOde_horse::MAT_HORSE));
    EXPECT_EQ(eOdeWorld::getSensorID(h->rayHind), 7u);
    EXPECT_EQ(dGeomGetCategoryBits(h->rayFront), 2ul);
    EXPECT_EQ(dGeomGetCollideBits(h->rayFront), 0xFFFFFFFDul);
    dReal radius = 0, length = 0;
    dGeomCapsuleGetParams(h->headGeom, &radius, &length);
    EXPECT_EQ(float(length), 108.00001f);
    dMass m;
    dBodyGetMass(h->body, &m);
    EXPECT_NEAR(m.mass, 100.0, 1e-9);
    EXPECT_NEAR(m.I[0], 833333.3, 1.0);
    EXPECT_NEAR(m.I[10], 1500000.0, 1.0);

    // A second horse takes the next player index: its own sensor ids and
    // collision bits, and no avatar box or ray.
    HorseWorld other("rival");
    other.scene->setAsCurrent();
    other.begin();
    eOde_horse* r = other.horse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->playerIndex, 1);
    EXPECT_EQ(r->avatarGeom, nullptr);
    EXPECT_EQ(r->avatarRay, nullptr);
    EXPECT_EQ(eOdeWorld::getSensorID(r->rayHind), 16u + 7u);
    EXPECT_EQ(dGeomGetCategoryBits(r->rayFront), 8ul);
    EXPECT_TRUE(r->freeJumping);
}

TEST(Horse, StartUpRefusals)
{
    struct Row
    {
        const char* skip;
        const char* text;
    } rows[] = {{"LeftShoulder", "Left_Clavicle"},
                {"RightShoulder", "Right_Clavicle"},
                {"tail01", "xform 'tail01' not found."},
                {"RightToe_end", "xform 'RightToe_end' not found."}};
    for (const Row& r : rows)
    {
        HorseWorld w("$hero", 40.0f, 0.0f, r.skip);
        const std::string text = FATAL_TEXT(w.actor->begin());
        EXPECT_NE(text.find(r.text), std::string::npos) << text;
        w.horse()->end(w.actor, nullptr);
        w.gadget<eHistory>()->end(w.actor, nullptr);
    }
    const char* noHistory = "actor Horse {\n"
                            "  gadget eOde_horse horse\n"
                            "}\n";
    HorseWorld w("$hero", 40.0f, 0.0f, nullptr, noHistory);
    const std::string text = FATAL_TEXT(w.actor->begin());
    EXPECT_NE(text.find("Need eHistory..."), std::string::npos) << text;
    w.horse()->end(w.actor, nullptr);
}

TEST(Horse, RestartStandsOnTheGroundAndTheSlopeTiltsIt)
{
    HorseWorld w("$hero", 40.0f);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h);
    h->restart();
    EXPECT_NEAR(w.actor->localSRP.position.z, 40.0f, 1e-3f);
    EXPECT_NEAR(h->getPos().z, 140.0f, 1e-3f);
    EXPECT_NEAR(w.actor->localSRP.position.x, 10.0f, 1e-3f);
    EXPECT_EQ(h->maxVelocityFactor, 1.0f);
    EXPECT_EQ(h->touchedObstacle, -1);

    // The pose copy: body position plus its rotation applied to (0, 0, -100).
    const eQuat tilt = buildQuat(1.0f, 0.0f, 0.0f, 0.3f);
    eOdeWorld::setBodyRot(h->body, tilt);
    eOdeWorld::setBodyPos(h->body, ePoint3(1.0f, 2.0f, 300.0f));
    h->copyPositionFromOdeToMorlakin(1.0f, &theOdeWorld);
    expectNear(w.actor->localSRP.position, ePoint3(1.0f, 2.0f, 300.0f) + tilt * ePoint3(0.0f, 0.0f, -100.0f), 1e-3f);
    const eQuat back = h->getRot();
    EXPECT_NEAR(std::fabs(back.x * tilt.x + back.y * tilt.y + back.z * tilt.z + back.w * tilt.w), 1.0f, 1e-5f);

    // setPosP keeps x and y, takes z from the ground and names the horse.
    testing::internal::CaptureStderr();
    h->setPosP(ePoint3(-50.0f, 70.0f, 400.0f));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("$hero             "), std::string::npos) << said;
    expectNear(w.actor->localSRP.position, ePoint3(-50.0f, 70.0f, 40.0f), 1e-3f);
    EXPECT_NEAR(h->getPos().z, 140.0f, 1e-3f);

    HorseWorld slope("$hero", 0.0f, 10.0f);
    h = nullptr;
    w.actor->end();
    w.begun = false;
    slope.begin();
    eOde_horse* s = slope.horse();
    ASSERT_TRUE(s);
    s->restart();
    const ePoint3 forward = slope.actor->localSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(std::asin(forward.z) * 180.0f / 3.14159265f, 10.0f, 0.1f);
}

TEST(Horse, RespawnAndTracesWithoutGround)
{
    HorseWorld w("$hero", 40.0f);
    w.begin();
    eOde_horse* h = w.horse();
    // With nothing under a point the trace keeps its height.
    EXPECT_EQ(h->traceHeight(ePoint3(90000.0f, 0.0f, 123.0f), 123.0f), 123.0f);
    EXPECT_NEAR(h->traceHeight(ePoint3(0.0f, 0.0f, 123.0f), 123.0f), 40.0f, 1e-3f);
    // Without a course spline a respawn leaves the horse alone.
    const ePoint3 at = w.actor->localSRP.position;
    h->restartAfterRespawn();
    expectNear(w.actor->localSRP.position, at);
}

TEST(Horse, OnlyTheHeroEmptiesTheCourse)
{
    HorseWorld hero("$hero");
    hero.begin();
    HorseWorld other("rival");
    other.scene->setAsCurrent();
    other.begin();
    eObstacleInfo o;
    eOde_horse::_obstacleInfos.add(o);
    other.actor->end();
    other.begun = false;
    EXPECT_EQ(eOde_horse::_obstacleInfos.length(), 1);
    hero.actor->end();
    hero.begun = false;
    EXPECT_EQ(eOde_horse::_obstacleInfos.length(), 0);
}

// Five horses fit (player indexes 0 to 4); a sixth is refused, and a horse
// that ends gives its index to the next.
TEST(Horse, ASixthHorseIsRefused)
{
    std::vector<std::unique_ptr<HorseWorld>> horses;
    for (int i = 0; i < 5; ++i)
    {
        horses.push_back(std::make_unique<HorseWorld>(i == 0 ? "$hero" : "rival"));
        horses.back()->begin();
        EXPECT_EQ(horses.back()->horse()->playerIndex, i);
    }
    HorseWorld sixth("rival");
    const std::string text = FATAL_TEXT(sixth.actor->begin());
    EXPECT_NE(text.find("at most 5 ridden horses"), std::string::npos) << text;
    sixth.horse()->end(sixth.actor, nullptr);
    sixth.gadget<eHistory>()->end(sixth.actor, nullptr);
    sixth.gadget<ePadGadget>()->end(sixth.actor, nullptr);

    horses[2]->actor->end();
    horses[2]->begun = false;
    HorseWorld next("rival");
    next.begin();
    EXPECT_EQ(next.horse()->playerIndex, 2);
}
