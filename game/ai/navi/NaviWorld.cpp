/*
 * Loads a level's navigation meshes and answers where agents may stand and walk. A path query
 * clamps both ends onto the meshes, then follows the next-hop table of the starting mesh, whose
 * rows are that mesh's own triangles and whose columns are node numbers counted across all meshes.
 * The passage and bit settings pick the table through getGraphId. Loading comes first: with no
 * meshes the queries find nothing and hand the point back unchanged. Once loading is over the mesh
 * list holds no references, so clearData has to empty it when the level goes.
 */
#include "game/ai/navi/NaviWorld.h"

#include "game/ai/flock/FlockEx.h"
#include "game/ai/navi/NaviPoint.h"
#include "engine/app/Registration.h"
#include "engine/core/Archive.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Plane.h"
#include "engine/core/String2.h"
#include "game/riding/AutonomusAgent.h"
#include "game/shell/Gamelet.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/classes/StaticPool.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

E_TYPE_IMPL(eNaviWorld, Gadget, 0x06021314, TYPE_CLASS, &eNaviWorld::handler, nullptr, 0)

const char eNaviWorld::CACHE_EXT[] = "/_build/_output.NaviWorld";
bool eNaviWorld::_CheckDistToCollision = false;
NaviOnceState g_naviOnce;

eNaviWorld theNaviWorld;

eNaviWorld::eNaviWorld()
    : _numInvertedTris(0), _numNaviTables(1), _currentNaviTable(-1), _genWaypointBits(0), _moveToBoundaryBits(6)
{
    setName(eString("theNaviWorld"));
}

eNaviWorld::~eNaviWorld() = default;

