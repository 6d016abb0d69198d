#include "levels/Navlab.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Yard.h"
#include "shared/Shapes.h"

#include "engine/core/MathFuncs.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <string>
#include <vector>

namespace
{
using Corners = std::vector<ePoint3>; // three a triangle, counter-clockwise from above

void quad(Corners& c, const ePoint3& a, const ePoint3& b, const ePoint3& d, const ePoint3& e)
{
    c.insert(c.end(), {a, b, d, a, d, e});
}

// A flat rectangle x0..x1, y0..y1 at height z.
void rect(Corners& c, float x0, float y0, float x1, float y1, float z)
{
    quad(c, ePoint3(x0, y0, z), ePoint3(x1, y0, z), ePoint3(x1, y1, z), ePoint3(x0, y1, z));
}

// A mesh of the triangles, one colour, with face normals.
eRecordedMesh* surface(eGroup* parent, const char* name, const Corners& c, eRGBAColor colour)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(int(c.size()));
    for (size_t i = 0; i < c.size(); ++i)
    {
        const size_t t = i - i % 3;
        g->pointArray->items[i] = c[i];
        g->normalArray->items[i] = cross(c[t + 1] - c[t], c[t + 2] - c[t]).normalize();
        g->colorArray->items[i] = colour;
    }
    g->buildAB();
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    return m;
}

// The mesh stands in the collision within box.
void solid(eRecordedMesh* m, const eBox3& box)
{
    m->getGeoSet()->buildAB();
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    m->getALBox()->set(eBox3(box.min - ePoint3(1.0f), box.max + ePoint3(1.0f)));
}

// A navigation source: out of the picture and of the collision.
void naviSource(eGroup* parent, const char* name, const Corners& c, unsigned surfaceType = 0)
{
    eRecordedMesh* m = surface(parent, name, c, eRGBAColor{255, 255, 255, 255});
    if (surfaceType)
        m->getMaterial()->physicProp.surface = surfaceType;
    m->setALBox(nullptr);
    m->setNoCollisionFlags(eNode::NO_COLLIDE);
    m->setVisible(false);
}

void mark(eGroup* parent, const char* name, const ePoint3& at)
{
    eTransform* t = new eTransform(eString(name), parent);
    t->setPos(at);
    t->worldSRP = t->localSRP;
}

