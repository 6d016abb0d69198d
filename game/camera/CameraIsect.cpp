/*
 * Collects the collision triangles, spheres and cylinders that lie between the eye and the target,
 * in a form the response can measure. recomputeClipPlanes has to run before a query, because
 * processTri cuts triangles by the planes it leaves in the members and responseSphere measures
 * from the same eye and axes. processMesh fixes the mesh's placement; processTri then clips its
 * triangles, files them left or right and merges the planes they touched into one mask. Spheres
 * and cylinders yield no polygons: both end in responseSphere, which adds to two running
 * deflection sums.
 */
#include "game/camera/CameraIsect.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Matrix.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstring>

namespace {
const ePoint3 kUpVec(0.0f, 0.0f, 1.0f);
const char _NamesOfClipPlanes[] = "BTRLNF";
const unsigned int kWaterMaterial = 0x10000000u;
const unsigned int kNearOnly = 0x10u;

ePoint3 unit(const ePoint3& v)
{
    const float l = std::sqrt(v % v);
    return l > 0.0f ? v * (1.0f / l) : v;
}

// The order of the points picks the side the normal faces; recomputeClipPlanes orders them so that
// a distance of 0 or more means inside the wedge. Three points in a line give a zero normal.
ePlane planeOf(const ePoint3& a, const ePoint3& b, const ePoint3& c)
{
    const ePoint3 n = unit(cross(b - a, c - a));
    return ePlane(n, -(n % a));
}

eTransform* holderOf(eNode* node)
{
    return node->getParentTransform();
}
} // namespace

CameraIsectState g_cameraIsect;
bool eCameraIsectAction::_overflowReported = false;

eCameraIsectAction::eCameraIsectAction()
    : _queryBox(ePoint3(0.0f), ePoint3(0.0f)), _meshToWorld(eCtorIDENTITY)
{
    // Every overlapping collider is gathered, not just the first one met.
    visitAll = 1;
    setNoCollideMask(0x28);
    std::memset(_polys, 0, sizeof(_polys));
}

void eCameraIsectAction::resetResults()
{
    _numPolys = _numVerts = _clipMask = _numPolysInside = 0;
    _numLeftPolys = _numRightPolys = _numStraddling = 0;
    _numTris = 0;
    _yawDeflection = _pitchDeflection = 0.0f;
}

void eCameraIsectAction::recomputeClipPlanes(const ePoint3& E, const ePoint3& T, float)
{
    _target = T;
    _eye = E;
    _eyeToTarget = T - E;
    _forward = unit(_eyeToTarget);
    _side = unit(cross(kUpVec, _forward));
    _up = unit(cross(_forward, _side));
    _eyePlane = ePlane(_forward, -(_forward % E));
    _eyeTargetDistance = std::sqrt(_eyeToTarget % _eyeToTarget);
    _middlePlane = ePlane(_side, -(_side % T));
    _nearMargin = 1.0f + SPHERE_RADIUS + (_rdTuning ? 6.0f : 0.0f);

    const ePoint3 s = _side * SPHERE_RADIUS, u = _up * SPHERE_RADIUS, m = _forward * _nearMargin;
    // Top and bottom close in on the target, where they end 0.01 apart. Without this small drop Ts
    // and Tsw would be one point, and the planes built from both would have no normal.
    const ePoint3 w = kUpVec * 0.01f;
    const ePoint3 EsuP = E + s + u - m, EnsuP = E - s + u - m, EsnuP = E + s - u - m, EnsnuP = E - s - u - m;
    const ePoint3 Ts = T + s, Tns = T - s, Tsw = T + s - w, Tnsw = T - s - w;
    _clipPlanes[Bottom] = planeOf(Tsw, EsnuP, Tnsw);
    _clipPlanes[Top] = planeOf(EsuP, Ts, Tns);
    _clipPlanes[Right] = planeOf(Ts, EsuP, Tsw);
    _clipPlanes[Left] = planeOf(EnsuP, Tns, Tnsw);
    _clipPlanes[Near] = planeOf(EsnuP, EsuP, EnsnuP);
    _clipPlanes[Far] = planeOf(Ts, Tsw, Tnsw);
    const ePlane& n = _clipPlanes[Near];
    // The near plane reversed and moved 60 forward, so inside means the first 60 units past it.
    // With a margin of 30 behind the eye, the band ends 30 units ahead of the eye.
    _nearBandPlane = ePlane(n.n * -1.0f, -n.d + 60.0f);
}

