#include "levels/Cinema.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <string>

namespace
{
eRef<eScene> makeCinema()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/cinema.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.65f;
    scene->backgroundColor[2] = 0.8f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.8f, 0.78f, 0.7f, 1.0f));
    eRecordedMesh* ground = new eRecordedMesh("paddock", lit, plain(0.4f, 0.5f, 0.3f));
    ground->setGeoSet(colourBox(3000.0f, 3000.0f, -20.0f, 20.0f, eRGBAColor{70, 110, 60, 255}));
    // Four posts across the picture, the horizon behind them.
    const eRGBAColor colours[4] = {
        {200, 60, 50, 255}, {230, 200, 60, 255}, {60, 120, 210, 255}, {240, 240, 240, 255}};
    for (int i = 0; i < 4; ++i)
    {
        eRecordedMesh* post = new eRecordedMesh(("post" + std::to_string(i)).c_str(), lit, plain(1.0f, 1.0f, 1.0f));
        const ePoint3 at(-300.0f + 200.0f * float(i), 250.0f, 0.0f);
        eGeoSet* g = colourBoxAt(at, 30.0f, 30.0f, 0.0f, 400.0f, colours[i]);
        post->setGeoSet(g);
    }

    addHeroStart(world, ePoint3(0.0f, -200.0f, 0.0f));

    // Full cinema mode from frame 20; the hint variant from frame 100 (the top
    // band goes out, the bottom one stays); everything out from frame 180. Each
    // change is written to the log.
    addObjectProxy(world, "director", "scripts/demo/director.def", ePoint3(0.0f, 600.0f, 0.0f));

    const ePoint3 target(0.0f, 250.0f, 200.0f);
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -450.0f, 200.0f), target);
    return scene;
}

} // namespace

void buildCinemaLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeCinema, "levels\\cinema");

    disc.copy("levels/cinema/misc.ini");
}
