/*
 * Loads, saves, checks and searches one navigation mesh with its boundary, portal and spring
 * records, next-hop tables and box tree. serialize frees the old data and then reads the parts in
 * file order; checkIndices tests the links between them, which the searches follow unchecked.
 * moveToBoundary descends the box tree, lets each usable triangle it reaches offer candidate
 * points, and keeps the one with the best score. An edge whose neighbour is its own triangle is a
 * border, and ib is followed to a boundary record only there.
 */
#include "game/ai/navi/NaviMesh.h"

#include "game/ai/navi/NaviPoint.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/core/Archive.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/MeshRecordWriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ostream>

E_TYPE_IMPL(eNaviMesh, eNode, 0x05022114, TYPE_CLASS, &eNaviMesh::handler, nullptr, 0)

int eNaviMesh::_ReadTables = 1;

// ---------------------------------------------------------------------------
// Reading the records

namespace
{
// Stops the load of a damaged cache with the file's name and what was found.
[[noreturn]] void corrupt(const eArchive& ar, const char* format, ...) __attribute__((format(printf, 2, 3)));
void corrupt(const eArchive& ar, const char* format, ...)
{
    char what[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    errorf("corrupt navigation cache '%s': %s.", ar.getName(), what);
}

// The next n bytes must be in the file (64-bit, so no product wraps).
void need(eArchive& ar, uint64_t n, const char* what)
{
    if (ar.isLoading() && n > ar.remaining())
        corrupt(ar, "%s cut short", what);
}

void serializeLine(eArchive& ar, eLine& l)
{
    for (float& v : l.v)
        ar << v;
}

void serializePoint(eArchive& ar, ePoint3& p)
{
    ar << p.x << p.y << p.z;
}

// A count, then that many records of at least bytesEach bytes; loading
// replaces what the array held.
template <class Record>
void serializeRecords(eArchive& ar, eArray<Record>& records, unsigned bytesEach, const char* what)
{
    char text[64];
    std::snprintf(text, sizeof text, "the %s", what);
    need(ar, 4, text);
    int count = records.count;
    ar << count;
    if (!ar.isLoading())
    {
        for (Record& r : records)
            r.serialize(ar);
        return;
    }
    // Tested before the loop, so a damaged count adds no record. A count of -1 becomes 4294967295
    // records here and fails as cut short.
    need(ar, uint64_t(uint32_t(count)) * bytesEach, text);
    records.empty();
    for (int i = 0; i < count; ++i)
    {
        Record r{};
        r.serialize(ar);
        records.add(r);
    }
}
} // namespace

void eNaviBoundary::serialize(eArchive& ar)
{
    ar << _a << _b;
    serializeLine(ar, _startLine);
    serializeLine(ar, _endLine);
    ar << _prev << _next << _tri << _edge << _wi;
}

void eNaviPortal::serialize(eArchive& ar)
{
    ar << _toMesh << _toTri << _toEdge;
    serializePoint(ar, _toPt);
    ar << _fromTri << _fromEdge;
    serializePoint(ar, _fromPt);
    serializePoint(ar, _edgeA);
    serializePoint(ar, _edgeB);
    ar << _used;
}

void eNaviSpring::serialize(eArchive& ar)
{
    need(ar, 4, "a spring's name");
    ar << _name;
    // The name has no fixed length, so the 44 bytes per spring tested beforehand are a minimum: 4
    // for the name and 40 for the rest. The fixed part is tested again once the name is read.
    need(ar, 40, "a spring record");
    ar << _toMesh << _toTri;
    serializePoint(ar, _toPt);
    ar << _fromTri;
    serializePoint(ar, _fromPt);
    ar << _jump;
}

// ---------------------------------------------------------------------------
// The mesh node

eNaviMesh::eNaviMesh()
    : _tris(nullptr), _numTris(0), meshIdx(0), _bitMask(1), _naviTables{}, _tableWidth(0), _firstNode(0)
{
    flags &= ~UPDATABLE;
    setVisible(false);
}

eNaviMesh::~eNaviMesh()
{
    freeData();
}

// Runs from the destructor and before each load. Pointers are cleared after their delete, so a
// second call finds nothing to free.
void eNaviMesh::freeData()
{
    delete[] _tris;
    _tris = nullptr;
    _numTris = 0;
    for (uint8_t*& t : _naviTables)
    {
        delete[] t;
        t = nullptr;
    }
    delete[] _abbTree._nodes;
    _abbTree._nodes = nullptr;
    _naviPoints.empty();
    _portals.empty();
    _springs.empty();
    _boundaries.empty();
    _vertices = nullptr;
}

// Answers the enum message by offering setBitMask to scripts; instanceOf guards the cast. The
// message then still goes on to eNode.
int eNaviMesh::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eNaviMesh::scriptSetBitMask>(static_cast<eEnumMsg*>(msg), "setBitMask", &_TypeInfo);
    return eNode::handler(self, msg);
}

