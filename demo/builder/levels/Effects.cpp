#include "levels/Effects.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"
#include "shared/Emitters.h"
#include "shared/Noise.h"

#include "engine/core/Log.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/gcadpcm.h"

#include <cctype>
#include <cstring>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
typedef std::function<eColor4ub(float dx, float dy, float d)> Painter;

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

unsigned char level(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(v * 255.0f));
}

// A soft round spot: white, its alpha falling off to the rim.
eBitmap* softSpot()
{
    return sprite([](float, float, float d) { return eColor4ub{255, 255, 255, level(1.0f - d / 8.0f)}; });
}

// A spark of four arms turned by `turn` (0..1 of a quarter turn), grey
// levels for additive drawing.
eBitmap* spark(float turn)
{
    return sprite([turn](float dx, float dy, float d) {
        const float a = turn * 1.5707963f;
        const float u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
        const float arm = (std::fabs(u) < 1.0f || std::fabs(v) < 1.0f) ? 1.0f - d / 8.0f : 0.0f;
        const float core = 1.0f - d / 3.0f;
        const unsigned char g = level(std::fmax(arm, core));
        return eColor4ub{g, g, g, 255};
    });
}

eMaterial* spriteMaterial(eBitmap* picture, eMaterial::TranspMode mode)
{
    eTexture* t = new eTexture(picture);
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(mode);
    return m;
}

eParticleSet* addSet(eParticleEmiter* e, const char* name, eMaterial* m, float rate, float lifetime, int maxCount)
{
    eParticleSet* s = new eParticleSet();
    s->setName(name);
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = rate;
    s->lifetime = lifetime;
    s->maxCount = maxCount;
    s->continuous = true;
    s->setTotalCount(maxCount);
    return s;
}

void colours(eParticleSet* s, ePoint3 from, ePoint3 to, std::initializer_list<eLinearKey> alpha)
{
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, from});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, to});
    ramp(s->colorCtrl->alphaCurve, alpha);
}

