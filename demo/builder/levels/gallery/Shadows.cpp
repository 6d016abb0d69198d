// The shadow mesh is a coarse closed sphere a little smaller than the ball.
// Shadow meshes are welded by position within one unit, the scale of the
// console's levels, and the demo level is a hundred times smaller: the mesh
// lies in a transform scaled by 0.01, in centimetres. Its seam column is
// stored twice, as the art pipeline leaves texture seams, and welds away.
//
// The sun's target stands where the sun's direction points from the world's
// origin, so the sun lights the gallery exactly as before; the shadow caster
// takes its light from a directional light with a target.
#include "levels/gallery/Shadows.h"

#include "engine/core/Log.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Light.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

// A sphere of radius r: two poles and (stacks - 1) rings of slices + 1
// vertices, the last of each ring repeating the first; triangles wound as
// the level's meshes are.
eGeoSet* closedSphere(float r, int slices, int stacks)
{
    const int ring = slices + 1;
    const int rings = stacks - 1;
    const int north = ring * rings, south = north + 1;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(ring * rings + 2);
    for (int i = 0; i < rings; ++i)
    {
        const float phi = kPi * float(i + 1) / float(stacks);
        for (int j = 0; j < ring; ++j)
        {
            const float theta = 2.0f * kPi * float(j % slices) / float(slices);
            g->pointArray->items[i * ring + j] =
                ePoint3(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)) * r;
        }
    }
    g->pointArray->items[north] = ePoint3(0.0f, 0.0f, r);
    g->pointArray->items[south] = ePoint3(0.0f, 0.0f, -r);
    const int tris = 2 * slices + 2 * slices * (rings - 1);
    eIndexArray* idx = new eIndexArray(3 * tris);
    int at = 0;
    auto tri = [&](int a, int b, int c) {
        idx->items[at++] = (unsigned short)a;
        idx->items[at++] = (unsigned short)b;
        idx->items[at++] = (unsigned short)c;
    };
    for (int j = 0; j < slices; ++j)
    {
        tri(north, j + 1, j);
        tri((rings - 1) * ring + j, (rings - 1) * ring + j + 1, south);
    }
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < slices; ++j)
        {
            const int a = i * ring + j, b = a + ring;
            tri(a, a + 1, b);
            tri(a + 1, b + 1, b);
        }
    g->indexArray = idx;
    return g;
}
} // namespace

void addDemoShadows(eGroup* world)
{
    eNode* ball = findNode(world, eString("ball"));
    eNode* sun = findNode(world, eString("sun"));
    if (!ball || !ball->instanceOf(&eTransform::_TypeInfo) || !sun || !sun->instanceOf(&eDirectionalLight::_TypeInfo))
        errorf("demo_builder: the level has no ball or no sun for the shadow.");

    eTransform* space = new eTransform(eString("ballShadowSpace"), static_cast<eGroup*>(ball));
    space->localSRP.scale = 0.01f;
    eRecordedMesh* mesh = new eRecordedMesh("shadowBall", space, nullptr);
    mesh->setGeoSet(closedSphere(76.0f, 12, 8));

    eDirectionalLight* light = static_cast<eDirectionalLight*>(sun);
    eTransform* target = new eTransform(eString("sunTarget"), world);
    target->setPos(ePoint3(-light->direction.x, -light->direction.y, -light->direction.z));
    // The world at the origin: the placement holds before the first update,
    // for whatever draws the level without stepping it.
    target->worldSRP = target->localSRP;
    light->setTarget(target);
}