void eNaviMesh::restart(eAnimate* clock)
{
    eNode::restart(clock);
    _bitMask = 1;
}

void eNaviMesh::setBitMask(unsigned int mask)
{
    _bitMask = mask;
    logStream() << egreen << name.c_str() << ".setBitMask(): " << mask << "\n";
}

void eNaviMesh::serialize(eArchive& ar)
{
    const bool loading = ar.isLoading();
    if (loading)
        freeData();

    if (loading)
    {
        need(ar, 4, "the vertex array");
        serialize3fXArray(_vertices, ar);
    }
    else
        writePointArrayRecord(ar, _vertices);

    need(ar, 16, "a mesh record");
    int n = _numTris;
    ar << n;
    // At least one triangle is needed further down: the size of the box tree uses n - 1, and a
    // negative n would wrap the products.
    if (loading && (n < 1 || n > eNaviAbbTree::E_MAX_NAVI_ABB_TREE_TRIS))
        corrupt(ar, "a mesh of %i triangles (1 to %i)", n, int(eNaviAbbTree::E_MAX_NAVI_ABB_TREE_TRIS));
    ar << _tableWidth << _firstNode << meshIdx;
    need(ar, 4, "a mesh's name");
    eString nodeName = name;
    ar << nodeName;
    if (loading)
        name = nodeName;

    // Triangles: 20-byte records from archive version 165, 16 before.
    const bool wide = ar.getVersion() >= 165;
    // 20 bytes are three vertices, three neighbours and three boundary indices of 2 bytes each,
    // plus surface and mesh index. The older 16 lack the mesh index and hold each boundary index
    // in one byte, so they reach boundary 255 at most.
    need(ar, uint64_t(n) * (wide ? 20 : 16), "the triangles");
    if (loading)
    {
        _tris = new eNaviTri[size_t(n)]();
        _numTris = n;
    }
    for (int i = 0; i < n; ++i)
    {
        eNaviTri& t = _tris[i];
        for (int16_t& v : t.ia)
            ar << v;
        for (int16_t& v : t.at)
            ar << v;
        ar << t.surfaceType;
        if (wide)
        {
            ar << t.meshIdx;
            for (uint16_t& v : t.ib)
                ar << v;
        }
        else
        {
            for (uint16_t& v : t.ib)
            {
                uint8_t b = uint8_t(v);
                ar << b;
                v = b;
            }
            if (loading)
                t.meshIdx = 0;
        }
    }
    correctNaviTriEndianess(_tris, n);

    serializeRecords(ar, _portals, 69, "portals");
    serializeRecords(ar, _springs, 44, "springs");
    serializeRecords(ar, _boundaries, 76, "boundaries");

    const int tables = _ReadTables;
    if (loading && _tableWidth < 1)
        corrupt(ar, "a table width of %i", int(_tableWidth));
    // One byte per pair of own triangle and graph node: 100 triangles in a width of 300 take 30000
    // bytes a table. The sum of all tables is tested against the file before the first is
    // allocated.
    const uint64_t tableSize = uint64_t(n) * uint64_t(uint32_t(_tableWidth));
    need(ar, tableSize * uint64_t(tables), "the next-hop tables");
    for (int t = 0; t < tables; ++t)
    {
        if (loading)
            _naviTables[t] = new uint8_t[tableSize];
        ar.swap(_naviTables[t], unsigned(tableSize));
    }

    // 24 bytes, then 12 for each of the n - 1 inner nodes: 5 triangles need 24 + 48 = 72.
    need(ar, 24 + uint64_t(n - 1) * 12, "the box tree");
    _abbTree.serialize(ar, n);
}

