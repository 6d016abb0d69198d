// The scene preparation tools: the instanced meshes' frame refresh, the
// visibility cells of a level's instances, the proxy conversion and the
// scene dump.
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "platform/disc/disc.h"
#include "engine/render/Material.h"
#include "engine/render/Skinning.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "game/tools/LevelLoadPasses.h"
#include "game/tools/MeshInstanceMgr.h"
#include "game/tools/SceneDumper.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A skinned archive of four meshes of 200 vertices each on three bones;
// the skinned vertices are written back into the arrays the copies share.
void writeSkinnedArchive(const std::string& path)
{
    eRef<eScene> s = new eScene();
    ePivot* rig = new ePivot(eString("rig"), s);
    // The bones form a chain, each one the child of the bone before it. They share one name, so
    // these pointers are what tells them apart.
    eTransform* bones[3];
    eTransform* parent = rig;
    for (int b = 0; b < 3; ++b)
        parent = bones[b] = new eTransform(eString("bone"), parent);
    for (int m = 0; m < 4; ++m)
    {
        eTriMesh* mesh = new eRecordedMesh("part", rig, new eMaterial());
        eGeoSet* g = new eGeoSet();
        g->flags |= eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
        g->setVertexCount(200);
        for (int i = 0; i < 200; ++i)
        {
            (*g->getPointArray())[i] = ePoint3(float(i % 10), float(i / 10), float(m));
            (*g->getNormalArray())[i] = ePoint3(0.0f, 0.0f, 1.0f);
        }
        // Each vertex on one of the bones, so the skinner has work to do.
        eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(200);
        for (int i = 0; i < 200; ++i)
        {
            // The index has to stay within the three bones added to the skin below. i % 3 gives 0,
            // 1 or 2, so vertex 7 goes to bone 1 with a single full weight.
            const unsigned char b = (unsigned char)(i % 3);
            assign->items[i] = ePhyVertex{{b, b, 0}, 1, {1.0f, 0.0f, 0.0f}};
        }
        g->setAssignArray(assign);
        mesh->setGeoSet(g);
        ePhyTriMesh* skin = new ePhyTriMesh(mesh);
        for (eTransform* b : bones)
            skin->addBone(b, eMatrix4::identityMatrix);
        mesh->setModifier(skin);
    }
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = s.get();
    ar.serializeObject(root);
    ar.saveClose();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, flushed and closed at the end of this statement, so the archive
    // is complete on disk when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ar.data()), ar.length());
}

// 20 records x 4 skinned meshes, each attached twice.
void BM_MeshInstancePreFrame(benchmark::State& state)
{
    const std::string root = (std::filesystem::temp_directory_path() / "tools_bench_disc").string();
    for (int i = 0; i < 20; ++i)
        writeSkinnedArchive(root + "/media/build/actors/flag" + std::to_string(i) + ".ar");
    // The archives are on disk before the root moves to their folder, and the root moves before
    // the first attach asks for a flag by name.
    discSetRoot(root.c_str());
    eFS::shutdown();
    eRef<eScene> level = new eScene();
    eRef<eGroup> holder = new eGroup();
    eMeshInstanceMgr mgr;
    for (int i = 0; i < 20; ++i)
        for (int copy = 0; copy < 2; ++copy)
            mgr.attach(holder, eString("flag") + eString(std::to_string(i).c_str()));
    mgr.compileMgr();
    level->setAsCurrent();
    // The animation is advanced once, outside the loop, so the scene's time stands still while
    // frames are measured.
    level->anim.update(1.0f);
    for (auto _ : state) // one iteration: one drawn frame
    {
        skinning_startFrame();
        mgr.preFrame(nullptr);
    }
    mgr.purge();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_MeshInstancePreFrame)->Unit(benchmark::kMillisecond);

