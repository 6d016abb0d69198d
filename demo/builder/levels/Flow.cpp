/*
 * Builds the flow level's scene in memory, has it written to the disc and copies the level's
 * settings, property files and diagrams beside it. The scene is a tree: the global environment
 * holds the world, and the world holds the lit environment with the floor and three actors. The
 * hero's start and the camera hang directly under the world. placeActor gives each actor the same
 * post and bar, so they differ only in name, script, place and bar colour.
 */
#include "levels/Flow.h"

#include "shared/DiscWriter.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
// A proxy loading the actor of script at place, with a post and a bar the
// actor turns.
void placeActor(eGroup* parent, const char* name, const char* script, const ePoint3& place, eRGBAColor bar)
{
    eProxy* proxy = addObjectProxy(parent, name, script, place);
    eRecordedMesh* post = new eRecordedMesh("post", proxy, plain(0.35f, 0.35f, 0.4f));
    post->setGeoSet(colourBox(0.15f, 0.15f, 0.0f, 1.2f, eRGBAColor{80, 80, 90, 255}));
    eRecordedMesh* arm = new eRecordedMesh("bar", proxy, plain(1.0f, 1.0f, 1.0f));
    // The bar starts at height 1.2, exactly where the post ends, so a change to the post's height
    // must be made here too.
    arm->setGeoSet(colourBox(1.2f, 0.18f, 1.2f, 0.3f, bar));
    post->setALBox(nullptr);
    arm->setALBox(nullptr);
}

eRef<eScene> makeFlowScene()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/flow.scene";
    scene->backgroundColor[0] = 0.2f;
    scene->backgroundColor[1] = 0.25f;
    scene->backgroundColor[2] = 0.4f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("evening"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.5f, -0.4f, 0.77f), ePoint4(0.7f, 0.6f, 0.5f, 1.0f));

    eRecordedMesh* floor = new eRecordedMesh("floor", lit, plain(0.6f, 0.6f, 0.6f));
    // The box starts at -0.2 and is 0.2 high, which puts the floor's top at zero, where the posts
    // stand.
    floor->setGeoSet(colourBox(6.0f, 4.0f, -0.2f, 0.2f, eRGBAColor{90, 110, 90, 255}));

    placeActor(lit, "lamp", "scripts/demo/lamp.def", ePoint3(-3.0f, 0.0f, 0.0f), eRGBAColor{250, 220, 80, 255});
    placeActor(lit, "beacon", "scripts/demo/beacon.def", ePoint3(0.0f, 0.0f, 0.0f), eRGBAColor{230, 70, 60, 255});
    placeActor(lit, "porter", "scripts/demo/porter.def", ePoint3(3.0f, 0.0f, 0.0f), eRGBAColor{80, 140, 230, 255});

    addHeroStart(world, ePoint3(0.0f, 3.0f, 0.0f));

    const ePoint3 target(0.0f, 0.0f, 1.0f);
    // The camera looks at a point 1 above the floor, near the tops of the posts. The offset scaled
    // by 1.6 is (-4.8, -17.6, 8), which puts the eye at (-4.8, -17.6, 9).
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(-3.0f, -11.0f, 5.0f) * 1.6f, target);
    return scene;
}
} // namespace

void buildFlowLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeFlowScene, "levels\\flow");
    disc.copy("levels/flow/misc.ini");
    disc.copy("scripts/demo/Lamp.exaprops");
    disc.copy("levels/flow/levelProps.exlprops");
    disc.copy("levels/flow/lamp.vfd");
    disc.copy("levels/flow/beacon.vfd");
}
