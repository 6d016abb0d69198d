// Small meshes for the query tests: a triangle list from points, hung under
// a parent either for scene walks (no box of its own) or on the broad phase.
#pragma once

#include "engine/collision/ALBox.h"
#include "engine/core/Point.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>
#include <vector>

inline eGeoSet* triangles(const std::vector<ePoint3>& points)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        g->pointArray->items[i] = points[i];
    return g;
}

// A mesh reached by scene walks: off the broad phase.
inline eTriMesh* meshOf(eGroup* parent, eGeoSet* g, eMaterial* material = nullptr)
{
    eTriMesh* mesh = new eTriMesh(eString("mesh"), parent, material, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    mesh->getALBox()->removeFromAxisList();
    mesh->setALBox(nullptr);
    mesh->setGeoSet(g);
    // Groups collide when one of their children does.
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    return mesh;
}

// A mesh on the broad phase, its box around its points.
inline eTriMesh* boxedMeshOf(eGroup* parent, eGeoSet* g, eMaterial* material = nullptr)
{
    eBox3 box(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
    for (int i = 0; i < g->pointArray->count; ++i)
        box.extendBy(g->pointArray->items[i]);
    box.min -= ePoint3(0.5f);
    box.max += ePoint3(0.5f);
    eTriMesh* mesh = new eTriMesh(eString("mesh"), parent, material, box);
    mesh->setGeoSet(g);
    mesh->setNoCollisionFlags(eNode::COLLIDE_ALL);
    mesh->getALBox()->set(box);
    return mesh;
}

// A horizontal square of half size s at height z (two triangles, with a tree).
inline eGeoSet* floorSquare(float s, float z)
{
    eGeoSet* g = triangles({ePoint3(-s, -s, z), ePoint3(s, -s, z), ePoint3(s, s, z), ePoint3(-s, -s, z),
                            ePoint3(s, s, z), ePoint3(-s, s, z)});
    g->buildAB();
    return g;
}

inline void expectNear(const ePoint3& a, const ePoint3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