signed char eNaviInfo::getSurfaceType8() const
{
    return _mesh ? static_cast<signed char>(_mesh->_tris[_triId].surfaceType) : -1;
}

// The graph id bit tied to a surface, 0 for none. buildMetaGraph ORs the bits of all triangles and
// lets the highest set the number of tables: bits 1 and 2 without 4 give 4 tables, for graph ids 0
// to 3.
int eNaviMesh::getGraphBitFromPP8(uint8_t surface)
{
    switch (surface)
    {
    case NAVI_SURFACE_C:
        return 4;
    case NAVI_SURFACE_B:
        return 2;
    case NAVI_SURFACE_SLIM:
        return 1;
    default:
        return 0;
    }
}

bool eNaviMesh::hasPortalTo(int toMesh, int toTri, int toEdge, int fromTri, int fromEdge) const
{
    for (const eNaviPortal& p : _portals)
        if (p._toMesh == toMesh && p._toTri == toTri && p._toEdge == toEdge && p._fromTri == fromTri &&
            p._fromEdge == fromEdge)
            return true;
    return false;
}

const ePoint3& eNaviMesh::vertex(int i) const
{
    return _vertices->items[i];
}

ePoint3 eNaviMesh::getEdgeMiddlePt(int tri, int k) const
{
    const eNaviTri& t = _tris[tri];
    return (vertex(t.ia[k]) + vertex(t.ia[(k + 1) % 3])) * 0.5f;
}

ePoint3 eNaviMesh::getBoundaryMiddlePt(int b) const
{
    return (vertex(_boundaries[b]._a) + vertex(_boundaries[b]._b)) * 0.5f;
}

bool line_line(ePoint3& out, const eLine& a, const eLine& b)
{
    ePoint3 dir;
    // Each 2D line stands for a vertical plane, so the crossing is meaningful in x and y only;
    // callers set its height with tracePtOnPlane.
    return plane_plane(out, dir, ePlane(ePoint3(a.v[0], a.v[1], 0.0f), a.v[2]),
                       ePlane(ePoint3(b.v[0], b.v[1], 0.0f), b.v[2]));
}

// Moves p straight up or down onto the plane: with a level plane at z 10, (3, 4, 25) becomes (3,
// 4, 10). p is taken by value, so out may be the same variable, as in getTriangleBndBox. A nearly
// vertical plane leaves p as it is, since n.z would divide by almost 0.
void tracePtOnPlane(ePoint3& out, ePoint3 p, const ePlane& plane)
{
    if (std::fabs(plane.n.z) < 0.000001f)
    {
        out = p;
        return;
    }
    out = ePoint3(p.x, p.y, p.z - plane.distance(p) / plane.n.z);
}

