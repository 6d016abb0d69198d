#include "levels/Pond.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"
#include "shared/Emitters.h"
#include "shared/Noise.h"

#include "engine/app/GlobalSettings.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "game/fx/Rain.h"
#include "game/fx/Snow.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/gcadpcm.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A 16 x 16 round sprite, bright in the middle: grey levels for the additive
// flakes, a pale blue streak for the blended drops.
eBitmap* roundSprite(bool streak)
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            float v = streak ? (1.0f - std::fabs(dx) / 1.5f) * (1.0f - std::fabs(dy) / 8.0f)
                             : 1.0f - std::sqrt(dx * dx + dy * dy) / 7.0f;
            v = v < 0.0f ? 0.0f : v;
            const unsigned char g = (unsigned char)(v * 255.0f);
            b->setPixel(x, y, streak ? eColor4ub{200, 210, 230, g} : eColor4ub{g, g, g, 255});
        }
    return b;
}

eMaterial* spriteMaterial(eBitmap* picture, eMaterial::TranspMode mode)
{
    eTexture* t = new eTexture(picture);
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(mode);
    return m;
}

eRecordedMesh* box(const char* name, eGroup* parent, eMaterial* m, const ePoint3& at, float hx, float hy, float base,
                   float height, eRGBAColor colour)
{
    eRecordedMesh* mesh = new eRecordedMesh(name, parent, m);
    eGeoSet* g = colourBoxAt(at, hx, hy, base, height, colour);
    mesh->setGeoSet(g);
    mesh->setALBox(nullptr);
    return mesh;
}

// The dome's picture, from deep blue overhead (v = 0) to pale at the
// horizon (v = 1).
eBitmap* skyGradient()
{
    eBitmap* b = new eBitmap(4, 32, eBitmap::RGBA8);
    for (int y = 0; y < 32; ++y)
    {
        const float t = float(y) / 31.0f;
        const eColor4ub c{(unsigned char)(40.0f + 150.0f * t), (unsigned char)(80.0f + 130.0f * t),
                          (unsigned char)(170.0f + 70.0f * t), 255};
        for (int x = 0; x < 4; ++x)
            b->setPixel(x, y, c);
    }
    return b;
}

// A half sphere of radius r over the origin, seen from inside, white (the
// colour gadget writes its colours), its texture row following the
// elevation.
eGeoSet* dome(float r, int slices, int stacks)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->numTexCoordArrays = 1;
    const int ring = slices + 1;
    g->setVertexCount(ring * (stacks + 1));
    for (int i = 0; i <= stacks; ++i)
    {
        // From the top down to a little below the horizon.
        const float phi = 1.7f * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j)
        {
            const float theta = 6.2831853f * float(j) / float(slices);
            const ePoint3 n(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
            const int k = i * ring + j;
            g->pointArray->items[k] = n * r;
            g->normalArray->items[k] = ePoint3(-n.x, -n.y, -n.z);
            g->colorArray->items[k] = eRGBAColor{255, 255, 255, 255};
            const float v = float(i) / float(stacks) * 1.7f / 1.5708f;
            g->texCoordArray[0]->items[k] = ePoint2(float(j) / float(slices), v > 1.0f ? 1.0f : v);
        }
    }
    eIndexArray* idx = new eIndexArray(6 * slices * stacks);
    int at = 0;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
        {
            const unsigned short a = (unsigned short)(i * ring + j), b = (unsigned short)(a + ring);
            const unsigned short quad[6] = {a, (unsigned short)(a + 1), b, (unsigned short)(a + 1),
                                            (unsigned short)(b + 1), b};
            for (unsigned short q : quad)
                idx->items[at++] = q;
        }
    g->indexArray = idx;
    return g;
}

