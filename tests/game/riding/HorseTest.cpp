// The ridden horse: its script interface compiled and called, the start-up
// with its bones, body, geoms and rays, the pose copy, the ground fit on
// flat and sloping ground, the restarts, and the refusals.
#include "../physics/ControllerWorld.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/MathFuncs.h"
#include "game/riding/ode_horse.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <fstream>
#include <iterator>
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

// A respawn on the demo disc's riding level: its course spline, read from
// the level's archive, runs straight up the slope (rising 12 in 100 towards
// -y) from y 1500 to -1500, over ground of the same slope. Before the first
// obstacle the horse lands 3000 back from it; an obstacle closer than 3200
// to the one before lands it past that one, 400 and the post's radius on;
// with no obstacle left it lands past the last. It always stands on the
// spline, fitted to the slope and heading along it.
TEST(Horse, RespawnOnTheRidingLevelsCourse)
{
    std::ifstream in(binaryDir() + "/disc/media/levels/riding/_build/_output_wii.ar", std::ios::binary);
    ASSERT_TRUE(in) << "the demo disc's riding level";
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eScene* before = eScene::currentScene;
    eRef<eScene> level = loadRootAs<eScene>(bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, "riding");
    eScene::currentScene = before;
    ASSERT_TRUE(level);
    eNode* found = level->findNode(eString("spline"));
    ASSERT_TRUE(found && found->instanceOf(&eBezierSplineNode::_TypeInfo));
    eRef<eBezierSplineNode> spline(static_cast<eBezierSplineNode*>(found));
    spline->detach();

    const float rise = 0.12f;
    HorseWorld w("$hero", 0.0f, std::atan(rise) * 180.0f / 3.14159265f);
    w.scene->attachChild(spline.get(), -1);
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body);
    ASSERT_EQ(h->spline, spline.get());
    auto obstacleAt = [&](float y) {
        Actor* a = new Actor();
        a->localSRP = a->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, y, -rise * y), 1.0f);
        w.scene->attachChild(a, -1);
        eObstacleInfo o;
        o.actor = a;
        o.splineTime = (1500.0f - y) / 3000.0f;
        o.postRadius = 50.0f;
        return o;
    };
    // Where the plane through (0, y0 - 450, -0.12 y0) across the slope line
    // meets the line.
    auto past = [&](float y0) {
        const float p = y0 - 450.0f;
        return (3000.0f * p + 360.0f * rise * y0) / (3000.0f + 360.0f * rise);
    };
    struct Case
    {
        std::vector<float> obstacles;
        int next;
        float y;
    };
    const float back = 3000.0f * 3000.0f / std::sqrt(3000.0f * 3000.0f + 360.0f * 360.0f);
    // The fit stands the horse midway between its traces 80 in front and
    // 100 behind, 100 up in its pitched frame: 10 + 100 sin(pitch) behind
    // the spline point along the slope.
    const float pitch = std::atan(rise), behind = 10.0f + 100.0f * std::sin(pitch);
    const Case cases[] = {{{-1500.0f}, 0, -1500.0f + back},
                          {{0.0f, -1500.0f}, 1, past(0.0f)},
                          {{600.0f}, 1, past(600.0f)}};
    for (const Case& c : cases)
    {
        for (float y : c.obstacles)
            eOde_horse::_obstacleInfos.add(obstacleAt(y));
        h->nextObstacle = c.next;
        eOdeWorld::setBodyPos(h->body, ePoint3(300.0f, 0.0f, 500.0f));
        h->restartAfterRespawn();
        EXPECT_NEAR(h->splinePoint.y, c.y, 1.0f);
        expectNear(h->splinePoint, spline->getWSPoint(h->splineTime), 1e-3f);
        const ePoint3 at = w.actor->localSRP.position;
        EXPECT_NEAR(at.x, 0.0f, 0.5f) << c.y;
        EXPECT_NEAR(at.y, h->splinePoint.y + behind * std::cos(pitch), 0.5f);
        EXPECT_NEAR(at.z, -rise * at.y, 0.5f) << "on the ground";
        // The body stands its height over the ground point, as at every
        // other placement, not in the ground.
        expectNear(h->getPos(), at + ePoint3(0.0f, 0.0f, h->bodyHeight), 1e-2f);
        const ePoint3 forward = w.actor->localSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
        EXPECT_NEAR(forward.x, 0.0f, 1e-3f);
        EXPECT_NEAR(std::atan2(forward.z, -forward.y), pitch, 0.1f * 3.14159265f / 180.0f)
            << "fitted to the slope, up the spline";
        EXPECT_EQ(h->touchedObstacle, -1);
        EXPECT_EQ(h->nextObstacle, c.next) << "kept";
        for (int i = 0; i < eOde_horse::_obstacleInfos.length(); ++i)
            w.scene->detachChild(eOde_horse::_obstacleInfos[i].actor);
        eOde_horse::_obstacleInfos.empty();
    }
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