// Boxes the triangle together with a strip outside its border edges, so that points off the mesh
// but near such an edge still fall within the box. The box starts inverted in x, 1 above 0, and so
// holds no point yet.
void eNaviMesh::getTriangleBndBox(eBox3& box, int tri) const
{
    const eNaviTri& t = _tris[tri];
    box = eBox3(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f, 0.0f, 0.0f));
    for (int k = 0; k < 3; ++k)
        box.extendBy(vertex(t.ia[k]));
    const ePlane plane = eNaviWorld::getPlane(t, _vertices);
    for (int k = 0; k < 3; ++k)
    {
        if (t.at[k] != tri)
            continue;
        const eNaviBoundary& b = _boundaries[t.ib[k]];
        const ePoint3& a = vertex(b._a);
        const ePoint3& e = vertex(b._b);
        float nx = e.y - a.y, ny = -(e.x - a.x);
        const float len = std::sqrt(nx * nx + ny * ny);
        eLine out{};
        if (len >= 0.001f)
        {
            nx /= len;
            ny /= len;
            out.v[0] = nx;
            out.v[1] = ny;
            // The edge line moved 700 units outward. For an edge from (0, 0) to (10, 0) the normal
            // is (0, -1) and the line lies at y -700; it meets the two end lines in the strip's
            // outer corners.
            out.v[2] = -(nx * e.x + ny * e.y) - 700.0f;
        }
        ePoint3 p1, p2;
        if (line_line(p1, out, b._startLine) && line_line(p2, out, b._endLine))
        {
            tracePtOnPlane(p1, p1, plane);
            tracePtOnPlane(p2, p2, plane);
            box.extendBy(p1);
            box.extendBy(p2);
        }
    }
}

// ---------------------------------------------------------------------------
// Clamping

eMoveToBoundaryScore::eMoveToBoundaryScore(const ePoint3& c, const ePoint3& p, int surfaceType)
{
    const ePoint3 d = c - p;
    _onWater = surfaceType == NAVI_SURFACE_WATER;
    // Height counts for little on water: a point 100 below adds 1 to _dist2 there and 10000
    // elsewhere.
    const float w = _onWater ? 0.01f : 1.0f;
    _horiz2 = d.x * d.x + d.y * d.y;
    _absDz = std::fabs(d.z);
    const float wz = w * d.z;
    _dist2 = d.x * d.x + d.y * d.y + wz * wz;
}

bool eMoveToBoundaryScore::isBetterThan(const eMoveToBoundaryScore& b) const
{
    if (_onWater == b._onWater)
        return _dist2 < b._dist2;
    // At the same horizontal distance the water weight would let deep water beat nearer ground:
    // water 50 below scores 0.25, land 20 below 400. Unweighted heights decide instead, and the
    // land wins.
    if (std::fabs(_horiz2 - b._horiz2) < 0.000001f)
        return _absDz < b._absDz;
    return _dist2 < b._dist2;
}

// Clamps p to this border edge. With nearestOnEdge it takes the closest point of the edge and does
// not fail; otherwise p must lie between the two end lines, at most 1 unit inside the edge, and
// its place across that strip is carried over to the edge in proportion.
bool eNaviBoundary::moveTo(ePoint3& out, const ePoint3& p, e3fXArray* vertices, const eNaviTri* tris,
                           bool nearestOnEdge) const
{
    const ePoint3& A = vertices->items[_a];
    const ePoint3& B = vertices->items[_b];
    if (nearestOnEdge)
        findNearestPointOnLineSegement(out, A, B, p);
    else
    {
        float nx = B.y - A.y, ny = A.x - B.x, d = 0.0f;
        const float len = std::sqrt(nx * nx + ny * ny);
        if (len > 0.001f)
        {
            nx /= len;
            ny /= len;
            d = -(nx * B.x + ny * B.y);
        }
        else
            nx = ny = 0.0f;
        const float s = nx * p.x + ny * p.y + d;
        if (s < -1.0f || _startLine.eval(p.x, p.y) < 0.0f || _endLine.eval(p.x, p.y) < 0.0f)
            return false;
        const ePlane E(ePoint3(nx, ny, 0.0f), d - s);
        ePoint3 X1, X2, dir;
        if (!plane_plane(X1, dir, E, ePlane(ePoint3(_startLine.v[0], _startLine.v[1], 0.0f), _startLine.v[2])) ||
            !plane_plane(X2, dir, E, ePlane(ePoint3(_endLine.v[0], _endLine.v[1], 0.0f), _endLine.v[2])))
            return false;
        const ePlane plane = eNaviWorld::getPlane(tris[_tri], vertices);
        ePoint3 p1, p2, pp;
        // E and the end planes are vertical, so X1 and X2 have no meaningful height; all three
        // points go onto the triangle's plane before distances are compared.
        tracePtOnPlane(p1, X1, plane);
        tracePtOnPlane(p2, X2, plane);
        tracePtOnPlane(pp, p, plane);
        const float d1 = (p1 - pp).length(), d2 = (p2 - pp).length();
        // Both bisectors through p' only for a degenerate slab: take its start.
        const float t = d1 + d2 > 0.0f ? d1 / (d1 + d2) : 0.0f;
        // With p 4 units from the start line and 16 from the end line, t is 4 / 20 = 0.2, a fifth
        // of the way from A to B.
        out = A + (B - A) * t;
    }
    // Half a unit towards the centre, since a point exactly on the edge could test as outside
    // after rounding, and eNaviLocator needs one inside.
    out = out + (eNaviWorld::getCenterPt(tris[_tri], vertices) - out).normalize() * 0.5f;
    return true;
}

