#include "levels/JumpingLevel.h"
#include "shared/DiscWriter.h"
#include "levels/Riding.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "game/camera/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"

#include <string>

namespace
{
const char* const kBarScript = "gpobjects/belka/_scripts/belka.def";
constexpr float kStartY = 1300.0f;

struct ObstacleKind
{
    const char* name;
    const char* script; // the script path carries height, width and post radius
    const char* bars;   // the bars' parent: its name gives their length
};
const ObstacleKind kKinds[] = {
    {"oxer", "gpobjects/obstacle_100_300_20_oxer/_scripts/oxer.def", "g_obstacle_100_300_20"},
    {"stacja", "gpobjects/obstacle_120_300_20_stacja/_scripts/stacja.def", "g_obstacle_120_300_20"},
    {"mur", "gpobjects/obstacle_130_300_20_mur/_scripts/mur.def", "g_obstacle_130_300_20"},
};

// Eight obstacles up the course, 2200 apart, the three kinds in turn: a
// clear round at the canter takes some 51 s against the target
// of 60 s.
constexpr int kNumObstacles = 8;
constexpr float kFirstObstacleY = 300.0f;
constexpr float kObstacleStep = 2200.0f;
// The course ends a little past the last obstacle.
constexpr float kCourseEndY = kFirstObstacleY - kObstacleStep * float(kNumObstacles - 1) - 1300.0f;

struct Obstacle
{
    std::string name;
    const ObstacleKind* kind;
    float y;
};

Obstacle obstacle(int i)
{
    const ObstacleKind& k = kKinds[i % 3];
    return Obstacle{i < 3 ? std::string(k.name) : k.name + std::to_string(i / 3 + 1), &k,
                    kFirstObstacleY - kObstacleStep * float(i)};
}

// An obstacle across the spline at y: posts 20 thick either side of a gap
// 300 wide, a white and red bar in front and a second one behind.
void addObstacle(eGroup* world, const Obstacle& o)
{
    const eObstacleLook look{{240, 240, 235, 255}, {245, 245, 245, 255}, {200, 40, 40, 255}, 170.0f, 95.0f, 105.0f, 5.0f};
    addCourseObstacle(world, o.name.c_str(), o.kind->script, o.kind->bars, ePoint3(0.0f, o.y, ridingGroundZ(o.y)), look);
}
// The rival's way down the course: a checkpoint beside each obstacle, well
// clear of the posts, with a blue flag beside it.
void addRival(eGroup* world)
{
    constexpr float kRivalX = 360.0f;
    for (int i = 0; i < kNumObstacles; ++i)
    {
        const float y = obstacle(i).y;
        const std::string name = "jumpingcp" + std::to_string(i + 1);
        eTransform* t = new eTransform(eString(name.c_str()), world);
        t->setPos(ePoint3(kRivalX, y, ridingGroundZ(y)));
        t->worldSRP = t->localSRP;
        addColourBox(world, "checkpointFlag", ePoint3(kRivalX + 120.0f, y, ridingGroundZ(y)), 6.0f, 6.0f, 0.0f,
                     220.0f, eRGBAColor{40, 90, 200, 255});
    }
    addObjectProxy(world, "rival", "characters/horseriding/jumpingrival.def",
                   ePoint3(kRivalX, kStartY + 100.0f, ridingGroundZ(kStartY + 100.0f) + 150.0f),
                   eWorldPlace::FromLocal);
}

// The slope drawn on past its far end (y -2000) up to yEnd, in the riding
// slope's cells of 200 and colours, with fence posts along both sides; the
// course spline runs straight up its middle to the course's end.
void extendCourse(eGroup* lit, eGroup* world, float yEnd)
{
    constexpr float kCell = 200.0f, kX0 = -1000.0f, kNear = -2000.0f;
    const int nx = 10, ny = int((kNear - yEnd) / kCell);
    const ePoint3 n = ePoint3(0.0f, ridingGroundZ(0.0f) - ridingGroundZ(1.0f), 1.0f).normalize();
    eGeoSet* g = slopeGround(
        nx, ny, kX0, kCell, [](int j) { return kNear - kCell * float(j + 1); }, &ridingGroundZ, n,
        eRGBAColor{96, 150, 70, 255}, eRGBAColor{84, 136, 62, 255});
    const float yFar = kNear - kCell * float(ny);
    eRecordedMesh* slope = new eRecordedMesh("slope", lit, plain(1.0f, 1.0f, 1.0f));
    slope->setGeoSet(g);
    slope->setNoCollisionFlags(eNode::COLLIDE_ALL);
    slope->getALBox()->set(eBox3(ePoint3(kX0, yFar, ridingGroundZ(kNear) - 1.0f),
                                 ePoint3(kX0 + kCell * float(nx), kNear, ridingGroundZ(yFar) + 1.0f)));
    for (float y = kNear - 100.0f; y > yFar; y -= 400.0f)
        for (int side = -1; side <= 1; side += 2)
        {
            eRecordedMesh* post = new eRecordedMesh("post", lit, plain(1.0f, 1.0f, 1.0f));
            post->setGeoSet(colourBoxAt(ePoint3(420.0f * float(side), y, 0.0f), 8.0f, 8.0f, ridingGroundZ(y) - 5.0f,
                                        130.0f, eRGBAColor{235, 235, 230, 255}));
            post->setALBox(nullptr);
        }
    eBezierSplineNode* spline =
        static_cast<eBezierSplineNode*>(findNodeByNameAndType(world, eString("spline"), &eBezierSplineNode::_TypeInfo));
    if (spline && spline->splines.count > 0)
    {
        eSpline3D* path = new eSpline3D();
        const ePoint3 a(0.0f, 1500.0f, ridingGroundZ(1500.0f)), b(0.0f, yEnd, ridingGroundZ(yEnd));
        path->addKnot(a, a, a + (b - a) * (1.0f / 3.0f), eString("start"));
        path->addKnot(b, b - (b - a) * (1.0f / 3.0f), b, eString("end"));
        path->calculateSplineLength();
        spline->splines[0] = path;
    }
}
} // namespace