eRef<eScene> makeNavlab()
{
    DaylightScene daylight = openDaylightScene("demo/levels/navlab.scene");
    eRef<eScene> scene = daylight.scene;
    eTransform* world = daylight.world;
    eEnvironment* lit = daylight.lit;

    // The collision and the picture: the ground at z = 0, a platform of
    // height 100 under the upper floor, a ramp rising 400 over 400.
    eRecordedMesh* ground = new eRecordedMesh("labGround", lit, plain(0.45f, 0.5f, 0.4f));
    ground->setGeoSet(colourBox(3000.0f, 3000.0f, -20.0f, 20.0f, eRGBAColor{120, 130, 110, 255}));
    solid(ground, eBox3(ePoint3(-3000.0f, -3000.0f, -20.0f), ePoint3(3000.0f, 3000.0f, 0.0f)));
    eRecordedMesh* platform = new eRecordedMesh("labPlatform", lit, plain(1.0f, 1.0f, 1.0f));
    platform->setGeoSet(colourBoxAt(ePoint3(-1000.0f, 560.0f, 0.0f), 500.0f, 520.0f, 0.0f, 100.0f,
                                    eRGBAColor{170, 150, 120, 255}));
    solid(platform, eBox3(ePoint3(-1500.0f, 40.0f, 0.0f), ePoint3(-500.0f, 1080.0f, 100.0f)));
    Corners ramp;
    for (float y : {-1000.0f, -500.0f})
        quad(ramp, ePoint3(-1900, y, 400), ePoint3(-1500, y, 0), ePoint3(-1500, y + 500, 0), ePoint3(-1900, y + 500, 400));
    solid(surface(lit, "labRamp", ramp, eRGBAColor{150, 120, 90, 255}),
          eBox3(ePoint3(-1900.0f, -1000.0f, 0.0f), ePoint3(-1500.0f, 0.0f, 400.0f)));

    // Two floors joined by a steep strip one cell wide (y 0 to 40, rising
    // 100): connected portals both ways. The ramp joins the lower floor.
    // Cells of 500 so that neighbours share whole edges.
    Corners floors;
    rect(floors, -1500, -1000, -1000, -500, 0);
    rect(floors, -1000, -1000, -500, -500, 0);
    rect(floors, -1500, -500, -1000, 0, 0);
    for (float x : {-1500.0f, -1000.0f})
    {
        quad(floors, ePoint3(x, 0, 0), ePoint3(x + 500, 0, 0), ePoint3(x + 500, 40, 100), ePoint3(x, 40, 100));
        rect(floors, x, 40, x + 500, 1080, 100);
    }
    floors.insert(floors.end(), ramp.begin(), ramp.end());
    naviSource(world, "naviMeshFloors", floors);
    // A passage cell in the lower floor ("NMESH_B"): four tables.
    Corners gate;
    rect(gate, -1000, -500, -500, 0, 0);
    naviSource(world, "naviMeshGate", gate, 23);

    // Two ledges whose shrunk edges face each other 200 apart: traced
    // portals both ways.
    Corners ledgeN, ledgeS;
    rect(ledgeS, 0, -1000, 600, -300, 0);
    rect(ledgeN, 0, 20, 600, 720, 0);
    naviSource(world, "naviMeshLedgeS", ledgeS);
    naviSource(world, "naviMeshLedgeN", ledgeN);

    // A square whose north-east corner floats 20 above the ground.
    Corners lifted;
    // The shrink moves the corner 60 inwards along its slope: it ends 20 up.
    quad(lifted, ePoint3(1500, -1000, 0), ePoint3(2100, -1000, 0), ePoint3(2100, -400, 200.0f / 9.0f),
         ePoint3(1500, -400, 0));
    naviSource(world, "naviMeshLifted", lifted);

    // A jump from the lower floor onto the southern ledge.
    mark(world, "JumpPoint1", ePoint3(-800.0f, -800.0f, 0.0f));
    mark(world, "JumpPoint1.Target", ePoint3(300.0f, -600.0f, 0.0f));

    // A roof 300 up in the east that no walk or jump reaches: a spring
    // trunk on the northern ledge, an actor of the spring class archived
    // with the level, links the ledge with the node "trunk01.Target" on the
    // roof. The goat, sent to the roof's marker, goes by it.
    colourBlock(lit, "labRoof", 1500.0f, 700.0f, 2100.0f, 1300.0f, 0.0f, 300.0f, eRGBAColor{120, 140, 170, 255});
    Corners roof;
    rect(roof, 1500, 700, 2100, 1300, 300);
    naviSource(world, "naviMeshRoof", roof);
    Actor* trunk = new Actor();
    trunk->setName(eString("trunk01"));
    trunk->scriptPath = eString("gpobjects/navlab/_scripts/springtrunk2.def");
    trunk->attachTo(scene.get(), -1);
    trunk->setPos(ePoint3(300.0f, 500.0f, 0.0f));
    trunk->worldSRP = trunk->localSRP;
    addColourBox(trunk, "log", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 50.0f, eRGBAColor{120, 80, 40, 255});
    mark(world, "trunk01.Target", ePoint3(1700.0f, 900.0f, 300.0f));
    mark(world, "roofMarker", ePoint3(1950.0f, 1150.0f, 300.0f));
    addColourBox(world, "roofMarkerDisc", ePoint3(1950.0f, 1150.0f, 300.0f), 40.0f, 40.0f, 1.0f, 6.0f,
                 eRGBAColor{250, 220, 40, 255});
    // The goat hangs straight under the scene, where the followers look
    // for their partners.
    eProxy* goat = addObjectProxy(scene.get(), "goat01", "gpobjects/navlab/_scripts/goat.def", ePoint3(300.0f, 150.0f, 0.0f));
    addColourBox(goat, "body", ePoint3(0.0f), 20.0f, 35.0f, 0.0f, 60.0f, eRGBAColor{60, 50, 45, 255});

    addHeroStart(world, ePoint3(300.0f, 1600.0f, 0.0f));
    placedCamera(world, "navlabCamera", ePoint3(0.0f, -3600.0f, 3200.0f), ePoint3(0.0f, 0.0f, 0.0f),
                 1.0471976f /* 60 degrees */, false);
    return scene;
}
} // namespace

void buildNavlabLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeNavlab, "levels\\navlab");
    for (const char* f : {"springtrunk2", "goat"})
        disc.copy(std::string("gpobjects/navlab/_scripts/") + f + ".def");
    disc.copy("levels/navlab/misc.ini");
}
