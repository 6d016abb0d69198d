// The character query's set-up, visit and edge bookkeeping; the triangle
// tests are in TavikIA_tri.cpp, the cylinders and spheres in
// TavikIA_shapes.cpp and the responses in TavikIA_response.cpp.
#include "game/physics/TavikIA.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/DebugState.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/Matrix.h"
#include "game/physics/HShape.h"
#include "engine/render/Material.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

const float SLOPE_LIMIT_FOR_SWAMP_FLOOR = std::cos(65.0f * float(M_PI) / 180.0f);
// About -0.866. The dot product of two unit vectors falls below this when they are more than 150
// degrees apart, which is how computeResponse tells that a push opposes the escape direction.
const float LOCK_ANGLE_THRESHOLD = -std::cos(30.0f * float(M_PI) / 180.0f);
const float SLOPE_LIMIT_MIN_NORMAL_Z = std::cos(35.0f * float(M_PI) / 180.0f);

eTavikIA::Hooks eTavikIA::_Hooks;
// These tables are static, so beginIsect on any instance clears the flags here and closeIsect on
// any instance overwrites the sorted list. Read one query's edges and responses before another
// query begins.
eEdge eTavikIA::_wallEdge[WALL_EDGES];
eEdge eTavikIA::_actorEdge[ACTOR_EDGES];
eEdge eTavikIA::_sortedEdge[SORTED_EDGES];
int eTavikIA::_InstanceCount = 0;
bool eTavikIA::_WarnDestroyableSphere = true;
// A static because the comparison functions take no context argument. setPosition must have stored
// the current position here before closeIsect sorts.
ePoint3 eEdge::centerCompare(0.0f);

// ---------------------------------------------------------------------------
// eEdge

void eEdge::computeProjection(const ePoint3& c)
{
    const ePoint3 d(b.x - a.x, b.y - a.y, 0.0f);
    const float L = d.length();
    // A vertical or nearly vertical edge has no usable horizontal direction, and the division by L
    // below would blow up.
    if (L < 0.001f)
    {
        t = 0.0f;
        projInside = 0;
        return;
    }
    const ePoint3 ca(c.x - a.x, c.y - a.y, 0.0f);
    // The parameter t is not clamped. With a = (0,0) and b = (10,0), c = (5,3) gives t = 0.5 and
    // the point (5,0), inside; c = (12,3) gives t = 1.2, outside, with the point still on the
    // extended line.
    t = ((ca % d) / L) / L;
    projX = a.x + t * (b.x - a.x);
    projY = a.y + t * (b.y - a.y);
    projInside = t >= 0.0f && t <= 1.0f;
}

namespace {
// The unit normal of the edge's horizontal line (left as it is when zero).
ePoint3 lineNormal(const eEdge& e)
{
    return ePoint3(e.b.y - e.a.y, -(e.b.x - e.a.x), 0.0f).normalize();
}
} // namespace

// Measures to the infinite line, not to the segment, and the sign depends on the order of a and b.
// For a = (0,0), b = (10,0) the normal is (0,-1), so c = (5,3) gives +3; swapping the ends gives
// -3. Callers that need a length take the absolute value.
float eEdge::distance(const ePoint3& c) const
{
    const ePoint3 n = lineNormal(*this);
    return n.x * (a.x - c.x) + n.y * (a.y - c.y);
}

ePoint3 eEdge::getNormal(const ePoint3& c) const
{
    const ePoint3 n = lineNormal(*this);
    // Any point of the edge's line would serve to tell the side, so the stored projection need not
    // belong to this same c. A centre exactly on the line gets the unflipped normal.
    if (n.x * (c.x - projX) + n.y * (c.y - projY) > 0.0f)
        return -n;
    return n;
}

