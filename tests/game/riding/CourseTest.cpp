// The show-jumping course of the ridden horse: obstacle names and gizmo
// sizes, the course a level's obstacle actors make (zones, combinations,
// geoms, the broken-name stop), leaving obstacles and knocking bars, the
// take-off judgement and jump speed, the ordered course's end, and the jump
// zone recognised while riding at an obstacle.
#include "../physics/ControllerWorld.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/FS.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Spline.h"
#include "game/riding/ode_horse.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <string>
#include <vector>

#include "HorseWorld.h"

namespace
{
constexpr float kPi = 3.14159265f;
std::vector<std::string> theBarMessages;

// A bar that writes down the messages it gets.
struct LoggingBar : eTransform
{
    using eTransform::eTransform;
    int vhandler(eMsg* msg) override
    {
        theBarMessages.push_back(std::string(getName().c_str()) + ":" + msg->name.c_str());
        return eTransform::vhandler(msg);
    }
};

// The course spline "spline": straight along -y from the origin, knots
// every quarter, control points at the thirds.
void addCourseSpline(HorseWorld& w, float length)
{
    eBezierSplineNode* node = new eBezierSplineNode();
    node->name = eString("spline");
    eSpline3D* c = new eSpline3D();
    const float q = length / 4.0f;
    for (int i = 0; i <= 4; ++i)
    {
        const ePoint3 at(0.0f, -q * float(i), 0.0f);
        c->addKnot(at, at + ePoint3(0.0f, q / 3.0f, 0.0f), at - ePoint3(0.0f, q / 3.0f, 0.0f), eString("k"));
    }
    c->calculateSplineLength();
    node->addSpline(c);
    w.scene->attachChild(node, -1);
}

// An obstacle actor of the level at `at` facing `yawDeg` (its jump zone on
// its +y side), with bars of the given names that log their messages.
Actor* addObstacle(HorseWorld& w, const char* script, const ePoint3& at, float yawDeg = 0.0f,
                   std::vector<const char*> bars = {})
{
    Actor* a = new Actor();
    a->name = eString("obstacle");
    a->scriptPath = eString(script);
    const eQuat r = buildQuat(0.0f, 0.0f, 1.0f, yawDeg * kPi / 180.0f);
    a->localSRP = a->worldSRP = eSRP(r, at, 1.0f);
    a->setInitialSRP(a->localSRP); // what the scene's restart puts it back to
    a->setVisible(true);
    w.scene->attachChild(a, -1);
    float y = 0.0f;
    for (const char* name : bars)
    {
        LoggingBar* b = new LoggingBar(eString(name), a);
        b->localSRP = eSRP(eCtorIDENTITY);
        b->localSRP.position = ePoint3(0.0f, y, 80.0f);
        b->worldSRP = eSRP(r, at + r * b->localSRP.position, 1.0f);
        y -= 60.0f;
    }
    return a;
}

// The horse's body placed at `at` (feet on the ground) heading `yawDeg`
// off the -y axis, at rest.
void place(eOde_horse* h, const ePoint3& at, float yawDeg = 0.0f)
{
    eOdeWorld::setBodyPos(h->body, at + ePoint3(0.0f, 0.0f, h->bodyHeight));
    const eQuat r = buildQuat(0.0f, 0.0f, 1.0f, yawDeg * kPi / 180.0f);
    eOdeWorld::setBodyRot(h->body, r);
    h->actor->worldSRP.rotation = r;
    dBodySetLinearVel(h->body, 0.0, 0.0, 0.0);
}

void ride(HorseWorld& w, int n)
{
    for (int i = 0; i < n; ++i)
    {
        w.frames(1, 1.0f);
        invokeOdeWorldStep(1.0f / 30.0f);
    }
}
} // namespace

