// Navigation generation from hostile level geometry: the input is read as a
// soup of triangles (three 16-bit signed coordinates per corner, scaled by 8,
// and a surface byte per triangle) spread over up to four "naviMesh" sources,
// with a jump point and its target; generation must end in meshes or in one
// of its fatal texts, never a crash, overrun or hang.
#include "FuzzSupport.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kTriBytes = 3 * 3 * 2 + 1;
constexpr size_t kMaxTris = 4200; // a little beyond the source limit

int16_t read16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void addSource(eScene* scene, int index, const uint8_t* data, size_t tris)
{
    if (tris == 0)
        return;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(int(tris * 3));
    for (size_t t = 0; t < tris; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const uint8_t* c = data + t * kTriBytes + size_t(k) * 6;
            g->pointArray->items[t * 3 + size_t(k)] =
                ePoint3(float(read16(c)) * 8.0f, float(read16(c + 2)) * 8.0f, float(read16(c + 4)) * 8.0f);
        }
    eMaterial* material = new eMaterial();
    material->physicProp.surface = data[kTriBytes - 1];
    char name[16] = "naviMeshFuzz0";
    name[12] = char('0' + index);
    eTriMesh* m = new eTriMesh(eString(name), scene, material, eBox3(ePoint3(-3e5f), ePoint3(3e5f)));
    m->setGeoSet(g);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    size_t tris = size / kTriBytes;
    if (tris > kMaxTris)
        tris = kMaxTris;
    // Sources of a quarter each, the rest in the last.
    const size_t part = tris / 4;
    for (int i = 0; i < 4; ++i)
    {
        const size_t n = i < 3 ? part : tris - 3 * part;
        addSource(scene, i, data + size_t(i) * part * kTriBytes, n);
    }
    if (tris > 0)
    {
        const uint8_t* c = data;
        eTransform* jump = new eTransform();
        jump->setName(eString("JumpPoint1"));
        jump->worldSRP.position = ePoint3(float(read16(c)) * 8.0f, float(read16(c + 2)) * 8.0f, 0.0f);
        scene->attachChild(jump, -1);
        eTransform* target = new eTransform();
        target->setName(eString("JumpPoint1.Target"));
        target->worldSRP.position = ePoint3(float(read16(c + 6)) * 8.0f, float(read16(c + 8)) * 8.0f, 0.0f);
        scene->attachChild(target, -1);
    }
    fuzzRun([&] { theNaviWorld.genData(false, false, eString("levels\\fuzz")); });
    theNaviWorld.clearData();
    theNaviWorld.setDefaultNaviTableSettings();
    eScene::currentScene = previous;
    return 0;
}