// Makes the same test as eNaviLocator::innerSide for the three edges, so a point on a shared edge
// belongs to both triangles. out is written only on success.
bool eNaviMesh::traceSingleTri(ePoint3& out, const ePoint3& p, const eNaviTri& tri) const
{
    const ePoint3& V0 = vertex(tri.ia[0]);
    const ePoint3& V1 = vertex(tri.ia[1]);
    const ePoint3& V2 = vertex(tri.ia[2]);
    if ((p.x - V1.x) * (V1.y - V0.y) <= (p.y - V1.y) * (V1.x - V0.x) &&
        (p.x - V2.x) * (V2.y - V1.y) <= (p.y - V2.y) * (V2.x - V1.x) &&
        (p.x - V0.x) * (V0.y - V2.y) <= (p.y - V0.y) * (V0.x - V2.x))
    {
        tracePtOnPlane(out, p, eNaviWorld::getPlane(tri, _vertices));
        return true;
    }
    return false;
}

void eNaviMesh::moveToBoundaryLeafTri(eMoveToBoundaryScore& best, ePoint3& bestPt, int& bestTri, const ePoint3& p,
                                      int tri, int graphId, bool nearestOnEdge)
{
    const eNaviTri& t = _tris[tri];
    if (!canUseTri(t, graphId))
        return;
    auto offer = [&](const ePoint3& c) {
        const eMoveToBoundaryScore s(c, p, t.surfaceType);
        if (s.isBetterThan(best))
        {
            best = s;
            bestPt = c;
            bestTri = tri;
        }
    };
    ePoint3 c;
    if (traceSingleTri(c, p, t))
    {
        offer(c);
        return;
    }
    for (int k = 0; k < 3; ++k)
    {
        if (t.at[k] == tri)
        {
            if (_boundaries[t.ib[k]].moveTo(c, p, _vertices, _tris, nearestOnEdge))
                offer(c);
        }
        else if (!canUseTri(_tris[t.at[k]], graphId))
        {
            // Boundary records serve borders only, so an edge to a closed neighbour offers one
            // fixed point: its middle, moved 0.1 towards the opposite corner. For k = 1 the edge
            // joins corners 1 and 2, and V is corner 0. An edge to a usable neighbour offers
            // nothing, as that triangle makes its own offers.
            const ePoint3 M = getEdgeMiddlePt(tri, k);
            const ePoint3& V = vertex(t.ia[(k + 2) % 3]);
            offer(M + (V - M).normalize() * 0.1f);
        }
    }
}

