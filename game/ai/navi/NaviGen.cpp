// Generation of a level's navigation data from its marked geometry: the
// driver (genData and gen), wall marking, the split of the walkable
// triangles into meshes and the inverted-triangle count. The stages live in
// the other NaviGen*.cpp files. Level geometry is untrusted: every limit
// stops generation with a fatal text that names the count or the place.
#include "game/ai/navi/NaviWorld.h"

#include "game/ai/navi/NaviGenStages.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/System.h"
#include "game/fx/VolumeData.h"
#include "engine/render/ShadowVolume.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <utility>

namespace
{
constexpr int MAX_SOURCE_TRIS = 4096;
constexpr int MAX_SOURCE_VERTS = 4096;
// Mesh indices are written into 8 bits, and splitElements uses 0xFF for a triangle without a mesh.
// With at most 254 meshes the indices end at 253 and stay clear of that mark.
constexpr int MAX_NAVI_MESHES = 254;

// The source counts, checked before generation and again after the slope
// fix has added triangles and vertices (the working tables are sized from
// the real counts, but the limits hold for the whole run).
void checkSourceLimits(int tris, int verts)
{
    if (tris > MAX_SOURCE_TRIS)
        theNaviWorld.error("Too many triangles in all source meshes: %i (MAX_SOURCE_TRIS = %i).", tris,
                           MAX_SOURCE_TRIS);
    if (verts > MAX_SOURCE_VERTS)
        theNaviWorld.error("Too many verts in all source meshes: %i (MAX_SOURCE_VERTS = %i).", verts,
                           MAX_SOURCE_VERTS);
}
} // namespace

// Returns the edge slot k of t whose neighbour is tri, or -1. Edge k runs from ia[k] to ia[(k + 1)
// % 3], so the slot also gives the shared corners.
int eNaviWorld::findAdjTriIdxTo(const eNaviTri& t, int tri)
{
    for (int k = 0; k < 3; ++k)
        if (t.at[k] == tri)
            return k;
    return -1;
}

// The edge is matched in its direction only. With corners 4, 7, 9, the pair (9, 4) gives 2 and the
// pair (4, 9) gives -1.
int eNaviWorld::findAdjEdgeIdxTo(const eNaviTri& t, int a, int b)
{
    for (int k = 0; k < 3; ++k)
        if (t.ia[k] == a && t.ia[(k + 1) % 3] == b)
            return k;
    return -1;
}

