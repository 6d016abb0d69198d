#include "game/camera/SnowCameraCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/IsectAction.h"
#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/render/Material.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eSnowCameraCtrl, eFollowCameraCtrl, 0xCA3E7A33, TYPE_CLASS, &eSnowCameraCtrl::handler, nullptr, 0)

SnowCameraState g_snowCamera;

namespace
{
constexpr unsigned int kWaterMaterial = 0x10000000u;
constexpr float kTraceReach = 10000.0f;
constexpr float kCeilingAbove = 10.0f;
// Meshes tested only near the camera eye are no floor for the target.
constexpr unsigned int kNearEyeOnly = 0x10;
// A roof under which the camera stays calm.
constexpr unsigned int kMarkedRoof = 0x20;
constexpr float kHoldStartDrop = 50.0f;
constexpr float kRoofTimeLimit = 10.0f;
constexpr int kGraphKey = 0x5C;
constexpr int kGraphChannel = 7;
} // namespace

eSnowCameraCtrl::eSnowCameraCtrl()
    : _snowTargetPos(0.0f), _holdFrames(-1), _relativeSteering(false), _disableNPatchTess(false),
      _pathDirAmount(0.5f), _roofTime(0.0f)
{
    traceToTargetRatio.set(0.6f);
}

int eSnowCameraCtrl::handler(eObject* self, eMsg* msg)
{
    const int ratioOffset = int(offsetof(eSnowCameraCtrl, traceToTargetRatio));
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("pathDirAmount", int(offsetof(eSnowCameraCtrl, _pathDirAmount)), 0.5f);
        e->enumAutoBProp3("disableNPatchTess", int(offsetof(eSnowCameraCtrl, _disableNPatchTess)), false);
        e->enumMsg("enableRelativeSteering", nullptr);
        e->enumMsg("disableRelativeSteering", nullptr);
        eFloatValue().handler(self, ratioOffset, "traceToTargetRatio", msg, 0.6f);
        return eFollowCameraCtrl::handler(self, msg);
    }
    eSnowCameraCtrl* c = static_cast<eSnowCameraCtrl*>(self);
    if (!c)
        return eFollowCameraCtrl::handler(self, msg);
    if (c->traceToTargetRatio.handler(self, ratioOffset, "traceToTargetRatio", msg, 0.6f) == 1)
        return 1;
    if (msg->equals("enableRelativeSteering"))
    {
        c->_relativeSteering = true;
        return 1;
    }
    if (msg->equals("disableRelativeSteering"))
        return c->disableRelativeSteering() ? 1 : 0;
    return eFollowCameraCtrl::handler(self, msg);
}

bool eSnowCameraCtrl::disableRelativeSteering()
{
    _relativeSteering = false;
    return true;
}

// ---------------------------------------------------------------------------
// The curved floor

ePoint3 eSnowCameraCtrl::evalPNTriangle(const ePoint3 p[3], const ePoint3 n[3], float a, float b, float c)
{
    // Edge control point next to corner i towards corner j.
    auto edge = [&](int i, int j) { return (p[i] * 2.0f + p[j] - n[i] * ((p[j] - p[i]) % n[i])) / 3.0f; };
    const ePoint3 b210 = edge(0, 1), b120 = edge(1, 0), b021 = edge(1, 2), b012 = edge(2, 1), b102 = edge(2, 0),
                  b201 = edge(0, 2);
    const ePoint3 E = (b210 + b120 + b021 + b012 + b102 + b201) / 6.0f;
    const ePoint3 V = (p[0] + p[1] + p[2]) / 3.0f;
    const ePoint3 b111 = E + (E - V) / 2.0f;
    return p[0] * (a * a * a) + p[1] * (b * b * b) + p[2] * (c * c * c) + b210 * (3.0f * a * a * b) +
           b120 * (3.0f * a * b * b) + b201 * (3.0f * a * a * c) + b021 * (3.0f * b * b * c) +
           b102 * (3.0f * a * c * c) + b012 * (3.0f * b * c * c) + b111 * (6.0f * a * b * c);
}

