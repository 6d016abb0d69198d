#include "levels/Weather.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"
#include "shared/Emitters.h"
#include "shared/Noise.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Log.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "game/fx/Rain.h"
#include "game/fx/Snow.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/gcadpcm.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
typedef std::function<eColor4ub(float dx, float dy, float d)> Painter;

unsigned char level(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(v * 255.0f));
}

// A 16 x 16 picture painted from each texel's offset from the middle (in
// texels) and its distance.
eBitmap* sprite(const Painter& paint)
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            b->setPixel(x, y, paint(dx, dy, std::sqrt(dx * dx + dy * dy)));
        }
    return b;
}

// A flake: grey levels for additive drawing, bright in the middle.
eBitmap* flake()
{
    return sprite([](float, float, float d) {
        const unsigned char g = level(1.0f - d / 7.0f);
        return eColor4ub{g, g, g, 255};
    });
}

// A drop: a thin pale streak, its alpha falling off to both ends.
eBitmap* drop()
{
    return sprite([](float dx, float dy, float) {
        const float a = (1.0f - std::fabs(dx) / 1.5f) * (1.0f - std::fabs(dy) / 8.0f);
        return eColor4ub{200, 210, 230, level(a)};
    });
}

// The rain's loop: two seconds of soft noise, low-passed, that joins
// itself without a click (the same noise runs into its start).
void writeRainLoop(eDiscWriter& disc)
{
    const size_t n = 64000;
    std::vector<int16_t> pcm(n);
    WhiteNoise white(4242);
    double lp = 0.0;
    std::vector<double> raw(n);
    for (size_t i = 0; i < n; ++i)
    {
        lp += 0.3 * (white.next() - lp);
        raw[i] = lp;
    }
    const size_t blend = 2000;
    for (size_t i = 0; i < n; ++i)
    {
        double v = raw[i];
        if (i >= n - blend) // fade into the loop's start
        {
            const double t = double(i - (n - blend)) / double(blend);
            v = v * (1.0 - t) + raw[i - (n - blend)] * t;
        }
        pcm[i] = int16_t(std::lrint(v * 12000.0));
    }
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, true);
    disc.write("ambients/rain.dsp", bytes.data(), bytes.size());
}

// The drop the rain lays where it hits: a small flat puddle mark, in a file
// of its own that the game's object factory reads.
void writeRainDrop(eDiscWriter& disc)
{
    eRef<eGroup> root = new eGroup(eString("$"), nullptr);
    eRecordedMesh* mark = new eRecordedMesh("rainDrop", root, plain(0.8f, 0.85f, 0.95f));
    mark->setGeoSet(colourBox(6.0f, 6.0f, 0.5f, 0.5f, eRGBAColor{170, 190, 220, 255}));
    mark->setALBox(nullptr);
    std::string name = theGlobalSettings.getOutputARName("objects\\rainDrop").c_str();
    for (char& c : name)
        c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
    eObject* top = root.get();
    writeArchive(disc, name, top);
}

// The splash: a one-shot burst of a dozen pale droplets thrown up and
// falling back within half a second.
void writeSplash(eDiscWriter& disc)
{
    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName("splash");
    cycle(e, 20.0f, false);
    e->setPausedDefault(true);
    e->setSpreadX(40.0f);
    e->setSpreadY(360.0f);
    eTexture* t = new eTexture(flake());
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    eParticleSet* s = new eParticleSet();
    s->setName("droplets");
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = 12.0f;
    s->lifetime = 18.0f;
    s->maxCount = 12;
    s->continuous = false;
    s->setTotalCount(12);
    s->speedVariation = 0.4f;
    ramp(s->posCtrl->speedCurve, {{0.0f, 3.0f}, {1.0f, 0.5f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -2.0f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, 5.0f}, {1.0f, 3.0f}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, ePoint3(0.8f, 0.85f, 1.0f)});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, ePoint3(0.5f, 0.6f, 0.8f)});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    eObject* top = e.get();
    writeArchive(disc, "particle/fx/deszcz_krople.ar", top);
}

// A field's material, archived with the field (a loaded field keeps it).
eMaterial* spriteMaterial(eBitmap* picture, eMaterial::TranspMode mode)
{
    eTexture* t = new eTexture(picture);
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(mode);
    return m;
}

eRef<eScene> makeWeather()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/weather.scene";
    scene->backgroundColor[0] = 0.16f;
    scene->backgroundColor[1] = 0.18f;
    scene->backgroundColor[2] = 0.24f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("overcast"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.4f, 0.87f), ePoint4(0.55f, 0.55f, 0.6f, 1.0f));
    eRecordedMesh* ground = new eRecordedMesh("meadow", lit, plain(0.35f, 0.4f, 0.35f));
    ground->setGeoSet(colourBox(3000.0f, 3000.0f, -20.0f, 20.0f, eRGBAColor{40, 55, 45, 255}));
    // A few posts to show depth through the weather.
    for (int i = 0; i < 5; ++i)
    {
        eRecordedMesh* post = new eRecordedMesh(("post" + std::to_string(i)).c_str(), lit, plain(0.5f, 0.45f, 0.4f));
        const ePoint3 at(-400.0f + 200.0f * float(i), 300.0f + 150.0f * float(i % 2), 0.0f);
        eGeoSet* g = colourBoxAt(at, 15.0f, 15.0f, 0.0f, 150.0f, eRGBAColor{120, 100, 80, 255});
        post->setGeoSet(g);
    }

    eSnow* snow = new eSnow();
    snow->setMaterial(spriteMaterial(flake(), eMaterial::TM_ADDITIVE));
    world->attachChild(snow, -1);
    eRain* rain = new eRain();
    rain->setMaterial(spriteMaterial(drop(), eMaterial::TM_BLEND));
    rain->setName(eString("Rain"));
    world->attachChild(rain, -1);

    addHeroStart(world, ePoint3(0.0f, -200.0f, 0.0f));

    const ePoint3 target(0.0f, 300.0f, 80.0f);
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -500.0f, 180.0f), target);
    return scene;
}
} // namespace

void buildWeatherLevel(eDiscWriter& disc)
{
    writePicture(disc, "misc\\spark_zielony", flake());
    writePicture(disc, "misc\\rainDrop", drop());
    writeMadeScene(disc, &makeWeather, "levels\\weather");
    writeRainLoop(disc);
    writeRainDrop(disc);
    writeSplash(disc);

    disc.copy("levels/weather/misc.ini");
}