eProxy* addCourseObstacle(eGroup* parent, const char* name, const char* script, const char* barsParent,
                          const ePoint3& at, const eObstacleLook& look)
{
    eProxy* proxy = addObjectProxy(parent, name, script, at);
    for (float side : {-1.0f, 1.0f})
        addColourBox(proxy, "post", ePoint3(170.0f * side, 0.0f, 0.0f), 20.0f, 20.0f, -10.0f, look.postHeight,
                     look.post);
    // A bar's physics body takes the bar's own place as a world place: the
    // bars' parent undoes the obstacle's offset so that the two agree.
    eTransform* holder = new eTransform(eString(barsParent), proxy);
    holder->setPos(-proxy->localSRP.position);
    struct Bar
    {
        const char* name;
        float y, height;
        eRGBAColor colour;
    } bars[] = {{"+belka01", 20.0f, look.frontHeight, look.front}, {"+belka02", -20.0f, look.backHeight, look.back}};
    const float h = look.barHalfDepth;
    for (const Bar& b : bars)
    {
        eProxy* bar =
            addObjectProxy(holder, b.name, kBarScript, proxy->localSRP.position + ePoint3(0.0f, b.y, b.height));
        addColourBox(bar, "bar", ePoint3(0.0f), 150.0f, h, -h, 2.0f * h, b.colour);
    }
    return proxy;
}

// The physics world's own ground under the course, hidden: the drawn slope
// is not part of it, and a knocked bar needs something solid to land on.
// Its material makes it solid ground for the bars.
void addRidingPhysicsGround(eGroup* world, float yFar)
{
    const float x0 = -1000.0f, x1 = 1000.0f, y0 = yFar, y1 = 2000.0f;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(6);
    const ePoint3 p[6] = {ePoint3(x0, y0, ridingGroundZ(y0)), ePoint3(x1, y0, ridingGroundZ(y0)),
                          ePoint3(x1, y1, ridingGroundZ(y1)), ePoint3(x0, y0, ridingGroundZ(y0)),
                          ePoint3(x1, y1, ridingGroundZ(y1)), ePoint3(x0, y1, ridingGroundZ(y1))};
    // Up across the slope: the ground falls by the same amount per unit of y.
    const ePoint3 n = ePoint3(0.0f, ridingGroundZ(0.0f) - ridingGroundZ(1.0f), 1.0f).normalize();
    for (int i = 0; i < 6; ++i)
    {
        g->pointArray->items[i] = p[i];
        g->normalArray->items[i] = n;
    }
    g->buildAB();
    eRecordedMesh* ground = new eRecordedMesh("kolizja_ode_ground", world, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(g);
    ground->flags = (ground->flags & ~unsigned(eNode::DRAW_PASSES | eNode::HAS_DRAW_PASS)) | eNode::MANUAL_DRAW_PASS;
    ground->setVisible(false);
}

void buildJumpingLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/jumping.scene";
        eGroup* lit = static_cast<eGroup*>(level->findNode(eString("sunlight")));
        if (eProxy* start = static_cast<eProxy*>(level->findNode(eString("zun01"))))
        {
            start->setPos(ePoint3(0.0f, kStartY, ridingGroundZ(kStartY) + 150.0f));
            start->worldSRP = start->localSRP;
        }
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (lit && world)
            extendCourse(lit, world, kCourseEndY);
        if (lit)
        {
            for (int i = 0; i < kNumObstacles; ++i)
                addObstacle(lit, obstacle(i));
            // After the obstacles, which the course lists in scene order.
            addRival(lit);
        }
        if (world)
        {
            addRidingPhysicsGround(world, kCourseEndY - 1000.0f);
            // Beside the first obstacle and a little ahead of it, so that
            // the bars show across the view.
            const ePoint3 at(850.0f, -150.0f, ridingGroundZ(-150.0f) + 300.0f);
            const ePoint3 look(0.0f, 420.0f, ridingGroundZ(420.0f) + 90.0f);
            placedCamera(world, "jumpingCamera", at, look, 0.87266463f);
        }
        writeSceneAs(disc, level.get(), "levels\\jumping");
    }

    for (const ObstacleKind& k : kKinds)
        disc.copy(k.script);
    disc.copy(kBarScript);

    disc.text("characters/horseriding/jumpinghorse.def",
              {{"tag", "jumping"}, {"rival", "JumpingRival"}, {"limit", "7200"}, {"hint", "HINT_JUMPING"},
               {"line", "hud_jump_red_fence"}, {"refusal", "HINT_REFUSAL"}, {"rideOn", "Canter"}});
    disc.text("characters/horseriding/jumpingrival.def", {{"tag", "jumping"}, {"actor", "JumpingRival"}});
    disc.copy("levels/jumping/misc.ini");
}