int eNaviMesh::moveToBoundaryLog(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge)
{
    eMoveToBoundaryScore best;
    ePoint3 bestPt = p;
    int bestTri = -1;
    unsigned short q[2];
    if (!_abbTree.localize(q, p))
    {
        out = p;
        return -1;
    }
    enum
    {
        STACK = 512
    };
    uint16_t stack[STACK];
    int top = 0;
    // A single triangle has no inner node, so the walk starts at the leaf of triangle 0; otherwise
    // it starts at node 0. A leaf code is LEAF plus the triangle's index.
    uint16_t code = _numTris == 1 ? uint16_t(eNaviAbbTree::LEAF) : 0;
    for (;;)
    {
        if (code & eNaviAbbTree::LEAF)
            moveToBoundaryLeafTri(best, bestPt, bestTri, p, code - eNaviAbbTree::LEAF, graphId, nearestOnEdge);
        else
        {
            const eNaviAbbNode& n = _abbTree._nodes[code];
            // Only x and y are compared, so floors above each other are all visited and the score
            // decides between them. A box without p drops its whole subtree.
            if (n._minX <= q[0] && q[0] <= n._maxX && n._minY <= q[1] && q[1] <= n._maxY)
            {
                // A tree deeper than the stack (skewed triangles) is searched
                // linearly instead: the same answer, only slower.
                if (top == STACK)
                    return moveToBoundaryLin(out, p, graphId, nearestOnEdge);
                stack[top++] = n._second;
                code = n._first;
                continue;
            }
        }
        if (top == 0)
            break;
        code = stack[--top];
    }
    out = bestPt;
    return bestTri;
}

// Tries every triangle without asking the tree. If none offers a point, the result is -1 and out
// is p.
int eNaviMesh::moveToBoundaryLin(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge)
{
    eMoveToBoundaryScore best;
    ePoint3 bestPt = p;
    int bestTri = -1;
    for (int i = 0; i < _numTris; ++i)
        moveToBoundaryLeafTri(best, bestPt, bestTri, p, i, graphId, nearestOnEdge);
    out = bestPt;
    return bestTri;
}

int eNaviMesh::moveToBoundary(ePoint3& out, const ePoint3& p, bool slim, bool nearestOnEdge, bool allowLinear)
{
    const int g = eNaviWorld::getMoveToBoundaryGraphId(slim);
    int t = moveToBoundaryLog(out, p, g, nearestOnEdge);
    // The tree finds nothing for a p beyond its boxes. The slow search can still clamp such a
    // point; callers that pass false get -1 instead.
    if (t < 0 && allowLinear)
    {
        if (g_naviOnce.meshLinear)
        {
            g_naviOnce.meshLinear = false;
            logStream() << "E_ONCE: NM::moveToBoundary(): point outside tree - using linear version (in @ " << p
                        << ").\n";
        }
        t = moveToBoundaryLin(out, p, g, nearestOnEdge);
    }
    return t;
}

bool eNaviMesh::isOnNaviMesh2D(ePoint3& out, const ePoint3& p)
{
    const int t = moveToBoundary(out, p, false, false, false);
    const float dx = out.x - p.x, dy = out.y - p.y;
    // Height is ignored, so p may be far above the mesh. A point over a usable triangle moves 0
    // sideways, while one clamped to a border is also pulled 0.5 inward and so normally exceeds
    // 0.1. t must be tested as well, because a failed search returns p itself, at distance 0.
    return t >= 0 && std::sqrt(dx * dx + dy * dy) <= 0.1f;
}

// ---------------------------------------------------------------------------
// Checking a loaded mesh

