#include "levels/YardNavigation.h"

#include "shared/DiscWriter.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/scene/Scene.h"

namespace
{
// The sand's top and the step's.
constexpr float kSand = 0.2f;
constexpr float kStep = 0.8f;

int vertex(NaviCacheModel& m, float x, float y, float z)
{
    for (size_t i = 0; i < m.vertices.size(); ++i)
        if (m.vertices[i].x == x && m.vertices[i].y == y && m.vertices[i].z == z)
            return int(i);
    m.vertices.push_back(ePoint3(x, y, z));
    return int(m.vertices.size() - 1);
}

// A square cell as two triangles split along its rising diagonal.
void cell(NaviCacheModel& m, NaviCacheMesh& mesh, float x, float y, float size, float z, int surface)
{
    const int a = vertex(m, x, y, z), b = vertex(m, x + size, y, z), c = vertex(m, x + size, y + size, z),
              d = vertex(m, x, y + size, z);
    mesh.tris.push_back({{a, b, c}, surface});
    mesh.tris.push_back({{a, c, d}, surface});
}

// The edge k of triangle tri whose two ends have this x.
int edgeAtX(const NaviCacheModel& m, const NaviCacheMesh& mesh, int tri, float x)
{
    for (int k = 0; k < 3; ++k)
        if (m.vertices[size_t(mesh.tris[size_t(tri)].v[k])].x == x &&
            m.vertices[size_t(mesh.tris[size_t(tri)].v[(k + 1) % 3])].x == x)
            return k;
    return -1;
}
} // namespace

NaviCacheModel yardNavigation()
{
    NaviCacheModel m;
    m.tables = 2;
    NaviCacheMesh sand;
    sand.name = "naviMeshYard";
    // 2-unit cells over -6..6. The row 2..4 is the fence, which no cell
    // covers, but for its two cells in the west (x -6..-2): the gate.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i)
            if (j != 4 || i < 2)
                cell(m, sand, -6.0f + 2.0f * float(i), -6.0f + 2.0f * float(j), 2.0f, kSand,
                     j == 4 ? NAVI_SURFACE_SLIM : 0);
    NaviCacheMesh step;
    step.name = "naviMeshStep";
    cell(m, step, 6.5f, -2.0f, 2.0f, kStep, 0);

    // Up the step: from the lower triangle of the sand's cell (5, 2) at its
    // east side x = 6 to the step's upper triangle's west side x = 6.5.
    const int from = 2 * (2 * 6 + 5);
    eNaviPortal portal{};
    portal._toMesh = 1;
    portal._toTri = 1;
    portal._toEdge = edgeAtX(m, step, 1, 6.5f);
    portal._toPt = ePoint3(6.75f, -1.0f, kStep);
    portal._fromTri = from;
    portal._fromEdge = edgeAtX(m, sand, from, 6.0f);
    portal._fromPt = ePoint3(5.75f, -1.0f, kSand);
    portal._edgeA = ePoint3(6.0f, -2.0f, kSand);
    portal._edgeB = ePoint3(6.0f, 0.0f, kSand);
    portal._used = 1;
    sand.portals.push_back(portal);

    eNaviSpring spring{};
    spring._name = eString("spring01");
    spring._toMesh = 1;
    spring._toTri = 0;
    spring._toPt = ePoint3(8.0f, -1.5f, kStep);
    spring._fromTri = 0;
    spring._fromPt = ePoint3(-5.5f, -5.6f, kSand);
    spring._jump = WAYPOINT_SPRING;
    sand.springs.push_back(spring);

    m.meshes.push_back(sand);
    m.meshes.push_back(step);
    m.finish();
    return m;
}

void buildYardNavigation(eDiscWriter& disc)
{
    NaviCacheModel m = yardNavigation();
    const std::vector<unsigned char> bytes = m.bytes();
    const char* name = "levels/yard/_build/_output.naviworld";
    disc.write(name, bytes.data(), bytes.size());
    // Read back as the game reads it (a damaged cache stops the builder with
    // the reader's text), into a scene of its own.
    eKeepCurrentScene keep;
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    theNaviWorld.loadCacheFromMemory(bytes.data(), bytes.size(), name);
    theNaviWorld.clearData();
    theNaviWorld._numNaviTables = 1;
}
