#include "ScreenFx.h"
#include "DiscWrite.h"

#include "LevelLoad.h"

#include "anim/LeafCtrl.h"
#include "app/GlobalSettings.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "game/camera/Camera.h"
#include "render/Bitmap.h"
#include "render/ImageLoad.h"
#include "render/Material.h"
#include "scene/Environment.h"
#include "scene/Light.h"
#include "scene/Proxy.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A day's curve with flat tangents, repeating every day.
eFloatLeafCtrl* dayCurve(std::initializer_list<std::pair<float, float>> keys)
{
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
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    // The day's lights: the master ambient is below 0 at night so that the
    // night darkens what the others leave; the sun shines by day only; a
    // warm glow rises at dawn and at dusk.
    eEnvironment* day = new eEnvironment(eString("day"));
    world->attachChild(day, -1);
    eDirectionalLight* sun = dayLight<eDirectionalLight>(
        "sunlight", day, ePoint4(0, 0, 0, 0), ePoint4(0.6f, 0.57f, 0.5f, 1.0f),
        dayCurve({{0.0f, 0.0f}, {250.0f, 0.15f}, {500.0f, 1.0f}, {750.0f, 0.15f}, {1000.0f, 0.0f}}));
    sun->direction = ePoint3(-0.4f, -0.5f, 0.77f);
    dayLight<eAmbientLight>("masterAmb", day, ePoint4(0.3f, 0.3f, 0.35f, 1.0f), ePoint4(0, 0, 0, 0),
                            dayCurve({{0.0f, -0.5f}, {250.0f, 0.2f}, {500.0f, 1.0f}, {750.0f, 0.2f}, {1000.0f, -0.5f}}));
    dayLight<eAmbientLight>("groundAmb", day, ePoint4(0.08f, 0.1f, 0.06f, 1.0f), ePoint4(0, 0, 0, 0),
                            dayCurve({{0.0f, 1.0f}, {1000.0f, 1.0f}}));
    dayLight<eAmbientLight>("dawnGlow", day, ePoint4(0.45f, 0.2f, 0.05f, 1.0f), ePoint4(0, 0, 0, 0),
                            dayCurve({{0.0f, 0.0f},
                                      {250.0f, 1.0f},
                                      {400.0f, 0.0f},
                                      {600.0f, 0.0f},
                                      {750.0f, 1.0f},
                                      {1000.0f, 0.0f}}));

    eRecordedMesh* ground = new eRecordedMesh("ground", day, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(colourBox(6.0f, 6.0f, -0.2f, 0.2f, eRGBAColor{110, 160, 80, 255}));
    box("barn", day, -2.5f, 1.5f, 1.4f, 1.0f, 2.0f, eRGBAColor{190, 60, 50, 255});
    box("shed", day, 2.5f, 2.0f, 0.8f, 0.8f, 1.2f, eRGBAColor{200, 190, 170, 255});
    box("trunk", day, 1.2f, -1.0f, 0.15f, 0.15f, 1.0f, eRGBAColor{110, 80, 50, 255});
    eRecordedMesh* crown = box("crown", day, 1.2f, -1.0f, 0.7f, 0.7f, 0.9f, eRGBAColor{60, 140, 60, 255});
    for (int i = 0; i < crown->getGeoSet()->pointArray->count; ++i)
        crown->getGeoSet()->pointArray->items[i] += ePoint3(0.0f, 0.0f, 1.0f);
    box("fence", day, -0.5f, -2.5f, 2.5f, 0.05f, 0.6f, eRGBAColor{220, 220, 220, 255});

    // The keeper of the day: its script runs the light control and the
    // full-screen image list.
    eProxy* keeper = new eProxy();
    keeper->setName("daykeeper");
    keeper->setTargetName("scripts/demo/daykeeper.def");
    keeper->setCategory(eProxy::CAT_OBJECT);
    keeper->setPos(ePoint3(4.5f, -4.5f, 0.0f));
    world->attachChild(keeper, -1);

    eProxy* start = new eProxy();
    start->setName("zun01");
    start->setCategory(eProxy::CAT_HERO);
    start->setPos(ePoint3(0.0f, -4.0f, 0.0f));
    start->worldSRP = start->localSRP;
    world->attachChild(start, -1);

    eCamera* camera = new eCamera();
    camera->setName(eString("defaultCamera01"));
    camera->fovX = 0.6981317f; // 40 degrees
    const ePoint3 target(0.0f, 0.5f, 0.8f);
    camera->localSRP.position = target + ePoint3(3.0f, -10.0f, 5.5f) * 2.2f;
    camera->setDir((target - camera->localSRP.position).normalize());
    camera->attachTo(world, -1);
    return scene;
}

// A 64 x 64 glow: a ring whose radius and hue move with `phase` (0..1),
// grey-to-colour levels for additive drawing.
eBitmap* glow(float phase)
{
    eBitmap* b = new eBitmap(64, 64, eBitmap::RGBA8);
    const float radius = 10.0f + 16.0f * phase;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float ring = std::fmax(0.0f, 1.0f - std::fabs(d - radius) / 6.0f);
            const auto c = [ring](float k) {
                const float v = ring * k * 255.0f;
                return (unsigned char)(v >= 255.0f ? 255 : int(v));
            };
            b->setPixel(x, y, eColor4ub{c(0.4f + 0.6f * phase), c(0.6f), c(1.0f - 0.6f * phase), 255});
        }
    return b;
}