// Returns a positive value when e1 belongs after e2. The distances are compared without their
// sign, so the order of an edge's end points does not affect its rank.
int eEdge::compare(const eEdge& e1, const eEdge& e2)
{
    if (!e1.inUse())
        return e2.inUse() ? 1 : 0;
    if (!e2.inUse())
        return -1;
    const float d1 = std::fabs(e1.distance(centerCompare)), d2 = std::fabs(e2.distance(centerCompare));
    if (d1 == d2)
        return 0;
    return d1 < d2 ? 1 : -1;
}

int eEdge::compare(const void* e1, const void* e2)
{
    return compare(*static_cast<const eEdge*>(e1), *static_cast<const eEdge*>(e2));
}

void eTavikIA_sortEdges(eEdge* edges, int count)
{
    if (count <= 1)
        return;
    if (count > eTavikIA::SORTED_EDGES)
    {
        // Longer lists than the query makes: the same order, compared in place.
        for (int i = 1; i < count; ++i)
        {
            const eEdge e = edges[i];
            int j = i;
            // The strict comparison stops at an equal edge, which keeps the sort stable.
            while (j > 0 && eEdge::compare(edges[j - 1], e) > 0)
            {
                edges[j] = edges[j - 1];
                --j;
            }
            edges[j] = e;
        }
        return;
    }
    // Each edge's key is measured once; an insertion sort of the keys is
    // stable (equal edges keep their order) and allocates nothing.
    struct Key
    {
        float distance;
        int inUse;
        int index;
    };
    // The fixed size is why longer lists took the branch above. An edge not in use gets distance
    // 0, which is never compared because the inUse test decides first.
    Key keys[eTavikIA::SORTED_EDGES];
    for (int i = 0; i < count; ++i)
        keys[i] = Key{edges[i].inUse() ? std::fabs(edges[i].distance(eEdge::centerCompare)) : 0.0f,
                      edges[i].inUse() ? 1 : 0, i};
    // Must agree with eEdge::compare, or the two branches would order edges differently. Distances
    // 5, 20, 5 come out as 20, then the first 5, then the second.
    auto after = [](const Key& a, const Key& b) {
        if (a.inUse != b.inUse)
            return b.inUse != 0; // edges not in use go last
        return a.inUse && a.distance < b.distance;
    };
    for (int i = 1; i < count; ++i)
    {
        const Key k = keys[i];
        int j = i;
        while (j > 0 && after(keys[j - 1], k))
        {
            keys[j] = keys[j - 1];
            --j;
        }
        keys[j] = k;
    }
    // The edges are gathered into a second array because writing them straight back would
    // overwrite entries that later keys still refer to.
    eEdge sorted[eTavikIA::SORTED_EDGES];
    for (int i = 0; i < count; ++i)
        sorted[i] = edges[keys[i].index];
    for (int i = 0; i < count; ++i)
        edges[i] = sorted[i];
}

// ---------------------------------------------------------------------------
// Construction and set-up

eTavikIA::eTavikIA()
    : _localTraceBox(ePoint3(0.0f), ePoint3(0.0f)), _localShapeBox(ePoint3(0.0f), ePoint3(0.0f)),
      _meshToWorld(eCtorIDENTITY), _worldShapeBox(ePoint3(0.0f), ePoint3(0.0f)),
      _worldTraceBox(ePoint3(0.0f), ePoint3(0.0f)), _worldBox(ePoint3(0.0f), ePoint3(0.0f)),
      _traceTop(0.0f, 0.0f, 200.0f), _traceBottom(0.0f, 0.0f, -100.0f), _shape(nullptr), _position(0.0f),
      _traceEnabled(1), _shapeEnabled(1), _skipSteepEdges(1), _actorMeshesOnly(0), _insideActor(0),
      _insideForest(0), _skipWater(0), _ceilFound(0), _middleFound(0), _groundFound(0), _ceilPoint(0.0f),
      _middlePoint(0.0f), _groundPoint(0.0f), _groundNormal(0.0f, 0.0f, 1.0f), _ceilNormal(0.0f),
      _waterPoint(0.0f), _waterDetectEnd(0.0f), _waterDetectStart(0.0f), _sliceEdgeCount{0, 0, 0}, _edgeCount(0),
      _sliceEdgeBase(0), _sliceEdgeCurrent(0), _acuteEdges(0), _acuteLowerCone(0), _acuteUpperCone(0), _locked(0),
      _lockedLowerCone(0), _lockedUpperCone(0), _lockEdge(-1), _lockResetEnabled(0), _actorEdgeCount(0),
      _shapeTriCount(0), _traceTriCount(0), _currentSlice(0), _response(0.0f), _groundResponse(0.0f),
      _ceilResponse(0.0f), _groundOwner(nullptr), _enemyKiller(nullptr), _groundProp(nullptr),
      _groundType(TYPE_NONE), _ceilType(TYPE_NONE), _solid(1), _snapDown(1), _losCache(-1), _actor(nullptr),
      _box(nullptr), _checkerMesh(nullptr), _destroy(0)
{
    for (ePoint3& n : _edgeNormals)
        n = ePoint3(0.0f);
    setNoCollideMask(32);
    ++_InstanceCount;
}

