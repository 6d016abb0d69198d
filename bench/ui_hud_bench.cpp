// The HUD: gauge rewrites (ns per evalState; the ring rewrites on every
// call, the bars only when their value changed), ten counters updated in a
// frame (each builds its text), and a radar frame with 128 targets.
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UICounter.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIGauges.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRadar.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <benchmark/benchmark.h>

// Sweeps the end angle a degree at a time, so successive calls work on different arcs. The inner
// and outer radius and the full angle stay fixed.
void BM_GaugeRing(benchmark::State& state)
{
    eRef<eCircularMeshModifier> ring = new eCircularMeshModifier();
    eRef<eGeoSet> g = ring->createGeoSet();
    ring->innerRadius = 40.0f;
    ring->outerRadius = 50.0f;
    ring->fullAngle = 360.0f;
    float a = 0.0f;
    for (auto _ : state)
    {
        // The test comes before the step, so 360 itself is evaluated before the angle returns to
        // 0: 361 different angles in a round.
        a = a >= 360.0f ? 0.0f : a + 1.0f;
        ring->endAngle = a;
        ring->evalState(g.get());
    }
    // Reading a point after the loop keeps the written geometry in use, so the compiler cannot
    // treat it as an unused result.
    benchmark::DoNotOptimize(g->getPointArray()->items[0]);
}
BENCHMARK(BM_GaugeRing);

// One pass evaluates two bars, so the time reported is for the pair.
void BM_GaugeBars(benchmark::State& state)
{
    eRef<eBarMeshModyfier> bar = new eBarMeshModyfier();
    eRef<eTexturedBarModifier> textured = new eTexturedBarModifier();
    eRef<eGeoSet> g1 = bar->createGeoSet();
    eRef<eGeoSet> g2 = textured->createGeoSet();
    float v = 0.0f;
    for (auto _ : state)
    {
        // A step of 0.5 is exact in a float, so the value lands on 100 exactly and then starts
        // again at 0. It differs from the last one in every pass, which makes both bars rewrite.
        v = v >= 100.0f ? 0.0f : v + 0.5f;
        bar->value = v;
        // The value is written straight into the field here, so the flag is raised by hand. The
        // textured bar gets its value through setValue instead.
        bar->dirty = true;
        bar->evalState(g1.get());
        textured->setValue(v);
        textured->evalState(g2.get());
    }
    benchmark::DoNotOptimize(g2->getPointArray()->items[1]);
}
BENCHMARK(BM_GaugeBars);

namespace
{
// Builds a blend effect on a node and names it, since the counters and the radar dot below are
// given their effects under fixed names.
eUIEffect* namedBlend(const char* name, eUINode* node)
{
    eUIBlendEffect* e = new eUIBlendEffect(nullptr, node, 1.0f, 0.0f, 1.0f);
    e->setName(name);
    return e;
}
} // namespace

// Builds ten complete counters up front and then times a frame in which all of them change value
// and update.
void BM_TenCounters(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    scene->update(1.0f, 1.0f);
    eArray<eRef<eUICounter>> counters;
    for (int i = 0; i < 10; ++i)
    {
        eRef<eUICounter> c = new eUICounter();
        eUITextArea* text = new eUITextArea();
        text->setName("text");
        eUIImage* expert = new eUIImage();
        expert->setName("expert");
        eUIImage* ico = new eUIImage();
        ico->setName("ico");
        c->addNode(text, ePoint2(0.0f, 0.0f), ePoint2(100.0f, 30.0f));
        c->addNode(expert, ePoint2(0.0f, 0.0f), ePoint2(30.0f, 30.0f));
        c->addNode(ico, ePoint2(0.0f, 0.0f), ePoint2(30.0f, 30.0f));
        for (const char* name : {"show", "plus", "minus"})
            c->getRootAsset()->addEffect(namedBlend(name, ico));
        // Runs after the three nodes and the three effects have been added and named, because it
        // can only collect what is already there.
        c->collectAssetsAndNamedNodes();
        c->maxValue = 20;
        c->begin(nullptr, nullptr);
        c->show(true);
        counters.add(c);
    }
    int v = 0;
    for (auto _ : state)
    {
        // Runs through 1 to 19 and then 0, staying below maxValue. The value changes in every
        // frame, so no counter is handed the number it already shows.
        v = (v + 1) % 20;
        for (int i = 0; i < counters.count; ++i)
        {
            counters[i]->setValue(v);
            counters[i]->update(scene->getAnimate());
        }
    }
    // The counters are let go while the scene they were updated with is still current.
    counters.empty();
    eScene::currentScene = nullptr;
}
BENCHMARK(BM_TenCounters)->Unit(benchmark::kMicrosecond);

// Times the radar update alone, with the avatar in the middle of a 10000 by 10000 map and 128
// targets that stand still.
void BM_RadarFrame128(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    scene->update(1.0f, 1.0f);
    eRef<eUIRadar> r = new eUIRadar();
    eUIImage* map = new eUIImage();
    eUIImage* background = new eUIImage();
    eUIImage* point = new eUIImage();
    eUIArrayArea* dots = new eUIArrayArea();
    r->addNode(map, ePoint2(0.0f, 0.0f), ePoint2(130.0f, 130.0f));
    r->addNode(background, ePoint2(0.0f, 0.0f), ePoint2(130.0f, 130.0f));
    r->addNode(point, ePoint2(0.0f, 0.0f), ePoint2(8.0f, 8.0f));
    r->addNode(dots, ePoint2(0.0f, 0.0f), ePoint2(130.0f, 130.0f));
    // The parts are assigned to the radar's fields directly, so these nodes need no names.
    r->map = map;
    r->background = background;
    r->point = point;
    r->dotsArea = dots;
    // The base dot: a layout of one image with its "appear" effect.
    eRef<eUIAsset> dotLayout = new eUIAsset();
    eUIImage* d = new eUIImage();
    dotLayout->addNode(d);
    dotLayout->addEffect(namedBlend("appear", d));
    eRef<eUIXrefNode> base = new eUIXrefNode();
    // This name has to match the one passed to addTarget below.
    base->setName("dot");
    base->setAsset(dotLayout.get());
    r->baseDots.add(base);
    r->mapMin = ePoint2(0.0f, 0.0f);
    r->mapMax = ePoint2(10000.0f, 10000.0f);
    // Called after the map's corners are set.
    r->resetRadarRange();
    eRef<eTransform> centre = new eTransform();
    centre->setPos(ePoint3(5000.0f, 5000.0f, 0.0f));
    scene->attachChild(centre.get(), -1);
    r->setAvatar(centre.get());
    eArray<eRef<eTransform>> targets;
    for (int i = 0; i < 128; ++i)
    {
        eRef<eTransform> t = new eTransform();
        // The two multipliers scatter the targets over the map the same way in every run: i = 104
        // gives 10088 % 10000 = 88 across and 6344 up. All stay within the map's corners.
        t->setPos(ePoint3(float(i * 97 % 10000), float(i * 61 % 10000), 0.0f));
        scene->attachChild(t.get(), -1);
        // Every fourth target passes true, 32 of the 128.
        r->addTarget(t.get(), "dot", i % 4 == 0);
        targets.add(t);
    }
    // A second scene update, now that the centre and the targets are attached, comes before the
    // first radar update.
    scene->update(1.0f, 2.0f);
    for (auto _ : state)
        r->update(scene->getAnimate());
    // The radar drops its targets before the array lets go of its references to them.
    r->clear();
    targets.empty();
    eScene::currentScene = nullptr;
}
BENCHMARK(BM_RadarFrame128)->Unit(benchmark::kMicrosecond);
