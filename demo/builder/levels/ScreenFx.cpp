#include "levels/ScreenFx.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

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
    eGeoSet* g = colourBoxAt(ePoint3(x, y, 0.0f), hx, hy, 0.0f, height, colour);
    m->setGeoSet(g);
    m->setALBox(nullptr);
    return m;
}

// The showcase, in a light of its own so that the farmyard's day stays as
// it is: the flag post that shows each player its own flag, lit by the
// specular light the post-process tuning keeps shining from the viewer's
// side, and the show's actor, which runs the screen effects. The flags hide
// until the show begins.
void addShowcase(eGroup* world)
{
    eEnvironment* showcase = new eEnvironment(eString("showcase"));
    world->attachChild(showcase, -1);
    eTransform* lamp = new eTransform(eString("specLamp"), showcase);
    lamp->setPos(ePoint3(0.0f, -20.0f, 10.0f));
    eDirectionalLight* spec = new eDirectionalLight(eString("Direct02spec"), lamp);
    spec->ambient = ePoint4(0.35f, 0.35f, 0.35f, 1.0f);
    spec->diffuse = ePoint4(0.8f, 0.8f, 0.75f, 1.0f);
    showcase->addLight(spec);
    eTransform* target = new eTransform(eString("specTarget"), showcase);
    target->setPos(ePoint3(0.0f, 0.0f, 0.0f));
    spec->setTarget(target);

    // The flag post: each player sees the flag of its own side; the flags come
    // out when the show begins.
    eProxy* flags = addObjectProxy(showcase, "flags", "scripts/demo/flags.def", ePoint3(-0.8f, -0.6f, 0.0f));
    eRecordedMesh* post = new eRecordedMesh("post", flags, plain(1.0f, 1.0f, 1.0f));
    post->setGeoSet(colourBox(0.08f, 0.08f, 0.0f, 2.2f, eRGBAColor{90, 70, 50, 255}));
    post->setALBox(nullptr);
    // Player one's flag is blue, the other players' red; the shadow is
    // everyone's.
    const struct
    {
        const char* name;
        eRGBAColor colour;
    } cloths[] = {{"p1_flag", eRGBAColor{40, 90, 230, 255}}, {"p2_flag", eRGBAColor{220, 40, 40, 255}}};
    for (const auto& c : cloths)
    {
        eRecordedMesh* m = new eRecordedMesh(c.name, flags, plain(1.0f, 1.0f, 1.0f));
        eGeoSet* g = colourBoxAt(ePoint3(0.53f, 0.0f, 0.0f), 0.45f, 0.03f, 1.5f, 0.6f, c.colour);
        m->setGeoSet(g);
        m->setALBox(nullptr);
    }
    eRecordedMesh* shade = new eRecordedMesh("+shadow", flags, plain(0.0f, 0.0f, 0.0f));
    shade->setGeoSet(colourBox(0.5f, 0.2f, 0.0f, 0.01f, eRGBAColor{40, 50, 30, 255}));
    shade->setALBox(nullptr);

    // The show, after the first day: the glow over the screen fades in and out,
    // then the effect scene spins in the middle of the screen and blends out.
    // The tuning overrides the fog colour and keeps the flags' specular light
    // on the viewer's side.
    addObjectProxy(showcase, "showman", "scripts/demo/showman.def", ePoint3(-4.5f, -4.5f, 0.0f));
}

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}

