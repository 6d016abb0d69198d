#include "levels/Throwing.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
const eRGBAColor kGround{120, 130, 110, 255};
const eRGBAColor kPoolFloor{70, 80, 90, 255};
const eRGBAColor kWater{60, 110, 200, 255};
const eRGBAColor kLedge{110, 100, 95, 255};
const eRGBAColor kBall{230, 90, 40, 255};
const eRGBAColor kBlue{40, 120, 230, 255};
const eRGBAColor kStone{150, 150, 160, 255};
const eRGBAColor kCrate{170, 120, 60, 255};
const eRGBAColor kStar{250, 220, 40, 255};
const eRGBAColor kRaft{140, 100, 60, 255};
// The surface word of water that swallows: touched by the sphere query,
// never pushing.
const unsigned int kKillWater = 0x30000009u;

// A box of collision and picture: x0..x1, y0..y1, z0..z1.
void block(eGroup* parent, const char* name, float x0, float y0, float x1, float y1, float z0, float z1,
           eRGBAColor colour, unsigned int surface = 0)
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

// The raft's deck: a flat block that collides, so that the walker standing on
// it finds the raft under its feet.
void raftDeck(eGroup* raft)
{
    eRecordedMesh* deck = new eRecordedMesh("deck", raft, plain(1.0f, 1.0f, 1.0f));
    deck->setGeoSet(colourBox(120.0f, 120.0f, -4.0f, 16.0f, kRaft));
    deck->getGeoSet()->buildAB();
    deck->setNoCollisionFlags(eNode::COLLIDE_ALL);
    deck->getALBox()->set(eBox3(ePoint3(-121.0f, -121.0f, -5.0f), ePoint3(121.0f, 121.0f, 13.0f)));
}

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, (std::string("gpobjects/throwing/_scripts/") + script + ".def").c_str(), at);
}

eRef<eScene> makeThrowing()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/throwing.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.7f;
    scene->backgroundColor[2] = 0.85f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));

    // The yard, a thick slab round a pool (x 400..800, y -200..200): the
    // pool's floor 200 down, its surface of swallowing water 40 below the yard.
    block(lit, "yardWest", -3000.0f, -3000.0f, 400.0f, 3000.0f, -400.0f, 0.0f, kGround);
    block(lit, "yardEast", 800.0f, -3000.0f, 3000.0f, 3000.0f, -400.0f, 0.0f, kGround);
    block(lit, "yardSouth", 400.0f, -3000.0f, 800.0f, -200.0f, -400.0f, 0.0f, kGround);
    block(lit, "yardNorth", 400.0f, 200.0f, 800.0f, 3000.0f, -400.0f, 0.0f, kGround);
    block(lit, "poolFloor", 400.0f, -200.0f, 800.0f, 200.0f, -220.0f, -200.0f, kPoolFloor);
    block(lit, "poolWater", 400.0f, -200.0f, 800.0f, 200.0f, -60.0f, -40.0f, kWater, kKillWater);
    // The ledge the star falls from.
    block(lit, "ledge", -700.0f, 200.0f, -500.0f, 400.0f, 0.0f, 250.0f, kLedge);

    eProxy* ball = object(world, "ball", "ball", ePoint3(0.0f, 0.0f, 200.0f));
    addColourBox(ball, "body", ePoint3(0.0f), 20.0f, 20.0f, -20.0f, 40.0f, kBall);
    eProxy* pool = object(world, "poolBall", "poolball", ePoint3(412.0f, 0.0f, 250.0f));
    addColourBox(pool, "body", ePoint3(0.0f), 20.0f, 20.0f, -20.0f, 40.0f, kBlue);
    eProxy* stone = object(world, "stone", "stone", ePoint3(-300.0f, 300.0f, 100.0f));
    addColourBox(stone, "body", ePoint3(0.0f), 15.0f, 15.0f, -15.0f, 30.0f, kStone);
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "piece" + std::to_string(i);
        eProxy* p = object(world, name.c_str(), "piece", ePoint3(-200.0f, -300.0f, 40.0f));
        addColourBox(p, "body", ePoint3(0.0f), 15.0f, 15.0f, -15.0f, 30.0f, kCrate);
    }
    // The raft, on a shallow pond beside the hero's start; its deck is
    // ground the hero can walk onto.
    eRecordedMesh* pond = new eRecordedMesh("pond", lit, plain(1.0f, 1.0f, 1.0f));
    pond->setGeoSet(colourBoxAt(ePoint3(-300.0f, 850.0f, 0.0f), 150.0f, 150.0f, -1.0f, 1.5f, kWater));
    pond->setALBox(nullptr); // only a picture: the yard's ground carries what walks there
    eProxy* raft = object(world, "raft", "raft", ePoint3(-300.0f, 850.0f, 0.0f));
    raftDeck(raft);

    // The stone's target, on the yard south of the stone.
    eProxy* box = object(world, "targetBox", "targetbox", ePoint3(-300.0f, -100.0f, 0.0f));
    addColourBox(box, "body", ePoint3(0.0f), 30.0f, 30.0f, 0.0f, 60.0f, kCrate);
    eProxy* star = object(world, "star", "star", ePoint3(-440.0f, 300.0f, 250.0f));
    addColourBox(star, "body", ePoint3(0.0f), 20.0f, 20.0f, 0.0f, 40.0f, kStar);

    addHeroStart(world, ePoint3(-300.0f, 600.0f, 0.0f));
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, 1800.0f, 1500.0f),
                     ePoint3(0.0f, 300.0f, 0.0f));
    return scene;
}
// The star's blob shadow: a flat dark tile, its own object on the disc.
eRef<eScene> makeStarShadow()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/throwingshadow.scene";
    eGroup* root = new eGroup(eString("starShadow"), scene.get());
    eRecordedMesh* blob = new eRecordedMesh("blob", root, plain(1.0f, 1.0f, 1.0f));
    blob->setGeoSet(colourBox(30.0f, 30.0f, 0.0f, 1.0f, eRGBAColor{40, 40, 50, 255}));
    return scene;
}
} // namespace

void buildThrowingLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeThrowing, "levels\\throwing");
    {
        eKeepCurrentScene keep;
        eRef<eScene> shadow = makeStarShadow();
        writeSceneAs(disc, shadow.get(), "objects/throwingshadow");
    }
    for (const char* name : {"ball", "poolball", "stone", "targetbox", "piece", "star", "raft"})
        disc.copy(std::string("gpobjects/throwing/_scripts/") + name + ".def");
    disc.copy("characters/horseriding/throwhero.def");
    disc.copy("levels/throwing/misc.ini");
}
