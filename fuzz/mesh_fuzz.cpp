// Triangle-mesh archives: the input is read as an archive image; a mesh that
// loads has its triangles walked, is stripified, de-indexed and has its box
// tree built, all of which trust the checks made when its geo set loaded.
// Its starting corpus is written by fuzz_seeds at build time.
#include "FuzzSupport.h"

#include "engine/core/Archive.h"
#include "engine/scene/TriMesh.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRefCounter* rc = fuzzLoadCountedRoot(data, size);
        if (!rc)
            return;
        FuzzGraphHold hold{rc};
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