// Takes the option "-n2c" for itself and returns 1; other options go on to eObject's handler. For
// "enum" it first adds the three methods scripts may call, then lets Gadget's handler add its own.
int eNaviWorld::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eString2::_TypeInfo) && static_cast<eString2*>(v)->value == "-n2c")
        {
            _CheckDistToCollision = true;
            return 1;
        }
        return eObject::handler(self, msg);
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            enumMethod<&eNaviWorld::setPassage>(e, "setPassage", &_TypeInfo);
            enumMethod<&eNaviWorld::setMoveToBoundaryBitsBC>(e, "setMoveToBoundaryBitsBC", &_TypeInfo);
            enumMethod<&eNaviWorld::setGenWaypointBitsBC>(e, "setGenWaypointBitsBC", &_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Loading

namespace
{
// Callers carry on after their check as if it had passed, for example by using the mesh pointer
// just found null, so this must not return.
[[noreturn]] void corrupt(const eArchive& ar, const char* what)
{
    errorf("corrupt navigation cache '%s': %s.", ar.getName(), what);
}
} // namespace

void eNaviWorld::serialize(eArchive& ar)
{
    unsigned char version = NAVI_WORLD_VERSION;
    // Nine bytes are one for the version and four each for the table count and the mesh count. The
    // test comes before the first read, and for loading alone, since a saved archive has nothing
    // remaining.
    if (ar.isLoading() && ar.remaining() < 9)
        corrupt(ar, "the world record cut short");
    ar << version;
    if (version != NAVI_WORLD_VERSION)
        errorf("'%s' - wrong version %i (current version is %i).\nPlease rebuild this file using the latest pc version "
               "of the game.\n",
               ar.getName(), int(version), int(NAVI_WORLD_VERSION));
    unsigned int tables = unsigned(_numNaviTables);
    ar << tables;
    if (tables > MAX_NAVI_TABLES)
        errorf("'%s' - too many naviTables (%u, MAX_NAVI_TABLES=%i).\nPlease upgrade your game.\n", ar.getName(), tables,
               int(MAX_NAVI_TABLES));
    // The graph id is masked by the count less one: only powers of two work.
    if (tables != 1 && tables != 2 && tables != 4 && tables != 8)
        errorf("'%s' - bad number of naviTables (%u, one of 1, 2, 4, 8).\nPlease rebuild this file.\n", ar.getName(),
               tables);
    _numNaviTables = int(tables);
    // Set ahead of the mesh records, which are read further down in this same call.
    eNaviMesh::_ReadTables = int(tables);
    int count = _meshes.count;
    ar << count;
    if (ar.isSaving())
    {
        for (eNaviMesh* m : _meshes)
        {
            eObject* o = m;
            ar.serializeObject(o, &eNaviMesh::_TypeInfo);
        }
        // What follows (the size check and the references taken) concerns loading alone.
        return;
    }
    // Each mesh record takes at least its tag, class id and counts.
    if (uint64_t(uint32_t(count)) * 24 > ar.remaining())
        corrupt(ar, "more meshes than the file holds");
    // From here count cannot be negative in practice: the check above reads it as unsigned, so -1
    // would claim 4294967295 records of 24 bytes each.
    _meshes.empty();
    _meshes.grow(count);
    for (int i = 0; i < count; ++i)
    {
        eNaviMesh* m = nullptr;
        ar.serializeObject(m);
        if (!m)
            corrupt(ar, "a missing mesh");
        // Held until the scene takes it (the archive frees what nothing holds).
        m->addRef();
        // Each entry is added together with one reference, because Held in loadOpened releases one
        // reference per entry of this list.
        _meshes.add(m);
    }
}

// Reads, checks and hangs up the meshes of an archive that is already open. They go under a hidden
// group that is not updated, so they live as long as the scene keeps that group.
void eNaviWorld::loadOpened(eArchive& ar)
{
    // The meshes read are held here while the archive closes and until the
    // scene holds them; when the load stops, the archive frees them.
    struct Held
    {
        eArray<eNaviMesh*>& meshes;
        ~Held()
        {
            for (eNaviMesh* m : meshes)
                m->release();
            meshes.empty();
        }
    };
    ar.loadBegin(ARCHIVE_MIN, ARCHIVE_MAX, false);
    // Old entries must go before Held exists: this list took no references for them, and Held
    // would release them all the same.
    _meshes.empty();
    // Lives outside the block because Held empties _meshes on leaving it. It stays empty when
    // there is no scene, and so does the final list.
    eArray<eNaviMesh*> kept;
    {
        Held held{_meshes};
        serialize(ar);
        char why[200];
        // Runs after the whole list is read, since a mesh may refer by index to meshes that come
        // later in it.
        for (eNaviMesh* m : _meshes)
            if (!m->checkIndices(_meshes, _numNaviTables, why, int(sizeof why)))
                corrupt(ar, why);
        ar.loadClose();

        // Declared after held and therefore released before it: if no scene took the group, its
        // hold on the meshes goes first and Held then drops the last references.
        eRef<eGroup> group = new eGroup(eString("#theNaviWorld"), nullptr);
        group->setUpdatable(false);
        group->setVisible(false);
        for (eNaviMesh* m : _meshes)
            m->attachTo(group, -1);
        // Without a scene nothing holds the meshes: they go with the group.
        if (eScene* scene = eScene::current())
        {
            group->attachTo(scene, -1);
            kept = _meshes;
        }
    }
    _meshes = kept;
}

void eNaviWorld::loadCache(const eString& path)
{
    eArchive ar;
    ar.load(path.c_str());
    loadOpened(ar);
}

void eNaviWorld::loadCacheFromMemory(const void* data, size_t size, const char* name)
{
    eArchive ar;
    ar.loadFromMemory(data, size, name);
    loadOpened(ar);
}

// Clamps each point with the current settings and files it under the mesh it lands on, so the
// meshes must be loaded before. A point that reaches no mesh is filed nowhere; the clamped
// position itself is not kept.
void eNaviWorld::findNaviPoints()
{
    eScene* scene = eScene::current();
    if (!scene)
        return;
    eArray<eNode*> nodes;
    collectNodesByNameStartsWith(nodes, scene, eString("NaviPoint"), &eNaviPoint::_TypeInfo);
    for (eNode* n : nodes)
    {
        if (!n->name.startsWith("NaviPoint"))
            continue;
        ePoint3 out;
        const eNaviInfo info = moveToBoundary(out, static_cast<eTransform*>(n)->getPos(), false, false);
        if (info._mesh)
            info._mesh->_naviPoints.add(static_cast<eNaviPoint*>(n));
    }
}

void theNaviWorld_genData(bool useCache, bool flag, eString levelPath)
{
    theNaviWorld.genData(useCache, flag, levelPath);
}

// Drops the mesh pointers without releasing them, as the list holds no references. The table count
// and the passage settings are left as they are.
void eNaviWorld::clearData()
{
    _numInvertedTris = 0;
    _meshes.empty();
    // The hero's place names a mesh that is gone now; a new mesh at the same
    // address must not match it.
    eFlockEx::_HeroNaviInfo = eNaviInfo();
}

void eNaviWorld::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (eApplication::_Current)
        eApplication::_Current->addPostUpdateCallback(this);
}

