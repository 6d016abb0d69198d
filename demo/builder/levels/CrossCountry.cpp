#include "levels/CrossCountry.h"
#include "levels/JumpingLevel.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr float kStartY = 2000.0f;
constexpr float kFinishY = -16000.0f;
// The ground: from behind the start to well past the finish, and well
// beyond the course's sides (x -1150 to 1150), so that the horse never
// runs off it before it is put back.
constexpr float kGroundX0 = -1800.0f, kGroundY0 = kFinishY - 1800.0f, kGroundY1 = kStartY + 2200.0f;
constexpr float kCell = 200.0f;
constexpr int kGroundCellsX = 18;
constexpr float kSideX = 1150.0f;

float bump(float u)
{
    return std::fabs(u) < 1.0f ? 0.5f * (1.0f + std::cos(3.14159265f * u)) : 0.0f;
}

// The ground's height: flat at the start, a hill topped at y -3700, a dip
// round y -9700 and a low rise round y -14800; across, a shallow valley
// with a gentle ripple. Nowhere steeper than about 1 in 7.
float groundZ(float x, float y)
{
    const float along = 240.0f * bump((y + 3700.0f) / 2600.0f) - 180.0f * bump((y + 9700.0f) / 2000.0f) +
                        80.0f * bump((y + 14800.0f) / 1600.0f);
    const float u = x / 1600.0f;
    return along + 120.0f * u * u + 22.0f * std::sin(x / 430.0f + y / 1300.0f);
}

struct FenceKind
{
    const char* script; // the script path carries height, width and post radius
    const char* bars;   // the bars' parent: its name gives their length
    eObstacleLook look;
};
const eRGBAColor kWood{112, 74, 40, 255}, kDarkWood{84, 54, 30, 255};
const FenceKind kLog{"gpobjects/obstacle_100_300_20_log/_scripts/log.def", "g_obstacle_100_300_20",
                     {kDarkWood, {128, 86, 48, 255}, kWood, 120.0f, 62.0f, 80.0f, 9.0f}};
const FenceKind kHedge{"gpobjects/obstacle_100_300_20_hedge/_scripts/hedge.def", "g_obstacle_100_300_20",
                       {kDarkWood, {52, 104, 40, 255}, {44, 92, 34, 255}, 120.0f, 86.0f, 96.0f, 7.0f}};
const FenceKind kWall{"gpobjects/obstacle_120_300_20_wall/_scripts/wall.def", "g_obstacle_120_300_20",
                      {{150, 146, 138, 255}, {176, 172, 164, 255}, {160, 156, 148, 255}, 130.0f, 104.0f, 112.0f, 8.0f}};
const FenceKind kRails{"gpobjects/obstacle_120_300_20_rails/_scripts/rails.def", "g_obstacle_120_300_20",
                       {kDarkWood, kWood, kWood, 150.0f, 80.0f, 110.0f, 6.0f}};

struct Fence
{
    const char* name;
    const FenceKind* kind;
    float y;
};
// Six fences 3000 apart: the first on the flat, the hedge up the hill, the
// wall down its far side, the rails down into the dip, the second log up
// out of it and the second hedge up the last rise. A clear round at the
// canter takes some 45 s against the optimum time of 60 s (levels.ini).
const Fence kFences[] = {{"log", &kLog, 800.0f},         {"hedge", &kHedge, -2200.0f}, {"wall", &kWall, -5200.0f},
                         {"rails", &kRails, -8200.0f}, {"log2", &kLog, -11200.0f},   {"hedge2", &kHedge, -14200.0f}};

// What stands between and below the bars of a kind: the hedge's brush, the
// wall's stones, the ditch in front of the rails; in the obstacle's frame.
void dressFence(eProxy* proxy, const FenceKind* kind)
{
    if (kind == &kHedge)
        addColourBox(proxy, "brush", ePoint3(0.0f), 150.0f, 28.0f, -10.0f, 92.0f, eRGBAColor{60, 112, 44, 255});
    else if (kind == &kWall)
        addColourBox(proxy, "stones", ePoint3(0.0f), 150.0f, 18.0f, -10.0f, 106.0f, eRGBAColor{138, 134, 126, 255});
    else if (kind == &kRails)
        addColourBox(proxy, "ditch", ePoint3(0.0f, 150.0f, 0.0f), 160.0f, 70.0f, -10.0f, 12.0f, eRGBAColor{62, 48, 32, 255});
    else
        addColourBox(proxy, "log", ePoint3(0.0f), 150.0f, 14.0f, -10.0f, 44.0f, kDarkWood);
}

