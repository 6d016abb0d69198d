#include "levels/Ambush.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "core/MathFuncs.h"
#include "render/Material.h"
#include "scene/Environment.h"
#include "scene/GeoArray.h"
#include "scene/GeoSet.h"
#include "scene/Proxy.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

#include <string>

namespace
{
const eRGBAColor kGround{120, 130, 110, 255};
const eRGBAColor kYard{170, 150, 120, 255};
const eRGBAColor kWall{110, 100, 95, 255};
const eRGBAColor kGrunt{70, 110, 80, 255};
const eRGBAColor kRed{230, 40, 30, 255};
const eRGBAColor kMarker{250, 220, 40, 255};

// A box of collision and picture: x0..x1, y0..y1, z0..z1.
void block(eGroup* parent, const char* name, float x0, float y0, float x1, float y1, float z0, float z1,
           eRGBAColor colour)
{
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(colourBoxAt(ePoint3((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f), (x1 - x0) * 0.5f, (y1 - y0) * 0.5f,
                             z0, z1 - z0, colour));
    m->getGeoSet()->buildAB();
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    m->getALBox()->set(eBox3(ePoint3(x0 - 1.0f, y0 - 1.0f, z0 - 1.0f), ePoint3(x1 + 1.0f, y1 + 1.0f, z1 + 1.0f)));
}

// The navigation source: the yard's floor inside its walls, out of the
// picture and of the collision.
void naviSource(eGroup* parent, float x0, float y0, float x1, float y1)
{
    const ePoint3 c[6] = {ePoint3(x0, y0, 0), ePoint3(x1, y0, 0), ePoint3(x1, y1, 0),
                          ePoint3(x0, y0, 0), ePoint3(x1, y1, 0), ePoint3(x0, y1, 0)};
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(6);
    for (int i = 0; i < 6; ++i)
    {
        g->pointArray->items[i] = c[i];
        g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
    }
    g->buildAB();
    eRecordedMesh* m = new eRecordedMesh("naviMeshYard", parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
    m->setNoCollisionFlags(eNode::NO_COLLIDE);
    m->setVisible(false);
}

eRef<eScene> makeAmbush()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/ambush.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.85f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));

    // The ground, the yard's floor a little lighter, and the walls (200
    // high) with the gate, 400 wide, in the middle of the south wall.
    block(lit, "ambushGround", -3000.0f, -3000.0f, 3000.0f, 3000.0f, -20.0f, 0.0f, kGround);
    block(lit, "ambushYard", -800.0f, 0.0f, 800.0f, 1600.0f, 0.0f, 1.0f, kYard);
    block(lit, "wallNorth", -840.0f, 1600.0f, 840.0f, 1640.0f, 0.0f, 200.0f, kWall);
    block(lit, "wallWest", -840.0f, -40.0f, -800.0f, 1600.0f, 0.0f, 200.0f, kWall);
    block(lit, "wallEast", 800.0f, -40.0f, 840.0f, 1600.0f, 0.0f, 200.0f, kWall);
    block(lit, "wallSouthW", -840.0f, -40.0f, -200.0f, 0.0f, 0.0f, 200.0f, kWall);
    block(lit, "wallSouthE", 200.0f, -40.0f, 840.0f, 0.0f, 0.0f, 200.0f, kWall);
    naviSource(world, -800.0f, 0.0f, 800.0f, 1600.0f);

    // Five enemies: a body and, hidden until it attacks, a red cap.
    const ePoint3 at[5] = {ePoint3(-500.0f, 1150.0f, 0.0f), ePoint3(-250.0f, 1300.0f, 0.0f),
                           ePoint3(0.0f, 1380.0f, 0.0f), ePoint3(250.0f, 1300.0f, 0.0f),
                           ePoint3(500.0f, 1150.0f, 0.0f)};
    for (int i = 0; i < 5; ++i)
    {
        const std::string name = "grunt0" + std::to_string(i + 1);
        eProxy* p = addObjectProxy(world, name.c_str(), "gpobjects/ambush/_scripts/grunt.def", at[i]);
        addColourBox(p, "body", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 140.0f, kGrunt);
        addColourBox(p, "cap", ePoint3(0.0f), 44.0f, 44.0f, 140.0f, 40.0f, kRed);
    }

    // The marker of the place last handed out, hidden until then.
    eTransform* marker = new eTransform(eString("ambushMarker"), lit);
    marker->setPos(ePoint3(0.0f, 800.0f, 0.0f));
    marker->worldSRP = marker->localSRP;
    addColourBox(marker, "disc", ePoint3(0.0f), 60.0f, 60.0f, 1.0f, 6.0f, kMarker);
    marker->setVisible(false);

    addHeroStart(world, ePoint3(0.0f, -600.0f, 0.0f));
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -1300.0f, 1700.0f), ePoint3(0.0f, 750.0f, 0.0f));
    return scene;
}
} // namespace

void buildAmbushLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeAmbush, "levels\\ambush");
    disc.copy("gpobjects/ambush/_scripts/grunt.def");
    disc.copy("characters/horseriding/ambushhero.def");
    disc.copy("levels/ambush/misc.ini");
}