TEST(Course, ObstacleNamesAndGizmoSizes)
{
    struct Row
    {
        const char* name;
        bool ok;
        int h, w, r;
    } rows[] = {
        {"gpobjects\\obstacle_130_300_20_oxer\\_scripts\\x.def", true, 130, 300, 20},
        {"gpobjects\\obstacle_100_301_30\\_scripts\\p.def", true, 100, 301, 30},
        {"gpobjects\\obstacle_ 120_+200_25", true, 120, 200, 25}, // as "%d" reads them
        {"gpobjects\\obstacle_130_300", false, 0, 0, 0},
        {"gpobjects\\obstacle_130_-300_20", false, 0, 0, 0},
        {"gpobjects\\obstacle_130_0_20", false, 0, 0, 0},
        {"gpobjects\\obstacle_130_300_99999999999999999999", false, 0, 0, 0},
        {"gpobjects\\obstacle_invisible\\_scripts\\p.def", false, 0, 0, 0},
        {"gpobjects\\obstacle", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Row& r : rows)
    {
        eObstacleSizes s;
        EXPECT_EQ(parseObstacleSizes(r.name, s), r.ok) << r.name;
        if (r.ok)
        {
            EXPECT_EQ(s.height, r.h) << r.name;
            EXPECT_EQ(s.width, r.w) << r.name;
            EXPECT_EQ(s.radius, r.r) << r.name;
        }
    }

    struct Gizmo
    {
        float width, length, height;
        int h, w, r;
    } gizmos[] = {{1000.0f, 100.0f, 100.0f, 100, 1000, 50}, {1000.0f, 100.0f, 109.9f, 100, 1000, 50},
                  {1000.0f, 100.0f, 110.0f, 120, 1000, 50}, {1000.0f, 100.0f, 124.9f, 120, 1000, 50},
                  {1000.0f, 100.0f, 125.0f, 130, 1000, 50}, {1000.0f, 100.0f, 134.0f, 130, 1000, 50},
                  {1000.0f, 100.0f, 135.0f, 140, 1000, 50}, {640.9f, 101.9f, 300.0f, 140, 640, 50},
                  {-50.0f, -20.0f, 0.0f, 100, 0, 0}};
    for (const Gizmo& g : gizmos)
    {
        const eObstacleSizes s = invisibleObstacleSizes(g.width, g.length, g.height);
        EXPECT_EQ(s.height, g.h) << g.height;
        EXPECT_EQ(s.width, g.w) << g.width;
        EXPECT_EQ(s.radius, g.r) << g.length;
    }
}

// Four obstacles 1000 apart on a straight line facing the same way: the
// first three make a treble, the fourth stays alone. Their sizes, zones and
// geoms come from their names.
TEST(Course, ATrebleAndItsZonesAndGeoms)
{
    HorseWorld w("$hero", 0.0f);
    addCourseSpline(w, 8000.0f);
    const char* names[4] = {"gpobjects\\obstacle_130_300_20_oxer\\_scripts\\x.def",
                            "GPObjects\\Obstacle_120_301_25\\_scripts\\y.def",
                            "gpobjects\\obstacle_100_200_30\\_scripts\\z.def",
                            "gpobjects\\obstacle_140_250_20\\_scripts\\w.def"};
    // The scene holds them out of order; the spline orders them.
    for (int i : {2, 0, 3, 1})
        addObstacle(w, names[i], ePoint3(0.0f, -2000.0f - 1000.0f * i, 0.0f), 0.0f, {"+belka01"});
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_TRUE(h && h->body);
    ASSERT_EQ(eOde_horse::_obstacleInfos.length(), 4);
    const eObstacleInfo& o = eOde_horse::_obstacleInfos[0];
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(eOde_horse::_obstacleInfos[i].splineTime, (2000.0f + 1000.0f * i) / 8000.0f, 0.01f) << i;
    EXPECT_EQ(o.heightClass, 130);
    EXPECT_FLOAT_EQ(o.halfWidth, 150.0f);
    EXPECT_FLOAT_EQ(o.postRadius, 20.0f);
    EXPECT_FLOAT_EQ(o.zoneStart, 212.0f);
    EXPECT_FLOAT_EQ(o.zoneEnd, 536.0f);
    EXPECT_FLOAT_EQ(o.zoneStartActual, 293.0f);
    EXPECT_FLOAT_EQ(o.zoneEndActual, 455.0f);
    EXPECT_EQ(o.bars.length(), 1);
    EXPECT_FLOAT_EQ(eOde_horse::_obstacleInfos[1].halfWidth, 150.0f); // 301 / 2
    const int combos[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(eOde_horse::_obstacleInfos[i].comboIndex, combos[i]) << i;
        EXPECT_EQ(eOde_horse::_obstacleInfos[i].multi, combos[i] != 0) << i;
    }

    // Posts either side and a box spanning them, solid obstacle material.
    ASSERT_TRUE(o.leftPost && o.rightPost && o.box);
    EXPECT_EQ(h->leftPostGeoms[0], o.leftPost);
    const dReal* lp = dGeomGetPosition(o.leftPost);
    EXPECT_NEAR(lp[0], 170.0, 1e-3);
    EXPECT_NEAR(lp[1], -2000.0, 1e-3);
    dVector3 size;
    dGeomBoxGetLengths(o.box, size);
    EXPECT_NEAR(size[0], 340.0, 1e-3);
    EXPECT_NEAR(size[1], 40.0, 1e-3);
    EXPECT_EQ(eOdeWorld::getMaterialBits(o.box), unsigned(eOde_horse::MAT_OBSTACLE));
    // The zone outline lies on the ground (flat at 0) 5 above it, on the
    // obstacle's +y side.
    EXPECT_NEAR(o.groundPoints[0].z, 5.0f, 1e-3f);
    EXPECT_NEAR(o.groundPoints[0].y, -2000.0f + 20.0f + 212.0f, 1e-3f);
    EXPECT_NEAR(o.groundPoints[3].x, -110.0f, 1e-3f);

    // A hidden obstacle turns into a ghost the horse passes through.
    eOde_horse::_obstacleInfos[3].actor->setVisible(false);
    h->checkObstacleGeoms();
    EXPECT_EQ(eOdeWorld::getMaterialBits(eOde_horse::_obstacleInfos[3].box), unsigned(eOde_horse::MAT_GHOST));
    EXPECT_FALSE(dGeomIsEnabled(eOde_horse::_obstacleInfos[3].box));

    // Leaving: the treble's first obstacle takes the whole treble.
    h->freeJumping = false;
    h->leaveObstacle();
    EXPECT_EQ(h->nextObstacle, 3);
    EXPECT_TRUE(eOde_horse::_obstacleInfos[2].passed);
    EXPECT_EQ(h->checkIfIsMulti(), 0);
    h->leaveObstacle();
    EXPECT_EQ(h->nextObstacle, 4);
    EXPECT_EQ(h->checkIfIsMulti(), 0); // the last one's
    h->leaveObstacle();
    EXPECT_EQ(h->nextObstacle, 4);
    EXPECT_EQ(h->getHeightObstacle(), 0);
    EXPECT_TRUE(h->checkCorrectGate()); // no gate messenger in the scene
}

// A name that carries no sizes stops the level with the broken-level text,
// in its own code page; so do sizes at or below zero.
TEST(Course, ABadNameStopsTheLevel)
{
    const std::string expected = "Przeszkoda '%s' nie zawiera wymiar\xF3w\nw nazwie skryptu '%s'.\n\n"
                                 "Prawid\xB3owy format to 'gpobjects\\obstacle_(h)_(w)_(r)'\n"
                                 "np.: 'gpobjects\\obstacle_100_200_30_oxer\\_scripts\\Przeszkoda.def'\n"
                                 "lub 'gpObjects\\obstacle_invisible\\_scripts\\przeszkoda.def";
    for (const char* script : {"gpobjects\\obstacle_oxer\\_scripts\\x.def", "gpobjects\\obstacle_130_-5_20\\x.def"})
    {
        HorseWorld w("$hero", 0.0f);
        Actor* a = addObstacle(w, script, ePoint3(0.0f, -1500.0f, 0.0f));
        const std::string text = FATAL_TEXT(w.actor->begin());
        std::string want = expected;
        const std::string full = a->getFullName().c_str();
        want.replace(want.find("%s"), 2, full);
        const std::string name = eFS::standardizeFilePath(eString(script), eFS::LCO_LOWER).c_str();
        want.replace(want.find("%s"), 2, name);
        EXPECT_NE(text.find(want), std::string::npos) << text;
        w.horse()->end(w.actor, nullptr);
        w.gadget<eHistory>()->end(w.actor, nullptr);
        eOde_horse::_obstacleInfos.empty();
    }
}

// After a faulted jump the bars fall by where the horse took off: near the
// obstacle the front bar, far the back one; a single bar always falls.
TEST(Course, KnocksFollowTheTakeOffDistance)
{
    HorseWorld w("$hero", 0.0f);
    addCourseSpline(w, 4000.0f);
    addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(0.0f, -1500.0f, 0.0f), 0.0f,
                {"+belka01", "+belka02"});
    addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(2000.0f, -1500.0f, 0.0f), 0.0f,
                {"+belka01"});
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_EQ(eOde_horse::_obstacleInfos.length(), 2);
    struct Row
    {
        int next;
        float distance;
        const char* fell;
    } rows[] = {{1, 300.0f, "+belka01:spada"}, {1, 400.0f, "+belka02:spada"}, {2, 450.0f, "+belka01:spada"}};
    int faults = 0;
    for (const Row& r : rows)
    {
        theBarMessages.clear();
        h->nextObstacle = r.next;
        h->obstacleResults[r.next - 1].distance = r.distance;
        h->fault = true;
        h->countObstacles();
        ASSERT_EQ(theBarMessages.size(), 1u) << r.distance;
        EXPECT_EQ(theBarMessages[0], r.fell);
        EXPECT_FALSE(h->fault);
        EXPECT_FLOAT_EQ(h->vibrationTime, 10.0f);
        ++faults;
    }
    EXPECT_EQ(h->getPenaltyPoints(), faults);
    EXPECT_EQ(h->obstacleResults[0].faults, 2);
    h->countObstacles();
    EXPECT_EQ(h->getNumRightJump(), 1);

    // A knock on a free course that has not moved past its first obstacle
    // reads that one, never past the course.
    eOde_horse::_obstacleInfos.pop();
    theBarMessages.clear();
    h->nextObstacle = 0;
    h->fault = true;
    h->countObstacles();
    EXPECT_EQ(theBarMessages.size(), 1u);
}