// Fills the navigation data from the cache or by generation. The source meshes are collected in
// both cases, but with the cache the merged mesh is dropped, and that alone makes the generation
// block below be skipped. The navigation points are looked up last, when the meshes of either path
// are in place.
void eNaviWorld::genData(bool useCache, bool, const eString& levelPath)
{
    const uint64_t start = eSystem::getHardwareTimeUS();
    clearData();
    if (!useCache)
        logStream() << "theNaviWorld_genData:   " << std::flush;
    eNaviMesh::configureShrinkingNaviMeshBC();
    setDefaultNaviTableSettings();

    eRef<eTriMesh> merged;
    eArray<unsigned char> surfaces, origins;
    eArray<eString> names;
    eArray<eNaviSpring> springs;
    const int numSources = collectSourceMeshes(merged, surfaces, origins, names, springs);

    if (useCache)
    {
        const eString path = levelPath + CACHE_EXT;
        // A level without navigation data has no cache: its agents find no
        // meshes. A cache that is there must be whole.
        if (eFS::fileExists(path.c_str()))
            loadCache(path);
        else
            logStream() << "naviMesh cache '" << path.c_str() << "' not found: the level has no navigation meshes.\n";
        merged = nullptr;
    }

    if (merged && merged->getGeoSet())
    {
        eGeoSet* g = merged->getGeoSet();
        _numSrcTris = g->computeNumTris();
        // The zero leaves the other limit out of this check. Triangles are counted before the
        // adjacency is built, vertices once their array is known.
        checkSourceLimits(_numSrcTris, 0);
        eSVTri* volume = buildVolumeData(g, merged->getModifier(), "naviMesh - combinedMesh");
        _srcTris.assign(size_t(_numSrcTris), eNaviTri{});
        for (int i = 0; i < _numSrcTris; ++i)
        {
            eNaviTri& t = _srcTris[size_t(i)];
            for (int k = 0; k < 3; ++k)
            {
                // A neighbour index equal to the triangle's own index stands for an edge with
                // nothing across it; the later stages all test for that, not for -1.
                t.ia[k] = volume[i].v[k];
                t.at[k] = volume[i].neighbour[k];
            }
            t.surfaceType = i < surfaces.count ? surfaces[i] : 0;
        }
        delete[] volume;
        _srcVertices = g->getPointArray();
        const int numVerts = _srcVertices ? _srcVertices->count : 0;
        checkSourceLimits(0, numVerts);
        // Welding leaves indices inside the vertex array; a damaged index
        // array could not, and the stages index the array without checks.
        for (const eNaviTri& t : _srcTris)
            for (int k = 0; k < 3; ++k)
                if (t.ia[k] < 0 || t.ia[k] >= numVerts || t.at[k] < 0 || t.at[k] >= _numSrcTris)
                    theNaviWorld.error("naviMesh generation: bad index in the combined source mesh (%i of %i verts).",
                                       int(t.ia[k]), numVerts);
        gen(origins, names, springs);
    }

    findNaviPoints();
    if (!useCache)
    {
        const double ms = double(eSystem::getHardwareTimeUS() - start) / 1000.0;
        char line[96];
        std::snprintf(line, sizeof line, "%.0f ms, %i in, %i nmesh(es)\n", ms, numSources, _meshes.count);
        logStream() << line << std::flush;
    }
    if (_CheckDistToCollision)
        warningf("maxDistToCollision = %.2f\n", double(checkDistToCollision()));
    if (_numInvertedTris > 0)
    {
        logStream() << ered << "WARNING: navi mesh generation errors - " << _numInvertedTris << " inverted tri(s)."
                    << enormal << "\n";
        warningf("WARNING: navi mesh generation errors - %i inverted tri(s).\n\n\n\n"
                 "Shrinking the boundary edges of the navigation meshes turned %i triangle(s) upside down. Such "
                 "triangles cannot be used for navigation. They usually come from narrow triangles next to the "
                 "boundary; rebuild those parts of the level's naviMesh geometry with wider triangles.\n",
                 _numInvertedTris, _numInvertedTris);
    }
    // Generation has already emptied this table, but clear alone keeps its storage; shrink_to_fit
    // asks for the memory back, as the table is only needed during generation.
    _srcTris.clear();
    _srcTris.shrink_to_fit();
    _numSrcTris = 0;
    _srcVertices = nullptr;
}

// Runs the generation stages, whose order matters. Walls are marked again after the slope fix
// because that adds triangles, and splitElements reads the marks. splitElements also shrinks the
// outlines, so the inverted-triangle count and the box trees have to come after it to see the
// moved vertices. From the point where the source table is dropped, the stages work without it.
void eNaviWorld::gen(eArray<unsigned char>& origin, const eArray<eString>& names, const eArray<eNaviSpring>& springs)
{
    markWalls();
    int water = 0, kinds[4] = {0, 0, 0, 0};
    for (int i = 0; i < _numSrcTris; ++i)
        water += _srcTris[size_t(i)].surfaceType == NAVI_SURFACE_WATER;
    // These counts only feed the log line; a spring with a kind outside 0 to 3 is left out of them
    // but is still passed on to configureSprings.
    for (const eNaviSpring& s : springs)
        if (s._jump >= 0 && s._jump < 4)
            ++kinds[s._jump];
    char line[96];
    std::snprintf(line, sizeof line, "%i t, %i wt, %i+%i+%i s+j+t, ", _numSrcTris, water, kinds[WAYPOINT_SPRING],
                  kinds[WAYPOINT_JUMP], kinds[WAYPOINT_TELEPORTER]);
    logStream() << line << std::flush;

    fixSlopeForNaviMeshShrinking(_srcTris, _numSrcTris, _srcVertices, origin);
    checkSourceLimits(_numSrcTris, _srcVertices->count);
    markWalls();
    splitElements(_srcVertices, origin, names);
    genConnectedPortals();

    _srcTris.clear();
    _numSrcTris = 0;
    _srcVertices = nullptr;

    genTracedPortals();
    optimizePortals();
    checkNegativeNormals();
    for (eNaviMesh* m : _meshes)
        m->_abbTree.build(m);
    configureSprings(springs);
    buildMetaGraph();
    logStream() << ": " << std::flush;
}