// Takes back what begin set up: the callback, then the level's data, then the gadget's own state.
// The application is tested both times because there may be none.
void eNaviWorld::end(Actor* a, State* s)
{
    if (eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    clearData();
    Gadget::end(a, s);
}

// Forgets what scripts opened or closed; the loaded meshes stay.
void eNaviWorld::restart()
{
    setDefaultNaviTableSettings();
}

// ---------------------------------------------------------------------------
// Settings

void eNaviWorld::setDefaultNaviTableSettings()
{
    // -1 means that no passage has been set: getGraphId then goes by the caller's bits, and
    // getPassage reports everything closed. With these defaults a waypoint query uses id 0, or 1
    // when slim, and a clamp uses 6, or 7 when slim, before masking by the table count.
    _currentNaviTable = -1;
    _genWaypointBits = 0;
    _moveToBoundaryBits = 6;
}

// The first call, even one that closes a passage, leaves the unset state; from then on the stored
// bits alone choose the table and the slim argument of the queries no longer counts, until
// restart. Example: from -1, opening 1 gives 2, then opening 0 gives 3, then closing 1 gives 1.
void eNaviWorld::setPassage(int idx, bool open)
{
    if (_currentNaviTable < 0)
        _currentNaviTable = 0;
    // An index outside 0..31 yields no bit, which avoids an undefined shift and leaves the open
    // passages unchanged.
    const unsigned bit = idx >= 0 && idx < 32 ? 1u << idx : 0u;
    if (open)
        _currentNaviTable = int(unsigned(_currentNaviTable) | bit);
    else
        _currentNaviTable = int(unsigned(_currentNaviTable) & ~bit);
    logStream() << "theNaviWorld.setPassage(" << idx << ", " << open << "), _currentNaviTable=" << _currentNaviTable
                << "\n"
                << std::flush;
    // Reports passages for which the loaded tables have no variant. With 4 tables the mask is 3:
    // index 1 (bit 2) passes, index 2 (bit 4) prints the message.
    if ((bit & unsigned(_numNaviTables - 1)) == 0)
    {
        char line[120];
        std::snprintf(line, sizeof line, "setPassage: idx out of range (idx = %i, _numNaviTables = %i).\n", idx,
                      _numNaviTables);
        logStream() << ered << line;
    }
}

bool eNaviWorld::getPassage(int idx) const
{
    // Needed because -1 has every bit set and would otherwise read as all passages open.
    if (_currentNaviTable < 0)
        return false;
    return idx >= 0 && idx < 32 && (unsigned(_currentNaviTable) & (1u << idx)) != 0;
}

// Replaces the bits used for clamping. They matter while no passage has been set, since getGraphId
// ignores them afterwards.
void eNaviWorld::setMoveToBoundaryBitsBC(int bits)
{
    _moveToBoundaryBits = bits;
    logStream() << egreen << "setMoveToBoundaryBitsBC( " << bits << " )\n";
}

void eNaviWorld::setGenWaypointBitsBC(int bits)
{
    _genWaypointBits = bits;
    logStream() << egreen << "setGenWaypointBitsBC( " << bits << " )\n";
}

// Chooses a table: the passage bits if any call has set them, otherwise the union of the two
// arguments, cut down to the number of tables. Example: a = 1 and b = 6 give 7, which 4 tables
// reduce to 3 and a single table to 0; with passage bits at 2 the result is 2 whatever a and b
// are.
int eNaviWorld::getGraphId(unsigned a, unsigned b)
{
    const unsigned set = theNaviWorld._currentNaviTable >= 0 ? unsigned(theNaviWorld._currentNaviTable) : a | b;
    return int(set & unsigned(theNaviWorld._numNaviTables - 1));
}

int eNaviWorld::getMoveToBoundaryGraphId(bool slim)
{
    return getGraphId(slim, unsigned(theNaviWorld._moveToBoundaryBits));
}

// ---------------------------------------------------------------------------
// Geometry

ePlane eNaviWorld::getPlane(const eNaviTri& t, const e3fXArray* vertices)
{
    ePlane pl;
    ePlane_create(pl, vertices->items[t.ia[0]], vertices->items[t.ia[1]], vertices->items[t.ia[2]]);
    return pl;
}

ePoint3 eNaviWorld::getCenterPt(const eNaviTri& t, const e3fXArray* vertices)
{
    return (vertices->items[t.ia[0]] + vertices->items[t.ia[1]] + vertices->items[t.ia[2]]) * 0.33333334f;
}

// ---------------------------------------------------------------------------
// Clamping onto all meshes

eNaviInfo eNaviWorld::moveToBoundary(ePoint3& out, ePoint3 p, bool slim, bool nearestOnEdge)
{
    // p is a copy, so a caller may pass the same variable for the point and for out.
    return moveToBoundaryS(out, p, getGraphId(slim, unsigned(theNaviWorld._moveToBoundaryBits)), nearestOnEdge);
}

namespace
{
// Runs one search on each mesh and keeps the best-scoring hit. search returns a triangle index and
// fills c, or returns a negative number for a miss. The score also takes in the triangle's surface
// type, so the nearest hit need not win. Without a hit, out is p and the result names no mesh.
template <class Search>
eNaviInfo clampAll(const eArray<eNaviMesh*>& meshes, ePoint3& out, const ePoint3& p, Search search)
{
    eMoveToBoundaryScore best;
    ePoint3 bestPt = p;
    eNaviInfo result;
    for (eNaviMesh* m : meshes)
    {
        // A mesh with an empty mask takes no part in clamping, whatever its distance.
        if (m->_bitMask == 0)
            continue;
        ePoint3 c;
        const int t = search(m, c);
        if (t < 0)
            continue;
        const eMoveToBoundaryScore s(c, p, m->_tris[t].surfaceType);
        if (s.isBetterThan(best))
        {
            best = s;
            bestPt = c;
            result._mesh = m;
            result._triId = t;
        }
    }
    // Written after the loop because out may be the same variable as p, which the searches and
    // scores still read.
    out = bestPt;
    return result;
}
} // namespace

eNaviInfo eNaviWorld::moveToBoundaryLogS(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge)
{
    return clampAll(_meshes, out, p,
                    [&](eNaviMesh* m, ePoint3& c) { return m->moveToBoundaryLog(c, p, graphId, nearestOnEdge); });
}

eNaviInfo eNaviWorld::moveToBoundaryLinS(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge)
{
    return clampAll(_meshes, out, p,
                    [&](eNaviMesh* m, ePoint3& c) { return m->moveToBoundaryLin(c, p, graphId, nearestOnEdge); });
}

// Tries the fast search on all meshes, and the linear one only if none of them answered. One hit
// is enough: a mesh that the fast search missed is then not tried again. A failed first pass
// leaves out equal to p, so the second pass starts from the same point.
eNaviInfo eNaviWorld::moveToBoundaryS(ePoint3& out, const ePoint3& p, int graphId, bool nearestOnEdge)
{
    eNaviInfo r = moveToBoundaryLogS(out, p, graphId, nearestOnEdge);
    // With no meshes the linear pass could find nothing either, and the notice would be
    // misleading.
    if (r._mesh || _meshes.count == 0)
        return r;
    if (g_naviOnce.worldLinear)
    {
        g_naviOnce.worldLinear = false;
        logStream() << "E_ONCE: NW::moveToBoundaryS(): point outside tree - using linear version (in @ " << p << ").\n";
    }
    return moveToBoundaryLinS(out, p, graphId, nearestOnEdge);
}

// ---------------------------------------------------------------------------
// Paths

namespace
{
// A side of the funnel: a line of the x-y plane through the start.
struct Side
{
    // These zeros make eval return 0 for every point, so a side without a direction excludes
    // nothing.
    float nx = 0.0f, ny = 0.0f, d = 0.0f;

    Side() = default;
    Side(float x, float y, const ePoint3& through)
    {
        const float len = std::sqrt(x * x + y * y);
        // A corner practically on top of the start gives no usable direction; the side then keeps
        // its zeros.
        if (len > 0.001f)
        {
            nx = x / len;
            ny = y / len;
            d = -(nx * through.x + ny * through.y);
        }
    }
    // The normal has unit length, so this is a signed distance in the x-y plane, and positive
    // means inside the funnel.
    float eval(const ePoint3& p) const { return nx * p.x + ny * p.y + d; }
};

// Example: S = (0, 0) and R = (4, 0) give the normal (0, 1), so (2, 1) evaluates to 1, inside, and
// (2, -1) to -1, outside. leftSide mirrors this.
Side rightSide(const ePoint3& S, const ePoint3& R)
{
    return Side(S.y - R.y, R.x - S.x, S);
}

Side leftSide(const ePoint3& S, const ePoint3& L)
{
    return Side(L.y - S.y, S.x - L.x, S);
}
} // namespace

// Finds the next point to head for by walking the table's hops from start to goal while narrowing
// a funnel seen from S. It returns true when out is a stop on the way. False means either that pos
// is the clamped goal, to be reached in a straight line, or that no route was found and pos is
// still S; isReachable tells the two apart.
bool eNaviWorld::genWaypointS(eWaypoint& out, const ePoint3& from, const ePoint3& to, bool slim)
{
    const int g = getGraphId(slim, unsigned(theNaviWorld._genWaypointBits));
    ePoint3 S, G;
    // Both ends are clamped with a fixed id whatever passages are set; the settings affect the
    // table lookup. isReachable clamps the same way, so both work on the same triangles.
    const eNaviInfo a = moveToBoundaryS(S, from, 7, false);
    const eNaviInfo b = moveToBoundaryS(G, to, 7, false);
    out.jump = WAYPOINT_WALK;
    out.pos = S;
    if (!a._mesh || !b._mesh)
        return false;
    eNaviMesh* m = a._mesh;
    // Numbers the goal across all meshes: triangle 5 of a mesh whose first node is 100 is column
    // 105.
    const int dest = b._mesh->_firstNode + b._triId;
    const uint8_t* T = m->_naviTables[g];
    const int W = m->_tableWidth;
    const int P = m->_portals.count;
    if (!T || dest >= W)
        return false;
    const int triA = a._triId;
    int cur = triA, funnelStart = triA;
    Side right, left;
    ePoint3 rightCorner = S, leftCorner = S;
    int prevRight = -1;
    // A sound table reaches the goal in fewer steps than the mesh has
    // triangles; a damaged one may cycle.
    int steps = 0;
    while (m->_firstNode + cur != dest)
    {
        if (steps > m->_numTris)
            return false;
        // A hop of 0 to 2 is an edge to cross, the next P values are portals, anything above is a
        // spring, and 255 means no way. With P = 4, hop 1 is edge 1, hop 5 is portal 2 and hop 8
        // is spring 1.
        const int h = T[size_t(cur) * size_t(W) + size_t(dest)];
        if (h == 255)
            return false;
        if (h >= 3 + P)
        {
            const eNaviSpring& s = m->_springs[h - 3 - P];
            // A spring may be taken if the two meshes share a bit of their masks. Otherwise the
            // query ends with the agent staying at S.
            if (m->_bitMask & _meshes[s._toMesh]->_bitMask)
            {
                out.pos = s._fromPt;
                out.jump = eWaypointJump(s._jump);
                out.target = s._toPt;
                return true;
            }
            return false;
        }
        const eNaviTri& t = m->_tris[cur];
        const int e = h < 3 ? h : m->_portals[h - 3]._fromEdge;
        // The edge's first vertex counts as the right-hand corner when leaving the triangle, which
        // holds for triangles wound counter-clockwise seen from above.
        const ePoint3& R = m->vertex(t.ia[e]);
        const ePoint3& L = m->vertex(t.ia[(e + 1) % 3]);
        if (cur == funnelStart)
        {
            right = rightSide(S, R);
            left = leftSide(S, L);
            rightCorner = R;
            leftCorner = L;
        }
        else if (t.ia[e] == prevRight)
        {
            // The right corner is the one of the previous crossing, so the left one has moved. It
            // narrows the funnel if it lies inside; a corner that would widen it is ignored.
            if (left.eval(L) > -0.001f)
            {
                left = leftSide(S, L);
                leftCorner = L;
                // The new left side has passed the right corner, so the path has to bend there.
                // Example: S = (0, 0), right corner (4, -1), left corner (4, 1), new left corner
                // (6, -3): the right corner evaluates to about -0.89 and becomes the waypoint.
                if (left.eval(rightCorner) < 0.0f)
                {
                    if ((rightCorner - S).length() >= 1.0f)
                    {
                        out.pos = rightCorner;
                        return true;
                    }
                    // The corner is less than 1 away, too near to be a useful stop, so the funnel
                    // starts afresh at this triangle. No step is counted, yet this cannot loop:
                    // the next pass takes the branch for funnelStart and moves on.
                    funnelStart = cur;
                    continue;
                }
            }
        }
        else if (right.eval(R) > -0.001f)
        {
            right = rightSide(S, R);
            rightCorner = R;
            // The mirror case: the right side has swung past the left corner, and the path bends
            // there.
            if (right.eval(leftCorner) < 0.0f)
            {
                if ((leftCorner - S).length() >= 1.0f)
                {
                    out.pos = leftCorner;
                    return true;
                }
                funnelStart = cur;
                continue;
            }
        }
        prevRight = t.ia[e];
        if (h < 3)
        {
            cur = t.at[h];
            ++steps;
            continue;
        }
        // A portal ends the walk on this mesh, so the aim is the middle of its edge. If that lies
        // more than 0.1 outside the funnel, the corner in the way comes first. The jump is added
        // when the meshes share a mask bit; without one the waypoint is a plain walk to the edge.
        const ePoint3 M = (R + L) * 0.5f;
        if (right.eval(M) < -0.1f)
            out.pos = rightCorner;
        else if (left.eval(M) < -0.1f)
            out.pos = leftCorner;
        else
        {
            out.pos = M;
            const eNaviPortal& p = m->_portals[h - 3];
            eNaviMesh* to = _meshes[p._toMesh];
            if (m->_bitMask & to->_bitMask)
            {
                out.target = to->getEdgeMiddlePt(p._toTri, p._toEdge);
                out.jump = WAYPOINT_JUMP;
            }
        }
        return true;
    }
    // Start and goal lie in the same triangle: no funnel was built, and the straight line is the
    // last leg.
    if (cur == triA)
    {
        out.pos = G;
        return false;
    }
    // The goal's triangle is reached, but the goal may still be hidden behind a corner of the
    // funnel, which then becomes the next stop.
    if (right.eval(G) < 0.0f)
    {
        out.pos = rightCorner;
        return true;
    }
    if (left.eval(G) < 0.0f)
    {
        out.pos = leftCorner;
        return true;
    }
    out.pos = G;
    return false;
}

// Answers from a single table entry, without walking the route: the first hop is 255 exactly when
// the table knows no way. Two points in the same triangle are reachable without a table.
bool eNaviWorld::isReachable(const ePoint3& from, const ePoint3& to, bool slim)
{
    const int g = getGraphId(slim, unsigned(theNaviWorld._genWaypointBits));
    ePoint3 S, G;
    const eNaviInfo a = moveToBoundaryS(S, from, 7, false);
    const eNaviInfo b = moveToBoundaryS(G, to, 7, false);
    // Off the meshes nothing is reachable (the waypoint query stays put too).
    if (!a._mesh || !b._mesh)
        return false;
    const int dest = b._mesh->_firstNode + b._triId;
    if (a._mesh->_firstNode + a._triId == dest)
        return true;
    const uint8_t* T = a._mesh->_naviTables[g];
    if (!T || dest >= a._mesh->_tableWidth)
        return false;
    return T[size_t(a._triId) * size_t(a._mesh->_tableWidth) + size_t(dest)] != 255;
}

// Tests how far p is from its clamped point: less than 16 in height (90 when wide) and less than
// 400 sideways. A point 20 above the mesh is on ground only when wide. The mesh and triangle are
// returned even if the test fails, so callers must look at onGround.
eNaviInfo eNaviWorld::testGround(bool& onGround, const ePoint3& p, bool wide)
{
    ePoint3 q;
    const eNaviInfo r = moveToBoundary(q, p, true, false);
    if (!r._mesh)
    {
        onGround = false;
        return eNaviInfo();
    }
    float dz = std::fabs(q.z - p.z);
    // Height does not count over water, so any depth or height above it passes.
    if (r._mesh->_tris[r._triId].surfaceType == NAVI_SURFACE_WATER)
        dz = 0.0f;
    const float dx = q.x - p.x, dy = q.y - p.y;
    const float dxy = std::sqrt(dx * dx + dy * dy);
    onGround = dz < (wide ? 90.0f : 16.0f) && dxy < 400.0f;
    return r;
}

// ---------------------------------------------------------------------------
// Registration

unsigned int navimeshRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    theStaticPool.registerGadget("theNaviWorld", &theNaviWorld);
    return eNaviWorld::_TypeInfo.UID + eNaviMesh::_TypeInfo.UID;
}

// Connects other parts of the game to theNaviWorld through function hooks, all with slim off. The
// clamp hook drops the mesh information; off the meshes its out is simply p.
void installNaviWorld()
{
    // The riding game's autonomous agents walk the generated or loaded meshes.
    eAutonomusAgentManager::_Hooks.moveToBoundary = [](ePoint3& out, const ePoint3& p) {
        theNaviWorld.moveToBoundary(out, p, false, false);
    };
    eAutonomusAgentManager::_Hooks.isReachable = [](const ePoint3& from, const ePoint3& to) {
        return theNaviWorld.isReachable(from, to, false);
    };
    thePackageHooks.navimeshRegistration = [] { navimeshRegistration(); };
    eDod2Gamelet::_Hooks.genNaviData = [](bool listLevel, const eString& name) {
        theNaviWorld_genData(listLevel, false, name);
    };
}