// The take-off judgement against an obstacle 1000 ahead of the horse.
TEST(Course, TakeOffJudgementAndJumpSpeed)
{
    HorseWorld w("$hero", 0.0f);
    addCourseSpline(w, 4000.0f);
    addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(0.0f, -1000.0f, 0.0f), 0.0f,
                {"+belka01"});
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_EQ(eOde_horse::_obstacleInfos.length(), 1);
    h->freeJumping = false;
    struct Row
    {
        float side, back, yaw;
        bool good;
    } rows[] = {{1.5f, 500.0f, 0.0f, true},   {-1.5f, 500.0f, 0.0f, true}, {81.0f, 500.0f, 0.0f, false},
                {0.0f, 500.0f, 8.2f, false},  {0.0f, 500.0f, -8.2f, false}, {0.0f, 500.0f, 5.0f, true},
                {0.0f, 500.0f, 30.0f, false}, {0.0f, 500.0f, 90.0f, false}};
    for (const Row& r : rows)
    {
        h->restart();
        h->freeJumping = false;
        place(h, ePoint3(r.side, -1000.0f + r.back, 0.0f), r.yaw);
        h->enterJump();
        EXPECT_EQ(h->getOpinionJump(), r.good) << r.side << " " << r.yaw;
        EXPECT_EQ(h->fault, std::fabs(r.yaw) >= 20.0f) << r.yaw;
        EXPECT_TRUE(h->jumpArmed && h->jumpInFlight);
        EXPECT_EQ(h->nextObstacle, 1);
        EXPECT_TRUE(std::isfinite(h->maxVelocityXY)) << r.yaw;
        EXPECT_GE(h->maxVelocityXY, 19.0f) << r.yaw;
        EXPECT_LE(h->maxVelocityXY, 40.0f) << r.yaw;
    }

    // Close to the bar the jump still gets the length of the middle of the
    // zone's near part: (212 + 293) / 2 / 16 is below 19, so 19.
    h->restart();
    h->freeJumping = false;
    place(h, ePoint3(0.0f, -1000.0f + 150.0f, 0.0f));
    h->enterJump();
    EXPECT_FLOAT_EQ(h->maxVelocityXY, 19.0f);
    // Off a plane course the length and the post radius set it.
    h->restart();
    h->freeJumping = false;
    h->isPlane = false;
    place(h, ePoint3(0.0f, -1000.0f + 150.0f, 0.0f));
    h->enterJump();
    EXPECT_FLOAT_EQ(h->maxVelocityXY, (252.5f + 10.0f) / 15.0f);

    // With no obstacle left a jump is free: judged not good, nothing
    // knocked or counted, the course where it was.
    h->restart();
    h->nextObstacle = 1;
    h->maxVelocityXY = 8.0f;
    h->enterJump();
    EXPECT_FALSE(h->getOpinionJump());
    EXPECT_FALSE(h->fault);
    EXPECT_EQ(h->nextObstacle, 1);
    EXPECT_FLOAT_EQ(h->maxVelocityXY, 8.0f);
    EXPECT_TRUE(h->obstaclesCounted);
}