bool eSnowCameraCtrl::curvedFloorPoint(eGeometry* geo, int tri, const ePoint3& hit, ePoint3& out)
{
    if (!geo || !geo->instanceOf(&eTriMesh::_TypeInfo))
        return false;
    eTriMesh* mesh = static_cast<eTriMesh*>(geo);
    eGeoSet* g = mesh->getGeoSet();
    int v[3];
    // The triangle is checked against the index and point arrays: a hit
    // from a mismatched mesh falls back to the flat point.
    if (!g || tri < 0 || !eGeoSet_triVertices(g, unsigned(tri), v))
        return false;
    e3fXArray* normals = g->getNormalArray();
    if (!normals || normals->count <= std::max(v[0], std::max(v[1], v[2])))
    {
        if (!g_snowCamera.noNormalsReported)
        {
            g_snowCamera.noNormalsReported = true;
            dprintf("WARNING: %s has no normals.\n", mesh->getName().c_str());
        }
        return false;
    }
    eTransform* frame = mesh->getParentTransform();
    const eSRP world = frame ? frame->worldSRP : eSRP(eCtorIDENTITY);
    const ePoint3 local = world.inverse() * hit;
    const ePoint3 P[3] = {g->pointArray->items[v[0]], g->pointArray->items[v[1]], g->pointArray->items[v[2]]};
    const ePoint3 N[3] = {normals->items[v[0]], normals->items[v[1]], normals->items[v[2]]};
    // Barycentric weights of the hit in the triangle's plane.
    const ePoint3 e0 = P[1] - P[0], e1 = P[2] - P[0], e2 = local - P[0];
    const float d00 = e0 % e0, d01 = e0 % e1, d11 = e1 % e1, d20 = e2 % e0, d21 = e2 % e1;
    const float den = d00 * d11 - d01 * d01;
    if (!(std::fabs(den) > 0.0f))
        return false;
    const float b = (d11 * d20 - d01 * d21) / den;
    const float c = (d00 * d21 - d01 * d20) / den;
    out = world * evalPNTriangle(P, N, 1.0f - b - c, b, c);
    return true;
}

bool eSnowCameraCtrl::findFloor()
{
    if (!actor)
        return false;
    const ePoint3 P = actor->worldSRP.position;
    // Long under a roof: the trace point only follows the actor across,
    // until a cut.
    if (_roofTime > kRoofTimeLimit)
    {
        _tracePoint.x = P.x;
        _tracePoint.y = P.y;
        return false;
    }
    eVerticalTrace trace;
    trace.setPtFromToRef(P, -kTraceReach, kTraceReach, kCeilingAbove);
    trace.setNoCollideMask(kNearEyeOnly);
    if (_alBox)
        trace.iterateColliders(_alBox);
    const bool floor = trace.floorSurface != -1;
    const bool ceiling = trace.ceilSurface != -1;
    _groundId = floor ? trace.floorSurface : -1;
    const bool waterCeiling = ceiling && (unsigned(trace.ceilSurface) & kWaterMaterial) != 0;
    // As the plain target keeps it: the ceiling clamp sees the roof or the
    // top of the trace.
    _hasCeiling = true;
    _ceilingPoint = ceiling && !waterCeiling ? trace.ceilPoint : P + ePoint3(0.0f, 0.0f, kTraceReach);

    if (ceiling && trace.ceilGeometry && (trace.ceilGeometry->noCollisionFlags & kMarkedRoof) &&
        !(trace.ceilGeometry->noCollisionFlags & kNearEyeOnly))
    {
        _tracePoint.x = P.x;
        _tracePoint.y = P.y;
        eScene* scene = eScene::current();
        _roofTime += scene && scene->getAnimate() ? scene->getAnimate()->getDelta() : 1.0f;
        return false;
    }
    _roofTime = 0.0f;
    if (waterCeiling)
    {
        _tracePoint = trace.ceilPoint - ePoint3(0.0f, 0.0f, _lookAtH);
        if (floor && trace.floorPoint.z > _tracePoint.z)
            _tracePoint.z = trace.floorPoint.z;
        _hasFloor = true;
        _floorNormal = ePoint3(0.0f, 0.0f, 1.0f);
        return true;
    }
    if (floor)
    {
        ePoint3 pt = trace.floorPoint;
        ePoint3 curved = pt;
        if (!_disableNPatchTess && curvedFloorPoint(trace.floorGeometry, trace.floorTri, pt, curved))
        {
            if ((egetKeyToggleCount(kGraphKey) & 0xFF) % 13 == kGraphChannel)
            {
                g_application.userYName = "(npPt.x - pt.x) + 50.0f";
                g_application.userYData = (curved.x - pt.x) + 50.0f;
                g_application.userBName = "(npPt.y - pt.y) + 50.0f";
                g_application.userBData = (curved.y - pt.y) + 50.0f;
                g_application.userGName = "(npPt.z - pt.z) + 50.0f";
                g_application.userGData = (curved.z - pt.z) + 50.0f;
            }
            pt = curved;
        }
        _tracePoint = pt;
        _hasFloor = true;
        _floorNormal = trace.floorNormal;
        return true;
    }
    _hasFloor = false;
    _tracePoint.x = P.x;
    _tracePoint.y = P.y;
    return false;
}

