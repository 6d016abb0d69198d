// The ridden horse's ground fit: resetPositions (three vertical traces and
// the body placed on them) on a rolling terrain of 10,000 triangles, in
// microseconds per call.
#include "collision/ALBox.h"
#include "collision/OdeWorld.h"
#include "core/Random.h"
#include "game/riding/ode_horse.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "script/actor/Actor.h"
#include "script/classes/Script.h"
#include "script/compiler/CodeGen.h"
#include "script/compiler/Context.h"
#include "script/compiler/StxNode.h"
#include "script/compiler/errmgr.h"
#include "script/compiler/parse.h"
#include "script/compiler/scan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

const char* const kBones[] = {"LeftFinger_end", "RightFinger_end", "LeftToe_end", "RightToe_end", "tail01",
                              "Neck",           "Neck1",           "Neck2",       "Spine2",       "Spine",
                              "Spine1",         "LeftHip",         "RightHip",    "RightShoulder", "LeftShoulder"};

// A horse on a 50 x 100 grid of 40-unit cells (10,000 triangles) of gently
// rolling ground.
struct Terrain
{
    Terrain()
    {
        scene = new eScene;
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        const int nx = 50, ny = 100;
        g->setVertexCount(3 * 2 * nx * ny);
        int v = 0;
        const float s = 40.0f, ox = -nx * s * 0.5f, oy = -ny * s * 0.5f;
        auto h = [](float x, float y) { return 30.0f * std::sin(x * 0.004f) + 20.0f * std::cos(y * 0.003f); };
        auto p = [&](float x, float y) { return ePoint3(x, y, h(x, y)); };
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                const float x = ox + s * float(i), y = oy + s * float(j);
                g->pointArray->items[v++] = p(x, y);
                g->pointArray->items[v++] = p(x + s, y);
                g->pointArray->items[v++] = p(x + s, y + s);
                g->pointArray->items[v++] = p(x, y);
                g->pointArray->items[v++] = p(x + s, y + s);
                g->pointArray->items[v++] = p(x, y + s);
            }
        g->buildAB();
        const eBox3 b(ePoint3(ox - 1.0f, oy - 1.0f, -60.0f), ePoint3(-ox + 1.0f, -oy + 1.0f, 60.0f));
        eTriMesh* m = new eTriMesh(eString("terrain"), scene, new eMaterial(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);

        const char* source = "actor Horse {\n"
                             "  gadget eHistory hist\n"
                             "  gadget eOde_horse horse\n"
                             "}\n";
        errmgrSetMasterFileName("master.def");
        scannerSetContext(&ctx);
        tree = parserParseText(&ctx, "horse.def", source, (long long)std::strlen(source));
        ctx.setSourceName("horse.def");
        script = check1Semantic(&ctx, tree, tree, nullptr);
        check2Semantic(&ctx, tree);
        compile(&ctx, tree);
        scannerSetContext(nullptr);
        actor = new Actor();
        actor->setName("$hero");
        actor->setScript(script);
        actor->setupFields(true);
        actor->activeStates[0] = script;
        actor->activeStateCount = 1;
        for (const char* n : kBones)
            new eTransform(eString(n), actor.get());
        scene->attachChild(actor, -1);
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 200.0f), 1.0f);
        new eALBox(actor, eBox3(ePoint3(-300.0f, -300.0f, -300.0f), ePoint3(300.0f, 300.0f, 300.0f)));
        actor->begin();
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* gd = actor->gadgets[i].get(); gd && gd->instanceOf(&eOde_horse::_TypeInfo))
                horse = static_cast<eOde_horse*>(gd);
    }
    ~Terrain()
    {
        actor->end();
        scene->detachChild(actor);
        actor->disposeFields();
        delete tree;
        scene->discard();
    }

    Context ctx;
    StxNode* tree = nullptr;
    eRef<Script> script;
    eRef<eScene> scene;
    eRef<Actor> actor;
    eOde_horse* horse = nullptr;
};

void BM_HorseResetPositions10k(benchmark::State& state)
{
    Terrain t;
    float x = -800.0f;
    for (auto _ : state)
    {
        // Along the terrain, so that each fit meets other triangles.
        x = x > 800.0f ? -800.0f : x + 7.0f;
        t.actor->localSRP.position = ePoint3(x, 0.3f * x, 200.0f);
        t.horse->resetPositions();
        benchmark::DoNotOptimize(t.actor->localSRP.position.z);
    }
    state.counters["triangles"] = 10000;
}
BENCHMARK(BM_HorseResetPositions10k)->Unit(benchmark::kMicrosecond);

} // namespace
