#include "levels/Levels.h"
#include "shared/DiscWriter.h"
#include "assets/Music.h"

#include "levels/Course.h"
#include "levels/YardNavigation.h"
#include "assets/Layouts.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "game/ai/navi/NaviPoint.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cctype>
#include <cmath>
#include <string>

const char* const kDemoLevels[2] = {"gallery", "yard"};

namespace
{
void writeScene(eDiscWriter& disc, eScene* scene, const char* level)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = scene;
    ar.serializeObject(root);
    ar.saveClose();
    const eString base = eString("levels\\") + level;
    disc.write(onDisc(theGlobalSettings.getOutputARName(base)), ar.data(), ar.length());
}

// The yard: a square of sand fenced by four coloured posts, lit by a low
// sun, with its own camera and the hero's start point in the middle.
eRef<eScene> makeYard()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/yard.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.45f;
    scene->backgroundColor[2] = 0.35f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.6f, -0.3f, 0.74f), ePoint4(0.6f, 0.55f, 0.45f, 1.0f));

    eRecordedMesh* sand = new eRecordedMesh("sand", lit, plain(0.8f, 0.7f, 0.5f));
    sand->setGeoSet(colourBox(6.0f, 6.0f, -0.2f, 0.2f, eRGBAColor{150, 130, 95, 255}));
    const eRGBAColor colours[4] = {{200, 60, 50, 255}, {60, 160, 70, 255}, {60, 90, 200, 255}, {220, 200, 60, 255}};
    for (int i = 0; i < 4; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "corner%i", i);
        eTransform* corner = new eTransform(eString(name), lit);
        corner->setPos(ePoint3(i & 1 ? 5.0f : -5.0f, i & 2 ? 5.0f : -5.0f, 0.0f));
        eRecordedMesh* post = new eRecordedMesh("post", corner, plain(1.0f, 1.0f, 1.0f));
        post->setGeoSet(colourBox(0.4f, 0.4f, 0.0f, 1.5f + 0.5f * float(i), colours[i]));
    }

    addHeroStart(world, ePoint3(0.0f, 0.0f, 0.0f));
    // A point of interest for the navigation, beside the gate of the yard's
    // navigation mesh (filed under that mesh when the level loads).
    eNaviPoint* point = new eNaviPoint();
    point->setName(eString("NaviPoint01"));
    point->setPos(ePoint3(-3.0f, 1.5f, 0.2f));
    world->attachChild(point, -1);
    // The fence across the yard's north (y 3) and, in its west, the gate,
    // which its lever (pulled from the remote; it has no picture of its own)
    // lifts; they stand where the navigation mesh leaves its gap and its
    // gate strip.
    eRecordedMesh* fence = new eRecordedMesh("fence", lit, plain(1.0f, 1.0f, 1.0f));
    fence->setGeoSet(colourBoxAt(ePoint3(2.0f, 3.0f, 0.0f), 4.0f, 0.1f, 0.0f, 0.8f, eRGBAColor{120, 85, 50, 255}));
    eTransform* gate = new eTransform(eString("gate"), lit);
    gate->setPos(ePoint3(-4.0f, 3.0f, 0.0f));
    eRecordedMesh* bars = new eRecordedMesh("bars", gate, plain(1.0f, 1.0f, 1.0f));
    bars->setGeoSet(colourBox(2.0f, 0.08f, 0.1f, 0.6f, eRGBAColor{230, 225, 210, 255}));
    addObjectProxy(world, "lever", "scripts/demo/lever.def", ePoint3(-4.0f, 2.5f, 0.0f), eWorldPlace::FromLocal);
    // The trough behind the fence and the hen that wants to reach it.
    eTransform* trough = new eTransform(eString("yardTrough"), lit);
    trough->setPos(ePoint3(4.0f, 5.0f, 0.2f));
    trough->worldSRP = trough->localSRP;
    eRecordedMesh* tub = new eRecordedMesh("tub", trough, plain(1.0f, 1.0f, 1.0f));
    tub->setGeoSet(colourBox(0.6f, 0.3f, 0.0f, 0.3f, eRGBAColor{70, 110, 170, 255}));
    eProxy* hen = addObjectProxy(scene.get(), "hen", "scripts/demo/yardhen.def", ePoint3(-3.5f, -4.0f, 0.2f));
    addColourBox(hen, "body", ePoint3(0.0f), 0.2f, 0.3f, 0.0f, 0.4f, eRGBAColor{240, 240, 235, 255});

    const ePoint3 target(0.0f, 0.0f, 0.8f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(-4.0f, -11.0f, 5.0f) * 2.0f, target);
    return scene;
}

// The picture the loading screen shows while a level loads: its own
// landscape under a sky.
void writeLevelPicture(eDiscWriter& disc, const char* level, eColor4ub ground, float hills)
{
    eRef<eBitmap> b = new eBitmap(128, 64, eBitmap::RGBA8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float top = 40.0f + hills * std::sin(float(x) * 0.08f);
            b->setPixel(x, y,
                        float(y) > top ? ground
                                       : eColor4ub{120, static_cast<unsigned char>(170 + y), 235, 255});
        }
    b->setName((std::string("ui/loading/levels/") + level + ".tga").c_str());
    writeLayoutPicture(disc, b.get());
}

} // namespace

void buildDemoLevels(eDiscWriter& disc, eScene* gallery)
{
    disc.copy("levels.ini");
    disc.copy("items.ini");

    writeScene(disc, gallery, kDemoLevels[0]);
    {
        eKeepCurrentScene keep;
        eRef<eScene> yard = makeYard();
        writeScene(disc, yard.get(), kDemoLevels[1]);
    }
    buildYardNavigation(disc);

    disc.copy("characters/horseriding/demohero.def");
    disc.copy("characters/horseriding/navihero.def");

    buildCourseLevel(disc);

    const eColor4ub grounds[2] = {{60, 130, 50, 255}, {170, 140, 90, 255}};
    const float hills[2] = {10.0f, 3.0f};
    for (int i = 0; i < 2; ++i)
    {
        disc.copy(std::string("levels/") + kDemoLevels[i] + "/misc.ini");
        writeLevelPicture(disc, kDemoLevels[i], grounds[i], hills[i]);
    }
}
