// eNaviMesh: one walkable surface of a level's navigation data, a scene node
// that never draws. It holds its triangles (with neighbour links, surface
// types and the boundary record of every edge where walking ends), the
// boundary records with their corner lines, portals and springs into other
// meshes, one next-hop table per passage set and a box tree. The meshes of
// a level share one vertex array and are owned by the scene (under the
// group "#theNaviWorld"); theNaviWorld lists them.
//
// Also here: the records of the cache file, eNaviInfo (a place on the
// meshes) and the clamp onto one mesh (moving a point onto the nearest
// usable walkable point).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Plane.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/Node.h"

#include "game/ai/navi/NaviAbbTree.h"

#include <cstdint>

class e3fXArray;
class eNaviMesh;
class eNaviPoint;

// Surface types with a meaning for navigation.
enum : int
{
    NAVI_SURFACE_SWAMP_FLOOR = 4,
    NAVI_SURFACE_WATER = 10, // "GIRAFFE_WATER"
    NAVI_SURFACE_FAT = 21,
    NAVI_SURFACE_SLIM = 22, // passage 1
    NAVI_SURFACE_B = 23,    // passage 2
    NAVI_SURFACE_C = 24     // passage 4
};

// One walkable triangle, 20 bytes in memory and in the file.
struct eNaviTri
{
    int16_t ia[3]; // vertices; edge k runs from ia[k] to ia[(k+1) % 3]
    int16_t at[3]; // the triangle across edge k; this triangle for none
    uint8_t surfaceType;
    uint8_t meshIdx;
    uint16_t ib[3]; // boundary record of edge k when at[k] is this triangle
};
static_assert(sizeof(eNaviTri) == 20, "a navigation triangle is a 20-byte record");

// The z of a plane normal at 40 degrees of slope (cos 40 degrees as a float).
// Named apart from the game shell's exported slope limit of the same value:
// under one name the sanitizer took a test program's copy of this constant
// and the library's global for one variable defined twice.
constexpr float NAVI_SLOPE_NORMAL_Z = 0.76604444f;

// A 2D line nx x + ny y + d = 0 in its first three floats; three more kept.
struct eLine
{
    float v[6];
    float eval(float x, float y) const { return v[0] * x + v[1] * y + v[2]; }
};

// An edge without walkable neighbour, with the corner bisectors at its ends
// (positive beside this boundary); a 76-byte record.
struct eNaviBoundary
{
    int32_t _a, _b;
    eLine _startLine, _endLine;
    int32_t _prev, _next;
    int32_t _tri, _edge;
    int32_t _wi;

    void serialize(eArchive& ar);
    // Brings p onto the edge (the nearest point, or the point at p's
    // fraction between the two bisectors), pushed 0.5 inwards; false when p
    // lies more than 1 inside the edge line or outside the boundary's slab.
    bool moveTo(ePoint3& out, const ePoint3& p, e3fXArray* vertices, const eNaviTri* tris, bool nearestOnEdge) const;
};

// A jump from an edge of this mesh to an edge of another; 69 bytes in the
// file, unaligned.
struct eNaviPortal
{
    int32_t _toMesh, _toTri, _toEdge;
    ePoint3 _toPt;
    int32_t _fromTri, _fromEdge;
    ePoint3 _fromPt, _edgeA, _edgeB;
    uint8_t _used;

    void serialize(eArchive& ar);
};

enum eWaypointJump : int32_t
{
    WAYPOINT_WALK = 0,
    WAYPOINT_JUMP = 1,
    WAYPOINT_SPRING = 2,
    WAYPOINT_TELEPORTER = 3
};

// A named link from a point of this mesh to a point of some mesh.
struct eNaviSpring
{
    eString _name;
    int32_t _toMesh, _toTri;
    ePoint3 _toPt;
    int32_t _fromTri;
    ePoint3 _fromPt;
    int32_t _jump;

    void serialize(eArchive& ar);
};
template <>
struct eIsRelocatable<eNaviSpring> : std::true_type
{
};

// A place on the navigation meshes; a null mesh with triangle -1 is none.
struct eNaviInfo
{
    eNaviMesh* _mesh = nullptr;
    int32_t _triId = -1;

    // The triangle's surface type as a signed byte; -1 off the meshes.
    signed char getSurfaceType8() const;
};

// The rank of one clamp candidate c for a query point p.
struct eMoveToBoundaryScore
{
    uint8_t _onWater = 0;
    float _dist2 = 3.37e38f;
    float _horiz2 = 3.37e38f;
    float _absDz = 3.37e38f;

    eMoveToBoundaryScore() = default;
    eMoveToBoundaryScore(const ePoint3& c, const ePoint3& p, int surfaceType);
    // Strict: among equal candidates the first found stays.
    bool isBetterThan(const eMoveToBoundaryScore& best) const;
};

// The vertical projection of p onto the plane (p itself for a vertical
// plane).
void tracePtOnPlane(ePoint3& out, ePoint3 p, const ePlane& plane);
// The crossing of two lines of the x-y plane given as (nx, ny, d).
bool line_line(ePoint3& out, const eLine& a, const eLine& b);

class eNaviMesh : public eNode
{
    E_TYPE(eNaviMesh)
    E_HANDLER(eNaviMesh)
public:
    eNaviMesh();
    ~eNaviMesh() override;

    void serialize(eArchive& ar) override;
    void restart(eAnimate* clock) override;
    // Meshes are never copied.
    using eNode::clone;
    virtual eNaviMesh* clone() { return nullptr; }