// The second and third obstacles of a combination keep the judgement of the
// first and inherit its fault.
TEST(Course, ACombinationInheritsTheFault)
{
    HorseWorld w("$hero", 0.0f);
    for (int i = 0; i < 3; ++i)
        addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(0.0f, -1000.0f * (i + 1), 0.0f),
                    0.0f, {"+belka01"});
    w.begin();
    eOde_horse* h = w.horse();
    ASSERT_EQ(eOde_horse::_obstacleInfos[2].comboIndex, 3);
    for (int faulted = 0; faulted < 2; ++faulted)
        for (int i = 1; i < 3; ++i)
        {
            h->restart();
            h->freeJumping = false;
            h->obstacleResults[i - 1].faults = faulted;
            h->jumpOpinion = true;
            h->nextObstacle = i;
            // A heading off the line: no good take-off, yet the opinion
            // stays that of the first obstacle unless the fault is passed on.
            place(h, ePoint3(40.0f, -1000.0f * (i + 1) + 500.0f, 0.0f), 15.0f);
            h->enterJump();
            EXPECT_EQ(h->fault, faulted == 1) << i;
            EXPECT_EQ(h->getOpinionJump(), faulted == 0) << i;
        }
}

// The ordered course: nothing before the start; the end 45 frames after
// "timeStop", or 15 after the last obstacle was left behind on the spline;
// an obstacle passed by without a jump ends the run.
TEST(Course, OrderedCourseEnd)
{
    HorseWorld w("$hero", 0.0f);
    addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(0.0f, -400.0f, 0.0f));
    w.begin();
    eOde_horse* h = w.horse();
    h->freeJumping = false;
    w.events();

    // In the zone and facing the obstacle, but the competition has not
    // started.
    h->jumpZone = true;
    h->orderRecognition(1.0f);
    EXPECT_FALSE(h->isJumpZone());

    h->setStartCompetition();
    h->nextObstacle = 1;
    int koniecAt = -1;
    for (int frame = 1; frame <= 50 && koniecAt < 0; ++frame)
    {
        h->orderRecognition(1.0f);
        const std::string e = w.events();
        if (frame == 1)
        {
            EXPECT_EQ(e, "timeStop");
        }
        if (e.find("koniec") != std::string::npos)
            koniecAt = frame;
    }
    EXPECT_EQ(koniecAt, 46);

    h->restart();
    h->freeJumping = false;
    h->setStartCompetition();
    h->isPlane = false;
    h->leaveObstacle();
    h->splineTime = 0.5f;
    eOde_horse::_obstacleInfos[0].splineTime = 0.25f;
    w.events();
    koniecAt = -1;
    for (int frame = 1; frame <= 30 && koniecAt < 0; ++frame)
    {
        h->orderRecognition(1.0f);
        const std::string e = w.events();
        if (!e.empty())
        {
            EXPECT_EQ(e, "timeStop koniec");
            koniecAt = frame;
        }
    }
    EXPECT_EQ(koniecAt, 16);

    h->restart();
    h->freeJumping = false;
    h->setStartCompetition();
    h->isPlane = false;
    h->splineTime = 0.5f;
    w.events();
    h->orderRecognition(1.0f);
    EXPECT_EQ(w.events(), "avoidanceObstacle koniec");
}