// The sky: a dome seen from inside, the sun in it, and two flat cloud
// layers. The colour gadget finds the first mesh under "+niebo" and under
// "+chmurki"; the sky manager draws the layers in descending name order, so
// the dome ("zenith") paints before the sun and the clouds last.
void addSky(eGroup* world)
{
    eProxy* proxy = new eProxy();
    proxy->setName("sky");
    proxy->setTargetName("scripts/demo/pondsky.def");
    proxy->setCategory(eProxy::CAT_OBJECT);
    world->attachChild(proxy, -1);

    eTransform* sky = new eTransform(eString("+niebo"), proxy);
    eTexture* gradient = new eTexture(skyGradient());
    gradient->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* domeMaterial = new eMaterial(gradient);
    domeMaterial->flags |= eMaterial::TWO_SIDED;
    eRecordedMesh* zenith = new eRecordedMesh("zenith", sky, domeMaterial);
    zenith->setGeoSet(dome(6000.0f, 24, 12));
    zenith->setALBox(nullptr);
    box("sun / sun", sky, plain(1.0f, 0.95f, 0.7f), ePoint3(1500.0f, 4500.0f, 900.0f), 160.0f, 10.0f, -160.0f,
        320.0f, eRGBAColor{255, 240, 180, 255});

    eTransform* clouds = new eTransform(eString("+chmurki"), proxy);
    eMaterial* cloudMaterial = plain(1.0f, 1.0f, 1.0f);
    cloudMaterial->setTranspMode(eMaterial::TM_BLEND);
    cloudMaterial->flags |= eMaterial::TWO_SIDED;
    const struct
    {
        const char* name;
        float x, y, z, hx, hy;
    } layers[] = {{"cloud_a", -900.0f, 3800.0f, 750.0f, 700.0f, 300.0f},
                  {"cloud_b", 1300.0f, 3300.0f, 600.0f, 500.0f, 250.0f}};
    for (const auto& l : layers)
        box(l.name, clouds, cloudMaterial, ePoint3(l.x, l.y, l.z), l.hx, l.hy, 0.0f, 20.0f,
            eRGBAColor{255, 255, 255, 200});
}

// The looker: a body, a head that the ribbon follows and the feet the rings
// spread from, standing in the pond; its script turns it to look round.
void addLooker(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "looker", "scripts/demo/pondlook.def", ePoint3(-170.0f, 250.0f, 0.0f));
    box("body", proxy, plain(0.7f, 0.45f, 0.3f), ePoint3(0.0f), 14.0f, 9.0f, 0.0f, 120.0f,
        eRGBAColor{200, 140, 100, 255});
    eTransform* head = new eTransform(eString("head"), proxy);
    head->setPos(ePoint3(0.0f, 0.0f, 138.0f));
    box("face", head, plain(0.9f, 0.75f, 0.6f), ePoint3(0.0f), 11.0f, 11.0f, -12.0f, 24.0f,
        eRGBAColor{230, 190, 160, 255});
    box("nose", head, plain(0.9f, 0.6f, 0.5f), ePoint3(0.0f, 12.0f, 0.0f), 3.0f, 3.0f, -3.0f, 6.0f,
        eRGBAColor{230, 150, 130, 255});
    eTransform* feet = new eTransform(eString("feet"), proxy);
    feet->setPos(ePoint3(0.0f, 0.0f, 4.0f));
}

// The spinner: a post with a bar whose two ends the shaft's arcs leave from.
void addSpinner(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "spinner", "scripts/demo/pondspin.def", ePoint3(230.0f, 380.0f, 0.0f));
    box("post", proxy, plain(0.45f, 0.45f, 0.5f), ePoint3(0.0f), 7.0f, 7.0f, 0.0f, 170.0f,
        eRGBAColor{120, 120, 140, 255});
    box("bar", proxy, plain(0.55f, 0.55f, 0.6f), ePoint3(0.0f, 0.0f, 170.0f), 70.0f, 5.0f, -5.0f, 10.0f,
        eRGBAColor{150, 150, 170, 255});
    for (int side = 0; side < 2; ++side)
    {
        eTransform* end = new eTransform(eString(side ? "barR" : "barL"), proxy);
        end->setPos(ePoint3(side ? 70.0f : -70.0f, 0.0f, 170.0f));
    }
}

