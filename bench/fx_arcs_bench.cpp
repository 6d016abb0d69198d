// Electric arcs: one frame of 24 shaft arcs of 20 segments (the arc
// evaluation runs the six-octave noise twice per inner section), the
// electric box's table-driven evaluation, one post-update of an active shaft
// gadget with its sphere query and eight player traces, and one step of an
// explosion of 100 parts with their sphere responses. Times are per frame
// or per step.
#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Msg.h"
#include "game/fx/Electricity.h"
#include "game/fx/OneShaft.h"
#include "game/fx/Shaft.h"
#include "game/fx/TransformExplosion.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/render/Material.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The benchmarks here build their objects before the timed loop, under a fresh scene that this
// guard makes current, so that the loops measure evaluation alone. The arc and box loops move the
// scene's outer time themselves before they evaluate a modifier; the shaft and explosion loops
// call postUpdate directly, with the animation delta set once in the constructor. The guard is
// declared first in each benchmark, so the objects made after it are released before the scene is.
struct BenchScene
{
    eRef<eScene> scene = new eScene();
    // Read by the member initialiser, which runs before the constructor body puts the new scene in
    // its place.
    eScene* previous = eScene::current();
    BenchScene()
    {
        scene->setAsCurrent();
        scene->anim.setDelta(1.0f);
    }
    // Assigned directly rather than through setAsCurrent, so a null previous scene is put back as
    // well. The reference to the bench scene is dropped only after this body, when the pointer no
    // longer needs it.
    ~BenchScene() { eScene::currentScene = previous; }
};

void BM_ShaftArcs24x20(benchmark::State& state)
{
    BenchScene s;
    eRef<eGroup> group = new eGroup(eString("shafts"), s.scene.get());
    eRef<eTransform> from = new eTransform(eString("from"), s.scene.get());
    eRef<eMaterial> material = new eMaterial();
    std::vector<eRef<eOneShaft>> shafts;
    for (int i = 0; i < 24; ++i)
    {
        eOneShaft* shaft = new eOneShaft();
        shaft->create(material.get(), nullptr, 20, group.get());
        shaft->setStartPoint(from.get());
        shaft->setEndPoint(ePoint3(300.0f + float(i), 100.0f, 50.0f));
        shaft->setTimeOut(1e9f);
        shaft->update(1.0f);
        shafts.push_back(shaft);
    }
    float t = 0.0f;
    for (auto _ : state)
    {
        // The time advances before the arcs are evaluated: the first pass sees 1, the second 2,
        // and all 24 arcs of a pass share one value.
        s.scene->anim.setOuterTime(t += 1.0f);
        for (eRef<eOneShaft>& shaft : shafts)
            shaft->modifier->evalState(shaft->mesh->getGeoSet());
        // Makes the compiler treat the written geometry as read, so the evaluation cannot be
        // dropped as unused work.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_ShaftArcs24x20)->Unit(benchmark::kMicrosecond);

void BM_ElectricBox8(benchmark::State& state)
{
    BenchScene s;
    eRef<eTriMesh> mesh = new eTriMesh();
    eRef<eElectricityModyfier> m = new eElectricityModyfier();
    m->setUp(mesh.get(), 8, 32.0f, 16.0f, ePoint4(0, 0, 0, 1), ePoint4(500, 200, 100, 1), 4);
    float t = 0.0f;
    for (auto _ : state)
    {
        s.scene->anim.setOuterTime(t += 1.0f);
        m->evalState(mesh->getGeoSet());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ElectricBox8)->Unit(benchmark::kNanosecond);

// An active shaft amid eight players in reach (the gadget's own slot among
// them), set up without a disc: pool, lists and box are filled directly.
void BM_ShaftPostUpdate8Players(benchmark::State& state)
{
    BenchScene s;
    std::vector<eRef<Actor>> players;
    // The player list is global and outlives a benchmark, so it is emptied here to hold just these
    // eight, and again at the end before the actors are released.
    theMPGame.detachAllPlayers();
    for (int i = 0; i < 8; ++i)
    {
        eRef<Actor> a = new Actor();
        // Players stand at x 0, 40 and so on up to 280, so the last is 280 from the owner, well
        // under the box's r of 600.
        a->worldSRP.position = ePoint3(40.0f * float(i), 20.0f, 0.0f);
        s.scene->attachChild(a.get(), -1);
        theMPGame.attachPlayer(a.get(), nullptr);
        players.push_back(a);
    }
    Actor* own = players[0].get();
    eRef<eExtraAlbox> box = new eExtraAlbox();
    box->r = 600.0f;
    box->h = 600.0f;
    box->begin(own, nullptr);
    eRef<eShaft> shaft = new eShaft();
    shaft->actor = own;
    shaft->extraAlbox = box.get();
    shaft->group = new eGroup(eString("shaftsGroup"), s.scene.get());
    eRef<eMaterial> material = new eMaterial();
    for (int i = 0; i < eShaft::NUM_SHAFTS; ++i)
    {
        eOneShaft* arc = new eOneShaft();
        // Arcs 0 to 3 get 12 segments and the later ones 20.
        arc->create(material.get(), nullptr, i < 4 ? 12 : 20, shaft->group);
        shaft->shafts.add(eRef<eOneShaft>(arc));
    }
    for (int i = 0; i < 8; ++i)
    {
        eTransform* bone = new eTransform(eString("bone"), players[size_t(i)].get());
        // No scene update is called here, so the bone's world placement is copied from its player
        // by hand.
        bone->worldSRP = players[size_t(i)]->worldSRP;
        shaft->boneLists[i].add(bone);
    }
    // Must match the number of bone lists filled above.
    shaft->numLists = 8;
    shaft->activate(false);
    for (auto _ : state)
    {
        // Set again in each pass, so that whatever postUpdate does to the timer does not carry
        // over and the shaft is timed in the same state.
        shaft->timer = 400.0f;
        shaft->postUpdate();
    }
    shaft->end(own, nullptr);
    box->end(own, nullptr);
    theMPGame.detachAllPlayers();
}
BENCHMARK(BM_ShaftPostUpdate8Players)->Unit(benchmark::kMicrosecond);

void BM_Explosion100Parts(benchmark::State& state)
{
    BenchScene s;
    eRef<Actor> statue = new Actor();
    statue->setName(eString("statue"));
    s.scene->attachChild(statue.get(), -1);
    new eALBox(statue.get(), eBox3(ePoint3(-2000.0f), ePoint3(2000.0f)));
    for (int i = 0; i < 100; ++i)
    {
        eTransform* t = new eTransform(eString("p_part"), statue.get());
        // Parts form a ten by ten grid at z 100: part 37 starts at x 70, y 30.
        t->worldSRP.position = ePoint3(float(i % 10) * 10.0f, float(i / 10) * 10.0f, 100.0f);
    }
    eRef<eTransformExplosion> e = new eTransformExplosion();
    // The start of the name p_part given to the hundred transforms above; it is set before begin.
    e->partsPrefix = "p_";
    e->gravityFactor = 0.01f; // the parts keep flying for the whole run
    e->begin(statue.get(), nullptr);
    eMsg activate("activate");
    // Sent once, after begin and outside the loop, so the loop times only the steps that follow
    // the activation.
    e->vhandler(&activate);
    for (auto _ : state)
        e->postUpdate();
    state.SetItemsProcessed(state.iterations() * 100);
    e->end(statue.get(), nullptr);
}
BENCHMARK(BM_Explosion100Parts)->Unit(benchmark::kMicrosecond);
} // namespace
