// Triangle-mesh archives: the input is read as an archive image; a mesh that
// loads has its triangles walked, is stripified, de-indexed and has its box
// tree built, all of which trust the checks made when its geo set loaded.
//
// Set MESH_FUZZ_SEEDS=<folder> to write a few mesh archives made by the
// engine's own record writer there first (a starting corpus).
#include "FuzzSupport.h"

#include "core/Archive.h"
#include "scene/MeshRecordWriter.h"
#include "scene/TriMesh.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sum : eTriAction
{
    long total = 0;
    void process(eGeoSet*, int a, int b, int c) override { total += a + b + c; }
};

void writeSeeds(const char* dir)
{
    eRef<eTriMesh> m = new eTriMesh();
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS;
    g->setVertexCount(4);
    for (int i = 0; i < 4; ++i)
        g->pointArray->items[i] = ePoint3(float(i & 1), float(i >> 1), 0.0f);
    g->indexArray = new eIndexArray(6);
    const unsigned short idx[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        g->indexArray->items[i] = idx[i];
    m->setGeoSet(g);
    for (int version : {98, 157, 158, 173})
    {
        eArchive ar;
        ar.saveBegin(version, false);
        writeTriMeshRecord(ar, m);
        ar.saveClose();
        fuzzWriteFile(std::string(dir) + "/mesh_" + std::to_string(version) + ".ar", ar.data(), ar.length());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = std::getenv("MESH_FUZZ_SEEDS"))
        writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eArchive ar;
        eObject* o = ar.loadFromMemory(data, size, 0, 177, "fuzz.ar");
        eRefCounter* rc = dynamic_cast<eRefCounter*>(o);
        eRef<eRefCounter> hold(rc);
        if (o && !rc)
            delete o;
        eTriMesh* m = dynamic_cast<eTriMesh*>(rc);
        if (!m || !m->getGeoSet())
            return;
        eGeoSet* g = m->getGeoSet();
        Sum sum;
        g->processTriAction(&sum);
        g->buildAB();
        m->stripify();
        g->processTriAction(&sum);
        m->deindex();
        g->processTriAction(&sum);
    });
    return 0;
}
