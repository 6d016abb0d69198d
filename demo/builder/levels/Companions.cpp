#include "levels/Companions.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"
#include "shared/Yard.h"

#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
const eRGBAColor kGrass{50, 80, 40, 255};
const eRGBAColor kPath{110, 90, 60, 255};
const eRGBAColor kHedge{60, 100, 60, 255};
const eRGBAColor kBarrel{140, 90, 50, 255};
const eRGBAColor kGroom{50, 70, 160, 255};
const eRGBAColor kDog{120, 70, 30, 255};
const eRGBAColor kBone{250, 250, 240, 255};
const eRGBAColor kEnemy{170, 40, 40, 255};
const eRGBAColor kPost{90, 60, 40, 255};
const eRGBAColor kMarker{250, 220, 40, 255};
const eRGBAColor kWater{20, 50, 140, 255};
const eRGBAColor kDitch{0, 40, 40, 255};
// The surface word of water a follower swims under.
const unsigned int kWaterCeiling = 0x1000000Au;

// A box of collision and picture with its own surface word: x0..x1, y0..y1,
// z0..z1.
void surfaceBlock(eGroup* parent, const char* name, float x0, float y0, float x1, float y1, float z0, float z1,
                  eRGBAColor colour, unsigned int surface)
{
    eMaterial* m = plain(1.0f, 1.0f, 1.0f);
    m->physicProp.surface = surface;
    if (surface & kWaterSurfaceBit)
        addWaterMaps(m, colour);
    eRecordedMesh* mesh = new eRecordedMesh(name, parent, m);
    mesh->setGeoSet(colourBoxAt(ePoint3((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f), (x1 - x0) * 0.5f,
                                (y1 - y0) * 0.5f, z0, z1 - z0, colour));
    mesh->getGeoSet()->buildAB();
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(eBox3(ePoint3(x0 - 1.0f, y0 - 1.0f, z0 - 1.0f), ePoint3(x1 + 1.0f, y1 + 1.0f, z1 + 1.0f)));
}

// A hidden walkable source x0..x1, y0..y1 on the ground, cut into columns
// 200 wide: each column's edge on a bank gets its own jump across, so a
// companion leaps near where it walks.
void naviStrip(eGroup* parent, const char* name, float x0, float y0, float x1, float y1)
{
    const int columns = int((x1 - x0) / 200.0f);
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(6 * columns);
    for (int i = 0; i < columns; ++i)
    {
        const float a = x0 + 200.0f * float(i), b = a + 200.0f;
        const ePoint3 c[6] = {ePoint3(a, y0, 0), ePoint3(b, y0, 0), ePoint3(b, y1, 0),
                              ePoint3(a, y0, 0), ePoint3(b, y1, 0), ePoint3(a, y1, 0)};
        for (int k = 0; k < 6; ++k)
        {
            g->pointArray->items[6 * i + k] = c[k];
            g->normalArray->items[6 * i + k] = ePoint3(0.0f, 0.0f, 1.0f);
            g->colorArray->items[6 * i + k] = eRGBAColor{255, 255, 255, 255};
        }
    }
    g->buildAB();
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    m->setGeoSet(g);
    m->setALBox(nullptr);
    m->setNoCollisionFlags(eNode::NO_COLLIDE);
    m->setVisible(false);
}

eRef<eScene> makeCompanions()
{
    DaylightScene daylight = openDaylightScene("demo/levels/companions.scene");
    eRef<eScene> scene = daylight.scene;
    eTransform* world = daylight.world;
    eEnvironment* lit = daylight.lit;

    // The lawn, a path up its middle and low hedges round it.
    colourBlock(lit, "parkGround", -4000.0f, -4000.0f, 4000.0f, 6000.0f, -20.0f, 0.0f, kGrass);
    colourBlock(lit, "parkPath", -150.0f, 0.0f, 150.0f, 3000.0f, 0.0f, 1.0f, kPath);
    colourBlock(lit, "hedgeWest", -1240.0f, -40.0f, -1200.0f, 3000.0f, 0.0f, 60.0f, kHedge);
    colourBlock(lit, "hedgeEast", 1200.0f, -40.0f, 1240.0f, 3000.0f, 0.0f, 60.0f, kHedge);
    colourBlock(lit, "hedgeNorth", -1240.0f, 3000.0f, 1240.0f, 3040.0f, 0.0f, 60.0f, kHedge);
    // A ditch across the park splits its walkable ground in two: the
    // generated meshes end 60 short of either side, so their banks face
    // each other 200 apart and the companions jump across.
    colourBlock(lit, "ditch", -1200.0f, 520.0f, 1200.0f, 600.0f, -20.0f, 2.0f, kDitch);
    naviStrip(world, "naviMeshSouth", -1200.0f, 0.0f, 1200.0f, 520.0f);
    naviStrip(world, "naviMeshNorth", -1200.0f, 600.0f, 1200.0f, 3000.0f);
    // A pond across the way, its water standing 75 deep over the walkers'
    // ground (their history counts a surface more than 70 above their feet
    // as a ceiling): the companions swim through it.
    surfaceBlock(lit, "pond", -800.0f, 850.0f, 100.0f, 1050.0f, 75.0f, 80.0f, kWater, kWaterCeiling);

    // Everything the companions meet hangs straight under the scene, beside
    // them: the follower finds its partner among its siblings.
    // A pile of three barrels on the path, to be walked round.
    const ePoint3 barrels[3] = {ePoint3(-40.0f, 1200.0f, 0.0f), ePoint3(60.0f, 1230.0f, 0.0f),
                                ePoint3(10.0f, 1310.0f, 0.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "barrel0" + std::to_string(i + 1);
        eProxy* p = addObjectProxy(scene.get(), name.c_str(), "gpobjects/companions/_scripts/barrel.def", barrels[i]);
        addColourBox(p, "staves", ePoint3(0.0f), 45.0f, 45.0f, 0.0f, 110.0f, kBarrel);
    }
    // The bone beside the path, which catches the dog's attention.
    eProxy* bone = addObjectProxy(scene.get(), "bone", "gpobjects/companions/_scripts/bone.def", ePoint3(-450.0f, 1750.0f, 0.0f));
    addColourBox(bone, "bone", ePoint3(0.0f), 40.0f, 10.0f, 0.0f, 12.0f, kBone);
    // The enemy standing in the way further on.
    eProxy* enemy = addObjectProxy(scene.get(), "enemy", "gpobjects/companions/_scripts/enemy.def", ePoint3(-370.0f, 2150.0f, 0.0f));
    addColourBox(enemy, "body", ePoint3(0.0f), 35.0f, 35.0f, 0.0f, 100.0f, kEnemy);
    // The whistle post in the north-west and its marker.
    eProxy* post = addObjectProxy(scene.get(), "whistlePost", "gpobjects/companions/_scripts/post.def", ePoint3(-900.0f, 2700.0f, 0.0f));
    addColourBox(post, "pole", ePoint3(0.0f), 15.0f, 15.0f, 0.0f, 260.0f, kPost);
    eTransform* marker = new eTransform(eString("whistleMarker"), world);
    marker->setPos(ePoint3(-700.0f, 2450.0f, 0.0f));
    marker->worldSRP = marker->localSRP;
    colourBlock(lit, "whistleMarkerDisc", -745.0f, 2405.0f, -655.0f, 2495.0f, 1.0f, 6.0f, kMarker);

    // The companions: the groom and the dog.
    eProxy* groom = addObjectProxy(scene.get(), "$hero-2", "gpobjects/companions/_scripts/groom.def", ePoint3(-150.0f, 0.0f, 0.0f));
    addColourBox(groom, "body", ePoint3(0.0f), 20.0f, 14.0f, 0.0f, 150.0f, kGroom);
    eProxy* dog = addObjectProxy(scene.get(), "Tikko", "gpobjects/companions/_scripts/companionsdog.def", ePoint3(150.0f, 0.0f, 0.0f));
    addColourBox(dog, "body", ePoint3(0.0f), 16.0f, 40.0f, 0.0f, 60.0f, kDog);

    addHeroStart(world, ePoint3(-250.0f, 200.0f, 0.0f));
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(-150.0f, -900.0f, 1600.0f), ePoint3(-250.0f, 1300.0f, 0.0f));
    return scene;
}
} // namespace

void buildCompanionsLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeCompanions, "levels\\companions");
    for (const char* f : {"barrel", "bone", "enemy", "post", "groom", "companionsdog"})
        disc.copy(std::string("gpobjects/companions/_scripts/") + f + ".def");
    disc.copy("characters/horseriding/companionshero.def");
    disc.copy("levels/companions/misc.ini");
}