eTavikIA::~eTavikIA()
{
    --_InstanceCount;
}

namespace {
// Searches depth first and returns the first shape met, the node itself included, so with several
// shapes under an actor the order of the children decides.
eHShape* findShape(eNode* node)
{
    if (node->instanceOf(&eHShape::_TypeInfo))
        return static_cast<eHShape*>(node);
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return nullptr;
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->children.count; ++i)
        if (eNode* c = g->children[i])
            if (eHShape* s = findShape(c))
                return s;
    return nullptr;
}
} // namespace

// A null actor is accepted: the query then has no shape and no enemy killer, and getHShapeBox
// falls back to a single point.
void eTavikIA::initialize(Actor* actor, bool skipWater, bool skipHurtObject)
{
    _actor = actor;
    _enemyKiller = actor && _Hooks.enemyKillerOf ? _Hooks.enemyKillerOf(actor) : nullptr;
    eHShape* shape = nullptr;
    if (actor)
        for (int i = 0; i < actor->children.count && !shape; ++i)
            if (eNode* c = actor->children[i])
                shape = findShape(c);
    setShape(shape, -100.0f, 200.0f);
    setNotifier(actor);
    _groundNormal = ePoint3(0.0f, 0.0f, 1.0f);
    _skipWater = skipWater;
    if (skipHurtObject)
    {
        // Both masks are changed, so the material is left out of the shape test and of the
        // vertical trace alike.
        _materials.setIfCheckMaterial(int(eMaterialService::HURT_OBJECT), false);
        _materials.setIfTraceMaterial(int(eMaterialService::HURT_OBJECT), false);
    }
    _lockEdge = -1;
    _lockResetEnabled = 0;
}

void eTavikIA::setShape(eHShape* shape, float bottom, float top)
{
    _traceBottom = ePoint3(0.0f, 0.0f, bottom);
    _traceTop = ePoint3(0.0f, 0.0f, top);
    _shape = shape;
}

void eTavikIA::setWaterDetect(float start, float end)
{
    _waterDetectStart = start;
    _waterDetectEnd = end;
}

// Call before beginIsect, which builds the world boxes from this position. The sort centre is
// updated here too, so the two cannot drift apart.
void eTavikIA::setPosition(const ePoint3& p)
{
    _position = p;
    eEdge::centerCompare = p;
}

bool eTavikIA::jumpAttacking() const
{
    // An unset hook or a missing killer counts as not attacking.
    return _enemyKiller && _Hooks.isJumpAttacking && _Hooks.isJumpAttacking(_enemyKiller);
}

bool eTavikIA::attacking() const
{
    return _enemyKiller && _Hooks.isAttacking && _Hooks.isAttacking(_enemyKiller);
}

// ---------------------------------------------------------------------------
// Boxes