// A picture the game reads through the bitmap cache: the TGA and, beside
// it, its archived form (.ebt), which the game reads by default.
void writePicture(eWriteDiscFn writeDisc, const char* name, eBitmap* picture)
{
    eRef<eBitmap> keep(picture);
    std::vector<unsigned char> bytes = tgaEncode(picture);
    if (bytes.empty())
        errorf("demo_builder: cannot encode %s.", name);
    const std::string tga = std::string(name) + ".tga";
    writeDisc(onDisc(eString(tga.c_str())), bytes.data(), bytes.size());
    eRef<eBitmap> read = tgaParse(tga.c_str(), bytes.data(), unsigned(bytes.size()));
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // the pixels, not only the name
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    writeDisc(onDisc(eString((std::string(name) + ".ebt").c_str())), ar.data(), ar.length());
}

const char* const kDayKeeperScript =
    "// The screen-effects level's keeper of the day: the level's lights\n"
    "// follow the time of day, one day of their curves (1000 frames) lasting\n"
    "// four seconds of play (targetPeriod / 30); after 300 frames the glow\n"
    "// list plays over the whole screen and fades in.\n"
    "actor DayKeeper {\n"
    "    gadget eLightControl day\n"
    "    prop day.masterAmbientName = \"/global_env/world/day/masterAmb\"\n"
    "    prop day.groundAmbientName = \"/global_env/world/day/groundAmb\"\n"
    "    prop day.masterProxyDiffuseName = \"/global_env/world/day/sunlight\"\n"
    "    prop day.skyAmbient1Name = \"/global_env/world/day/dawnGlow\"\n"
    "    prop day.sourcePeriod = 1000.0\n"
    "    prop day.targetPeriod = 120.0\n"
    "    gadget eEFullScreenIFL glow\n"
    "    prop glow.iflName = \"fx/glow.ifl\"\n"
    "    prop glow.speed = 0.25\n"
    "\n"
    "    default state Waiting {\n"
    "        gadget Timer wait\n"
    "        while (!wait.elapsed(300.0)) {\n"
    "            yield\n"
    "        }\n"
    "        shift Glowing\n"
    "    }\n"
    "\n"
    "    state Glowing {\n"
    "        enter {\n"
    "            glow.start()\n"
    "        }\n"
    "        while (true) {\n"
    "            yield\n"
    "        }\n"
    "    }\n"
    "}\n";
} // namespace

void buildScreenFxLevel(eWriteDiscFn writeDisc)
{
    eScene* before = eScene::currentScene;
    {
        eRef<eScene> level = makeScreenFx();
        eArchive ar;
        ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
        eObject* root = level.get();
        ar.serializeObject(root);
        ar.saveClose();
        writeDisc(onDisc(theGlobalSettings.getOutputARName(eString("levels\\screenfx"))), ar.data(), ar.length());
    }
    eScene::currentScene = before;

    // The glow's image list: eight growing rings, a picture each.
    std::string list = "# The full-screen glow's pictures.\n";
    for (int i = 0; i < 8; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "fx\\glow%i", i);
        writePicture(writeDisc, name, glow(float(i) / 7.0f));
        list += std::string("glow") + char('0' + i) + ".tga\n";
    }
    writeDisc("fx/glow.ifl", list.data(), list.size());
    writeDisc("scripts/demo/daykeeper.def", kDayKeeperScript, std::strlen(kDayKeeperScript));

    const std::string misc = "// The settings of the level \"screenfx\".\n"
                             "// The hero script, under characters/horseRiding/.\n"
                             "heroScript = \"DemoHero\"\n"
                             "// The picture of the loading screen.\n"
                             "loadingScreen = \"ui\\loading\\levels\\yard.tga\"\n";
    writeDisc("levels/screenfx/misc.ini", misc.data(), misc.size());
}
