// eNaviWorld: the one navigation world of the program (theNaviWorld), a
// global gadget. It loads a level's navigation meshes from the level's
// cache ("<level>/_build/_output.NaviWorld"), files the level's navigation
// points under their meshes, and answers what moving agents ask: the nearest
// walkable point (clamping), the next waypoint towards a goal, whether a
// goal can be reached and whether a point stands on ground. Scripts open
// and close the passages "NMESH_SLIM", "NMESH_B" and "NMESH_C" (bits 1, 2
// and 4), which picks the next-hop table of the path queries.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

#include "game/ai/navi/NaviMesh.h"

#include <cstddef>
#include <vector>

class eArchive;
class eGroup;
class ePlane;
class eTriMesh;

// The answer of the waypoint query: where to go, and how the move goes on
// from there (to target when jump is not WAYPOINT_WALK).
struct eWaypoint
{
    ePoint3 pos;
    eWaypointJump jump = WAYPOINT_WALK;
    ePoint3 target;
};

// Notices printed once in the whole run; level loads leave them alone.
struct NaviOnceState
{
    bool meshLinear = true;    // the mesh clamp fell back on the linear search
    bool worldLinear = true;   // the world clamp did
    bool locatorStale = true;  // a locator's point left its triangle
    bool locatorTri = true;    // ... and that triangle's corners
    bool locatorClamp = true;  // a locator's walk met a boundary
    bool portalDepth = true;   // a portal search went deeper than it may
};
extern NaviOnceState g_naviOnce;

class eNaviWorld : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eNaviWorld)
    E_HANDLER(eNaviWorld)
public:
    enum : int
    {
        MAX_NAVI_TABLES = 8,
        NAVI_WORLD_VERSION = 12,
        ARCHIVE_MIN = 139,
        ARCHIVE_MAX = 177
    };
    static const char CACHE_EXT[];

    eNaviWorld();
    ~eNaviWorld() override;

    void serialize(eArchive& ar) override;
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override {}

    // --- Loading ---
    void genData(bool useCache, bool flag, const eString& levelPath);
    void loadCache(const eString& path);
    // The same from an image in memory (name used in messages).
    void loadCacheFromMemory(const void* data, size_t size, const char* name);
    void findNaviPoints();
    void clearData();

    // --- Settings ---
    void setDefaultNaviTableSettings();
    void setPassage(int idx, bool open);
    bool getPassage(int idx) const;
    void setMoveToBoundaryBitsBC(int bits);
    void setGenWaypointBitsBC(int bits);
    static int getGraphId(unsigned a, unsigned b);
    static int getMoveToBoundaryGraphId(bool slim);

    // --- Queries ---
    eNaviInfo moveToBoundary(ePoint3& out, ePoint3 p, bool slim, bool nearestOnEdge);
    eNaviInfo moveToBoundaryS(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge);
    eNaviInfo moveToBoundaryLogS(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge);
    eNaviInfo moveToBoundaryLinS(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge);
    bool genWaypoint(eWaypoint& out, const ePoint3& from, const ePoint3& to, bool slim)
    {
        return genWaypointS(out, from, to, slim);
    }
    bool genWaypointS(eWaypoint& out, const ePoint3& from, const ePoint3& to, bool slim);
    bool isReachable(const ePoint3& from, const ePoint3& to, bool slim);
    eNaviInfo testGround(bool& onGround, const ePoint3& p, bool wide);

    // --- The meshes as a graph ---
    virtual int getNumNodes() { return _meshes.count; }
    virtual int getNumAdjs(int m) { return _meshes[m]->_portals.count; }
    virtual int getAdj(int m, int k) { return _meshes[m]->_portals[k]._toMesh; }
    virtual int getCost(int) { return 1; }

    static ePlane getPlane(const eNaviTri& t, const e3fXArray* vertices);
    static ePoint3 getCenterPt(const eNaviTri& t, const e3fXArray* vertices);
    // The edge k whose neighbour is tri, or whose ends run a -> b; -1 for none.
    static int findAdjTriIdxTo(const eNaviTri& t, int tri);
    static int findAdjEdgeIdxTo(const eNaviTri& t, int a, int b);

    // --- Generation from the level's marked geometry (NaviGen*.cpp) ---
    int collectSourceMeshes(eRef<eTriMesh>& merged, eArray<unsigned char>& surfaces, eArray<unsigned char>& origins,
                            eArray<eString>& names, eArray<eNaviSpring>& springs);
    void gen(eArray<unsigned char>& origin, const eArray<eString>& names, const eArray<eNaviSpring>& springs);
    void markWalls();
    void splitElements(e3fXArray* verts, const eArray<unsigned char>& origin, const eArray<eString>& names);
    void connectElementTrianglesR(int tri, int element, bool* visited);
    eGroup* createNaviWorldGroup();
    void checkNegativeNormals();
    void genConnectedPortals();
    bool findSecondPortalR(eNaviPortal& portal, int wallTri, int cameFrom, const ePlane& wallPlane, int depth);
    static bool canJumpFromPtToPtCP(const ePoint3& from, const ePoint3& to, bool onWater);
    static bool canJumpFromPtToPtTP(const ePoint3& from, const ePoint3& to);
    void genTracedPortals();
    void optimizePortals();
    void configureSprings(const eArray<eNaviSpring>& springs);
    bool moveSpringPtToBoundary(eNaviInfo& info, ePoint3& pt, bool& blankLinePrinted, const eString& name,
                                eWaypointJump kind, bool isTarget);
    void buildMetaGraph();
    float checkDistToCollision();
    // Wall flag (bit 0) and index inside the element (bits 1..15) of a source
    // triangle during generation.
    static bool isWall(const eNaviTri& t) { return (t.ib[0] & 1) != 0; }
    static int elementIndex(const eNaviTri& t) { return t.ib[0] >> 1; }

    static bool _CheckDistToCollision;

    eArray<eNaviMesh*> _meshes; // not owned: the scene holds them
    int _numInvertedTris;
    int _numNaviTables;
    int _currentNaviTable;
    int _genWaypointBits;
    int _moveToBoundaryBits;

    // Generation-time data: the merged source triangles and their shared
    // vertex array (which the generated meshes keep).
    eRef<e3fXArray> _srcVertices;
    std::vector<eNaviTri> _srcTris;
    int _numSrcTris = 0;

    // What one far-side search (findSecondPortalR from one source edge) has
    // walked in vain: for a wall entered through neighbour slot s (3: from
    // none of its neighbours), slot 4 * wall + s holds the least depth at
    // which all beyond it failed, valid while its stamp is the search's.
    // Entered again as deep or deeper, the same walls could only fail again
    // (with less depth left), so they are not walked again: the answer is
    // the plain depth-first one, and a sheet of walls that branches at every
    // triangle costs at most a hundred walks of each wall per search instead
    // of one for every path through it.
    struct PortalSearchMemo
    {
        std::vector<uint32_t> stamp;
        std::vector<uint8_t> failedAt;
        uint32_t search = 0;
    };
    PortalSearchMemo _portalSearch;

private:
    void loadOpened(eArchive& ar);
};

extern eNaviWorld theNaviWorld;

// The level loader's entry: genData of theNaviWorld (flag has no effect).
void theNaviWorld_genData(bool useCache, bool flag, eString levelPath);
// Puts theNaviWorld into the static pool on the first call; the sum of the
// world's and the mesh's class ids then, 0 later.
unsigned int navimeshRegistration();

extern unsigned int eNaviWorld_ClassID;