eBox3 eTavikIA::getTraceBox() const
{
    const ePoint3& p = _position;
    // A thin column 0.2 wide around the position. With the extents set by initialize and p.z = 50
    // it runs from z = -50 to z = 250.
    return eBox3(ePoint3(p.x - 0.1f, p.y - 0.1f, p.z + _traceBottom.z),
                 ePoint3(p.x + 0.1f, p.y + 0.1f, p.z + _traceTop.z));
}

eBox3 eTavikIA::getHShapeBox()
{
    if (!_shape)
        return eBox3(_position, _position);
    // The bound is refreshed on demand; clearing the flag keeps later calls from recomputing it
    // until the shape is marked dirty again.
    if (_shape->flags & eNode::BOX_DIRTY)
    {
        _shape->recomputeBoxBound();
        _shape->flags &= ~eNode::BOX_DIRTY;
    }
    const eBox3& b = _shape->getBoxBound();
    // The bound is only shifted by the position, with no rotation applied.
    return eBox3(b.min + _position, b.max + _position);
}

// Only the vertical extent is widened to take in the trace. Ground well below the shape is
// therefore still visited, while the horizontal reach stays that of the shape.
eBox3 eTavikIA::getBox()
{
    eBox3 box = getHShapeBox();
    const eBox3 trace = getTraceBox();
    if (trace.min.z < box.min.z)
        box.min.z = trace.min.z;
    if (trace.max.z > box.max.z)
        box.max.z = trace.max.z;
    return box;
}

// Brings the world boxes stored by beginIsect into the space of the object being visited, so
// beginIsect must have run first.
void eTavikIA::localizeShapeBound()
{
    eMatrix4 m;
    objectTransform.toInverseMatrix4(m);
    m.xform43(localBox, _worldBox);
    m.xform43(_localShapeBox, _worldShapeBox);
    m.xform43(_localTraceBox, _worldTraceBox);
}

// ---------------------------------------------------------------------------
// One query

void eTavikIA::beginIsect()
{
    _insideActor = _insideForest = 0;
    // The old list of enemies goes before the visit starts, since processActor fills it again.
    if (_enemyKiller && _Hooks.releaseEnemies)
        _Hooks.releaseEnemies(_enemyKiller);
    _traceTriCount = 0;
    // The found points themselves keep their old values; these flags say whether they are valid.
    _ceilFound = _middleFound = _groundFound = 0;
    _shapeTriCount = 0;
    _acuteEdges = _acuteLowerCone = _acuteUpperCone = _locked = _lockedLowerCone = _lockedUpperCone = 0;
    _groundOwner = nullptr;
    _groundProp = nullptr;
    _materials.clearMaterials();
    _groundType = _ceilType = TYPE_NONE;
    _groundNormal = ePoint3(0.0f, 0.0f, 1.0f);
    _sliceEdgeCount[0] = _sliceEdgeCount[1] = _sliceEdgeCount[2] = 0;
    _actorEdgeCount = 0;
    // Clearing the flag is enough to empty an entry, because closeIsect copies only edges in use.
    for (eEdge& e : _wallEdge)
        e.flags &= ~eEdge::IN_USE;
    for (eEdge& e : _actorEdge)
        e.flags &= ~eEdge::IN_USE;
    _worldBox = getBox();
    _worldTraceBox = getTraceBox();
    _worldShapeBox = getHShapeBox();
    _solid = 1;
}

int eTavikIA::iterateColliders(eALBox* box)
{
    ++g_collisionDebug.shapeIterateColliders;
    // The box is remembered only while its colliders are visited and is null outside this call.
    _box = box;
    const int r = eIsectAction::iterateColliders(box);
    _box = nullptr;
    return r;
}

