// The enemy's navigation mesh helper (the hero's distance from the boundary
// of its triangle, the timer, the turns, the direction history, the begin
// errors) and the camera-view tests the group manager shares with the flock.
#include "game/ai/GroupWorld.h"

#include "game/ai/flock/FlockEx.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// bd against the square's two triangles: inside both boundary edges of
// triangle 0 the second edge in order counts, not the nearer; beyond one
// edge the negative distance wins; a triangle without boundary edges gives 0.
TEST(NaviMeshHelper, HeroDistanceFromBoundary)
{
    struct Row
    {
        ePoint3 hero;
        float bd;
        bool on;
    };
    // Triangle 0 is (0,0) (1000,0) (1000,1000): edge 0 the bottom, edge 1
    // the right side, edge 2 the shared diagonal.
    const Row rows[] = {
        {ePoint3(700.0f, 200.0f, 0.0f), 300.0f, true},  // 200 from the bottom, 300 from the right
        {ePoint3(900.0f, 50.0f, 0.0f), 100.0f, true},   // 50 from the bottom, 100 from the right
        {ePoint3(1100.0f, 200.0f, 0.0f), -100.0f, false}, // beyond the right side
    };
    for (const Row& r : rows)
    {
        GroupWorld w(squareOf(1000.0f));
        w.addHero(r.hero);
        Actor* e = w.addEnemy(ePoint3(600.0f, 300.0f, 0.0f));
        w.subStep();
        eNaviMeshHelper* h = GroupWorld::helper(e);
        ASSERT_EQ(eFlockEx::_HeroNaviInfo._triId, 0) << r.hero;
        float d = 0.0f;
        ASSERT_TRUE(h->getHeroDistFromBoundary(d));
        EXPECT_NEAR(d, r.bd, 0.01f) << r.hero;
        EXPECT_EQ(h->checkHeroOnNavi(), r.on) << r.hero;
        EXPECT_EQ(h->heroOnNavi, r.on) << "kept by the update";
    }

    // The middle cell of a 3 x 3 grid has no boundary edge.
    NaviCacheModel grid;
    grid.tables = 1;
    addCells(grid, "naviMeshGrid", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, 500.0f);
    GroupWorld w(grid);
    w.addHero(ePoint3(800.0f, 700.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(300.0f, 300.0f, 0.0f));
    w.subStep();
    eNaviMeshHelper* h = GroupWorld::helper(e);
    const eNaviTri& t = theNaviWorld._meshes[0]->_tris[eFlockEx::_HeroNaviInfo._triId];
    ASSERT_TRUE(t.at[0] != eFlockEx::_HeroNaviInfo._triId && t.at[1] != eFlockEx::_HeroNaviInfo._triId &&
                t.at[2] != eFlockEx::_HeroNaviInfo._triId);
    float d = 5.0f;
    EXPECT_TRUE(h->getHeroDistFromBoundary(d));
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_TRUE(h->checkHeroOnNavi());

    // A hero on another mesh: no distance.
    eFlockEx::_HeroNaviInfo._mesh = nullptr;
    EXPECT_FALSE(h->getHeroDistFromBoundary(d));
}

// The timer raises "timeElapsed" in every update once it reaches "time";
// "time" -1 never raises it; "isTimerEnabled" holds from 0 on.
TEST(NaviMeshHelper, TimerAndTurns)
{
    GroupWorld w(squareOf(1000.0f), "  int _n\n  when nmh.timeElapsed() { _n = _n + 1 }\n");
    ASSERT_TRUE(w.compiled->ok());
    w.addHero(ePoint3(500.0f, 500.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(300.0f, 300.0f, 0.0f));
    eNaviMeshHelper* h = GroupWorld::helper(e);
    EXPECT_EQ(status(h, "isTimerEnabled"), 0);
    h->startTimer();
    EXPECT_EQ(status(h, "isTimerEnabled"), 1) << "at exactly 0";
    h->time = 3.0f;
    for (int i = 0; i < 5; ++i)
        w.subStep();
    EXPECT_FLOAT_EQ(h->getElapsedTime(), 5.0f);
    EXPECT_EQ(e->fields[w.compiled->field("_n")].i, 3) << "at 3, 4 and 5";
    h->time = -1.0f;
    w.subStep();
    EXPECT_EQ(e->fields[w.compiled->field("_n")].i, 3);
    h->stopTimer();
    EXPECT_EQ(status(h, "isTimerEnabled"), 0);

    // "rotateZ" 90 adds pi/2 to the heading, wrapped.
    GroupWorld::place(e, e->getLocalPos(), buildQuat(0.0f, 0.0f, 1.0f, 2.0f));
    h->rotateZ(90.0f);
    EXPECT_NEAR(computeYaw(e->getLocalRot()), 2.0f + 1.5708f - 2.0f * 3.14159265f, 1e-4f);

    // The locator snapped the enemy onto the mesh at restart; off the mesh
    // "naviLocatorInit" answers how far.
    GroupWorld::place(e, ePoint3(300.0f, -200.0f, 0.0f));
    EXPECT_GT(h->naviLocatorInit(), 200.0f);
    EXPECT_EQ(h->boundary, -1);
}

// One direction kept is its own mean; a size below 1 keeps one.
TEST(NaviMeshHelper, DirectionHistory)
{
    eDirHistory one(1);
    one.add(ePoint3(1.0f, 2.0f, 0.0f));
    one.add(ePoint3(3.0f, -1.0f, 0.0f));
    EXPECT_TRUE(one.mean() == ePoint3(3.0f, -1.0f, 0.0f));
    eDirHistory none(0);
    EXPECT_EQ(none.size, 1);
    none.add(ePoint3(1.0f, 0.0f, 0.0f));
    none.add(ePoint3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(none.entries.size(), 1u);
    eDirHistory three(3);
    for (int i = 1; i <= 4; ++i)
        three.add(ePoint3(float(i), 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(three.mean().x, (4.0f + 2.0f + 3.0f) / 3.0f) << "the fourth replaced the first";
    three.clear();
    EXPECT_EQ(three.entries.size(), 3u);
    EXPECT_TRUE(three.mean() == ePoint3(0.0f, 0.0f, 0.0f));

    GroupWorld w(squareOf(1000.0f), "  prop nmh.historySize = 0\n");
    Actor* e = w.addEnemy(ePoint3(300.0f, 300.0f, 0.0f));
    ASSERT_NE(GroupWorld::helper(e)->dirHistory, nullptr);
    EXPECT_EQ(GroupWorld::helper(e)->dirHistory->size, 1);
}

// Begin stops without a group controller, and in a level without meshes
// with the developers' text in code page 1250.
TEST(NaviMeshHelper, BeginErrors)
{
    {
        GroupWorld w(squareOf(1000.0f));
        ScriptActorWorld s;
        ASSERT_TRUE(s.compileActor("actor Lone {\n  gadget eGroupInfo info\n  gadget eNaviMeshHelper nmh\n}\n"));
        const std::string text = FATAL_TEXT(s.actor->begin());
        EXPECT_NE(text.find("eGroupCtrl not found."), std::string::npos) << text;
    }
    GroupWorld w(squareOf(1000.0f));
    theNaviWorld.clearData();
    ScriptActorWorld s;
    ASSERT_TRUE(s.compileActor("actor Lost {\n" + std::string(kEnemyGadgets) + "}\n"));
    const std::string text = FATAL_TEXT(s.actor->begin());
    const std::string polish = "U\xBFycie eNaviMeshHelper/eFlockEx wymaga\n    zbudowania w planszy naviMesh'a.\n\n"
                               "NaviMesh'e tworz\xB9 si\xEA z mesh'\xF3w o nazwie zaczynaj\xB9"
                               "cej si\xEA od \"naviMesh\".\n\nGra nie mo\xBF"
                               "e by\xE6 kontynuawana. Musisz to poprawi\xE6.\n";
    EXPECT_NE(text.find(polish), std::string::npos) << text;
}

// The camera's direction and eye without an observer, the view cone and the
// quarters round an actor, by direction to the point or by the last move.
TEST(FlockCamera, ConeAndQuarters)
{
    GroupWorld w(squareOf(1000.0f));
    EXPECT_TRUE(eFlockEx::calculateCameraDir2D() == ePoint3(1.0f, 0.0f, 0.0f));
    w.addHero(ePoint3(100.0f, 200.0f, 0.0f));
    EXPECT_TRUE(eFlockEx::calculateCameraDir2D() == ePoint3(1.0f, 0.0f, 0.0f));
    expectNear(eFlockEx::calculateFakeCameraEye(), ePoint3(-370.0f, 200.0f, 0.0f));
    // From (-370, 200) along +x, half-angle 50.
    const float r = 1000.0f;
    auto at = [&](float deg) {
        const float a = deg * 3.14159265f / 180.0f;
        return ePoint3(-370.0f + r * std::cos(a), 200.0f + r * std::sin(a), 77.0f);
    };
    EXPECT_TRUE(eFlockEx::posInsideCameraViewCone(at(49.9f), 50.0f));
    EXPECT_FALSE(eFlockEx::posInsideCameraViewCone(at(50.1f), 50.0f));
    EXPECT_TRUE(eFlockEx::posInsideCameraViewCone(at(-49.9f), 50.0f));

    // An observer looking along +y turns the cone.
    eRef<eObserver> o = new eObserver();
    o->dir = ePoint3(0.0f, 2.0f, -1.0f);
    theMPGame.viewports[0].observer = o;
    EXPECT_TRUE(eFlockEx::calculateCameraDir2D() == ePoint3(0.0f, 1.0f, 0.0f));
    expectNear(eFlockEx::calculateFakeCameraEye(), ePoint3(100.0f, -270.0f, 0.0f));
    theMPGame.viewports[0].observer = nullptr;

    // Quarters round an actor facing -y (its front), standing still.
    eRef<Actor> a = new Actor();
    GroupWorld::place(a.get(), ePoint3(0.0f, 0.0f, 0.0f));
    struct Row
    {
        ePoint3 p;
        int code;
    };
    const Row rows[] = {
        {ePoint3(0.0f, -100.0f, 0.0f), eFlockEx::ORIENT_FRONT},
        {ePoint3(-100.0f, 0.0f, 0.0f), eFlockEx::ORIENT_RIGHT}, // +x is the actor's left
        {ePoint3(0.0f, 100.0f, 0.0f), eFlockEx::ORIENT_BACK},
        {ePoint3(100.0f, 0.0f, 0.0f), eFlockEx::ORIENT_LEFT},
    };
    for (const Row& row : rows)
    {
        int code = 0;
        eFlockEx::checkOrientation(a.get(), row.p, code);
        EXPECT_EQ(code, row.code) << row.p;
    }
    // Moving towards +y (its back) by more than 0.1: the move decides.
    a->prevWorldSRP.position = ePoint3(0.0f, -0.2f, 0.0f);
    int code = 0;
    eFlockEx::checkOrientation(a.get(), ePoint3(0.0f, -100.0f, 0.0f), code);
    EXPECT_EQ(code, eFlockEx::ORIENT_BACK);
    a->prevWorldSRP.position = ePoint3(0.0f, -0.05f, 0.0f);
    eFlockEx::checkOrientation(a.get(), ePoint3(0.0f, -100.0f, 0.0f), code);
    EXPECT_EQ(code, eFlockEx::ORIENT_FRONT) << "a move of 0.05 does not count";
}

// The world's clearData forgets the hero's place.
TEST(FlockCamera, HeroPlaceClearedWithTheMeshes)
{
    GroupWorld w(squareOf(1000.0f));
    w.addHero(ePoint3(500.0f, 500.0f, 0.0f));
    w.addEnemy(ePoint3(300.0f, 300.0f, 0.0f));
    w.subStep();
    ASSERT_NE(eFlockEx::_HeroNaviInfo._mesh, nullptr);
    theNaviWorld.clearData();
    EXPECT_EQ(eFlockEx::_HeroNaviInfo._mesh, nullptr);
    EXPECT_EQ(eFlockEx::_HeroNaviInfo._triId, -1);
}
