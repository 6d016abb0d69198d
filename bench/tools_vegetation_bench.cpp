// The vegetation and detail gadgets: the detail levels' switch after a
// scene update for 1,000 actors, and the tree lighting bake of 1,000
// billboards under 8 lights.
#include "engine/app/Application.h"
#include "engine/render/Material.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "game/tools/LODSetter.h"
#include "game/tools/PrecomputeTreeStaticLighting.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// One sub-step: every actor's setter after a scene update, the observer
// moving through the limits so that levels do switch.
void BM_LODSetterPostUpdate(benchmark::State& state)
{
    eApplication app;
    app.createObserver();
    std::vector<eRef<Actor>> actors;
    std::vector<eRef<eLODSetter>> setters;
    for (int i = 0; i < 1000; ++i)
    {
        Actor* a = new Actor();
        // A grid of 40 columns and 25 rows, 50 apart: actor 45 stands at (250, 50).
        a->worldSRP.position = ePoint3(float(i % 40) * 50.0f, float(i / 40) * 50.0f, 0.0f);
        for (const char* n : {"+LOD_1", "+LOD_2", "+LOD_3"})
            a->attachChild(new eGroup(eString(n), nullptr), -1);
        eLODSetter* s = new eLODSetter();
        s->lod1D = 300.0f;
        s->lod2D = 700.0f;
        s->lod3D = 1500.0f;
        // The three level groups and the three distances are in place before begin is called with
        // the actor.
        s->begin(a, nullptr);
        actors.push_back(a);
        setters.push_back(s);
    }
    int frame = 0;
    for (auto _ : state)
    {
        // The observer moves 10 along x each frame and jumps back to 0 after 200 frames. Its
        // distance to the actor at (0, 600) is about 297 in frame 28 and 307 in frame 29, so it
        // crosses the 300 limit there.
        app.getObserver()->worldSRP.position = ePoint3(float(frame % 200) * 10.0f, 600.0f, 100.0f);
        for (eRef<eLODSetter>& s : setters)
            s->postUpdate();
        ++frame;
    }
    // Each setter is ended with the actor it began with; the two vectors are filled together, so
    // one index fits both. This happens while the application and its observer still exist.
    for (size_t i = 0; i < setters.size(); ++i)
        setters[i]->end(actors[i].get(), nullptr);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LODSetterPostUpdate)->Unit(benchmark::kMicrosecond);

// 100 tree proxies of 10 billboards, each with a mesh of 64 vertices, under
// an environment with a sun and 7 omni lights.
void BM_TreeLighting(benchmark::State& state)
{
    // The whole scene is rebuilt off the clock for each bake, so each one starts from the same
    // vertex colours and the timings stay comparable.
    for (auto _ : state)
    {
        state.PauseTiming();
        eScene* before = eScene::current();
        eRef<eScene> scene = new eScene();
        scene->setAsCurrent();
        eEnvironment* env = new eEnvironment(eString("env"));
        scene->attachChild(env, -1);
        eDirectionalLight* sun = new eDirectionalLight(eString("sun"), env);
        env->addLight(sun);
        for (int l = 0; l < 7; ++l)
        {
            eOmniLight* o = new eOmniLight(eString("lamp"), env);
            o->position = ePoint3(float(l) * 100.0f, 50.0f, 30.0f);
            env->addLight(o);
        }
        eMaterial* leaves = new eMaterial();
        for (int t = 0; t < 100; ++t)
        {
            eProxy* p = new eProxy();
            p->setTargetName(eString("drzewo_01"));
            p->worldSRP.position = ePoint3(float(t % 10) * 80.0f, float(t / 10) * 80.0f, 0.0f);
            env->attachChild(p, -1);
            for (int b = 0; b < 10; ++b)
            {
                eBillboard* board = new eBillboard();
                // World positions are written directly, so the tree's own position has to be added
                // by hand. The billboards stand 3 apart in height, the last one 27 above the base.
                board->worldSRP.position = p->worldSRP.position + ePoint3(0.0f, 0.0f, float(b) * 3.0f);
                p->attachChild(board, -1);
                eTriMesh* m = new eTriMesh(eString("leaves"), board, leaves, eBox3(ePoint3(0.0f), ePoint3(4.0f)));
                eGeoSet* g = new eGeoSet();
                g->flags |= eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS;
                g->setVertexCount(64);
                for (int v = 0; v < 64; ++v)
                {
                    // Vertex 37 lies at (1, 2, 1.25). The points stay between 0 and 3.75 on each
                    // axis, within the box of 4 given to the mesh.
                    g->getPointArray()->items[v] = ePoint3(float(v % 4), float(v / 16), float(v % 16) * 0.25f);
                    g->getColorArray()->items[v] = eRGBAColor{90, 140, 60, 255};
                }
                m->setGeoSet(g);
            }
        }
        eRef<ePrecomputeTreeStaticLighting> bake = new ePrecomputeTreeStaticLighting();
        state.ResumeTiming();
        // No actor is passed, so the scene made current above is what leads the bake to these
        // trees.
        bake->begin(nullptr, nullptr);
        state.PauseTiming();
        scene = nullptr;
        // The pointer is assigned directly because the earlier scene may be null, and setAsCurrent
        // could not be called on it. Left alone, the global would go on naming the scene just
        // released.
        eScene::currentScene = before;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TreeLighting)->Unit(benchmark::kMillisecond);
} // namespace