bool eCameraIsectAction::clipPoly(PolyInfo& poly, const ePlane& p, unsigned int newBit)
{
    if (poly.count < 3)
    {
        poly.count = 0;
        return false;
    }
    // The input is read from a copy, the output written one slot lower, so
    // a polygon that grows by a vertex still fits the record.
    PolyVertex in[MAX_VERTS];
    const int n = poly.count;
    std::memcpy(in, poly.vertices + poly.first, sizeof(PolyVertex) * size_t(n));
    // A convex polygon gains at most one vertex per cut while its start drops one slot, so a
    // triangle from slot 9 just fits: after six cuts, at most nine vertices in slots 3 to 11. Once
    // the start is 0, the room checks guard the array.
    const int start = poly.first > 0 ? poly.first - 1 : 0;
    const int room = MAX_VERTS - start;
    int out = 0;
    for (int i = 0; i < n; ++i)
    {
        const PolyVertex& a = in[(i + n - 1) % n];
        const PolyVertex& b = in[i];
        const float da = p.distance(a.pos()), db = p.distance(b.pos());
        const bool aIn = da >= 0.0f, bIn = db >= 0.0f;
        if (aIn != bIn)
        {
            if (out >= room)
            {
                poly.count = 0;
                return false;
            }
            // Distances 3 and -1 give t = 0.75, three quarters of the way from a to b. The new
            // vertex lies on this plane and keeps the bits both ends share, since the edge between
            // them runs in those planes.
            const float t = da / (da - db);
            PolyVertex& v = poly.vertices[start + out++];
            v.x = a.x + (b.x - a.x) * t;
            v.y = a.y + (b.y - a.y) * t;
            v.z = a.z + (b.z - a.z) * t;
            v.planeMask = newBit | (a.planeMask & b.planeMask);
        }
        if (bIn)
        {
            if (out >= room)
            {
                poly.count = 0;
                return false;
            }
            poly.vertices[start + out++] = b;
        }
    }
    poly.first = start;
    poly.count = out >= 3 ? out : 0;
    return out >= 3;
}

// Cuts the gathered records themselves, so a polygon listed both left and right changes in both
// lists. One that is cut away stays listed with a count of 0, which the loops over vertices pass
// over.
void eCameraIsectAction::clipPolySetToPlane(PolyInfo** list, int n, const ePlane& p)
{
    for (int i = 0; i < n; ++i)
        clipPoly(list ? *list[i] : _polys[i], p, 0u);
}

float eCameraIsectAction::findMinDistToPlane(PolyInfo** list, int n, const ePlane& p)
{
    float best = 3.37e38f;
    for (int i = 0; i < n; ++i)
    {
        const PolyInfo& poly = list ? *list[i] : _polys[i];
        for (int k = 0; k < poly.count; ++k)
            best = std::fmin(best, p.distance(poly.vertices[poly.first + k].pos()));
    }
    return best;
}

float eCameraIsectAction::findMaxDistToPlane(PolyInfo** list, int n, const ePlane& p)
{
    float best = -3.37e38f;
    for (int i = 0; i < n; ++i)
    {
        const PolyInfo& poly = list ? *list[i] : _polys[i];
        for (int k = 0; k < poly.count; ++k)
            best = std::fmax(best, p.distance(poly.vertices[poly.first + k].pos()));
    }
    return best;
}

