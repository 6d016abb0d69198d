/*
 * Builds a small farmyard scene in memory, saves it as an archive and writes it to the disc with a
 * script and a settings file. makeScreenFx assembles the scene from the small helpers above it:
 * curves for the lights, lights under one environment, and coloured boxes for the buildings. The
 * script finds the lights by their path of names, so the names given in the scene and the paths in
 * kDayKeeperScript must change together. The engine's current scene is put back once the level has
 * been built and released.
 */
#include "ScreenFx.h"
#include "DiscWrite.h"

#include "LevelLoad.h"

#include "anim/LeafCtrl.h"
#include "app/GlobalSettings.h"
#include "core/Archive.h"
#include "game/camera/Camera.h"
#include "render/Material.h"
#include "scene/Environment.h"
#include "scene/Light.h"
#include "scene/Proxy.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace
{
// A day's curve with flat tangents, repeating every day.
eFloatLeafCtrl* dayCurve(std::initializer_list<std::pair<float, float>> keys)
{
    // Keys are (frame, multiplier) pairs and are added in the order given, so callers list them by
    // rising frame. The first and last values should be equal, or the cycle jumps where one day
    // meets the next.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    for (const auto& k : keys)
        c->addKey(eFloatKey(k.first, k.second, 0.0f, 0.0f));
    c->ortBefore = ORT_CYCLE;
    c->ortAfter = ORT_CYCLE;
    return c;
}

template <class L>
L* dayLight(const char* name, eEnvironment* env, const ePoint4& ambient, const ePoint4& diffuse, eFloatLeafCtrl* curve)
{
    // The light is created under env and also added to env's list of lights. It is returned so
    // that the caller can set what only its type has, as the sun's direction.
    L* l = new L(eString(name), env);
    l->ambient = ambient;
    l->diffuse = diffuse;
    l->setVisCtrl(curve);
    env->addLight(l);
    return l;
}

eRecordedMesh* box(const char* name, eGroup* parent, float x, float y, float hx, float hy, float height,
                   eRGBAColor colour)
{
    // The place is baked into the points instead of a transform: colourBox centres the box on the
    // origin, and each point is then moved by (x, y). The barn, at x = -2.5 with half size 1.4,
    // reaches from -3.9 to -1.1.
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    eGeoSet* g = colourBox(hx, hy, 0.0f, height, colour);
    for (int i = 0; i < g->pointArray->count; ++i)
        g->pointArray->items[i] += ePoint3(x, y, 0.0f);
    m->setGeoSet(g);
    m->setALBox(nullptr);
    return m;
}

eRef<eScene> makeScreenFx()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/screenfx.scene";
    scene->backgroundColor[0] = 0.05f;
    scene->backgroundColor[1] = 0.05f;
    scene->backgroundColor[2] = 0.1f;
    // The names from here down make the paths the script uses: global_env, world and day, then the
    // light, as in "/global_env/world/day/masterAmb".
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    // The day's lights: the master ambient is below 0 at night so that the
    // night darkens what the others leave; the sun shines by day only; a
    // warm glow rises at dawn and at dusk.
    eEnvironment* day = new eEnvironment(eString("day"));
    world->attachChild(day, -1);
    // The sun has no ambient part and the three lights below no diffuse part, so the curves can
    // fade direct and ambient light apart.
    eDirectionalLight* sun = dayLight<eDirectionalLight>(
        "sunlight", day, ePoint4(0, 0, 0, 0), ePoint4(0.6f, 0.57f, 0.5f, 1.0f),
        dayCurve({{0.0f, 0.0f}, {250.0f, 0.15f}, {500.0f, 1.0f}, {750.0f, 0.15f}, {1000.0f, 0.0f}}));
    sun->direction = ePoint3(-0.4f, -0.5f, 0.77f);
    // At midnight the multiplier -0.5 turns the red of 0.3 into -0.15, more than the 0.08 that the
    // ground light adds, so the sum falls below zero.
    dayLight<eAmbientLight>("masterAmb", day, ePoint4(0.3f, 0.3f, 0.35f, 1.0f), ePoint4(0, 0, 0, 0),
                            dayCurve({{0.0f, -0.5f}, {250.0f, 0.2f}, {500.0f, 1.0f}, {750.0f, 0.2f}, {1000.0f, -0.5f}}));
    // Two equal keys keep this light at full strength all day while still giving it a curve of the
    // same 1000 frames as the others.
    dayLight<eAmbientLight>("groundAmb", day, ePoint4(0.08f, 0.1f, 0.06f, 1.0f), ePoint4(0, 0, 0, 0),
                            dayCurve({{0.0f, 1.0f}, {1000.0f, 1.0f}}));
    // The two zero keys at 400 and 600 keep the glow out around midday; with only the peaks at 250
    // and 750 it would run on between them.
    dayLight<eAmbientLight>("dawnGlow", day, ePoint4(0.45f, 0.2f, 0.05f, 1.0f), ePoint4(0, 0, 0, 0),
                            dayCurve({{0.0f, 0.0f},
                                      {250.0f, 1.0f},
                                      {400.0f, 0.0f},
                                      {600.0f, 0.0f},
                                      {750.0f, 1.0f},
                                      {1000.0f, 0.0f}}));

    eRecordedMesh* ground = new eRecordedMesh("ground", day, plain(1.0f, 1.0f, 1.0f));
    // The box starts at -0.2 and is 0.2 high, so its top lies at z = 0, where the other boxes
    // stand.
    ground->setGeoSet(colourBox(6.0f, 6.0f, -0.2f, 0.2f, eRGBAColor{110, 160, 80, 255}));
    box("barn", day, -2.5f, 1.5f, 1.4f, 1.0f, 2.0f, eRGBAColor{190, 60, 50, 255});
    box("shed", day, 2.5f, 2.0f, 0.8f, 0.8f, 1.2f, eRGBAColor{200, 190, 170, 255});
    box("trunk", day, 1.2f, -1.0f, 0.15f, 0.15f, 1.0f, eRGBAColor{110, 80, 50, 255});
    eRecordedMesh* crown = box("crown", day, 1.2f, -1.0f, 0.7f, 0.7f, 0.9f, eRGBAColor{60, 140, 60, 255});
    // box() stands everything on z = 0, so the crown is lifted by the trunk's height of 1.0 and
    // spans z = 1.0 to 1.9.
    for (int i = 0; i < crown->getGeoSet()->pointArray->count; ++i)
        crown->getGeoSet()->pointArray->items[i] += ePoint3(0.0f, 0.0f, 1.0f);
    box("fence", day, -0.5f, -2.5f, 2.5f, 0.05f, 0.6f, eRGBAColor{220, 220, 220, 255});

    // The keeper of the day: its script runs the light control.
    eProxy* keeper = new eProxy();
    keeper->setName("daykeeper");
    // The proxy carries only the script's name; the script itself is written by buildScreenFxLevel
    // and must keep this path.
    keeper->setTargetName("scripts/demo/daykeeper.def");
    keeper->setCategory(eProxy::CAT_OBJECT);
    keeper->setPos(ePoint3(4.5f, -4.5f, 0.0f));
    world->attachChild(keeper, -1);

    eProxy* start = new eProxy();
    start->setName("zun01");
    start->setCategory(eProxy::CAT_HERO);
    start->setPos(ePoint3(0.0f, -4.0f, 0.0f));
    // The world placement is set by hand to equal the local one, which fits because the nodes
    // above are given no placement of their own.
    start->worldSRP = start->localSRP;
    world->attachChild(start, -1);

    eCamera* camera = new eCamera();
    camera->setName(eString("defaultCamera01"));
    camera->fovX = 0.6981317f; // 40 degrees
    const ePoint3 target(0.0f, 0.5f, 0.8f);
    // The offset is scaled before it is added: (3, -10, 5.5) * 2.2 = (6.6, -22, 12.1), which puts
    // the camera at (6.6, -21.5, 12.9). The next line reads this position back to aim at the
    // target, so it must be set first.
    camera->localSRP.position = target + ePoint3(3.0f, -10.0f, 5.5f) * 2.2f;
    camera->setDir((target - camera->localSRP.position).normalize());
    camera->attachTo(world, -1);
    return scene;
}

