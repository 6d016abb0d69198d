// Shared character models: the skin palette of a 60-bone skeleton, the model
// cache's rebuild of a 60-xform skeleton for one actor and for 100 actors a
// frame, and loading a 200-transform model archive.
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A turning joint: a rotation key at 0 and at 30 frames.
eCtrl<eSRP>* joint(const ePoint3& at, float turn)
{
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    ePoint3LeafCtrl* p = new ePoint3LeafCtrl();
    p->defaultValue = at;
    eRotationLeafCtrl* r = new eRotationLeafCtrl();
    r->addKey(eRotationKey(0.0f, eQuat(0, 0, 0, 1), eQuat(0, 0, 0, 1), eQuat(0, 0, 0, 1)));
    const eQuat q(0.0f, std::sin(turn), 0.0f, std::cos(turn));
    r->addKey(eRotationKey(30.0f, q, q, q));
    c->positionCtrl = p;
    c->rotationCtrl = r;
    return c;
}

// A skinned body as the exporter writes one: a triangle for each bone, its
// three corners bound to that bone alone, indexed.
eGeoSet* skinnedBody(int bones)
{
    eGeoSet* g = new eGeoSet();
    const int n = 3 * bones;
    g->numTexCoordArrays = 0;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS);
    g->setVertexCount(n);
    g->setAssignArray(new eGeoArray<ePhyVertex>(n));
    g->setBindPosePointArray(new e3fXArray(n));
    g->setBindPoseNormalArray(new e3fXArray(n));
    eIndexArray* idx = new eIndexArray(n);
    for (int i = 0; i < n; ++i)
    {
        const ePoint3 at(float(i % 3), 0.0f, 0.1f * float(i / 3));
        g->pointArray->items[i] = at;
        g->normalArray->items[i] = ePoint3(0, 0, 1);
        g->getBindPosePointArray()->items[i] = at;
        g->getBindPoseNormalArray()->items[i] = ePoint3(0, 0, 1);
        g->getAssignArray()->items[i] = ePhyVertex{{(unsigned char)(i / 3), 0, 0}, 1, {1.0f, 0.0f, 0.0f}};
        idx->items[i] = (unsigned short)i;
    }
    g->setIndexArray(idx);
    g->updateBonesCount();
    return g;
}

// A skeleton of `bones` joints in a chain under an "xref-pivot", every joint
// a bone of one skinned mesh, and `extra` further transforms kept by name.
// The mesh is a bare triangle unless `skinned` asks for the whole body (which
// the loader needs to split a skin of more bones than a palette holds).
eRef<eScene> skeleton(int bones, int extra, std::vector<eTransform*>* joints = nullptr, bool skinned = false)
{
    eRef<eScene> scene = new eScene();
    ePivot* root = new ePivot(eString("xref-pivot"), scene);
    eGroup* parent = root;
    std::vector<eTransform*> chain;
    for (int i = 0; i < bones; ++i)
    {
        eTransform* t = new eTransform(eString("joint"), parent);
        t->setSRPCtrl(joint(ePoint3(0, 0, 0.1f), 0.02f * float(i % 7)));
        t->worldSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(0, 0, 0.1f * float(i)), 1.0f);
        chain.push_back(t);
        parent = t;
    }
    for (int i = 0; i < extra; ++i)
        new eTransform(eString("+kept"), root);
    eGeoSet* g = skinned ? skinnedBody(bones) : new eGeoSet();
    if (!skinned)
    {
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(3);
        for (int i = 0; i < 3; ++i)
        {
            g->pointArray->items[i] = ePoint3(float(i), 0, 0);
            g->normalArray->items[i] = ePoint3(0, 0, 1);
        }
    }
    eTriMesh* mesh = new eRecordedMesh("body", root, nullptr);
    mesh->setGeoSet(g);
    if (skinned)
        mesh->setALBox(nullptr); // skins carry no collision box
    ePhyTriMesh* skin = new ePhyTriMesh(mesh);
    mesh->setModifier(skin);
    for (eTransform* t : chain)
        skin->addBone(t, eMatrix4::identityMatrix);
    if (joints)
        *joints = chain;
    return scene;
}

eRef<eModel> flattened(int bones)
{
    eRef<eScene> scene = skeleton(bones, 0);
    eRef<eNode> root = scene->getIthChild(0);
    root->detach();
    eRef<eModel> m = new eModel();
    m->build(eString("bench"), nullptr, root);
    return m;
}

void BM_SkinPaletteOf60Bones(benchmark::State& state)
{
    eRef<eScene> scene = skeleton(60, 0);
    ePivot* root = static_cast<ePivot*>(scene->getIthChild(0));
    eTriMesh* body = static_cast<eTriMesh*>(root->getChild(eString("body")));
    ePhyTriMesh* skin = static_cast<ePhyTriMesh*>(body->getModifier());
    for (auto _ : state)
    {
        skin->evalState(body->getGeoSet());
        benchmark::DoNotOptimize(ePhyTriMesh::_Palette[59].m[12]);
    }
    state.SetLabel("us per palette");
}
BENCHMARK(BM_SkinPaletteOf60Bones)->Unit(benchmark::kMicrosecond);

void BM_CacheRebuildOf60Xforms(benchmark::State& state)
{
    const int actors = int(state.range(0));
    eRef<eModel> model = flattened(60);
    std::vector<eRef<eModelCache>> caches;
    for (int i = 0; i < actors; ++i)
    {
        eModelCache* c = new eModelCache();
        c->link(model, nullptr, model->numXforms());
        c->visibleBits = 1;
        caches.push_back(eRef<eModelCache>(c));
    }
    eDrawContext dc;
    dc.modelview.loadIdentity();
    for (auto _ : state)
    {
        for (eRef<eModelCache>& c : caches)
            c->rebuild(&dc);
        benchmark::DoNotOptimize(caches[0]->xformMatrices[59].m[12]);
    }
    state.SetLabel(actors == 1 ? "one actor" : "actors per frame");
}
BENCHMARK(BM_CacheRebuildOf60Xforms)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheRebuildOf60Xforms)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LoadModelOf200Transforms(benchmark::State& state)
{
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("model_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir + "/media/big/_build");
    eRef<eScene> scene = skeleton(120, 80, nullptr, true);
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = scene.get();
    ar.serializeObject(root);
    ar.saveClose();
    for (const char* name : {"_output_wii.ar", "_output.ar"})
    {
        std::ofstream f(dir + "/media/big/_build/" + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(ar.data()), std::streamsize(ar.length()));
    }
    discSetRoot(dir.c_str());
    for (auto _ : state)
    {
        eRef<eModel> m = new eModel();
        m->load(eString("big"), nullptr);
        benchmark::DoNotOptimize(m->numXforms());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadModelOf200Transforms)->Unit(benchmark::kMillisecond);

} // namespace