// The effect scene the full-screen effect shows: a pivot whose one track
// turns a cross of four coloured arms a full turn while it grows, in UI
// units of the effect's scale.
eRef<eScene> makeRingEffect()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/fx/screenfx/ring.scene";
    // The pivot keeps the place and size the gadget gives it; the cross under
    // it turns on the pivot's clock.
    ePivot* ring = new ePivot(eString("ring"), scene.get());
    const float frames = 60.0f;
    ring->anim.tracks.add(eRef<eTrack>(new eTrack(eString("spin"), 0.0f, frames, ANIM_REPEAT)));
    eTransform* cross = new eTransform(eString("cross"), ring);
    const eRGBAColor colours[4] = {
        {250, 210, 60, 255}, {240, 120, 40, 255}, {250, 210, 60, 255}, {240, 120, 40, 255}};
    for (int i = 0; i < 4; ++i)
    {
        eRecordedMesh* arm = new eRecordedMesh(i == 0 ? "arm0" : i == 1 ? "arm1" : i == 2 ? "arm2" : "arm3", cross,
                                               plain(1.0f, 1.0f, 1.0f));
        const float a = float(i) * 1.5707963f;
        // Flat: the overlay keeps depths within one unit of its plane.
        eGeoSet* g = colourBox(0.5f, 0.12f, -0.004f, 0.008f, colours[i]);
        for (int k = 0; k < g->pointArray->count; ++k)
        {
            ePoint3& q = g->pointArray->items[k];
            const float x = q.x + 0.7f, y = q.y;
            q = ePoint3(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a), q.z);
        }
        arm->setGeoSet(g);
        arm->setALBox(nullptr);
    }
    const float twoPi = 6.28318531f;
    eFloatLeafCtrl* heading = new eFloatLeafCtrl();
    heading->addKey(eFloatKey(0.0f, 0.0f, twoPi, twoPi));
    heading->addKey(eFloatKey(frames, twoPi, twoPi, twoPi));
    eXYZEulerRotation* rotation = new eXYZEulerRotation();
    rotation->xCtrl = constant(0.0f);
    rotation->yCtrl = constant(0.0f);
    rotation->zCtrl = heading;
    eXYZPoint3Ctrl* position = new eXYZPoint3Ctrl();
    position->xCtrl = constant(0.0f);
    position->yCtrl = constant(0.0f);
    position->zCtrl = constant(0.0f);
    eSRPCombineCtrl* spin = new eSRPCombineCtrl();
    spin->positionCtrl = position;
    spin->rotationCtrl = rotation;
    eMultiSRPCtrl* tracks = new eMultiSRPCtrl();
    tracks->addTrack(spin);
    cross->setSRPCtrl(tracks);
    return scene;
}

// The full-screen image list: four frames of a warm glow from the screen's
// edges, pulsing, drawn additively over the yard.
void writeGlowList(eDiscWriter& disc)
{
    std::string list = "# The full-screen glow, one frame each.\n";
    for (int i = 0; i < 4; ++i)
    {
        char name[40];
        std::snprintf(name, sizeof name, "fx\\screenfx\\glow%d", i);
        const float strength = 0.55f + 0.15f * float(i);
        eRef<eBitmap> b = generatedPicture(name, 64, 64, [strength](int x, int y) {
            const float u = (float(x) + 0.5f) / 32.0f - 1.0f, v = (float(y) + 0.5f) / 32.0f - 1.0f;
            const float r = std::fmin(1.0f, std::sqrt(u * u + v * v) / 1.4142f);
            const float g = strength * r * r;
            auto c = [](float f) { return (unsigned char)(f <= 0.0f ? 0 : f >= 1.0f ? 255 : int(f * 255.0f)); };
            return eColor4ub{c(g), c(g * 0.6f), c(g * 0.25f), 255};
        });
        writePicture(disc, name, b.get());
        list += std::string("glow") + char('0' + i) + ".tga\n";
    }
    disc.write("fx/screenfx/glow.ifl", list.data(), list.size());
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

    // The keeper of the day: its script runs the light control.
    addObjectProxy(world, "daykeeper", "scripts/demo/daykeeper.def", ePoint3(4.5f, -4.5f, 0.0f));

    addHeroStart(world, ePoint3(0.0f, -4.0f, 0.0f));

    addShowcase(world);

    const ePoint3 target(0.0f, 0.5f, 0.8f);
    addDefaultCamera(world, 0.6981317f /* 40 degrees */, target + ePoint3(3.0f, -10.0f, 5.5f) * 2.2f, target);
    return scene;
}

} // namespace

void buildScreenFxLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeScreenFx, "levels\\screenfx");

    disc.copy("scripts/demo/showman.exaprops");
    writeGlowList(disc);
    writeMadeScene(disc, &makeRingEffect, "fx\\screenfx\\ring");

    disc.copy("levels/screenfx/misc.ini");
}
