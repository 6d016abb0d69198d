/*
 * Makes the yard's scene in code and puts it on the disc with the scripts and settings it needs.
 * buildAmbushLevel passes makeAmbush to writeMadeScene as a function, then copies the other files
 * as they are. In the scene, x runs from west to east, y from south to north and z up, with the
 * yard's floor from y 0 to 1600. The blocks and the marker hang from the lit environment, while
 * the enemies, navigation source, hero start and camera hang from world.
 */
#include "levels/Ambush.h"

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
const eRGBAColor kGrunt{70, 110, 80, 255};
const eRGBAColor kRed{230, 40, 30, 255};
const eRGBAColor kMarker{250, 220, 40, 255};

eRef<eScene> makeAmbush()
{
    DaylightScene daylight = openDaylightScene("demo/levels/ambush.scene");
    eRef<eScene> scene = daylight.scene;
    eTransform* world = daylight.world;
    eEnvironment* lit = daylight.lit;

    // The ground, the yard's floor a little lighter, and the walls (200
    // high) with the gate, 400 wide, in the middle of the south wall.
    colourBlock(lit, "ambushGround", -3000.0f, -3000.0f, 3000.0f, 3000.0f, -20.0f, 0.0f, kGround);
    // The top is at 1, not 0, so that the floor does not coincide with the ground's top face.
    colourBlock(lit, "ambushYard", -800.0f, 0.0f, 800.0f, 1600.0f, 0.0f, 1.0f, kYard);
    colourBlock(lit, "wallNorth", -840.0f, 1600.0f, 840.0f, 1640.0f, 0.0f, 200.0f, kWall);
    colourBlock(lit, "wallWest", -840.0f, -40.0f, -800.0f, 1600.0f, 0.0f, 200.0f, kWall);
    colourBlock(lit, "wallEast", 800.0f, -40.0f, 840.0f, 1600.0f, 0.0f, 200.0f, kWall);
    // The two south pieces end at x -200 and 200, which leaves the gate's 400 open.
    colourBlock(lit, "wallSouthW", -840.0f, -40.0f, -200.0f, 0.0f, 0.0f, 200.0f, kWall);
    colourBlock(lit, "wallSouthE", 200.0f, -40.0f, 840.0f, 0.0f, 0.0f, 200.0f, kWall);
    // Same rectangle as the yard's floor, so a change to one has to be made to both.
    yardNaviSource(world, -800.0f, 0.0f, 800.0f, 1600.0f);

    // Five enemies: a body and, hidden until it attacks, a red cap.
    const ePoint3 at[5] = {ePoint3(-500.0f, 1150.0f, 0.0f), ePoint3(-250.0f, 1300.0f, 0.0f),
                           ePoint3(0.0f, 1380.0f, 0.0f), ePoint3(250.0f, 1300.0f, 0.0f),
                           ePoint3(500.0f, 1150.0f, 0.0f)};
    for (int i = 0; i < 5; ++i)
    {
        // Counts from 1: i = 0 gives "grunt01" and i = 4 "grunt05".
        const std::string name = "grunt0" + std::to_string(i + 1);
        eProxy* p = addObjectProxy(world, name.c_str(), "gpobjects/ambush/_scripts/grunt.def", at[i]);
        addColourBox(p, "body", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 140.0f, kGrunt);
        // Starts at 140, where the body ends.
        addColourBox(p, "cap", ePoint3(0.0f), 44.0f, 44.0f, 140.0f, 40.0f, kRed);
    }

    // The marker of the place last handed out, hidden until then.
    eTransform* marker = new eTransform(eString("ambushMarker"), lit);
    marker->setPos(ePoint3(0.0f, 800.0f, 0.0f));
    // Copying local to world is right only while no parent moves, turns or scales the marker.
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
