#include "levels/Grooming.h"
#include "shared/DiscWriter.h"

#include "levels/gallery/Meshes.h"
#include "shared/Emitters.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "fx/ParticleEmiter.h"
#include "fx/ParticleSet.h"
#include "fx/PrtCtrl.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/Environment.h"
#include "scene/GeoArray.h"
#include "scene/GeoSet.h"
#include "scene/RecordedMesh.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script/actor/Actor.h"

#include <cmath>
#include <cstdint>

namespace
{

// The horse's body: the mesh the dirt layer and the bank's coat groups name.
const ePoint3 kBodyAt(0.0f, 0.0f, 70.0f);
const float kBodyHalf[3] = {90.0f, 28.0f, 30.0f};

eRecordedMesh* boxMesh(Actor* model, const char* name, const ePoint3& at, float hx, float hy, float hz,
                       eMaterial* material)
{
    eGeoSet* g = buildBoxGeoSet(hx, hy, hz);
    e3fXArray* points = g->getPointArray();
    for (int i = 0; i < points->count; ++i)
        points->items[i] = points->items[i] + at;
    eRecordedMesh* m = new eRecordedMesh(name, model, material);
    m->setGeoSet(g);
    return m;
}

eMaterial* striped()
{
    return buildStripedMaterial(eColor4ub{200, 200, 200, 255}, eColor4ub{90, 90, 90, 255});
}

// The grooming horse: the dressing horse's boxes with its body named as the
// grooming activities look for it, and the collision mesh the hose's drops
// hit, the body's box again, not drawn, with the body's texture coordinates.
eRef<eScene> horseModel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/groominghorse.scene";
    Actor* a = new Actor();
    a->setName("groomingHorse");
    a->attachTo(scene, -1);
    boxMesh(a, "Rivuz / new_body", kBodyAt, kBodyHalf[0], kBodyHalf[1], kBodyHalf[2], striped())->setALBox(nullptr);
    boxMesh(a, "horse_mane", ePoint3(85.0f, 0.0f, 125.0f), 12.0f, 10.0f, 28.0f, striped())->setALBox(nullptr);
    boxMesh(a, "horse_tail", ePoint3(-98.0f, 0.0f, 60.0f), 8.0f, 6.0f, 30.0f, striped())->setALBox(nullptr);
    boxMesh(a, "horse_eyes", ePoint3(112.0f, -20.0f, 170.0f), 5.0f, 3.0f, 5.0f, striped())->setALBox(nullptr);
    eRecordedMesh* hit = boxMesh(a, "+kolizja / 13 - Default", kBodyAt, kBodyHalf[0], kBodyHalf[1], kBodyHalf[2],
                                 striped());
    hit->setVisible(false);
    // The drops' trace walks the mesh's box tree.
    hit->getGeoSet()->buildAB();
    hit->setNoCollisionFlags(eNode::COLLIDE_ALL);
    return scene;
}

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/grooming.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.65f;
    scene->backgroundColor[2] = 0.75f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("daylight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, 0.5f, -0.81f), ePoint4(0.9f, 0.9f, 0.85f, 1.0f));
    // The washing place: a floor of concrete flags.
    addColourBox(lit, "floor", ePoint3(0.0f), 2000.0f, 2000.0f, -20.0f, 20.0f, eRGBAColor{150, 150, 140, 255});
    addObjectProxy(lit, "horse", "scripts/demo/groominghorse.def", ePoint3(0.0f), eWorldPlace::FromLocal);
    // The hose's washing box round the horse, and the hose's nozzle in front
    // of the horse's near flank, pointing at it (a nozzle sprays along its -y).
    addObjectProxy(lit, "+washingAlbox", "scripts/demo/washingalbox.def", kBodyAt, eWorldPlace::FromLocal);
    eTransform* nozzle = addBone(world, "+sikawka", ePoint3(-30.0f, -170.0f, 110.0f));
    nozzle->localSRP.rotation = eQuat(0.0f, 0.0f, 1.0f, 0.0f); // half a turn about z
    nozzle->worldSRP = nozzle->localSRP;
    addHeroStart(world, ePoint3(0.0f, -900.0f, 0.0f));
    addDefaultCamera(world, 0.9f, ePoint3(0.0f, -420.0f, 160.0f), ePoint3(0.0f, 0.0f, 80.0f));
    return scene;
}

// A soft round sprite of `size` pixels, white, its alpha falling off to
// the rim.
eBitmap* roundDrop(int size)
{
    eBitmap* b = new eBitmap(size, size, eBitmap::RGBA8);
    const float c = 0.5f * float(size - 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot(float(x) - c, float(y) - c) / (c + 0.5f);
            const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
            b->setPixel(x, y, eColor4ub{235, 245, 255, (unsigned char)(255.0f * a)});
        }
    return b;
}

// A one-shot burst of small sprites of `colour`, thrown up and falling back.
void writeBurst(eDiscWriter& disc, const char* file, const char* name, const ePoint3& colour, float size)
{
    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName(name);
    cycle(e.get(), 20.0f, false);
    e->setPausedDefault(true);
    e->setSpreadX(40.0f);
    e->setSpreadY(360.0f);
    eTexture* t = new eTexture(roundDrop(16));
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_BLEND);
    eParticleSet* s = new eParticleSet();
    s->setName("droplets");
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = 10.0f;
    s->lifetime = 18.0f;
    s->maxCount = 10;
    s->continuous = false;
    s->setTotalCount(10);
    s->speedVariation = 0.4f;
    ramp(s->posCtrl->speedCurve, {{0.0f, 3.0f}, {1.0f, 0.5f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, -2.0f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, size}, {1.0f, 0.6f * size}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, colour});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, colour * 0.8f});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    eObject* top = e.get();
    writeArchive(disc, file, top);
}

} // namespace

void buildGroomingLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        writeSceneAs(disc, horseModel().get(), "/groominghorse");
    }
    writeMadeScene(disc, &makeLevel, "levels\\grooming");
    // The dirt: mud browns in blotches, which the layer shades with the
    // horse's own coat.
    eBitmap* dirt = new eBitmap(64, 64, eBitmap::RGBA8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float v = 0.5f + 0.25f * std::sin(float(x) * 0.45f) + 0.25f * std::cos(float(y) * 0.37f + float(x) * 0.1f);
            dirt->setPixel(x, y, eColor4ub{(unsigned char)(60 + 60 * v), (unsigned char)(40 + 40 * v),
                                           (unsigned char)(20 + 20 * v), 255});
        }
    writePicture(disc, "levels\\grooming\\dirt", dirt);
    // The hose's drop and its splashes: on the horse, dripping off it and
    // the mud it washes off.
    writePicture(disc, "particle\\textures\\szlauf_woda_01", roundDrop(16));
    writeBurst(disc, "particle/characters/watertest.ar", "waterTest", ePoint3(0.85f, 0.9f, 1.0f), 6.0f);
    writeBurst(disc, "particle/characters/wateronhorse.ar", "waterOnHorse", ePoint3(0.7f, 0.8f, 0.95f), 4.0f);
    writeBurst(disc, "particle/characters/dirtonhorse.ar", "dirtOnHorse", ePoint3(0.45f, 0.32f, 0.2f), 4.0f);
    disc.copy("scripts/demo/groominghorse.def");
    disc.copy("scripts/demo/washingalbox.def");
    disc.copy("levels/grooming/misc.ini");
}
