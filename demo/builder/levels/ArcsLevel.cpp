#include "levels/ArcsLevel.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Ortho2D.h"

#include <cstdio>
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

} // namespace

void buildArcsLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeArcs, "levels\\arcs");

    disc.copy("levels/arcs/misc.ini");
}
