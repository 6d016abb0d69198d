#include "levels/Melee.h"

#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"
#include "shared/Yard.h"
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
const eRGBAColor kWall{110, 100, 95, 255};
const eRGBAColor kBrute{120, 60, 60, 255};
const eRGBAColor kMark{250, 220, 40, 255};
const eRGBAColor kStone{150, 150, 160, 255};
const eRGBAColor kLampOff{60, 60, 70, 255};
const eRGBAColor kLampOn{255, 230, 60, 255};
const eRGBAColor kBell{200, 160, 60, 255};
const eRGBAColor kGhost{240, 240, 255, 255};

eProxy* object(eGroup* world, const char* name, const char* script, const ePoint3& at)
{
    return addObjectProxy(world, name, (std::string("gpobjects/melee/_scripts/") + script + ".def").c_str(), at);
}

eRef<eScene> makeMelee()
{
    DaylightScene daylight = openDaylightScene("demo/levels/melee.scene");
    eRef<eScene> scene = daylight.scene;
    eTransform* world = daylight.world;
    eEnvironment* lit = daylight.lit;

    colourBlock(lit, "meleeGround", -3000.0f, -3000.0f, 3000.0f, 3000.0f, -20.0f, 0.0f, kGround);
    // The wall south of the hero's way, its face towards the hero.
    colourBlock(lit, "meleeWall", -700.0f, -700.0f, 100.0f, -660.0f, 0.0f, 220.0f, kWall);

    // The two enemies round the hero's start (-300, 0): one in front (the
    // hero faces -y), one behind; each a body and a flinch mark.
    const std::pair<const char*, ePoint3> brutes[2] = {{"bruteFront", ePoint3(-240.0f, -80.0f, 0.0f)},
                                                       {"bruteBack", ePoint3(-360.0f, 80.0f, 0.0f)}};
    for (const auto& [name, at] : brutes)
    {
        eProxy* p = object(world, name, "brute", at);
        // The body collides: the hero's walking shape meets it and touches
        // the enemy.
        colourBlock(p, "body", -35.0f, -35.0f, 35.0f, 35.0f, 0.0f, 150.0f, kBrute);
        addColourBox(p, "mark", ePoint3(0.0f), 20.0f, 20.0f, 160.0f, 40.0f, kMark);
    }

    // The totem east of the hero: a post and four lamps round its top
    // (left +x, right -x, front -y, back +y of its own frame).
    eProxy* totem = object(world, "totem", "totem", ePoint3(300.0f, -200.0f, 0.0f));
    addColourBox(totem, "post", ePoint3(0.0f), 30.0f, 30.0f, 0.0f, 200.0f, kStone);
    addColourBox(totem, "lampLeft", ePoint3(45.0f, 0.0f, 0.0f), 15.0f, 15.0f, 170.0f, 30.0f, kLampOn);
    addColourBox(totem, "lampRight", ePoint3(-45.0f, 0.0f, 0.0f), 15.0f, 15.0f, 170.0f, 30.0f, kLampOn);
    addColourBox(totem, "lampFront", ePoint3(0.0f, -45.0f, 0.0f), 15.0f, 15.0f, 170.0f, 30.0f, kLampOn);
    addColourBox(totem, "lampBack", ePoint3(0.0f, 45.0f, 0.0f), 15.0f, 15.0f, 170.0f, 30.0f, kLampOn);
    addColourBox(totem, "ghost", ePoint3(0.0f), 40.0f, 40.0f, 205.0f, 25.0f, kGhost);

    // The bell and three lamps: two within its box, one beyond.
    eProxy* bell = object(world, "bell", "bell", ePoint3(700.0f, 300.0f, 0.0f));
    addColourBox(bell, "bell", ePoint3(0.0f), 40.0f, 40.0f, 0.0f, 120.0f, kBell);
    const std::pair<const char*, ePoint3> lamps[3] = {{"lamp01", ePoint3(550.0f, 300.0f, 0.0f)},
                                                      {"lamp02", ePoint3(850.0f, 350.0f, 0.0f)},
                                                      {"lamp03", ePoint3(1400.0f, 300.0f, 0.0f)}};
    for (const auto& [name, at] : lamps)
    {
        eProxy* p = object(world, name, "lamp", at);
        addColourBox(p, "stand", ePoint3(0.0f), 10.0f, 10.0f, 0.0f, 100.0f, kLampOff);
        addColourBox(p, "light", ePoint3(0.0f), 25.0f, 25.0f, 100.0f, 40.0f, kLampOn);
    }

    addHeroStart(world, ePoint3(-300.0f, 0.0f, 0.0f));
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(200.0f, 1500.0f, 1400.0f),
                     ePoint3(200.0f, -200.0f, 0.0f));
    return scene;
}
} // namespace

void buildMeleeLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeMelee, "levels\\melee");
    for (const char* name : {"brute", "totem", "bell", "lamp"})
        disc.copy(std::string("gpobjects/melee/_scripts/") + name + ".def");
    disc.copy("characters/horseriding/meleehero.def");
    disc.copy("levels/melee/misc.ini");
}
