#include "levels/ArcsLevel.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "scene/Environment.h"
#include "scene/Proxy.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "ui/Ortho2D.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The frame of the arc box: two posts whose tops the arcs join, on the
// actor that runs the level's script (the arcs' corners are in its space).
void addTesla(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "tesla", "scripts/demo/arcs.def", ePoint3(-2.5f, 0.0f, 0.0f));
    eRecordedMesh* left = new eRecordedMesh("leftPost", proxy, plain(0.4f, 0.4f, 0.45f));
    left->setGeoSet(colourBox(0.12f, 0.12f, 0.0f, 2.2f, eRGBAColor{90, 90, 110, 255}));
    eRecordedMesh* right = new eRecordedMesh("rightPost", proxy, plain(0.4f, 0.4f, 0.45f));
    eGeoSet* g = colourBoxAt(ePoint3(5.0f, 0.0f, 0.0f), 0.12f, 0.12f, 0.0f, 2.2f, eRGBAColor{90, 90, 110, 255});
    right->setGeoSet(g);
    left->setALBox(nullptr);
    right->setALBox(nullptr);
}

// The statue: four stacked stones, each a transform of its own whose name
// starts with the parts prefix, so that the explosion throws each on its
// own and puts it back.
void addStatue(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "statue", "scripts/demo/statue.def", ePoint3(1.2f, -1.3f, 0.0f));
    const eRGBAColor colours[4] = {{150, 140, 120, 255}, {170, 160, 140, 255}, {150, 140, 120, 255}, {200, 190, 160, 255}};
    for (int i = 0; i < 4; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "stone%i", i);
        eTransform* stone = new eTransform(eString(name), proxy);
        stone->setPos(ePoint3(0.0f, 0.0f, 0.2f + 0.4f * float(i)));
        const float half = i == 3 ? 0.15f : 0.2f - 0.02f * float(i);
        eRecordedMesh* block = new eRecordedMesh("block", stone, plain(0.8f, 0.8f, 0.8f));
        block->setGeoSet(colourBox(half, half, -0.19f, 0.38f, colours[i]));
        block->setALBox(nullptr);
    }
}

eRef<eScene> makeArcs()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/arcs.scene";
    scene->backgroundColor[0] = 0.05f;
    scene->backgroundColor[1] = 0.05f;
    scene->backgroundColor[2] = 0.12f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("night"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "moon", ePoint3(-0.4f, -0.5f, 0.77f), ePoint4(0.4f, 0.4f, 0.55f, 1.0f));
    eRecordedMesh* ground = new eRecordedMesh("ground", lit, plain(0.6f, 0.6f, 0.7f));
    ground->setGeoSet(colourBox(4.0f, 3.0f, -0.2f, 0.2f, eRGBAColor{60, 60, 80, 255}));
    addTesla(lit);
    addStatue(lit);
    // Where the statue's stones fly once thrown: lit like the rest.
    eEnvironment* flying = new eEnvironment(eString("_detachedGroupEnv"));
    lit->attachChild(flying, -1);

    // The countdown's words are drawn in the overlay.
    eOrtho2D* overlay = new eOrtho2D();
    overlay->setName(eString("overlay"));
    scene->attachChild(overlay, -1);

    addHeroStart(world, ePoint3(0.0f, 1.5f, 0.0f));

    const ePoint3 target(0.0f, 0.0f, 1.0f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(2.0f, -11.0f, 5.0f) * 2.0f, target);
    return scene;
}

const char* const kArcsScript =
    "// The arcs level's frame: after a moment the arcs between the tops of\n"
    "// its posts come on with their crackle, and a little later the race\n"
    "// countdown runs; at \"go\" the arcs go off.\n"
    "actor Tesla {\n"
    "    gadget eElectricity arcs\n"
    "    prop arcs.alwaysActive = true\n"
    "    prop arcs.emitSound = true\n"
    "    prop arcs.numSegments = 12\n"
    "    prop arcs.minX = 0.1\n"
    "    prop arcs.minY = 0.0\n"
    "    prop arcs.minZ = 2.1\n"
    "    prop arcs.maxX = 4.9\n"
    "    prop arcs.maxY = 0.0\n"
    "    prop arcs.maxZ = 2.1\n"
    "    prop arcs.radius = 0.6\n"
    "    prop arcs.width = 0.3\n"
    "    prop arcs.textureName = \"fx/arc.bmp\"\n"
    "    gadget eReadySteadyGo countdown\n"
    "\n"
    "    when countdown.go() {\n"
    "        arcs.disableElectricity()\n"
    "    }\n"
    "\n"
    "    default state Rest {\n"
    "        gadget Timer wait\n"
    "        enter {\n"
    "            arcs.disableElectricity()\n"
    "        }\n"
    "        while (!wait.elapsed(10.0)) {\n"
    "            yield\n"
    "        }\n"
    "        shift Crackle\n"
    "    }\n"
    "\n"
    "    state Crackle {\n"
    "        gadget Timer wait\n"
    "        enter {\n"
    "            arcs.enableElectricity()\n"
    "        }\n"
    "        while (!wait.elapsed(20.0)) {\n"
    "            yield\n"
    "        }\n"
    "        shift Count\n"
    "    }\n"
    "\n"
    "    state Count {\n"
    "        enter {\n"
    "            countdown.start()\n"
    "        }\n"
    "    }\n"
    "}\n";

const char* const kStatueScript =
    "// The arcs level's statue: it stands for a while, bursts into its\n"
    "// stones, which fly, bounce and fade, and after two seconds is put back.\n"
    "actor Statue {\n"
    "    gadget eTransformExplosion burst\n"
    "    prop burst.partsPrefix = \"stone\"\n"
    "    prop burst.canHideSkin = false\n"
    "    prop burst.power = 0.25\n"
    "    prop burst.gravityFactor = 0.02\n"
    "    prop burst.partSize = 0.2\n"
    "    prop burst.blendTime = 30.0\n"
    "\n"
    "    default state Stand {\n"
    "        gadget Timer wait\n"
    "        while (!wait.elapsed(55.0)) {\n"
    "            yield\n"
    "        }\n"
    "        shift Burst\n"
    "    }\n"
    "\n"
    "    state Burst {\n"
    "        gadget Timer wait\n"
    "        enter {\n"
    "            burst.activate()\n"
    "        }\n"
    "        while (!wait.elapsed(60.0)) {\n"
    "            yield\n"
    "        }\n"
    "        burst.restartHierarchy()\n"
    "        shift Stand\n"
    "    }\n"
    "}\n";
} // namespace

void buildArcsLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeArcs, "levels\\arcs");
    disc.write("scripts/demo/arcs.def", kArcsScript, std::strlen(kArcsScript));
    disc.write("scripts/demo/statue.def", kStatueScript, std::strlen(kStatueScript));

    const std::string misc = "// The settings of the level \"arcs\".\n"
                             "// The hero script, under characters/horseRiding/.\n"
                             "heroScript = \"DemoHero\"\n"
                             "// The picture of the loading screen.\n"
                             "loadingScreen = \"ui\\loading\\levels\\yard.tga\"\n";
    disc.write("levels/arcs/misc.ini", misc.data(), misc.size());
}