bool eNaviMesh::checkIndices(const eArray<eNaviMesh*>& meshes, int numTables, char* why, int whyLength) const
{
    auto fault = [&](const char* format, auto... args) {
        std::snprintf(why, size_t(whyLength), format, args...);
        return false;
    };
    const int V = _vertices ? _vertices->count : 0;
    const int B = _boundaries.count;
    const int n = _numTris;
    for (int i = 0; i < n; ++i)
    {
        const eNaviTri& t = _tris[i];
        for (int k = 0; k < 3; ++k)
        {
            if (t.ia[k] < 0 || t.ia[k] >= V)
                return fault("triangle %i names vertex %i of %i", i, int(t.ia[k]), V);
            if (t.at[k] < 0 || t.at[k] >= n)
                return fault("triangle %i names neighbour %i of %i", i, int(t.at[k]), n);
            // Other edges do not use ib, so it is tested only here. The record must name this same
            // edge in return, because moveTo takes the plane and centre from the record's own
            // _tri.
            if (t.at[k] == i)
            {
                if (t.ib[k] >= B)
                    return fault("triangle %i names boundary %i of %i", i, int(t.ib[k]), B);
                const eNaviBoundary& b = _boundaries[t.ib[k]];
                if (b._tri != i || b._edge != k)
                    return fault("boundary %i does not belong to edge %i of triangle %i", int(t.ib[k]), k, i);
            }
        }
    }
    for (int i = 0; i < B; ++i)
    {
        const eNaviBoundary& b = _boundaries[i];
        if (b._a < 0 || b._a >= V || b._b < 0 || b._b >= V)
            return fault("boundary %i names a vertex beyond %i", i, V);
        if (b._tri < 0 || b._tri >= n || b._edge < 0 || b._edge > 2)
            return fault("boundary %i names edge %i of triangle %i", i, int(b._edge), int(b._tri));
        if (b._prev < -1 || b._prev >= B || b._next < -1 || b._next >= B)
            return fault("boundary %i links beyond %i boundaries", i, B);
    }
    // Targets may lie in other meshes, so the meshes in the array must have their triangle counts
    // before this one is checked.
    auto toTriOk = [&](int mesh, int tri) {
        return mesh >= 0 && mesh < meshes.count && tri >= 0 && tri < meshes[mesh]->_numTris;
    };
    for (int i = 0; i < _portals.count; ++i)
    {
        const eNaviPortal& p = _portals[i];
        if (!toTriOk(p._toMesh, p._toTri) || p._toEdge < 0 || p._toEdge > 2)
            return fault("portal %i leads to edge %i of triangle %i of mesh %i", i, int(p._toEdge), int(p._toTri),
                         int(p._toMesh));
        if (p._fromTri < 0 || p._fromTri >= n || p._fromEdge < 0 || p._fromEdge > 2)
            return fault("portal %i starts at edge %i of triangle %i", i, int(p._fromEdge), int(p._fromTri));
    }
    for (int i = 0; i < _springs.count; ++i)
    {
        const eNaviSpring& s = _springs[i];
        if (!toTriOk(s._toMesh, s._toTri) || s._fromTri < 0 || s._fromTri >= n)
            return fault("spring %i leads to triangle %i of mesh %i", i, int(s._toTri), int(s._toMesh));
    }
    // The mesh's triangles take consecutive graph nodes from _firstNode on: 20 triangles from node
    // 90 do not fit a width of 100. The 64-bit sum keeps a large _firstNode from wrapping.
    if (_firstNode < 0 || int64_t(_firstNode) + n > _tableWidth)
        return fault("triangles %i..%i beyond a table width of %i", int(_firstNode), int(_firstNode) + n - 1,
                     int(_tableWidth));
    // Slots 0 to 2 are edges, then come the portals, then the springs. With 2 portals and 1 spring
    // the values 0 to 5 are valid, as is 255 for no route. numTables must not exceed the tables
    // present, since the loop reads each without a null test.
    const int hops = 3 + _portals.count + _springs.count;
    const size_t size = size_t(n) * size_t(_tableWidth);
    for (int t = 0; t < numTables; ++t)
        for (size_t j = 0; j < size; ++j)
        {
            const int h = _naviTables[t][j];
            if (h != 255 && h >= hops)
                return fault("table %i holds %i (3 + %i portals + %i springs)", t, h, _portals.count,
                             _springs.count);
        }
    const char* treeWhy = nullptr;
    if (!_abbTree.isValid(n, treeWhy))
        return fault("%s", treeWhy);
    return true;
}
