#include "levels/CourseYard.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/collision/ALBox.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"

#include <string>

namespace
{
const unsigned int kHangable = 3; // the surface a character hangs under
const float kCrateLift = 50.0f;   // the crate's origin above the ground

eGeoSet* boxAt(float x, float y, float hx, float hy, float z0, float z1, eRGBAColor colour)
{
    eGeoSet* g = colourBoxAt(ePoint3(x, y, 0.0f), hx, hy, z0, z1 - z0, colour);
    return g;
}

// A static block on the broad phase.
eRecordedMesh* solid(eGroup* parent, const char* name, float x, float y, float hx, float hy, float z0, float z1,
                     eRGBAColor colour, unsigned int surfaceWord = 0u)
{
    eGeoSet* g = boxAt(x, y, hx, hy, z0, z1, colour);
    g->buildAB();
    eMaterial* m = plain(1.0f, 1.0f, 1.0f);
    m->physicProp.surface = surfaceWord;
    eRecordedMesh* mesh = new eRecordedMesh(name, parent, m);
    mesh->setGeoSet(g);
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(eBox3(ePoint3(x - hx, y - hy, z0), ePoint3(x + hx, y + hy, z1)));
    return mesh;
}

// A proxy loading the actor of `script` at p, drawn by a block of its own.
// `lift` raises the proxy above the ground at p while the block stays on it.
eProxy* object(eGroup* parent, const char* name, const char* script, const ePoint3& p, float hx, float hy,
               float height, eRGBAColor colour, bool collides, float lift = 0.0f)
{
    eProxy* proxy = addObjectProxy(parent, name, script, p + ePoint3(0.0f, 0.0f, lift), eWorldPlace::FromLocal);
    eRecordedMesh* mesh = new eRecordedMesh(name, proxy, plain(1.0f, 1.0f, 1.0f));
    eGeoSet* g = colourBox(hx, hy, -lift, height, colour);
    mesh->setGeoSet(g);
    if (collides)
    {
        g->buildAB();
        mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
        mesh->getALBox()->set(eBox3(p + ePoint3(-hx, -hy, 0.0f), p + ePoint3(hx, hy, height)));
    }
    else
        mesh->setALBox(nullptr);
    return proxy;
}

} // namespace

void addCourseYard(eGroup* lit)
{
    const eRGBAColor sand{190, 170, 110, 255}, stone{150, 150, 160, 255}, wood{140, 95, 50, 255};
    // The yard's ground, from the course's left edge to x -1600.
    solid(lit, "yardGround", -1000.0f, 0.0f, 600.0f, 300.0f, -40.0f, 0.0f, sand);
    // A ledge 150 high at the yard's far end, and beyond the trunk a
    // hangable ceiling on two posts.
    solid(lit, "yardLedge", -1500.0f, -150.0f, 100.0f, 150.0f, 0.0f, 150.0f, stone);
    // The ledge's near top edge, where a character walking into the ledge
    // takes hold; it stops short of the ledge's +y end, so the way past the
    // trunk along y 0 finds no edge.
    {
        eGeoEdge* edge = new eGeoEdge();
        edge->setName(eString("yardLedgeEdge"));
        edge->edges = new eGeoArray<ePoint4>(2);
        edge->edges->items[0] = ePoint4(-1400.0f, -290.0f, 150.0f, 1.0f);
        edge->edges->items[1] = ePoint4(-1400.0f, -5.0f, 150.0f, 1.0f);
        lit->attachChild(edge, -1);
        edge->setNoCollisionFlags(eNode::COLLIDE_ALL);
        new eALBox(edge, eBox3(ePoint3(-1401.0f, -290.0f, 149.0f), ePoint3(-1399.0f, -5.0f, 151.0f)));
    }
    solid(lit, "ceilingPostA", -1250.0f, 250.0f, 15.0f, 15.0f, 0.0f, 170.0f, stone);
    solid(lit, "ceilingPostB", -1050.0f, 250.0f, 15.0f, 15.0f, 0.0f, 170.0f, stone);
    solid(lit, "ceiling", -1150.0f, 200.0f, 130.0f, 80.0f, 170.0f, 185.0f, eRGBAColor{110, 150, 190, 255}, kHangable);

    // The crate, with a handle on either end along x; the trunk, a stump
    // that throws the hero 400 on along -x; the gem on the ground beyond.
    // A pushable finds its ground with a sphere of its cylinder's radius
    // hanging below its origin, so the crate's origin stands two radii (50)
    // above the ground, level with the handles' reach.
    eProxy* crate = object(lit, "crate", "scripts/demo/coursecrate.def", ePoint3(-500.0f, -170.0f, 0.0f), 45.0f, 45.0f,
                           90.0f, wood, false, kCrateLift);
    // The handles are on the crate's own y axis; turned a quarter round,
    // they face the hero coming along -x.
    crate->setRot(eQuat(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    crate->worldSRP = crate->localSRP;
    for (float side : {-1.0f, 1.0f})
    {
        eRecordedMesh* handle = new eRecordedMesh(side < 0.0f ? "handleA" : "handleB", crate, plain(1.0f, 1.0f, 1.0f));
        handle->setGeoSet(boxAt(0.0f, 50.0f * side, 20.0f, 5.0f, 55.0f - kCrateLift, 65.0f - kCrateLift,
                                eRGBAColor{60, 40, 20, 255}));
        handle->setALBox(nullptr);
    }
    object(lit, "trunk", "scripts/demo/coursetrunk.def", ePoint3(-800.0f, 0.0f, 0.0f), 40.0f, 40.0f, 25.0f,
           eRGBAColor{90, 60, 30, 255}, true);
    object(lit, "gem", "scripts/demo/coursegem.def", ePoint3(-1200.0f, 0.0f, 0.0f), 20.0f, 20.0f, 60.0f,
           eRGBAColor{60, 210, 220, 255}, true);
}

