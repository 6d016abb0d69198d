#include "levels/Trails.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"
#include "shared/Emitters.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

unsigned char level(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(v * 255.0f));
}

// A soft round spot of 16 x 16 texels, grey levels for additive drawing.
eBitmap* glowSpot()
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            const unsigned char g = level(1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f);
            b->setPixel(x, y, eColor4ub{g, g, g, 255});
        }
    return b;
}

// The trail's picture: across the ribbon (u) bright in the middle and dark
// at the edges, along it (v, tail to head) brightening towards the head;
// warm, for additive drawing.
eBitmap* trailPicture()
{
    eBitmap* b = new eBitmap(16, 32, eBitmap::RGBA8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float across = 1.0f - std::fabs((float(x) + 0.5f) / 8.0f - 1.0f);
            const float along = 0.3f + 0.7f * (float(y) + 0.5f) / 32.0f;
            const float g = across * along;
            b->setPixel(x, y, eColor4ub{level(g * 1.2f), level(g * 0.9f), level(g * 0.4f), 255});
        }
    return b;
}

// The sparks each carrier drags along: a looping point emitter throwing
// small golden motes that drift and fade where they were left.
eRef<ePointEmiter> sparkEffect()
{
    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName("trailSparks");
    cycle(e, 100.0f, true);
    e->setSpreadX(180.0f);
    e->setSpreadY(360.0f);

    eTexture* t = new eTexture(glowSpot());
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    eParticleSet* s = new eParticleSet();
    s->setName("motes");
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = 2.0f;
    s->lifetime = 18.0f;
    s->maxCount = 40;
    s->continuous = true;
    s->setTotalCount(40);
    s->sizeVariation = 0.4f;
    ramp(s->posCtrl->speedCurve, {{0.0f, 0.8f}, {1.0f, 0.1f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, 0.3f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, 9.0f}, {1.0f, 3.0f}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, ePoint3(1.0f, 0.95f, 0.6f)});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, ePoint3(1.0f, 0.5f, 0.1f)});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    return e;
}

void writeObject(eDiscWriter& disc, const char* name, eObject* root)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    ar.serializeObject(root);
    ar.saveClose();
    disc.write(onDisc(eString(name)), ar.data(), ar.length());
}

eRecordedMesh* box(eGroup* parent, const char* name, float hx, float hy, float base, float height, eRGBAColor c,
                   const ePoint3& shift = ePoint3(0.0f))
{
    eRecordedMesh* m = new eRecordedMesh(name, parent, plain(1.0f, 1.0f, 1.0f));
    eGeoSet* g = colourBoxAt(shift, hx, hy, base, height, c);
    m->setGeoSet(g);
    m->setALBox(nullptr);
    return m;
}

eRef<eScene> makeTrails()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/trails.scene";
    scene->backgroundColor[0] = 0.08f;
    scene->backgroundColor[1] = 0.08f;
    scene->backgroundColor[2] = 0.16f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("night"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "moon", ePoint3(-0.3f, -0.6f, 0.74f), ePoint4(0.55f, 0.55f, 0.65f, 1.0f));
    box(lit, "floor", 700.0f, 450.0f, -20.0f, 20.0f, eRGBAColor{60, 64, 80, 255});

    // The spinner: a post and a long bar; only the bar is copied.
    eProxy* spinner = addObjectProxy(world, "spinner", "scripts/demo/trailspinner.def", ePoint3(-220.0f, 0.0f, 0.0f));
    box(spinner, "post", 10.0f, 10.0f, 0.0f, 110.0f, eRGBAColor{90, 90, 110, 255});
    box(spinner, "bar", 110.0f, 9.0f, 110.0f, 18.0f, eRGBAColor{60, 200, 220, 255});

    // The bell the spinner rings: sparks leave from it.
    eTransform* bell = new eTransform(eString("bell"), world);
    bell->setPos(ePoint3(-40.0f, 140.0f, 150.0f));
    box(bell, "cup", 22.0f, 22.0f, -30.0f, 40.0f, eRGBAColor{230, 180, 50, 255});
    box(world, "gallows", 4.0f, 4.0f, 0.0f, 160.0f, eRGBAColor{90, 70, 50, 255}, ePoint3(-40.0f, 140.0f, 0.0f));

    // The group the bolt's trail hangs in, made here so that it lies in an
    // environment of full ambient light: the trail shows its own colours.
    eEnvironment* glow = new eEnvironment(eString("glow"));
    world->attachChild(glow, -1);
    eDirectionalLight* ambience = new eDirectionalLight(eString("ambience"), glow);
    ambience->direction = ePoint3(0.0f, 0.0f, 1.0f);
    ambience->diffuse = ePoint4(0, 0, 0, 0);
    ambience->ambient = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
    glow->addLight(ambience);
    new eGroup(eString("$trialEffectGroup"), glow);

    // The bolt: shot across the front of the square, again and again.
    eProxy* bolt = addObjectProxy(world, "bolt", "scripts/demo/trailbolt.def", ePoint3(-400.0f, -500.0f, 170.0f));
    box(bolt, "head", 8.0f, 3.0f, -3.0f, 6.0f, eRGBAColor{240, 240, 255, 255});

    // The tower far behind the square, switched off from afar.
    eProxy* tower = addObjectProxy(world, "tower", "scripts/demo/fartower.def", ePoint3(300.0f, 2600.0f, 0.0f));
    box(tower, "tower", 60.0f, 60.0f, 0.0f, 900.0f, eRGBAColor{200, 60, 60, 255});

    addHeroStart(world, ePoint3(230.0f, -60.0f, 0.0f));

    const ePoint3 target(0.0f, 60.0f, 120.0f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(60.0f, -1150.0f, 300.0f), target);
    return scene;
}

} // namespace

void buildTrailsLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> trails = makeTrails();
        writeSceneAs(disc, trails.get(), "levels\\trails");
        eRef<ePointEmiter> sparks = sparkEffect();
        writeObject(disc, "fx/trailsparks.ar", sparks.get());
    }
    writePicture(disc, "\\particle\\TEXTURES\\crossboweffect", trailPicture());
    disc.copy("characters/horseriding/trailhero.def");
    disc.copy("levels/trails/misc.ini");
}