void eCameraIsectAction::localizeShapeBound()
{
    eMatrix4 inv;
    objectTransform.toInverseMatrix4(inv);
    const ePoint3 second = _nearOnlyMesh ? _eye + _forward * 60.0f : _target;
    ePoint3 a, b;
    inv.xform43(a, _eye);
    inv.xform43(b, second);
    const float k = std::fabs(objectTransform.scale);
    // 58 is twice the sphere's radius in world units; dividing by the scale gives the same reach
    // in the object's own units, so a scale of 2 makes it 29.
    const float grow = k > 0.0f ? 58.0f / k : 1.0f;
    localBox = eBox3(ePoint3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)) - ePoint3(grow),
                     ePoint3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)) + ePoint3(grow));
}

int eCameraIsectAction::isectMesh(eTriMesh* mesh)
{
    // Has to be set before the base call, as localizeShapeBound and processTri read it, and
    // cleared afterwards so that the next object gets the full line to the target.
    _nearOnlyMesh = (mesh->noCollisionFlags & kNearOnly) != 0;
    const int r = eIsectAction::isectMesh(mesh);
    _nearOnlyMesh = false;
    return r;
}

int eCameraIsectAction::processMesh(eTriMesh* mesh)
{
    if (int r = eIsectAction::processMesh(mesh))
        return r;
    if (_skipWater && mesh->material && (mesh->material->flags & kWaterMaterial))
        return FINISHED;
    eTransform* holder = holderOf(mesh);
    _meshToWorld = holder ? holder->worldSRP : eSRP(eCtorIDENTITY);
    return GO_ON;
}

int eCameraIsectAction::isectMeshChecker(eCollisionMesh* gadget)
{
    return gadget->heroResponse ? eIsectAction::isectMeshChecker(gadget) : GO_ON;
}

int eCameraIsectAction::processTri(eTriMesh* mesh, int p, int, int)
{
    ++_numTris;
    if (_numPolys >= MAX_POLYS)
    {
        if (!_overflowReported)
        {
            _overflowReported = true;
            dprintf("eCameraIsectAction::processTri: overflow\n");
        }
        return GO_ON;
    }
    // The reference comes from the mesh's box tree, which a damaged file may
    // fill with anything: a triangle whose numbers fall outside the mesh is
    // skipped.
    eGeoSet* g = mesh->getGeoSet();
    int v[3];
    if (!eGeoSet_triVertices(g, unsigned(p), v))
        return GO_ON;
    PolyInfo& poly = _polys[_numPolys];
    for (int k = 0; k < 3; ++k)
    {
        const ePoint3 w = _meshToWorld * g->pointArray->items[v[k]];
        poly.vertices[FIRST_SLOT + k] = PolyVertex{w.x, w.y, w.z, 0u};
    }
    poly.first = FIRST_SLOT;
    poly.count = 3;
    // The bit follows the enum's order, which respondToClipping and clipMaskToString rely on.
    // Leaving early does not raise _numPolys, so the next triangle takes the same record.
    for (int i = 0; i < NumClipPlanes; ++i)
        if (!clipPoly(poly, _clipPlanes[i], 1u << i))
            return GO_ON;
    if (_nearOnlyMesh && !clipPoly(poly, _nearBandPlane, 0u))
        return GO_ON;
    const PolyVertex* pv = poly.vertices + poly.first;
    const ePoint3 a = pv[0].pos(), b = pv[1].pos(), c = pv[2].pos();
    const ePoint3 n = cross(b - a, c - a);
    const float len = std::sqrt(n % n);
    // A triangle that touches a clip plane with a single vertex can come out of the clipping as
    // three copies of that vertex, which span no plane.
    if (!(len > 1e-12f))
    {
        poly.count = 0;
        return GO_ON;
    }
    poly.plane = ePlane(n * (1.0f / len), -((n * (1.0f / len)) % a));

    bool neg = false, pos = false;
    unsigned int mask = 0;
    for (int k = 0; k < poly.count; ++k)
    {
        if (_middlePlane.distance(pv[k].pos()) < 0.0f)
            neg = true;
        else
            pos = true;
        mask |= pv[k].planeMask;
    }
    if (neg && pos)
        ++_numStraddling;
    if (neg)
        _leftPolys[_numLeftPolys++] = &poly;
    if (pos)
        _rightPolys[_numRightPolys++] = &poly;
    ++_numPolys;
    _numVerts += poly.count;
    poly.planeMask = mask;
    _clipMask |= int(mask);
    if (mask == 0)
        ++_numPolysInside;
    return GO_ON;
}

