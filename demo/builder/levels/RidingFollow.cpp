#include "levels/RidingFollow.h"
#include "shared/DiscWriter.h"
#include "levels/Riding.h"
#include "shared/Shapes.h"

#include "engine/core/MathFuncs.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float kTerraceHeight = 100.0f;
constexpr float kHalfWidth = 500.0f;
constexpr float kRampStart = -250.0f; // the ramp rises from here (towards -y)
constexpr float kTopStart = -450.0f;
constexpr float kTopEnd = -850.0f; // the drop

struct Triangles
{
    std::vector<ePoint3> points;
    std::vector<ePoint3> normals;
    std::vector<eRGBAColor> colours;

    // A flat quad a, b, c, d turned so that its front faces `out`.
    void quad(ePoint3 a, ePoint3 b, ePoint3 c, ePoint3 d, const ePoint3& out, eRGBAColor colour)
    {
        ePoint3 n = cross(b - a, c - a).normalize();
        if (n % out < 0.0f)
        {
            std::swap(b, d);
            n = -n;
        }
        for (const ePoint3& p : {a, b, c, a, c, d})
        {
            points.push_back(p);
            normals.push_back(n);
            colours.push_back(colour);
        }
    }
    void triangle(ePoint3 a, ePoint3 b, ePoint3 c, const ePoint3& out, eRGBAColor colour)
    {
        ePoint3 n = cross(b - a, c - a).normalize();
        if (n % out < 0.0f)
        {
            std::swap(b, c);
            n = -n;
        }
        for (const ePoint3& p : {a, b, c})
        {
            points.push_back(p);
            normals.push_back(n);
            colours.push_back(colour);
        }
    }
};

ePoint3 ground(float x, float y, float up = 0.0f)
{
    return ePoint3(x, y, ridingGroundZ(y) + up);
}

void addTerrace(eScene* scene)
{
    eGroup* lit = static_cast<eGroup*>(scene->findNode(eString("sunlight")));
    if (!lit)
        return;
    const float W = kHalfWidth, H = kTerraceHeight;
    const eRGBAColor top{176, 150, 104, 255}, side{140, 116, 80, 255};
    Triangles t;
    // The ramp, the top, the drop's wall and both sides.
    t.quad(ground(W, kRampStart), ground(-W, kRampStart), ground(-W, kTopStart, H), ground(W, kTopStart, H),
           ePoint3(0.0f, 0.0f, 1.0f), top);
    t.quad(ground(W, kTopStart, H), ground(-W, kTopStart, H), ground(-W, kTopEnd, H), ground(W, kTopEnd, H),
           ePoint3(0.0f, 0.0f, 1.0f), top);
    t.quad(ground(W, kTopEnd), ground(W, kTopEnd, H), ground(-W, kTopEnd, H), ground(-W, kTopEnd),
           ePoint3(0.0f, -1.0f, 0.0f), side);
    for (float s : {-1.0f, 1.0f})
    {
        const float x = s * W;
        const ePoint3 out(s, 0.0f, 0.0f);
        t.triangle(ground(x, kRampStart), ground(x, kTopStart), ground(x, kTopStart, H), out, side);
        t.quad(ground(x, kTopStart), ground(x, kTopEnd), ground(x, kTopEnd, H), ground(x, kTopStart, H), out, side);
    }
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(int(t.points.size()));
    for (size_t i = 0; i < t.points.size(); ++i)
    {
        g->pointArray->items[i] = t.points[i];
        g->normalArray->items[i] = t.normals[i];
        g->colorArray->items[i] = t.colours[i];
    }
    g->buildAB();
    eRecordedMesh* terrace = new eRecordedMesh("kolizja_ode_terrace", lit, plain(1.0f, 1.0f, 1.0f));
    terrace->setGeoSet(g);
    terrace->setNoCollisionFlags(eNode::COLLIDE_ALL);
    terrace->getALBox()->set(eBox3(ePoint3(-W, kTopEnd, ridingGroundZ(kRampStart) - 1.0f),
                                   ePoint3(W, kRampStart, ridingGroundZ(kTopEnd) + H + 1.0f)));
}

// One ride on the terrace: the level `name` with its horse's script, which
// chooses the camera.
void writeTerraceRide(eDiscWriter& disc, const std::string& name)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeRidingScene();
        level->sourceName = ("demo/levels/" + name + ".scene").c_str();
        addTerrace(level.get());
        writeSceneAs(disc, level.get(), ("levels\\" + name).c_str());
    }
    disc.text("characters/horseriding/" + name + "horse.def", {{"tag", name}});
    disc.copy("levels/" + name + "/misc.ini");
}
} // namespace

void buildRidingFollowLevel(eDiscWriter& disc)
{
    // The follow camera; then the same ride seen through the snow camera,
    // which holds its height off the terrace's drop, and through the fly
    // camera, which chases the horse along its heading and pitches with it
    // up the ramp.
    for (const char* name : {"ridingfollow", "ridingsnow", "ridingfly"})
        writeTerraceRide(disc, name);
}