// A flag on a pole at (x, y): red on the rider's right (-x, as the course
// runs towards -y), white on the left.
void addFlag(eGroup* lit, float x, float y, eRGBAColor colour)
{
    const float z = groundZ(x, y);
    addColourBox(lit, "flagPole", ePoint3(x, y, z), 3.0f, 3.0f, -5.0f, 215.0f, eRGBAColor{90, 90, 90, 255});
    addColourBox(lit, "flag", ePoint3(x + (x < 0.0f ? -24.0f : 24.0f), y, z), 22.0f, 2.0f, 165.0f, 45.0f, colour);
}

void addFences(eGroup* lit)
{
    for (const Fence& f : kFences)
    {
        eProxy* proxy = addCourseObstacle(lit, f.name, f.kind->script, f.kind->bars,
                                          ePoint3(0.0f, f.y, groundZ(0.0f, f.y)), f.kind->look);
        dressFence(proxy, f.kind);
        addFlag(lit, -280.0f, f.y, eRGBAColor{205, 30, 30, 255});
        addFlag(lit, 280.0f, f.y, eRGBAColor{245, 245, 245, 255});
    }
}

// The finish: two tall posts either side of the course under a banner of
// black and white squares.
void addFinish(eGroup* lit)
{
    const float y = kFinishY;
    for (float x : {-400.0f, 400.0f})
        addColourBox(lit, "finishPost", ePoint3(x, y, groundZ(x, y)), 9.0f, 9.0f, -5.0f, 330.0f, eRGBAColor{240, 240, 235, 255});
    const float top = std::max(groundZ(-400.0f, y), groundZ(400.0f, y)) + 270.0f;
    for (int k = 0; k < 8; ++k)
        for (int row = 0; row < 2; ++row)
        {
            const eRGBAColor c = (k + row) & 1 ? eRGBAColor{240, 240, 240, 255} : eRGBAColor{25, 25, 25, 255};
            addColourBox(lit, "finishBanner", ePoint3(-350.0f + 100.0f * float(k), y, top), 50.0f, 3.0f,
                30.0f * float(row), 30.0f, c);
        }
}

// White posts along both sides of the course, and trees beyond them.
void addSidesAndTrees(eGroup* lit)
{
    for (float y = kStartY + 800.0f; y > kFinishY - 1200.0f; y -= 600.0f)
        for (float x : {-kSideX, kSideX})
            addColourBox(lit, "post", ePoint3(x, y, groundZ(x, y)), 8.0f, 8.0f, -5.0f, 130.0f, eRGBAColor{235, 235, 230, 255});
    int k = 0;
    for (float y = kStartY + 1200.0f; y > kFinishY - 1200.0f; y -= 1300.0f, ++k)
        for (float side : {-1.0f, 1.0f})
        {
            const float x = side * (k & 1 ? 1380.0f : 1560.0f);
            const float z = groundZ(x, y);
            addColourBox(lit, "trunk", ePoint3(x, y, z), 18.0f, 18.0f, -5.0f, 190.0f, eRGBAColor{96, 66, 40, 255});
            addColourBox(lit, "crown", ePoint3(x, y, z), 95.0f, 95.0f, 160.0f, 190.0f,
                k & 1 ? eRGBAColor{40, 92, 40, 255} : eRGBAColor{54, 108, 46, 255});
        }
}

eRGBAColor grassColour(int i, int j, float x, float)
{
    // A mown track down the middle of the course, lighter than the grass.
    const bool track = std::fabs(x + 0.5f * kCell) < 400.0f;
    if (track)
        return (i + j) & 1 ? eRGBAColor{122, 168, 84, 255} : eRGBAColor{112, 158, 76, 255};
    return (i + j) & 1 ? eRGBAColor{84, 136, 62, 255} : eRGBAColor{96, 150, 70, 255};
}

