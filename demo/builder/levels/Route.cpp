#include "levels/Route.h"
#include "levels/JumpingLevel.h"
#include "levels/Riding.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/collision/ALBox.h"
#include "engine/scene/Transform.h"

#include <string>
#include <vector>

namespace
{
// A route through the points on the slope, each control point a third of
// the way toward its neighbour (round the seam when the route is closed).
eBezierSplineNode* route(eGroup* parent, const char* name, const std::vector<ePoint3>& xy,
                         const std::vector<const char*>& keys, bool closed)
{
    std::vector<ePoint3> p;
    for (const ePoint3& q : xy)
        p.push_back(ePoint3(q.x, q.y, ridingGroundZ(q.y)));
    const size_t n = p.size();
    eSpline3D* s = new eSpline3D();
    for (size_t i = 0; i < n; ++i)
    {
        const ePoint3 prev = i > 0 ? p[i - 1] : (closed ? p[n - 2] : p[0] * 2.0f - p[1]);
        const ePoint3 next = i + 1 < n ? p[i + 1] : (closed ? p[1] : p[n - 1] * 2.0f - p[n - 2]);
        const ePoint3 t = (next - prev) / 6.0f;
        s->addKnot(p[i], p[i] - t, p[i] + t, eString(keys[i]));
    }
    s->calculateSplineLength();
    eBezierSplineNode* node = new eBezierSplineNode();
    node->setName(name);
    node->addSpline(s);
    parent->attachChild(node, -1);
    return node;
}

const eRGBAColor kWood{150, 95, 45, 255};
const eRGBAColor kRed{200, 50, 40, 255};
const eRGBAColor kPony{230, 225, 215, 255};
const eRGBAColor kStone{170, 165, 155, 255};
const eRGBAColor kLedge{90, 90, 100, 255};
} // namespace

void buildRouteLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = "demo/levels/route.scene";
        eGroup* world = static_cast<eGroup*>(level->findNode(eString("world")));
        if (world)
        {
            addRidingPhysicsGround(world);

            // The looped route in front of the hero, and its walker: the
            // mounting level's horse (its script names the model).
            eGroup* loop = new eGroup(eString("route"), world);
            route(loop, "ROUTE_01",
                  {ePoint3(-350.0f, -650.0f, 0.0f), ePoint3(350.0f, -650.0f, 0.0f), ePoint3(350.0f, -1050.0f, 0.0f),
                   ePoint3(-350.0f, -1050.0f, 0.0f), ePoint3(-350.0f, -650.0f, 0.0f)},
                  {"#a", "#b", "#c", "#d", "#e"}, true);
            eGroup* place = new eGroup(eString("#walker"), loop);
            addObjectProxy(place, "walker01", "gpobjects/route/_scripts/walker.def",
                           ePoint3(-350.0f, -650.0f, ridingGroundZ(-650.0f)));

            // The open route up the slope's side, and the pony cart on it.
            eGroup* lane = new eGroup(eString("cartroute"), world);
            route(lane, "CARTROUTE_01",
                  {ePoint3(-600.0f, -500.0f, 0.0f), ePoint3(-550.0f, -900.0f, 0.0f), ePoint3(-300.0f, -1300.0f, 0.0f)},
                  {"start", "bend", "end"}, false);
            eGroup* cartPlace = new eGroup(eString("#cart"), lane);
            eProxy* pony = addObjectProxy(cartPlace, "cart01", "gpobjects/route/_scripts/cart.def",
                                          ePoint3(-600.0f, -500.0f, ridingGroundZ(-500.0f)));
            addColourBox(pony, "pony", ePoint3(0.0f), 15.0f, 40.0f, 0.0f, 60.0f, kPony);
            eTransform* kon = addBone(pony, "+kon", ePoint3(0.0f, 70.0f, 0.0f));
            addColourBox(kon, "bed", ePoint3(0.0f, 40.0f, 0.0f), 35.0f, 45.0f, 10.0f, 35.0f, kWood);
            addColourBox(kon, "shafts", ePoint3(0.0f, -10.0f, 0.0f), 25.0f, 20.0f, 20.0f, 6.0f, kRed);

            // The hero's narrow ledge straight up the slope from its start,
            // a dark strip drawn on the ground, and the wall across it that
            // the hero walks into.
            eGroup* ledge = new eGroup(eString("ledge"), world);
            route(ledge, "LEDGE_01", {ePoint3(0.0f, -20.0f, 0.0f), ePoint3(0.0f, -300.0f, 0.0f), ePoint3(0.0f, -600.0f, 0.0f)},
                  {"foot", "half", "top"}, false);
            // Short pieces, so that none sinks into the slope.
            for (int k = 0; k < 28; ++k)
            {
                const float y = -30.0f - 20.0f * float(k);
                eRecordedMesh* strip = new eRecordedMesh("ledgeStrip", ledge, plain(1.0f, 1.0f, 1.0f));
                strip->setGeoSet(colourBoxAt(ePoint3(0.0f, y, ridingGroundZ(y)), 40.0f, 10.0f, 1.0f, 3.0f, kLedge));
                strip->setALBox(nullptr);
            }
            const float wallY = -460.0f, wallZ = ridingGroundZ(wallY);
            eGeoSet* g = colourBoxAt(ePoint3(0.0f, wallY, wallZ), 160.0f, 15.0f, -20.0f, 220.0f, kStone);
            g->buildAB();
            eRecordedMesh* wall = new eRecordedMesh("ledgeWall", world, plain(1.0f, 1.0f, 1.0f));
            wall->setGeoSet(g);
            wall->getALBox()->set(eBox3(ePoint3(-160.0f, wallY - 15.0f, wallZ - 20.0f), ePoint3(160.0f, wallY + 15.0f, wallZ + 200.0f)));
        }
        writeSceneAs(disc, level.get(), "levels\\route");
    }

    for (const char* name : {"walker", "cart"})
        disc.copy(std::string("gpobjects/route/_scripts/") + name + ".def");
    disc.copy("characters/horseriding/routehero.def");
    disc.copy("levels/route/misc.ini");
}