// sourcePeriod must equal the length of the curves made in makeScreenFx, 1000 frames; a curve of
// another length would no longer fit the day.
const char* const kDayKeeperScript =
    "// The screen-effects level's keeper of the day: the level's lights\n"
    "// follow the time of day, one day of their curves (1000 frames) lasting\n"
    "// four seconds of play (targetPeriod / 30), starting at midday.\n"
    "actor DayKeeper {\n"
    "    gadget eLightControl day\n"
    "    prop day.masterAmbientName = \"/global_env/world/day/masterAmb\"\n"
    "    prop day.groundAmbientName = \"/global_env/world/day/groundAmb\"\n"
    "    prop day.masterProxyDiffuseName = \"/global_env/world/day/sunlight\"\n"
    "    prop day.skyAmbient1Name = \"/global_env/world/day/dawnGlow\"\n"
    "    prop day.sourcePeriod = 1000.0\n"
    "    prop day.targetPeriod = 120.0\n"
    "}\n";
} // namespace

void buildScreenFxLevel(eWriteDiscFn writeDisc)
{
    // The current scene is global state. It is remembered before the level is made and restored
    // after the inner block has released the level, so neither step leaves its mark on the
    // builders that run later.
    eScene* before = eScene::currentScene;
    {
        eRef<eScene> level = makeScreenFx();
        eArchive ar;
        // The archive's bytes belong to ar, so they are written out before the block ends.
        ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
        eObject* root = level.get();
        ar.serializeObject(root);
        ar.saveClose();
        writeDisc(onDisc(theGlobalSettings.getOutputARName(eString("levels\\screenfx"))), ar.data(), ar.length());
    }
    eScene::currentScene = before;

    writeDisc("scripts/demo/daykeeper.def", kDayKeeperScript, std::strlen(kDayKeeperScript));

    // Backslashes are doubled for C++ and reach the settings file as single ones. The level shows
    // the yard's loading picture instead of one of its own.
    const std::string misc = "// The settings of the level \"screenfx\".\n"
                             "// The hero script, under characters/horseRiding/.\n"
                             "heroScript = \"DemoHero\"\n"
                             "// The picture of the loading screen.\n"
                             "loadingScreen = \"ui\\loading\\levels\\yard.tga\"\n";
    writeDisc("levels/screenfx/misc.ini", misc.data(), misc.size());
}