// The drawn ground, in strips of 16 rows so that each is looked at and
// traced against only near the horse, and the same ground as the physics
// world's own, hidden, that knocked bars land on.
void addGround(eGroup* lit, eGroup* world)
{
    const int rows = int((kGroundY1 - kGroundY0) / kCell);
    for (int first = 0; first < rows; first += 16)
    {
        const int n = std::min(16, rows - first);
        const float y0 = kGroundY0 + kCell * float(first);
        eGeoSet* g = heightGround(kGroundX0, y0, kGroundCellsX, n, kCell, &groundZ, &grassColour);
        float lo = 1e9f, hi = -1e9f;
        for (int v = 0; v < g->pointArray->count; ++v)
        {
            lo = std::min(lo, g->pointArray->items[v].z);
            hi = std::max(hi, g->pointArray->items[v].z);
        }
        eRecordedMesh* strip = new eRecordedMesh("ground", lit, plain(1.0f, 1.0f, 1.0f));
        strip->setGeoSet(g);
        strip->setNoCollisionFlags(eNode::COLLIDE_ALL);
        strip->getALBox()->set(eBox3(ePoint3(kGroundX0, y0, lo - 1.0f),
                                     ePoint3(kGroundX0 + kCell * float(kGroundCellsX), y0 + kCell * float(n), hi + 1.0f)));
    }
    eGeoSet* g = heightGround(kGroundX0, kGroundY0, kGroundCellsX, rows, kCell, &groundZ, &grassColour);
    eRecordedMesh* ground = new eRecordedMesh("kolizja_ode_ground", world, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(g);
    ground->flags = (ground->flags & ~unsigned(eNode::DRAW_PASSES | eNode::HAS_DRAW_PASS)) | eNode::MANUAL_DRAW_PASS;
    ground->setVisible(false);
}

// The course spline, straight down the middle from behind the start to
// past the finish (the ground's rise and fall is the horse's to follow).
void addSpline(eGroup* world)
{
    eBezierSplineNode* spline = new eBezierSplineNode();
    spline->setName("spline");
    eSpline3D* path = new eSpline3D();
    const float y0 = kStartY + 200.0f, y1 = kFinishY - 1000.0f;
    const ePoint3 a(0.0f, y0, groundZ(0.0f, y0)), b(0.0f, y1, groundZ(0.0f, y1));
    path->addKnot(a, a, a + (b - a) * (1.0f / 3.0f), eString("start"));
    path->addKnot(b, b - (b - a) * (1.0f / 3.0f), b, eString("end"));
    path->calculateSplineLength();
    spline->addSpline(path);
    world->attachChild(spline, -1);
}

// The computer rider's way: a checkpoint beside each fence, well clear of
// its flags, with a blue flag beside it; the rider starts beside the hero.
void addRival(eGroup* lit)
{
    constexpr float kRivalX = 620.0f;
    int n = 0;
    for (const Fence& f : kFences)
    {
        const std::string name = "crosscountrycp" + std::to_string(++n);
        eTransform* t = new eTransform(eString(name.c_str()), lit);
        t->setPos(ePoint3(kRivalX, f.y, groundZ(kRivalX, f.y)));
        t->worldSRP = t->localSRP;
        addColourBox(lit, "checkpointFlag", ePoint3(kRivalX + 120.0f, f.y, groundZ(kRivalX + 120.0f, f.y)), 6.0f, 6.0f, 0.0f,
            220.0f, eRGBAColor{40, 90, 200, 255});
    }
    const float y = kStartY + 100.0f;
    addObjectProxy(lit, "rival", "characters/horseriding/crosscountryrival.def",
                   ePoint3(kRivalX, y, groundZ(kRivalX, y) + 150.0f), eWorldPlace::FromLocal);
}

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/crosscountry.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.85f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.4f, 0.3f, 0.85f).normalize(), ePoint4(0.65f, 0.62f, 0.55f, 1.0f));

    addGround(lit, world);
    addSpline(world);
    addSidesAndTrees(lit);
    addFences(lit);
    addFinish(lit);
    // After the fences, which the course lists in scene order.
    addRival(lit);
    addHeroStart(world, ePoint3(0.0f, kStartY, groundZ(0.0f, kStartY) + 150.0f));
    // Beside the first fence and a little past it, looking back across it
    // at the horse behind it.
    const float f = kFences[0].y;
    placedCamera(world, "crossCountryCamera", ePoint3(900.0f, f - 700.0f, groundZ(900.0f, f - 700.0f) + 300.0f),
                 ePoint3(0.0f, f + 650.0f, groundZ(0.0f, f + 650.0f) + 90.0f), 0.87266463f);
    return scene;
}
} // namespace

void buildCrossCountryLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeLevel, "levels\\crosscountry");
    for (const FenceKind* k : {&kLog, &kHedge, &kWall, &kRails})
        disc.copy(k->script);
    // A ride still going at twice the optimum time of 60 s (levels.ini)
    // ends there.
    disc.text("characters/horseriding/crosscountryhorse.def",
              {{"tag", "crosscountry"}, {"rival", "CrossCountryRival"}, {"limit", "7200"}, {"hint", "HINT_XC"},
               {"line", "hud_xc_line"}, {"refusal", "HINT_XC_REFUSAL"}, {"rideOn", "RideOn"}});
    disc.textAs("characters/horseriding/jumpingrival.def", "characters/horseriding/crosscountryrival.def",
                {{"tag", "crosscountry"}, {"actor", "CrossCountryRival"}});
    disc.copy("levels/crosscountry/misc.ini");
}