void eNaviWorld::markWalls()
{
    for (int i = 0; i < _numSrcTris; ++i)
    {
        eNaviTri& t = _srcTris[size_t(i)];
        // For a unit normal, 0.5 is a tilt of 60 degrees; steeper triangles and those facing down
        // count as walls. The flag is bit 0 of ib[0] and is set or cleared each time, with the
        // other bits kept, so marking can be repeated after the geometry changes.
        const bool wall = getPlane(t, _srcVertices).n.z < 0.5f;
        t.ib[0] = uint16_t((t.ib[0] & ~1u) | (wall ? 1u : 0u));
    }
}

// Gives the element number to every walkable triangle that can be reached from tri over shared
// edges. tri itself is not tested, so the caller has to pass one that is neither a wall nor
// visited. Marking on entry puts a triangle on the stack only once.
void eNaviWorld::connectElementTrianglesR(int tri, int element, bool* visited)
{
    // Depth first in the order of a recursion over k = 0, 1, 2, with an
    // explicit stack: a long strip of triangles must not exhaust the host's.
    std::vector<std::pair<int, int>> stack; // (triangle, next edge)
    auto enter = [&](int t) {
        visited[t] = true;
        _srcTris[size_t(t)].meshIdx = uint8_t(element);
        stack.emplace_back(t, 0);
    };
    enter(tri);
    while (!stack.empty())
    {
        auto& [t, k] = stack.back();
        if (k == 3)
        {
            stack.pop_back();
            continue;
        }
        // t and k refer into the stack's top entry, and enter can move the stack's storage. The
        // edge counter is therefore advanced before the call, and neither reference is used after
        // it.
        const int nb = _srcTris[size_t(t)].at[k++];
        if (nb != t && !isWall(_srcTris[size_t(nb)]) && !visited[nb])
            enter(nb);
    }
}

// The group only holds the meshes in the scene tree: it is neither updated nor drawn. Without a
// current scene it is returned unattached.
eGroup* eNaviWorld::createNaviWorldGroup()
{
    eGroup* group = new eGroup(eString("#theNaviWorld"), nullptr);
    group->setUpdatable(false);
    group->setVisible(false);
    if (eScene* scene = eScene::current())
        group->attachTo(scene, -1);
    return group;
}

