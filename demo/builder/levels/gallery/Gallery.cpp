// The gallery, the demo's first level: a scene archive written by the
// engine's own writer, with its background colour, a small tree of groups,
// transforms and pivots, textured meshes and the camera the game looks
// through. Each of its parts (the files beside this one) adds itself under
// the level's world.
#include "levels/gallery/Gallery.h"

#include "assets/Puppet.h"
#include "assets/Sounds.h"
#include "levels/Levels.h"
#include "levels/gallery/AnimatedNodes.h"
#include "levels/gallery/Ball.h"
#include "levels/gallery/GameplayNodes.h"
#include "levels/gallery/Hero.h"
#include "levels/gallery/HintPost.h"
#include "levels/gallery/LevelLoad.h"
#include "levels/gallery/Lights.h"
#include "levels/gallery/Looker.h"
#include "levels/gallery/Meshes.h"
#include "levels/gallery/Slots.h"
#include "levels/gallery/NewRider.h"
#include "levels/gallery/Saves.h"
#include "levels/gallery/Scripts.h"
#include "levels/gallery/Shadows.h"
#include "levels/gallery/Star.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"

#include "engine/core/Archive.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cstdio>

void buildGalleryLevel(eDiscWriter& disc)
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/demo.scene";
    scene->backgroundColor[0] = 0.25f;
    scene->backgroundColor[1] = 0.35f;
    scene->backgroundColor[2] = 0.55f;
    // Everything of the level stands in its global environment, where the
    // game also puts the hero.
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    world->setPos(ePoint3(0.0f, 0.0f, 0.0f));
    eGroup* props = new eGroup(eString("props"), world);
    for (int i = 0; i < 3; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "post%i", i);
        eTransform* post = new eTransform(eString(name), props);
        post->setPos(ePoint3(float(i) * 4.0f, 10.0f, 0.0f));
    }
    ePivot* turntable = new ePivot(eString("turntable"), world);
    turntable->setPos(ePoint3(0.0f, 20.0f, 0.0f));
    turntable->setInitialSRP(turntable->localSRP);
    addDemoMeshes(world);
    addAnimatedNodes(world);
    addDemoBall(world);
    addDemoLights(world);
    addPuppetSpots(world);
    addDemoHero(world, disc);
    addDemoLevelLoad(world, disc);
    addGameplayNodes(world);
    addDemoScripts(world);
    addDemoStar(world);
    addDemoSaves(world);
    addDemoLooker(world, disc);
    addDemoShadows(world);
    addDemoSoundEmitters(world);
    // Last, so that the gallery's own actors begin as they did before.
    addSlotStands(world);
    addHintPost(world, disc);
    addNewRider(world);

    // The camera stands back and above the gallery, looking down at its
    // middle box.
    const ePoint3 target(0.0f, 0.0f, 0.8f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(3.0f, -13.0f, 6.2f) * 2.4f, target);
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = scene.get();
    ar.serializeObject(root);
    ar.saveClose();
    // The gallery's scene also keeps its old file, which tools and tests
    // read on their own.
    disc.write("levels/demo.ar", ar.data(), ar.length());
    buildDemoLevels(disc, scene.get());
}