// The four effects, each under a transform of its own in the square.
void addEffects(eGroup* world)
{
    // The fountain: drops leave upwards in a narrow cone, slow down, fall
    // back and fade, blue-white.
    {
        eTransform* at = new eTransform(eString("fountainSpot"), world);
        at->setPos(ePoint3(-2.0f, 0.0f, 0.0f));
        ePointEmiter* e = new ePointEmiter();
        e->setName("fountain");
        at->attachChild(e, -1);
        cycle(e, 200.0f, true);
        e->setSpreadX(12.0f);
        e->setSpreadY(360.0f);
        eParticleSet* s = addSet(e, "drops", spriteMaterial(softSpot(), eMaterial::TM_BLEND), 3.0f, 45.0f, 150);
        s->sizeVariation = 0.3f;
        s->speedVariation = 0.15f;
        ramp(s->posCtrl->speedCurve, {{0.0f, 0.16f}, {1.0f, 0.02f}});
        ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -0.12f}});
        ramp(s->posCtrl->sizeCurve, {{0.0f, 0.12f}, {1.0f, 0.2f}});
        colours(s, ePoint3(0.85f, 0.95f, 1.0f), ePoint3(0.3f, 0.5f, 1.0f), {{0.0f, 0.9f}, {0.7f, 0.8f}, {1.0f, 0.0f}});
    }
    // The motes: a sphere of radius 1.2 sends slow golden motes outwards,
    // wobbling as they go.
    {
        eTransform* at = new eTransform(eString("motesSpot"), world);
        at->setPos(ePoint3(2.2f, 1.5f, 1.6f));
        eSphereEmiter* e = new eSphereEmiter();
        e->setName("motes");
        at->attachChild(e, -1);
        cycle(e, 300.0f, true);
        e->setRadius(1.2f);
        e->setSpreadX(180.0f);
        e->setSpreadY(360.0f);
        eParticleSet* s = addSet(e, "motes", spriteMaterial(softSpot(), eMaterial::TM_ADDITIVE), 1.5f, 80.0f, 120);
        s->oscilationEnabled = true;
        s->sizeVariation = 0.4f;
        ramp(s->posCtrl->speedCurve, {{0.0f, 0.01f}, {1.0f, 0.01f}});
        // A slow drift upwards. A curve left empty is written as a constant
        // 1: a rise of a whole unit a frame.
        ramp(s->posCtrl->riseCurve, {{0.0f, 0.004f}, {1.0f, 0.002f}});
        ramp(s->posCtrl->sizeCurve, {{0.0f, 0.1f}, {0.5f, 0.2f}, {1.0f, 0.1f}});
        ramp(s->oscilationCtrl->amplitudeXCurve, {{0.0f, 0.02f}, {1.0f, 0.04f}});
        ramp(s->oscilationCtrl->amplitudeYCurve, {{0.0f, 0.02f}, {1.0f, 0.04f}});
        ramp(s->oscilationCtrl->phaseXCurve, {{0.0f, 9.0f}, {1.0f, 9.0f}});
        ramp(s->oscilationCtrl->phaseYCurve, {{0.0f, 7.0f}, {1.0f, 7.0f}});
        colours(s, ePoint3(1.0f, 0.85f, 0.3f), ePoint3(1.0f, 0.5f, 0.1f), {{0.0f, 0.0f}, {0.3f, 1.0f}, {1.0f, 0.0f}});
    }
    // The sparks: a line 4 long along the back of the square throws spinning
    // sparks upwards; their pictures run through the image list.
    {
        eTransform* at = new eTransform(eString("sparksSpot"), world);
        at->setPos(ePoint3(0.0f, 4.0f, 0.3f));
        eLineEmiter* e = new eLineEmiter();
        e->setName("sparks");
        at->attachChild(e, -1);
        cycle(e, 100.0f, true);
        e->setLength(4.0f);
        e->setSpreadX(30.0f);
        e->setSpreadY(360.0f);
        eParticleSet* s = addSet(e, "sparks", spriteMaterial(spark(0.0f), eMaterial::TM_ADDITIVE), 2.0f, 30.0f, 80);
        s->iflName = "fx\\spark.ifl";
        s->iflFps = 15.0f;
        s->rotationEnabled = true;
        s->rotationSpeedVariation = 0.5f;
        s->lifetimeVariation = 0.3f;
        ramp(s->posCtrl->speedCurve, {{0.0f, 0.1f}, {1.0f, 0.03f}});
        ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -0.05f}});
        ramp(s->posCtrl->sizeCurve, {{0.0f, 0.15f}, {1.0f, 0.06f}});
        ramp(s->rotCtrl->spinCurve, {{0.0f, 12.0f}, {1.0f, 4.0f}});
        colours(s, ePoint3(1.0f, 1.0f, 0.6f), ePoint3(1.0f, 0.3f, 0.1f), {{0.0f, 1.0f}, {1.0f, 0.2f}});
    }
    // The burst: a one-shot 1.2 square that throws 60 sparks at once and
    // then rests; the spinner plays it. Its crackle sounds when it starts.
    {
        eTransform* at = new eTransform(eString("burstSpot"), world);
        at->setPos(ePoint3(-2.0f, -2.5f, 1.4f));
        ePlaneEmiter* e = new ePlaneEmiter();
        e->setName("burst");
        at->attachChild(e, -1);
        cycle(e, 40.0f, false);
        e->setPausedDefault(true);
        e->setWidth(1.2f);
        e->setHeight(1.2f);
        e->setSpreadX(70.0f);
        e->setSpreadY(360.0f);
        e->soundName = "crackle.wav";
        eParticleSet* s = addSet(e, "burst", spriteMaterial(spark(0.5f), eMaterial::TM_ADDITIVE), 20.0f, 30.0f, 60);
        s->continuous = false;
        s->sizeVariation = 0.3f;
        s->speedVariation = 0.4f;
        ramp(s->posCtrl->speedCurve, {{0.0f, 0.2f}, {1.0f, 0.0f}});
        ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -0.04f}});
        ramp(s->posCtrl->sizeCurve, {{0.0f, 0.2f}, {1.0f, 0.08f}});
        colours(s, ePoint3(1.0f, 0.4f, 1.0f), ePoint3(0.4f, 0.2f, 1.0f), {{0.0f, 1.0f}, {1.0f, 0.0f}});
    }
}

// A flame for frame `k` of four: a warm tongue, brightest at its foot, whose
// tip sways from side to side and stretches as it flickers. Tinted for
// additive drawing; the border texels stay black, as the image list's
// pictures repeat and their filtering reaches across the edges.
eBitmap* flame(int k)
{
    const float sway = 1.6f * std::sin(float(k) * 1.5707963f), stretch = 1.0f + 0.15f * float(k % 2);
    return sprite([sway, stretch](float dx, float dy, float) {
        if (std::fabs(dx) > 7.0f || std::fabs(dy) > 7.0f)
            return eColor4ub{0, 0, 0, 255};
        const float up = (6.5f - dy) / 13.0f; // 0 at the foot, 1 at the top
        const float centre = sway * up * up;
        const float half = 5.0f * (1.0f - up / stretch) * (0.6f + 0.4f * (1.0f - up));
        const float across = half > 0.0f ? 1.0f - std::fabs(dx - centre) / half : 0.0f;
        const float v = across > 0.0f ? across * (1.0f - 0.5f * up) : 0.0f;
        return eColor4ub{level(1.2f * v), level(0.8f * v * v), level(0.3f * v * v * v), 255};
    });
}