// 5,000 proxies over 32 cells in a row along y.
void BM_VisMasksForInstances(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    for (int c = 0; c < 32; ++c)
    {
        scene->visSets.add(eVisSet());
        ePlaneSet box;
        // With the inside on the positive side of each plane, this one means x >= -500. The first
        // four bound x and z to 500 either way, and the last two cut a slice 100 deep: cell 3 runs
        // from y = 300 to y = 400.
        box.planes.add(ePoint4(1, 0, 0, 500));
        box.planes.add(ePoint4(-1, 0, 0, 500));
        box.planes.add(ePoint4(0, 0, 1, 500));
        box.planes.add(ePoint4(0, 0, -1, 500));
        box.planes.add(ePoint4(0, 1, 0, -100.0f * float(c)));
        box.planes.add(ePoint4(0, -1, 0, 100.0f * float(c + 1)));
        scene->visSets[c].localizer.planeSets.add(box);
    }
    eGroup* g = new eGroup(eString("instances"), scene);
    for (int i = 0; i < 5000; ++i)
    {
        eProxy* p = new eProxy();
        p->setTargetName("objects\\tree");
        p->attachTo(g, -1);
        // The centres stay within the row's 0 to 3200 in y. A sphere near a border touches two
        // cells: the one at y = 299 reaches from 296 to 302, so into cells 2 and 3.
        p->setSphBound(eSphere(ePoint3(0.0f, float(i % 3200), 0.0f), 3.0f));
    }
    scene->setAsCurrent();
    // The pass reports its time on the debug output each run.
    std::fflush(stderr);
    // Keeps a duplicate of the error descriptor to put back after the loop. dup2 works below the C
    // stream, so stderr is flushed before each switch; text still buffered would otherwise come
    // out at the wrong target.
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (auto _ : state)
        buildVis3_computeVisMasksForInstances();
    std::fflush(stderr);
    dup2(saved, 2);
    close(null);
    close(saved);
}
BENCHMARK(BM_VisMasksForInstances)->Unit(benchmark::kMillisecond);

// 10,000 proxies against 50 patterns, the last one matching everything.
void BM_ProxyConversion(benchmark::State& state)
{
    eArray<eConvertLn> ops;
    for (int i = 0; i < 49; ++i)
    {
        eConvertLn ln;
        ln.kind = eConvertLn::SKIP;
        // None of these 49 match, since the proxies are called objects\prop0 to objects\prop499.
        // Only the catch-all pattern added after them takes a proxy.
        ln.pattern = eString("objects\\pattern") + eString(std::to_string(i).c_str()) + "*";
        ops.add(ln);
    }
    eConvertLn last;
    last.kind = eConvertLn::LOW;
    last.pattern = "*";
    ops.add(last);
    for (auto _ : state)
    {
        // Tree and name list are made anew with the clock stopped, so no conversion starts from
        // proxies already converted. Dropping the tree below is kept off the clock too.
        state.PauseTiming();
        eRef<eGroup> root = new eGroup();
        for (int i = 0; i < 10000; ++i)
        {
            eProxy* p = new eProxy();
            p->setTargetName(eString("objects\\prop") + eString(std::to_string(i % 500).c_str()));
            p->attachTo(root, -1);
        }
        eArray<eString> seen;
        state.ResumeTiming();
        convertProxies(root, ops, seen);
        benchmark::DoNotOptimize(seen.count);
        state.PauseTiming();
        root = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProxyConversion)->Unit(benchmark::kMillisecond);

// 20,000 nodes with 50 lights in 50 environments (informational: the dump
// runs only before a fatal stop).
void BM_DumpScene(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    for (int e = 0; e < 50; ++e)
    {
        eEnvironment* env = new eEnvironment(eString("env"));
        env->attachTo(scene, -1);
        // An environment, its light and 398 groups make 400 nodes, and 50 of those make the
        // 20,000. The light takes the environment as its parent here and is also entered as a
        // light by addLight.
        eDirectionalLight* light = new eDirectionalLight(eString("light"), env);
        env->addLight(light);
        for (int i = 0; i < 398; ++i)
            new eGroup(eString("node"), env);
    }
    for (auto _ : state)
    {
        // A new stream each time keeps the text from growing between iterations. The copy made by
        // str() is part of the measured time.
        std::ostringstream os;
        dumpScene(scene, os);
        benchmark::DoNotOptimize(os.str().size());
    }
}
BENCHMARK(BM_DumpScene)->Unit(benchmark::kMillisecond);
} // namespace