// Riding straight at an obstacle: the look-ahead ray finds it, the jump
// zone opens and the jump is allowed (on an ordered course in easy mode
// only, inside the accepted range); a take-off there is good.
TEST(Course, RidingIntoTheJumpZone)
{
    const int savedLevel = theGlobalSettings.difficultyLevel;
    theGlobalSettings.difficultyLevel = 0;
    for (bool ordered : {false, true})
    {
        HorseWorld w("$hero", 0.0f);
        addCourseSpline(w, 4000.0f);
        addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(10.0f, -1500.0f, 0.0f));
        w.begin();
        eOde_horse* h = w.horse();
        h->restart();
        h->freeJumping = !ordered;
        if (ordered)
            h->setStartCompetition();
        h->maxVelocityXY = 8.0f;
        for (int i = 0; i < 300 && !h->canJump(); ++i)
            ride(w, 1);
        ASSERT_TRUE(h->canJump()) << ordered;
        EXPECT_EQ(h->nextObstacle, 0);
        EXPECT_EQ(h->touchedObstacle, ordered ? -1 : 0);
        EXPECT_TRUE(h->isJumpZone());
        const float d = h->obstacleResults[0].distance;
        if (ordered)
        {
            // From the face to the leading point 100 ahead of the body, as
            // measured before the last sub-step moved it on (8 a frame).
            const float lead = h->getPos().y - 100.0f - (-1500.0f + 20.0f);
            EXPECT_NEAR(d, lead, 8.0f);
            EXPECT_GT(d, 212.0f);
            EXPECT_LT(d, 374.0f);
        }
        else
        {
            EXPECT_GT(d, 0.1f);
            EXPECT_LT(d, (293.0f + 0.4f * 455.0f) * 0.5f);
        }
        h->enterJump();
        EXPECT_TRUE(h->getOpinionJump()) << ordered;
        EXPECT_FALSE(h->fault);
        EXPECT_EQ(h->nextObstacle, ordered ? 1 : 0);

        // The flight carries the judged speed through the bars, the landing
        // counts a clear jump.
        const float speed = h->maxVelocityXY;
        EXPECT_GE(speed, 19.0f);
        // The jump's clip starts with the flight: the drive reads its time.
        w.actor->getAnimate()->newest().restart();
        h->pureJump = true;
        ride(w, 1);
        EXPECT_NEAR(length2D(h->getVelocity()), 30.0f * speed, 30.0f * speed * 0.05f);
        for (int i = 0; i < 60 && h->getPos().y > -1600.0f; ++i)
            ride(w, 1);
        EXPECT_LT(h->getPos().y, -1600.0f) << "the bars stopped the horse";
        EXPECT_TRUE(h->jumpInFlight);
        h->pureJumpDown = true;
        ride(w, 1);
        EXPECT_FALSE(h->jumpInFlight);
        EXPECT_EQ(h->getNumRightJump(), 1);
        EXPECT_EQ(h->getPenaltyPoints(), 0);
        h->pureJump = h->pureJumpDown = false;
        h->setJump(false);
    }
    theGlobalSettings.difficultyLevel = savedLevel;
}