// Three lamps along the front of the square: posts whose flames are
// animated billboards, one description shared by the three, turned to the
// camera and run through the flame's image list.
void addLamps(eGroup* world)
{
    eRef<eAnimBillboardTarget> fire = new eAnimBillboardTarget();
    fire->name = "fx\\flame.ifl";
    fire->width = 0.7f;
    fire->height = 0.9f;
    fire->offset = ePoint3(0.0f, 0.0f, 0.4f);
    fire->transparency = eMaterial::TM_ADDITIVE;
    for (int i = 0; i < 3; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "lamp%i", i + 1);
        eTransform* at = new eTransform(eString(name), world);
        at->setPos(ePoint3(-1.5f + 1.5f * float(i), -4.5f, 0.0f));
        eRecordedMesh* post = new eRecordedMesh("lampPost", at, plain(0.35f, 0.3f, 0.25f));
        post->setGeoSet(colourBox(0.08f, 0.08f, 0.0f, 0.9f, eRGBAColor{90, 70, 50, 255}));
        post->setALBox(nullptr);
        eTransform* top = new eTransform(eString("lampTop"), at);
        top->setPos(ePoint3(0.0f, 0.0f, 0.9f));
        eAnimBillboardProxy* flameNode = new eAnimBillboardProxy();
        flameNode->setName("flame");
        flameNode->target = fire;
        top->attachChild(flameNode, -1);
    }
}

// The spinner: a post with a bar, turned by its script.
void addSpinner(eGroup* world)
{
    eProxy* proxy = addObjectProxy(world, "spinner", "scripts/demo/sparkler.def", ePoint3(-3.6f, -2.5f, 0.0f));
    eRecordedMesh* post = new eRecordedMesh("post", proxy, plain(0.35f, 0.35f, 0.4f));
    post->setGeoSet(colourBox(0.15f, 0.15f, 0.0f, 1.2f, eRGBAColor{80, 80, 90, 255}));
    eRecordedMesh* arm = new eRecordedMesh("bar", proxy, plain(1.0f, 1.0f, 1.0f));
    arm->setGeoSet(colourBox(1.0f, 0.15f, 1.2f, 0.25f, eRGBAColor{200, 60, 200, 255}));
    post->setALBox(nullptr);
    arm->setALBox(nullptr);
}

eRef<eScene> makeEffects()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/effects.scene";
    scene->backgroundColor[0] = 0.12f;
    scene->backgroundColor[1] = 0.1f;
    scene->backgroundColor[2] = 0.25f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("dusk"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.5f, -0.4f, 0.77f), ePoint4(0.5f, 0.45f, 0.6f, 1.0f));
    eRecordedMesh* ground = new eRecordedMesh("ground", lit, plain(0.6f, 0.6f, 0.7f));
    ground->setGeoSet(colourBox(6.0f, 6.0f, -0.2f, 0.2f, eRGBAColor{70, 80, 90, 255}));
    eRecordedMesh* basin = new eRecordedMesh("basin", lit, plain(0.8f, 0.8f, 0.85f));
    eGeoSet* g = colourBoxAt(ePoint3(-2.0f, 0.0f, 0.0f), 0.6f, 0.6f, 0.0f, 0.25f, eRGBAColor{150, 150, 170, 255});
    basin->setGeoSet(g);

    addEffects(world);
    addSpinner(world);
    addLamps(world);

    addHeroStart(world, ePoint3(1.0f, -3.0f, 0.0f));

    const ePoint3 target(0.0f, 0.5f, 1.2f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(2.0f, -11.0f, 5.0f) * 2.0f, target);
    return scene;
}

// The crackle: bursts of noise that thin out over half a second.
void writeCrackle(eDiscWriter& disc)
{
    std::vector<int16_t> pcm(16000);
    WhiteNoise white(777);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double noise = white.next();
        const double t = double(i) / double(pcm.size());
        const bool pop = ((i / 400) * 2654435761u >> 29) < 3; // some 400-sample stretches
        pcm[i] = int16_t(std::lrint((pop ? 0.8 : 0.1) * noise * (1.0 - t) * 20000.0));
    }
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, false);
    disc.write("_sound/crackle.dsp", bytes.data(), bytes.size());
}

} // namespace

void buildEffectsLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeEffects, "levels\\effects");

    // The sparks' image list: four turns of the spark, a frame each.
    std::string list = "# The sparks' pictures, one frame each.\n";
    for (int i = 0; i < 4; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "fx\\spark%i", i);
        writePicture(disc, name, spark(float(i) * 0.25f));
        list += std::string("spark") + char('0' + i) + ".tga\n";
    }
    disc.write("fx/spark.ifl", list.data(), list.size());
    // The lamps' flames: four flickers, two frames each.
    std::string flames = "# The flames' flicker.\n";
    for (int i = 0; i < 4; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "fx\\flame%i", i);
        writePicture(disc, name, flame(i));
        flames += std::string("flame") + char('0' + i) + ".tga 2\n";
    }
    disc.write("fx/flame.ifl", flames.data(), flames.size());
    writeCrackle(disc);

    disc.copy("levels/effects/misc.ini");
}