// ---------------------------------------------------------------------------
// Holding the height

void eSnowCameraCtrl::preEval(float dt, float t)
{
    eFollowCameraCtrl::preEval(dt, t);
    if (!actor)
        return;
    if (std::fabs(_snowTargetPos.z - _tracePoint.z) > kHoldStartDrop)
        _holdFrames = 0;
    if (_holdFrames < 0)
    {
        _snowTargetPos = _tracePoint;
        return;
    }
    ++_holdFrames;
    if (_actorPos.z < _snowTargetPos.z)
        _snowTargetPos = _actorPos;
    else
    {
        _snowTargetPos.x = _tracePoint.x;
        _snowTargetPos.y = _tracePoint.y;
    }
    if (_snowTargetPos.z <= _tracePoint.z)
    {
        const float rise = _tracePoint.z - _snowTargetPos.z;
        if (rise > 0.001f)
        {
            recomputeOffset(rise);
            _holdFrames = -1;
        }
        _snowTargetPos = _tracePoint;
    }
}

ePoint3 eSnowCameraCtrl::getTargetPos()
{
    if (_relativeSteering || _roofTime > 0.0f)
        return _tracePoint;
    const ePoint3 P = _snowTargetPos + ePoint3(0.0f, 0.0f, _offsetValue);
    return P + (_actorPos - P) * traceToTargetRatio.computeValue();
}

ePoint3 eSnowCameraCtrl::getCDRTargetPt(const ePoint3& eye)
{
    ePoint3 p = eFollowCameraCtrl::getCDRTargetPt(eye);
    if (_roofTime > 0.0f)
        p.z = _tracePoint.z;
    return p;
}

void eSnowCameraCtrl::resetTargetPos()
{
    eFollowCameraCtrl::resetTargetPos();
    _snowTargetPos = _tracePoint;
    _holdFrames = -1;
}

void eSnowCameraCtrl::makeCut()
{
    eFollowCameraCtrl::makeCut();
    _roofTime = 0.0f;
}

void eSnowCameraCtrl::restart()
{
    eScene* scene = eScene::current();
    traceToTargetRatio.restart(scene ? scene->getAnimate() : nullptr);
    if (actor)
        actor->worldSRP = actor->localSRP;
    eFollowCameraCtrl::restart();
    _relativeSteering = false;
    _roofTime = 0.0f;
}