eRef<eScene> makePond()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/pond.scene";
    scene->backgroundColor[0] = 0.1f;
    scene->backgroundColor[1] = 0.1f;
    scene->backgroundColor[2] = 0.15f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    addSky(world);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.5f, 0.81f), ePoint4(0.8f, 0.8f, 0.75f, 1.0f));
    eRecordedMesh* ground = new eRecordedMesh("meadow", lit, plain(0.25f, 0.4f, 0.2f));
    ground->setGeoSet(colourBox(3000.0f, 3000.0f, -20.0f, 20.0f, eRGBAColor{25, 50, 20, 255}));
    // The pond: its material's surface is water, so the rain's drops and
    // the feet pass through it to the ground.
    eMaterial* water = plain(0.2f, 0.3f, 0.5f);
    water->physicProp.surface = 0x10000000;
    addWaterMaps(water, eRGBAColor{150, 190, 245, 255});
    eRecordedMesh* pond = new eRecordedMesh("pond", lit, water);
    eGeoSet* g = colourBoxAt(ePoint3(0.0f, 300.0f, 0.0f), 480.0f, 260.0f, 0.0f, 3.0f, eRGBAColor{20, 40, 80, 255});
    pond->setGeoSet(g);
    addLooker(lit);
    addSpinner(lit);

    eSnow* snow = new eSnow();
    snow->setMaterial(spriteMaterial(roundSprite(false), eMaterial::TM_ADDITIVE));
    // Each field names itself "Snow" when it is made: a group of its own
    // tells them apart for the sky's script.
    eGroup* snowfall = new eGroup(eString("snowfall"), world);
    snowfall->attachChild(snow, -1);
    eRain* rain = new eRain();
    rain->setMaterial(spriteMaterial(roundSprite(true), eMaterial::TM_BLEND));
    eGroup* rainfall = new eGroup(eString("rainfall"), world);
    rainfall->attachChild(rain, -1);

    addHeroStart(world, ePoint3(0.0f, -200.0f, 0.0f));

    const ePoint3 target(0.0f, 300.0f, 110.0f);
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -450.0f, 190.0f), target);
    return scene;
}

// What a splash on the water shows: a burst of white droplets thrown up
// ("particle/fx/waterSplash.ar") and a small pale crown mesh that the rings'
// pivot plays for half a second ("water_splash.ar" of the effect objects).
void writeSplashEffects(eDiscWriter& disc)
{
    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName("waterSplash");
    cycle(e, 24.0f, false);
    e->setPausedDefault(true);
    e->setSpreadX(30.0f);
    e->setSpreadY(360.0f);
    eParticleSet* s = new eParticleSet();
    s->setName("droplets");
    e->attachChild(s, -1);
    s->setMaterial(spriteMaterial(roundSprite(false), eMaterial::TM_ADDITIVE));
    s->rate = 16.0f;
    s->lifetime = 22.0f;
    s->maxCount = 16;
    s->continuous = false;
    s->setTotalCount(16);
    s->speedVariation = 0.4f;
    ramp(s->posCtrl->speedCurve, {{0.0f, 4.0f}, {1.0f, 0.5f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -2.5f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, 6.0f}, {1.0f, 3.0f}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, ePoint3(0.85f, 0.9f, 1.0f)});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, ePoint3(0.6f, 0.7f, 0.9f)});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    eObject* top = e.get();
    writeArchive(disc, "particle/fx/watersplash.ar", top);

    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    box("crown", root.get(), plain(0.85f, 0.9f, 1.0f), ePoint3(0.0f), 10.0f, 10.0f, 0.0f, 6.0f,
        eRGBAColor{210, 225, 245, 255});
    std::string name = onDisc(theGlobalSettings.getOutputARName(eString("fx\\water_splash")));
    eObject* file = root.get();
    writeArchive(disc, name, file);
}

// The splash the rings' gadget loads (heard only with "playSound"): a
// third of a second of noise dying away.
void writeSplashSound(eDiscWriter& disc)
{
    std::vector<int16_t> pcm(10000);
    WhiteNoise white(977);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double fade = 1.0 - double(i) / double(pcm.size());
        pcm[i] = int16_t(std::lrint(white.next() * 9000.0 * fade * fade));
    }
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, false);
    disc.write("zun/splash.dsp", bytes.data(), bytes.size());
}

} // namespace

void buildPondLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makePond, "levels\\pond");
    writeSplashEffects(disc);
    writeSplashSound(disc);
    // The ribbon: warm orange, opaque along the head's edge and fading
    // towards the far one.
    eBitmap* ribbon = new eBitmap(8, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ribbon->setPixel(x, y, eColor4ub{255, (unsigned char)(120 + 6 * y), 40, (unsigned char)(255 - 14 * y)});
    writePicture(disc, "fx\\ribbon", ribbon);

    disc.copy("levels/pond/misc.ini");
}