void eTavikIA::closeIsect(int)
{
    if (_traceEnabled)
    {
        // The traced points are held relative to the position until here and become world points
        // now. Calling closeIsect twice for one query would add the position twice.
        if (_ceilFound)
            _ceilPoint += _position;
        if (_middleFound)
            _middlePoint += _position;
        if (_groundFound)
            _groundPoint += _position;
    }
    _response = ePoint3(0.0f);
    _edgeCount = 0;
    // Each index takes the actor edge before the wall edge, which fixes the order of ties in the
    // stable sort. At most 96 + 16 = 112 edges are copied, exactly the size of the sorted table.
    for (int i = 0; i < WALL_EDGES; ++i)
    {
        if (i < ACTOR_EDGES && _actorEdge[i].inUse())
            _sortedEdge[_edgeCount++] = _actorEdge[i];
        if (_wallEdge[i].inUse())
            _sortedEdge[_edgeCount++] = _wallEdge[i];
    }
    eTavikIA_sortEdges(_sortedEdge, _edgeCount);
}

// ---------------------------------------------------------------------------
// Visiting

int eTavikIA::processMesh(eTriMesh* mesh)
{
    if (mesh == _checkerMesh)
        return processNode(mesh);
    return eIsectAction::processMesh(mesh);
}

int eTavikIA::isectMesh(eTriMesh* mesh)
{
    if (int r = processMesh(mesh))
        return r;
    // In this mode meshes count only when reached through isectActor, which raises _insideActor.
    if (_actorMeshesOnly && !_insideActor)
        return GO_ON;
    eTransform* holder = mesh->getParentTransform();
    // A mesh without a parent transform is taken to be in world space already.
    _meshToWorld = holder ? holder->worldSRP : eSRP(eCtorIDENTITY);
    _materials.setCurrentMaterial(mesh->getMaterial());
    if (_materials.isCurrentExcludedFromBoth())
        return GO_ON;
    ++g_collisionDebug.shapeMeshTests;
    // During a jump attack a destroyable mesh is tested as not solid. The flag goes back to 1
    // after the test so that the next mesh is not affected.
    if ((_materials.currentWord() & eMaterialService::DESTROYABLE) && jumpAttacking())
        _solid = 0;
    const int r = eIsectAction::isectMesh(mesh);
    if (contact)
        _materials.enableCurrMatFlag(eMaterialService::TOUCHED);
    _solid = 1;
    return r;
}

int eTavikIA::isectMeshChecker(eCollisionMesh* c)
{
    if (!c->mesh)
        return GO_ON;
    _solid = c->heroResponse ? 1 : 0;
    // processMesh compares against this pointer, so it must be set before isectMesh and cleared
    // after it; otherwise a later ordinary visit to the same mesh would take the gadget's route.
    _checkerMesh = c->mesh;
    isectMesh(c->mesh);
    _checkerMesh = nullptr;
    if (contact)
        tellChecker(c);
    // Needed even though isectMesh restores the flag, because isectMesh can return early and leave
    // the gadget's value in place.
    _solid = 1;
    return GO_ON;
}

void eTavikIA::tellChecker(eCollision* c)
{
    // The hero pointer is passed only when the notifier really is an Actor; otherwise the gadget
    // is told of the collision with null.
    Actor* hero = notifier && notifier->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(notifier) : nullptr;
    c->setIsHeroCollision(1, hero);
}

int eTavikIA::isectActor(ePivot* actor)
{
    // The old value is restored instead of 0, so a nested actor does not end the outer actor's
    // state when it returns.
    const unsigned char saved = _insideActor;
    _insideActor = 1;
    const int r = eIsectAction::isectActor(actor);
    _insideActor = saved;
    return r;
}

int eTavikIA::isectForest(eForest* forest)
{
    const unsigned char saved = _insideForest;
    _insideForest = 1;
    const int r = eIsectAction::isectForest(forest);
    _insideForest = saved;
    return r;
}

int eTavikIA::processActor(ePivot* actor)
{
    // An actor the base turns down with a nonzero result is not added to the killer's list.
    if (int r = eIsectAction::processActor(actor))
        return r;
    if (_enemyKiller && _Hooks.addEnemy && actor->instanceOf(&Actor::_TypeInfo))
        _Hooks.addEnemy(_enemyKiller, static_cast<Actor*>(actor));
    return GO_ON;
}