void eCameraIsectAction::responseSphere(const ePoint3& c, float r)
{
    const ePoint3 toC = c - _eye;
    const float l = _forward % toC;
    const float L = _eyeTargetDistance;
    if (!(l >= 0.0f && l < L - SPHERE_RADIUS))
        return;
    const ePoint3 p = toC - _forward * l;
    const float q = p % p;
    // The line of sight must run through the sphere, yet not through its very centre, where there
    // would be no direction to push in.
    if (!(q <= r * r && q >= 1e-6f))
        return;
    // The weight falls from about 0.71 at the eye toward 0 at the target. A sphere of radius 40
    // halfway along and 20 off the line gives 40 * 0.5 / 20 = 1, which gatherAround takes as
    // degrees, tripled for yaw.
    const float g = std::sqrt(0.5f * (1.0f - l / L));
    const ePoint3 push = p * (r * g / q);
    _yawDeflection += _side % push;
    _pitchDeflection += _up % push;
}

int eCameraIsectAction::isectSphNode(eSphNode* node)
{
    if (int r = processSphNode(node))
        return r;
    if (node->noCollisionFlags & kNearOnly)
        return GO_ON;
    responseSphere(objectTransform.position, std::fabs(objectTransform.scale) * node->radius);
    return GO_ON;
}

int eCameraIsectAction::isectCylNode(eCylNode* node)
{
    if (int r = processCylNode(node))
        return r;
    if (node->noCollisionFlags & kNearOnly)
        return GO_ON;
    const eSRP& t = objectTransform;
    const float k = std::fabs(t.scale);
    const ePoint3 P0 = t.position;
    const ePoint3 P1 = t * ePoint3(0.0f, 0.0f, node->height);
    const ePoint3 u = unit(P1 - P0);
    ePoint3 X;
    if (!findClosestPointBetweenLinesOn1stLine(X, P0, P1, _eye, _target))
        return GO_ON;
    const float s = u % (X - P0);
    // Up to one radius beyond either end still counts, then the point is clamped to the axis, so
    // the cylinder acts with rounded ends. With height 100, radius 10 and scale 1, 105 becomes 100
    // and 112 is ignored.
    if (-k * node->radius < s && s < k * (node->height + node->radius))
    {
        const float along = std::fmax(0.0f, std::fmin(s, k * node->height));
        responseSphere(P0 + u * along, k * node->radius);
    }
    return GO_ON;
}

const char* eCameraIsectAction::clipMaskToString(int mask)
{
    // The buffer is shared, so a second call overwrites the first text. Mask 5 gives B_R___.
    static char text[NumClipPlanes + 1];
    for (int i = 0; i < NumClipPlanes; ++i)
        text[i] = (mask & (1 << i)) ? _NamesOfClipPlanes[i] : '_';
    text[NumClipPlanes] = 0;
    return text;
}

void eCameraIsectAction::printItOut()
{
    if (!eisKeyToggled(')'))
        return;
    dprintf("%i tris, %i polys, %i verts, %i polysInside\n", _numTris, _numPolys, _numVerts, _numPolysInside);
    dprintf("CLIP: %s\n", clipMaskToString(_clipMask));
}

bool eCameraIsectAction::isInDebugMode()
{
    return eisKeyToggled('l');
}