// On an ordered course a horse asked for a fast pace whose leading point is
// closer to the face than half the zone's near edge runs out, and the
// approach angle is kept; a slow one does not.
TEST(Course, ARunOutTooCloseAndTooFast)
{
    struct Row
    {
        float speed, yaw;
        bool runOut;
    } rows[] = {{20.0f, 10.0f, true}, {20.0f, -10.0f, true}, {8.0f, 10.0f, false}};
    for (const Row& r : rows)
    {
        HorseWorld w("$hero", 0.0f);
        addCourseSpline(w, 4000.0f);
        addObstacle(w, "gpobjects\\obstacle_130_300_20\\_scripts\\x.def", ePoint3(0.0f, -1500.0f, 0.0f));
        w.begin();
        eOde_horse* h = w.horse();
        h->restart();
        h->setStartCompetition();
        // The leading point 60 in front of the face (half the near edge
        // is 106).
        place(h, ePoint3(0.0f, -1480.0f + 60.0f + 100.0f, 0.0f), r.yaw);
        h->maxVelocityXY = r.speed;
        ride(w, 2);
        EXPECT_EQ(h->isBraking(), r.runOut) << r.speed << " " << r.yaw;
        if (r.runOut)
        {
            EXPECT_NEAR(std::fabs(h->getAngleHit()), 10.0f, 1.0f) << r.yaw;
        }
        EXPECT_FALSE(h->isJumpZone());
    }
}
