#include "levels/Pack.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Yard.h"
#include "shared/Shapes.h"

#include "engine/core/MathFuncs.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
const eRGBAColor kGround{120, 130, 110, 255};
const eRGBAColor kYard{170, 150, 120, 255};
const eRGBAColor kWall{110, 100, 95, 255};
const eRGBAColor kWolf{70, 110, 80, 255};
const eRGBAColor kHopper{60, 90, 150, 255};
const eRGBAColor kSeer{140, 90, 150, 255};
const eRGBAColor kWalker{150, 120, 60, 255};
const eRGBAColor kCrate{160, 110, 60, 255};
const eRGBAColor kJumper{200, 200, 60, 255};
const eRGBAColor kRed{230, 40, 30, 255};
const eRGBAColor kMarker{250, 220, 40, 255};

eRef<eScene> makePack()
{
    DaylightScene daylight = openDaylightScene("demo/levels/pack.scene");
    eRef<eScene> scene = daylight.scene;
    eTransform* world = daylight.world;
    eEnvironment* lit = daylight.lit;

    // The ground, the yard's floor and its four walls (200 high).
    colourBlock(lit, "packGround", -3000.0f, -3000.0f, 3000.0f, 3000.0f, -20.0f, 0.0f, kGround);
    colourBlock(lit, "packYard", -800.0f, 0.0f, 800.0f, 1600.0f, 0.0f, 1.0f, kYard);
    colourBlock(lit, "wallNorth", -840.0f, 1600.0f, 840.0f, 1640.0f, 0.0f, 200.0f, kWall);
    colourBlock(lit, "wallWest", -840.0f, -40.0f, -800.0f, 1600.0f, 0.0f, 200.0f, kWall);
    colourBlock(lit, "wallEast", 800.0f, -40.0f, 840.0f, 1600.0f, 0.0f, 200.0f, kWall);
    colourBlock(lit, "wallSouth", -840.0f, -40.0f, 840.0f, 0.0f, 0.0f, 200.0f, kWall);
    yardNaviSource(world, -800.0f, 0.0f, 800.0f, 1600.0f);

    // The pillar in the middle and a pile of three crates in the north-east:
    // actors whose radius the enemies steer round. They and the enemies hang
    // straight under the scene, where the flock looks for its neighbours.
    eProxy* pillar = addObjectProxy(scene.get(), "pillar", "gpobjects/pack/_scripts/rock.def", ePoint3(0.0f, 800.0f, 0.0f));
    addColourBox(pillar, "stone", ePoint3(0.0f), 80.0f, 80.0f, 0.0f, 300.0f, kWall);
    const ePoint3 crates[3] = {ePoint3(450.0f, 1150.0f, 0.0f), ePoint3(560.0f, 1200.0f, 0.0f),
                               ePoint3(500.0f, 1280.0f, 0.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "crate0" + std::to_string(i + 1);
        eProxy* p = addObjectProxy(scene.get(), name.c_str(), "gpobjects/pack/_scripts/rock.def", crates[i]);
        addColourBox(p, "box", ePoint3(0.0f), 60.0f, 60.0f, 0.0f, 110.0f, kCrate);
    }

    // The enemies: two chasers (green), a hopper (blue) and a seer (purple)
    // in the north, a walker of the navigation points (brown) in the
    // south-west and a jumper (yellow) west of the pillar.
    struct Enemy
    {
        const char* name;
        const char* script;
        ePoint3 at;
        eRGBAColor colour;
    };
    const Enemy enemies[6] = {
        {"wolf01", "gpobjects/pack/_scripts/wolf.def", ePoint3(-400.0f, 1400.0f, 0.0f), kWolf},
        {"wolf02", "gpobjects/pack/_scripts/wolf.def", ePoint3(400.0f, 1450.0f, 0.0f), kWolf},
        {"hopper01", "gpobjects/pack/_scripts/hopper.def", ePoint3(0.0f, 1450.0f, 0.0f), kHopper},
        {"seer01", "gpobjects/pack/_scripts/seer.def", ePoint3(-200.0f, 1200.0f, 0.0f), kSeer},
        {"walker01", "gpobjects/pack/_scripts/walker.def", ePoint3(-650.0f, 300.0f, 0.0f), kWalker},
        {"jumper01", "gpobjects/pack/_scripts/jumper.def", ePoint3(-300.0f, 1000.0f, 0.0f), kJumper},
    };
    for (const Enemy& e : enemies)
    {
        eProxy* p = addObjectProxy(scene.get(), e.name, e.script, e.at);
        addColourBox(p, "body", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 120.0f, e.colour);
        // Only the seer has a cap: lit while it stands in the camera's view.
        if (std::string(e.name) == "seer01")
            addColourBox(p, "cap", ePoint3(0.0f), 44.0f, 44.0f, 120.0f, 40.0f, kRed);
    }

    // The walker's navigation points, each marked by a disc.
    const ePoint3 points[3] = {ePoint3(-650.0f, 700.0f, 0.0f), ePoint3(-300.0f, 300.0f, 0.0f),
                               ePoint3(300.0f, 250.0f, 0.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "DestPoint0" + std::to_string(i + 1);
        eTransform* t = new eTransform(eString(name.c_str()), lit);
        t->setPos(points[i]);
        t->worldSRP = t->localSRP;
        addColourBox(t, "disc", ePoint3(0.0f), 50.0f, 50.0f, 1.0f, 6.0f, kMarker);
    }

    addHeroStart(world, ePoint3(0.0f, 200.0f, 0.0f));
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -1300.0f, 2000.0f), ePoint3(0.0f, 800.0f, 0.0f));
    return scene;
}
} // namespace

void buildPackLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makePack, "levels\\pack");
    for (const char* f : {"rock", "wolf", "hopper", "seer", "walker", "jumper"})
        disc.copy(std::string("gpobjects/pack/_scripts/") + f + ".def");
    disc.copy("characters/horseriding/packhero.def");
    disc.copy("levels/pack/misc.ini");
}
