// Navigation worlds for the tests: small models written into cache files by
// the demo builder's writer and loaded through the game's reader into a
// fresh scene.
#pragma once

#include "game/ai/navi/NaviWorld.h"
#include "engine/scene/Scene.h"
#include "shared/NaviCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The square 0..1000 at z = 0 as two triangles: 0 = (v0, v1, v2) below the
// diagonal, 1 = (v0, v2, v3) above it; four boundaries.
inline NaviCacheModel squareModel(int tables = 2, int surface0 = 0, int surface1 = 0, float z = 0.0f)
{
    NaviCacheModel m;
    m.tables = tables;
    m.vertices = {ePoint3(0, 0, z), ePoint3(1000, 0, z), ePoint3(1000, 1000, z), ePoint3(0, 1000, z)};
    NaviCacheMesh mesh;
    mesh.name = "naviMeshFloor";
    mesh.tris = {{{0, 1, 2}, surface0}, {{0, 2, 3}, surface1}};
    m.meshes.push_back(mesh);
    return m;
}

// Adds a mesh of the unit squares (x, y) of the list, each cell `size`
// wide at height z, split along its rising diagonal.
inline void addCells(NaviCacheModel& m, const char* name, const std::vector<std::pair<int, int>>& cells, float size,
                     float z = 0.0f, int surface = 0, float x0 = 0.0f, float y0 = 0.0f)
{
    NaviCacheMesh mesh;
    mesh.name = name;
    auto vertex = [&](int i, int j) {
        const ePoint3 p(x0 + float(i) * size, y0 + float(j) * size, z);
        for (size_t k = 0; k < m.vertices.size(); ++k)
            if (m.vertices[k].x == p.x && m.vertices[k].y == p.y && m.vertices[k].z == p.z)
                return int(k);
        m.vertices.push_back(p);
        return int(m.vertices.size() - 1);
    };
    for (auto [i, j] : cells)
    {
        const int a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
        mesh.tris.push_back({{a, b, c}, surface});
        mesh.tris.push_back({{a, c, d}, surface});
    }
    m.meshes.push_back(mesh);
}

constexpr const char* kCacheName = "levels\\test/_build/_output.NaviWorld";

// A scene made current for the test, theNaviWorld back at its defaults.
class NaviWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        theNaviWorld.clearData();
        theNaviWorld._numNaviTables = 1;
        theNaviWorld.setDefaultNaviTableSettings();
    }
    void TearDown() override
    {
        theNaviWorld.clearData();
        theNaviWorld._numNaviTables = 1;
        theNaviWorld.setDefaultNaviTableSettings();
        eScene::currentScene = previous;
        scene = nullptr;
    }
    // Finishes the model and loads its cache.
    void load(NaviCacheModel& m)
    {
        m.finish();
        const std::vector<unsigned char> b = m.bytes();
        theNaviWorld.loadCacheFromMemory(b.data(), b.size(), kCacheName);
    }
    eNaviMesh* mesh(int i) { return theNaviWorld._meshes[i]; }

    eScene* previous = nullptr;
    eRef<eScene> scene;
};

// Points compare exactly, coordinate by coordinate (a point converts to its
// coordinate array, which would otherwise compare addresses).
inline bool operator==(const ePoint3& a, const ePoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline void expectNear(const ePoint3& a, const ePoint3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