    void setBitMask(unsigned int mask);
    void scriptSetBitMask(int mask) { setBitMask(unsigned(mask)); }

    // --- Passages ---
    static int getGraphBitFromPP8(uint8_t surface);
    static bool canUseTri(const eNaviTri& t, int graphId) { return (getGraphBitFromPP8(t.surfaceType) & ~graphId) == 0; }
    static bool testSurfaceTypes(const eNaviTri& a, const eNaviTri& b, int graphId)
    {
        return !(canUseTri(a, graphId) && !canUseTri(b, graphId));
    }
    bool hasPortalTo(int toMesh, int toTri, int toEdge, int fromTri, int fromEdge) const;

    // --- Geometry ---
    const ePoint3& vertex(int i) const;
    ePoint3 getEdgeMiddlePt(int tri, int k) const;
    ePoint3 getBoundaryMiddlePt(int b) const;
    // The triangle's box for the tree: its corners, and for each boundary
    // edge the strip up to 700 outside it between the corner lines.
    void getTriangleBndBox(eBox3& box, int tri) const;

    // --- Clamping onto this mesh (-1 when nothing takes the point) ---
    int moveToBoundary(ePoint3& out, const ePoint3& p, bool slim, bool nearestOnEdge, bool allowLinear);
    int moveToBoundaryLog(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge);
    int moveToBoundaryLin(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge);
    void moveToBoundaryLeafTri(eMoveToBoundaryScore& best, ePoint3& bestPt, int& bestTri, const ePoint3& p, int tri,
                               int graphId, bool nearestOnEdge);
    bool traceSingleTri(ePoint3& out, const ePoint3& p, const eNaviTri& tri) const;
    bool isOnNaviMesh2D(ePoint3& out, const ePoint3& p);

    // --- The boundary force field (NaviMesh_forceField.cpp) ---
    // Keeps a freely steering agent off the boundary of its triangle cur:
    // a probe lookAhead along heading that meets a boundary edge takes the
    // heading over (along the edge, or towards the path's next corner with
    // mode >= 0) and switches the pull targetDir off; a push into a boundary
    // is reversed, or with the way back blocked too, push, targetDir and
    // heading all stop. The result is always zero: the effect lies in the
    // arguments (boundary is the record being followed, -1 none).
    ePoint3 getForceFieldVector(bool& followEdge, ePoint3& pos, ePoint3& target, ePoint3& targetDir, ePoint3& push,
                                ePoint3& heading, float lookAhead, eNaviInfo cur, eNaviInfo goal, int& boundary,
                                float mode);
    // The heading along edge `edge` of cur's triangle towards the path's
    // next corner, or (edge -1) at the corner after the next gate; straight
    // at the target near the goal or without a route in the first table.
    int genDir(ePoint3& dir, eNaviInfo cur, eNaviInfo goal, int edge, int& boundary, const ePoint3& pos,
               const ePoint3& target);
    // Whether dir (normalised here) runs into a boundary of tri within dist
    // while the way back runs into one of a neighbour's: then true; when only
    // the way ahead is blocked dir is reversed.
    bool checkBoundaryCollisionInAdjTri(int tri, const ePoint3& pos, ePoint3& dir, int dist);
    // Whether segment b0-b1 crosses segment a0-a1 in x and y (ends count);
    // the crossing in out.
    static bool segment_segment(ePoint2& out, const ePoint3& a0, const ePoint3& a1, const ePoint3& b0,
                                const ePoint3& b1);

    // --- Generation (NaviGenBoundaries.cpp, NaviGenTables.cpp) ---
    // Reads "forceDefaultShrinkingNaviMeshBC" of the level's misc.ini.
    static void configureShrinkingNaviMeshBC();
    // Moves the outline inwards (60, or 45 on passage surfaces) and sets the
    // corner lines of every boundary.
    void genBoundaries();
    ePoint3 movePt(int next, int corner, int prev, const ePlane& outPlane, unsigned char outSurface,
                   const ePlane& inPlane, unsigned char inSurface) const;
    void genLine(eLine& line, int next, int corner, int prev) const;
    // May an agent step from tri across its edge in that graph id.
    bool testEdge(int tri, int edge, int graphId) const;
    // Steeper than 40 degrees, or swamp floor.
    bool testTriSloping(int tri) const;
    static bool _ForceDefaultShrinkingNaviMeshBC;
    // How many next-hop tables the world's cache gives each mesh: the world
    // sets it as it reads its header, before the meshes' records.
    static int _ReadTables;

    // Every index of the loaded records in range (the world's mesh list for
    // portals and springs); false with the first fault named in why.
    bool checkIndices(const eArray<eNaviMesh*>& meshes, int numTables, char* why, int whyLength) const;

    // Records are little-endian like the host: nothing to turn.
    static void correctNaviTriEndianess(eNaviTri*, int) {}

    eRef<e3fXArray> _vertices;
    eNaviTri* _tris;
    int32_t _numTris;
    eArray<eNaviPortal> _portals;
    eArray<eNaviSpring> _springs;
    eArray<eNaviBoundary> _boundaries;
    int32_t meshIdx;
    uint32_t _bitMask;
    uint8_t* _naviTables[8];
    int32_t _tableWidth;
    int32_t _firstNode;
    eNaviAbbTree _abbTree;
    eArray<eNaviPoint*> _naviPoints;

private:
    void freeData();
};

extern unsigned int eNaviMesh_ClassID;