// Makes one mesh from each connected region of walkable triangles. The first pass numbers the
// regions in the source table; the second copies each region out, renumbers its neighbours from
// source to mesh indices and builds its outline. The meshes all point to the one vertex array
// passed in.
void eNaviWorld::splitElements(e3fXArray* verts, const eArray<unsigned char>& origin, const eArray<eString>& names)
{
    const int n = _numSrcTris;
    for (eNaviTri& t : _srcTris)
    {
        t.meshIdx = 0xFF;
        t.ib[0] = uint16_t(t.ib[0] | 0xFFFE);
    }
    // Elements are counted in full before any 8-bit mesh index is written.
    std::unique_ptr<bool[]> visited(new bool[size_t(n) + 1]());
    std::vector<int> firstOfElement;
    const int firstElement = _meshes.count;
    for (int i = 0; i < n; ++i)
    {
        if (isWall(_srcTris[size_t(i)]) || visited[i])
            continue;
        const int e = firstElement + int(firstOfElement.size());
        // Past the limit the remaining regions are still filled, with 0xFF as their number, so
        // that the message can give the full total. With 300 regions and no earlier meshes, e is
        // 254 and more reaches 46.
        if (e >= MAX_NAVI_MESHES)
        {
            int more = 0;
            for (int j = i; j < n; ++j)
                if (!isWall(_srcTris[size_t(j)]) && !visited[j])
                {
                    ++more;
                    connectElementTrianglesR(j, 0xFF, visited.get());
                }
            theNaviWorld.error("Too many navi meshes (%i, max %i).", e + more, MAX_NAVI_MESHES);
        }
        firstOfElement.push_back(i);
        connectElementTrianglesR(i, e, visited.get());
    }

    eGroup* group = nullptr;
    std::vector<int> newOf(size_t(n), -1);
    for (size_t ei = 0; ei < firstOfElement.size(); ++ei)
    {
        const int e = firstElement + int(ei);
        std::vector<int> srcOf;
        eString name;
        std::vector<int> namedOrigins;
        // The regions were found in ascending order, so the recorded triangle is the region's
        // lowest and nothing before it can belong.
        for (int i = firstOfElement[ei]; i < n; ++i)
        {
            eNaviTri& t = _srcTris[size_t(i)];
            if (t.meshIdx != e)
                continue;
            newOf[size_t(i)] = int(srcOf.size());
            // The bits above the wall flag take the triangle's index in its new mesh: a walkable
            // triangle with index 5 gets 10. Walls are never renumbered and keep 0xFFFF.
            t.ib[0] = uint16_t((t.ib[0] & 1u) | (unsigned(srcOf.size()) << 1));
            srcOf.push_back(i);
            // The mesh is named after its distinct sources in the order their triangles appear,
            // joined by " + ". A triangle without a valid origin adds no name.
            const int o = i < origin.count ? origin[i] : -1;
            if (o >= 0 && o < names.count)
            {
                bool seen = false;
                for (int s : namedOrigins)
                    seen = seen || s == o;
                if (!seen)
                {
                    namedOrigins.push_back(o);
                    if (!name.isEmpty())
                        name += " + ";
                    name += names[o];
                }
            }
        }
        eNaviMesh* mesh = new eNaviMesh();
        mesh->setName(name);
        _meshes.add(mesh);
        mesh->meshIdx = _meshes.count - 1;
        if (!group)
            group = createNaviWorldGroup();
        mesh->attachTo(group, -1);
        mesh->_numTris = int(srcOf.size());
        mesh->_tris = new eNaviTri[srcOf.size()];
        mesh->_vertices = verts;
        for (size_t j = 0; j < srcOf.size(); ++j)
        {
            const eNaviTri& s = _srcTris[size_t(srcOf[j])];
            eNaviTri& t = mesh->_tris[j];
            t = s;
            for (int k = 0; k < 3; ++k)
            {
                const int nb = s.at[k];
                // Both an open edge and an edge to a wall become the triangle's own index, which
                // is how the mesh marks its outline. newOf is complete for this region by now, so
                // a neighbour later in the list can be translated too.
                t.at[k] = int16_t(nb == srcOf[j] || isWall(_srcTris[size_t(nb)]) ? int(j) : newOf[size_t(nb)]);
                // In a mesh triangle ib holds boundary indices, not the wall flag and number
                // copied from the source. 0xFFFF means no boundary; bindMeshBoundaries, called
                // next, fills in the outline edges.
                t.ib[k] = 0xFFFF;
            }
        }
        bindMeshBoundaries(mesh, _srcTris, srcOf);
        mesh->genBoundaries();
    }
}

// Triangles entered the meshes with a normal z of at least 0.5, so a negative one here has been
// turned over since, as the shrink can do to a narrow triangle. The slope count goes only to the
// log.
void eNaviWorld::checkNegativeNormals()
{
    _numInvertedTris = 0;
    int sloped = 0;
    for (eNaviMesh* m : _meshes)
        for (int i = 0; i < m->_numTris; ++i)
        {
            const float z = getPlane(m->_tris[i], m->_vertices).n.z;
            if (z < 0.0f)
                ++_numInvertedTris;
            else if (z < NAVI_SLOPE_NORMAL_Z)
                ++sloped;
        }
    char line[32];
    std::snprintf(line, sizeof line, ", %i slt", sloped);
    logStream() << line << std::flush;
}
