/*
 * Decides where the eye goes once the geometry is known. cdr lifts the targets and hands over to
 * main, which applies the automatic yaw, gathers the geometry, lets the mask of crossed planes
 * choose a response and then eases the yaw speed. A response swings the eye round the target or
 * pulls it in along the line of sight, and its code is recorded in the context. The yaw speed kept
 * there carries over from call to call. Pitch turns read the axes left by the last
 * recomputeClipPlanes, so a step that moves the eye must renew them before such a turn.
 */
#include "game/camera/CameraResponse.h"

#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/CameraIsect.h"

#include <cmath>

namespace {
const float kR = 29.0f;
const float kR2 = 841.0f;
const float kNone = 3.37e38f;
const float kPi = 3.14159265f;

ePoint3 unitOr0(const ePoint3& v, bool* ok = nullptr)
{
    const float l = std::sqrt(v % v);
    if (ok)
        *ok = l > 1e-8f;
    return l > 1e-8f ? v * (1.0f / l) : ePoint3(0.0f);
}

// Elevation of v seen from its start: the angle above the horizontal.
float elevation(const ePoint3& v)
{
    return std::atan2(v.z, length2D(v));
}

ePoint3 turnedAbout(const ePoint3& v, const ePoint3& axis, float a)
{
    ePoint3 out;
    rotateAxis(out, v, axis, a);
    return out;
}

using PolyInfo = eCameraIsectAction::PolyInfo;

const PolyInfo& polyAt(eCameraIsectAction& q, PolyInfo** list, int i)
{
    return list ? *list[i] : q._polys[i];
}

// How far the polygons reach along the plane's normal: with a side plane this measures width, with
// Top roughly height. Distances of 10 and 45 give 35.
float spread(eCameraIsectAction& q, PolyInfo** list, int n, const ePlane& p)
{
    return q.findMaxDistToPlane(list, n, p) - q.findMinDistToPlane(list, n, p);
}
} // namespace

bool eCameraIsectAction::_disabledReported = false;
bool eCameraIsectAction::_degenerateEdgeReported = false;

// ---------------------------------------------------------------------------
// The context

bool eCameraResponseContext::wasRDResponse() const
{
    const int code = int(_responseType);
    return code == RT_RD || code == RT_SEP_YRR_RD || code == RT_SEP_YRL_RD || code == RT_SEP_RD;
}

bool eCameraResponseContext::cdr(ePoint3& eye, const ePoint3& desiredEye, const ePoint3& spareEye,
                                 const ePoint3& target, const ePoint3& spareTarget, eALBox* box, float targetHeight,
                                 bool rdTuning, bool skipWater, float wantedDistance, bool noDeflection, float dt)
{
    const ePoint3 lift(0.0f, 0.0f, targetHeight);
    int clipMask = 0;
    // The result of main is dropped here; a failed response shows as RT_FAIL in _responseType and
    // makes cdr return false.
    g_cameraIsect.action.main(eye, clipMask, this, desiredEye, spareEye, target + lift, spareTarget + lift, box,
                           rdTuning, skipWater, wantedDistance, noDeflection, dt);
    return wasRDResponse();
}

const char* eCameraResponseContext::responseName(int code)
{
    switch (code)
    {
    case RT_NONE: return "RT_NONE";
    case RT_RD_TUNING: return "RT_RD_TUNING";
    case RT_YRR_BT: return "RT_YRR_BT";
    case RT_YRR_PRU: return "RT_YRR_PRU";
    case RT_YRR_PRD: return "RT_YRR_PRD";
    case RT_YRR_SIMPLE: return "RT_YRR_SIMPLE";
    case RT_YRL_BT: return "RT_YRL_BT";
    case RT_YRL_PRU: return "RT_YRL_PRU";
    case RT_YRL_PRD: return "RT_YRL_PRD";
    case RT_YRL_SIMPLE: return "RT_YRL_SIMPLE";
    case RT_PRD_YRL: return "RT_PRD_YRL";
    case RT_PRD_YRR: return "RT_PRD_YRR";
    case RT_RD: return "RT_RD";
    case RT_SEP_YRR_RD: return "RT_SEP_YRR_RD";
    case RT_SEP_YRL_RD: return "RT_SEP_YRL_RD";
    case RT_SEP_RD: return "RT_SEP_RD";
    case RT_PRD: return "RT_PRD";
    case RT_PRU: return "RT_PRU";
    case RT_FLOOR_DOWN: return "RT_FLOOR_DOWN";
    case RT_FAIL: return "RT_FAIL";
    default: return "?";
    }
}

// ---------------------------------------------------------------------------
// The response

bool eCameraIsectAction::main(ePoint3& eye, int& clipMask, eCameraResponseContext* rc, const ePoint3& desiredEye,
                              const ePoint3&, const ePoint3& target, const ePoint3&, eALBox* box, bool rdTuning,
                              bool skipWater, float wantedDistance, bool noDeflection, float dt)
{
    using RC = eCameraResponseContext;
    _rc = rc;
    _rdTuning = rdTuning;
    _skipWater = skipWater;
    _noDeflection = noDeflection;
    _dt = dt;
    resetResults();
    // yawRotate sets this when it runs. Left over from an earlier call, it would make
    // easeYawVelocity speed up a turn that did not happen.
    _yawDirection = 0;

    const ePoint3 A = target;
    ePoint3 B = autoYawedEye(A, desiredEye, dt);
    gatherAround(B, A, desiredEye, box, noDeflection);
    printItOut();

    bool success = false;
    if (rdTuning)
    {
        setResponseType(RC::RT_RD_TUNING);
        success = radiusDecreasing(eye, B, A, nullptr, _numPolys, false, wantedDistance, false);
    }
    if (!success)
        success = respondToClipping(eye, B, A);
    easeYawVelocity(dt);

    if (success)
    {
        // The members then describe the settled eye. With the eye straight above or below the
        // target the side axis would be zero, so they are left as they were.
        if (length2D(eye - A) > 0.001f)
            recomputeClipPlanes(eye, A, 1.0f);
    }
    else
    {
        rc->_responseType = float(RC::RT_FAIL);
        eye = B;
    }
    if (isInDebugMode())
    {
        eye = B;
        if (!_disabledReported)
        {
            _disabledReported = true;
            dprintf("cameraCDR disabled.\n");
        }
    }
    clipMask = _clipMask;
    return success;
}

void eCameraIsectAction::setResponseType(int code)
{
    _rc->_responseType = float(code);
}

// Automatic yaw: a turn that does not work against the controller's own yaw
// this frame.
ePoint3 eCameraIsectAction::autoYawedEye(const ePoint3& A, const ePoint3& desiredEye, float dt) const
{
    ePoint3 B = desiredEye;
    const float sign = std::fabs(_rc->_yawVel) < 0.001f ? 0.0f : (_rc->_yawVel > 0.0f ? 1.0f : -1.0f);
    // 0.0523599 radians are 3 degrees, scaled by the eased speed and by dt. The sign is turned
    // below because a positive speed belongs to Right turns, whose angles are negative in
    // yawRotate.
    const float autoYaw = 0.0523599f * sign * ease(std::fabs(_rc->_yawVel), 0.5f, 0.5f);
    if (_rc->_yawVel != 0.0f && dt > 0.0f)
    {
        const float a = -autoYaw * dt;
        if (a * _rc->_frameYaw >= 0.0f)
            B = A + rotateZ(B - A, a);
    }
    return B;
}

// The geometry round the line from the eye to the target, and the eye
// deflected by what it leans against.
void eCameraIsectAction::gatherAround(ePoint3& B, const ePoint3& A, const ePoint3& desiredEye, eALBox* box,
                                      bool noDeflection)
{
    recomputeClipPlanes(desiredEye, A, 1.0f);
    _queryBox = eBox3(ePoint3(std::fmin(B.x, A.x), std::fmin(B.y, A.y), std::fmin(B.z, A.z)) - ePoint3(58.0f),
                      ePoint3(std::fmax(B.x, A.x), std::fmax(B.y, A.y), std::fmax(B.z, A.z)) + ePoint3(58.0f));
    _yawDeflection = _pitchDeflection = 0.0f;
    // Without a box nothing is gathered, the mask stays 0 and, outside tuning, respondToClipping
    // hands the working eye back unchanged.
    if (box)
        iterateColliders(box);

    // Both sums must be nonzero. They count as degrees, yaw threefold and reversed: 1 of each tips
    // by 1 degree and turns by -3. The polygons keep their earlier clipping, while planes and axes
    // move to the new eye, which the pitch turns rely on.
    if (!noDeflection && _yawDeflection != 0.0f && _pitchDeflection != 0.0f)
    {
        ePoint3 d = A - B;
        d = turnedAbout(d, _side, _pitchDeflection * kPi / 180.0f);
        d = turnedAbout(d, UP_VEC, -3.0f * _yawDeflection * kPi / 180.0f);
        B = A - d;
        recomputeClipPlanes(B, A, 1.0f);
    }
}

// The response by the clip planes the geometry crosses: none, one side,
// below, above, or all round (a pull-in, which fails when it leaves the eye
// inside the camera sphere round the target).
bool eCameraIsectAction::respondToClipping(ePoint3& eye, const ePoint3& B, const ePoint3& A)
{
    using RC = eCameraResponseContext;
    // Mask 0 comes from an empty gather as well as from polygons that lie wholly inside the wedge.
    // Near or Far bits alone make it nonzero and lead to respondToOneSide.
    const int m = _clipMask;
    const bool b = m & (1 << Bottom), t = m & (1 << Top), r = m & (1 << Right), l = m & (1 << Left);
    if (m == 0)
    {
        setResponseType(RC::RT_NONE);
        eye = B;
        return true;
    }
    if (!l || !r)
    {
        respondToOneSide(eye, B, A, !l, b, t);
        return true;
    }
    if (!b)
    {
        respondFromBelow(eye, B, A);
        return true;
    }
    if (!t)
    {
        setResponseType(RC::RT_PRU);
        pitchRotateUp(eye, B, A, nullptr, _numPolys);
        return true;
    }
    const bool success = pullIn(eye, B, A);
    return success && !(length2D(eye - A) < kR);
}

// Geometry across one side plane only: turn away from it, or tip over or
// under it when it is spread wider across the other side plane than across
// the top.
void eCameraIsectAction::respondToOneSide(ePoint3& eye, const ePoint3& B, const ePoint3& A, bool right, bool b, bool t)
{
    using RC = eCameraResponseContext;
    const ClipPlaneEnum side = right ? Right : Left;
    const ClipPlaneEnum other = right ? Left : Right;
    if (b && t)
    {
        setResponseType(right ? RC::RT_YRR_BT : RC::RT_YRL_BT);
        yawRotate(eye, B, A, side, nullptr, _numPolys, true);
    }
    else if (spread(*this, nullptr, _numPolys, _clipPlanes[other]) >
             spread(*this, nullptr, _numPolys, _clipPlanes[Top]))
    {
        if (b)
        {
            setResponseType(right ? RC::RT_YRR_PRU : RC::RT_YRL_PRU);
            pitchRotateUp(eye, B, A, nullptr, _numPolys);
        }
        else
        {
            setResponseType(right ? RC::RT_YRR_PRD : RC::RT_YRL_PRD);
            pitchRotateDown(eye, B, A, nullptr, _numPolys);
        }
    }
    else
    {
        setResponseType(right ? RC::RT_YRR_SIMPLE : RC::RT_YRL_SIMPLE);
        yawRotate(eye, B, A, side, nullptr, _numPolys, true);
    }
}

// Nothing below: tip under, or, with one side much wider than the other,
// tip under the smaller side and then turn away from the wider.
void eCameraIsectAction::respondFromBelow(ePoint3& eye, const ePoint3& B, const ePoint3& A)
{
    using RC = eCameraResponseContext;
    // Width of the two groups across the line of sight. With 50 on the left and 15 on the right,
    // 50 > 37.5, so the eye tips under the right group and then turns from the left one.
    const float ls = _numLeftPolys ? spread(*this, _leftPolys, _numLeftPolys, _middlePlane) : 0.0f;
    const float rs = _numRightPolys ? spread(*this, _rightPolys, _numRightPolys, _middlePlane) : 0.0f;
    const bool both = _numLeftPolys > 0 && _numRightPolys > 0;
    if (!both || !(ls > 2.5f * rs || rs > 2.5f * ls))
    {
        setResponseType(RC::RT_PRD);
        pitchRotateDown(eye, B, A, nullptr, _numPolys);
        return;
    }
    ePoint3 T1;
    const bool turnLeft = ls > 2.5f * rs;
    setResponseType(turnLeft ? RC::RT_PRD_YRL : RC::RT_PRD_YRR);
    if (turnLeft)
        pitchRotateDown(T1, B, A, _rightPolys, _numRightPolys);
    else
        pitchRotateDown(T1, B, A, _leftPolys, _numLeftPolys);
    // The second turn starts from T1, so the side axis and the Top plane used below must belong to
    // T1.
    recomputeClipPlanes(T1, A, 1.0f);
    if (turnLeft)
    {
        clipPolySetToPlane(_leftPolys, _numLeftPolys, _clipPlanes[Top]);
        yawRotate(eye, T1, A, Left, _leftPolys, _numLeftPolys, true);
    }
    else
    {
        clipPolySetToPlane(_rightPolys, _numRightPolys, _clipPlanes[Top]);
        yawRotate(eye, T1, A, Right, _rightPolys, _numRightPolys, true);
    }
}

// Geometry all round: pull the eye in, first turning away from a side whose
// nearest geometry is clearly closer; with both sides alike, over the floor
// and then in.
bool eCameraIsectAction::pullIn(ePoint3& eye, const ePoint3& B, const ePoint3& A)
{
    using RC = eCameraResponseContext;
    if (_numLeftPolys == 0 || _numRightPolys == 0)
    {
        setResponseType(RC::RT_RD);
        return radiusDecreasing(eye, B, A, nullptr, _numPolys, true, 0.0f, false);
    }
    ePoint3 T1;
    // The far plane stands at the target and faces the eye, so a smaller distance means geometry
    // closer to the target.
    const float farLeft = findMinDistToPlane(_leftPolys, _numLeftPolys, _clipPlanes[Far]);
    const float farRight = findMinDistToPlane(_rightPolys, _numRightPolys, _clipPlanes[Far]);
    // With 100 on the left and 70 on the right, 70 < 79: the eye turns from the right group and
    // the pull-in then looks at the left polygons alone. As allowClose is false, contact within 60
    // of the target makes it fail unless _noDeflection is set.
    if (farRight < farLeft - 21.0f)
    {
        setResponseType(RC::RT_SEP_YRR_RD);
        yawRotate(T1, B, A, Right, _rightPolys, _numRightPolys, false);
        return radiusDecreasing(eye, T1, A, _leftPolys, _numLeftPolys, false, 0.0f, false);
    }
    if (farLeft < farRight - 21.0f)
    {
        setResponseType(RC::RT_SEP_YRL_RD);
        yawRotate(T1, B, A, Left, _leftPolys, _numLeftPolys, false);
        return radiusDecreasing(eye, T1, A, _rightPolys, _numRightPolys, false, 0.0f, false);
    }
    setResponseType(RC::RT_FLOOR_DOWN);
    if (floorDown(eye, B, A))
        return true;
    setResponseType(RC::RT_SEP_RD);
    return radiusDecreasing(eye, B, A, nullptr, _numPolys, true, 0.0f, false);
}

// The automatic yaw's speed: toward the side a turn went this frame, else
// back toward 0.
void eCameraIsectAction::easeYawVelocity(float dt)
{
    if (_yawDirection != 0 && dt > 0.0f)
    {
        // yawRotate writes 2 for Right and 3 for Left. The speed changes by 0.2 per unit of dt and
        // is capped at 1 or -1, so from rest it takes five units to reach full speed.
        if (_yawDirection == 2)
            _rc->_yawVel = std::fmin(_rc->_yawVel + 0.2f * dt, 1.0f);
        else
            _rc->_yawVel = std::fmax(_rc->_yawVel - 0.2f * dt, -1.0f);
    }
    else
    {
        const float step = 0.2f * dt;
        if (_rc->_yawVel > 0.0f)
            _rc->_yawVel = std::fmax(_rc->_yawVel - step, 0.0f);
        else if (_rc->_yawVel < 0.0f)
            _rc->_yawVel = std::fmin(_rc->_yawVel + step, 0.0f);
    }
}

// Works on a copy because the gathered polygon is needed again for the other side of the eye and
// for later responses. Vertices keep their slots, so the free ones below stay available to
// clipPoly.
bool eCameraIsectAction::clippedCopy(PolyInfo& out, const PolyInfo& in, const ePlane& p)
{
    out.first = in.first;
    out.count = in.count;
    out.plane = in.plane;
    out.planeMask = in.planeMask;
    for (int k = 0; k < in.count; ++k)
        out.vertices[in.first + k] = in.vertices[in.first + k];
    return clipPoly(out, p, 0u);
}

void eCameraIsectAction::yawRotate(ePoint3& out, const ePoint3& E, const ePoint3& T, ClipPlaneEnum plane,
                                   PolyInfo** list, int n, bool sweepBehind)
{
    const ePoint3 v = T - E;
    const float d = length2D(v);
    // The angle the sphere's radius covers as seen from the target: about 16.2 degrees at a
    // distance of 100.
    const float h = std::atan2(kR, d);
    const float base = std::atan2(-v.y, -v.x);
    const ePoint3 hdir = unitOr0(ePoint3(v.x, v.y, 0.0f));
    const bool right = plane == Right;
    _yawDirection = 0;
    float angle = 0.0f;
    const ePlane front(hdir, -(hdir % E)), back(hdir * -1.0f, hdir % E);
    const ePoint3 axis = right ? _side : _side * -1.0f;
    for (int i = 0; i < n; ++i)
    {
        const PolyInfo& poly = polyAt(*this, list, i);
        if (poly.count < 3)
            continue;
        PolyInfo copy;
        if (clippedCopy(copy, poly, front))
            for (int k = 0; k < copy.count; ++k)
            {
                const ePoint3 p = copy.vertices[copy.first + k].pos();
                const float a = normalizeAngle(base - std::atan2(p.y - T.y, p.x - T.x));
                _yawDirection = right ? 2 : 3;
                // a is how far the vertex lies round the target from the eye's direction. With h
                // at 16.2 degrees, a vertex 11.3 degrees off on the right asks for -4.9; one
                // further out than h asks for a positive turn, and the minimum leaves the angle
                // alone.
                angle = right ? std::fmin(angle, a - h) : std::fmax(angle, a + h);
            }
        if (sweepBehind && clippedCopy(copy, poly, back))
        {
            // Geometry behind the eye on the side it turns from: the turn
            // must carry the sphere clear of it as well.
            float t = kNone;
            // The sweep starts 100 units off on the free side, so contact at t = 80 means the eye
            // sits 20 too far over: atan2(20, 100), or 11.3 degrees, at a distance of 100. Contact
            // past 100 leaves the angle unchanged.
            responseSpherePoly(t, E - axis * 100.0f, axis, copy);
            if (t < kNone)
                angle = right ? std::fmin(angle, -std::atan2(100.0f - t, d))
                              : std::fmax(angle, std::atan2(100.0f - t, d));
        }
    }
    angle = std::fmax(-2.0f * h, std::fmin(2.0f * h, angle));
    out = T + rotateZ(E - T, angle);
}

// The eye passed in is ignored: the turn works from _eyeToTarget, so recomputeClipPlanes must have
// run for the eye that is meant. Turning about the side axis keeps the distance to the target.
void eCameraIsectAction::pitchRotateDown(ePoint3& out, const ePoint3&, const ePoint3& T, PolyInfo** list, int n)
{
    const ePoint3 w = _eyeToTarget * -1.0f;
    const ePoint3 E = T + w;
    const float d = length2D(w);
    // Elevation of the sphere's top seen from the target. With 20 degrees here and a vertex at 12,
    // the eye tips by 8 so that the top passes under it; the largest such need wins.
    const float top = elevation(w + _up * kR);
    const ePoint3 nrm = unitOr0(_eyeToTarget);
    const ePlane front(nrm, -(nrm % E)), back(nrm * -1.0f, nrm % E);
    float angle = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const PolyInfo& poly = polyAt(*this, list, i);
        if (poly.count < 3)
            continue;
        PolyInfo copy;
        if (clippedCopy(copy, poly, front))
            for (int k = 0; k < copy.count; ++k)
                angle = std::fmax(angle, top - elevation(copy.vertices[copy.first + k].pos() - T));
        if (clippedCopy(copy, poly, back))
        {
            float t = kNone;
            responseSpherePoly(t, E - _up * 100.0f, _up, copy);
            if (t < kNone)
                angle = std::fmax(angle, std::atan2(100.0f - t, d));
        }
    }
    out = T + turnedAbout(w, _side, angle);
}

// Mirrors pitchRotateDown with the sphere's bottom: at -10 degrees, a vertex at 5 asks for -15.
// Geometry behind the eye is not considered.
void eCameraIsectAction::pitchRotateUp(ePoint3& out, const ePoint3&, const ePoint3& T, PolyInfo** list, int n)
{
    const ePoint3 w = _eyeToTarget * -1.0f;
    const ePoint3 E = T + w;
    const float bottom = elevation(w - _up * kR);
    const ePoint3 nrm = unitOr0(_eyeToTarget);
    const ePlane front(nrm, -(nrm % E));
    float angle = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const PolyInfo& poly = polyAt(*this, list, i);
        PolyInfo copy;
        if (poly.count >= 3 && clippedCopy(copy, poly, front))
            for (int k = 0; k < copy.count; ++k)
                angle = std::fmin(angle, bottom - elevation(copy.vertices[copy.first + k].pos() - T));
    }
    out = T + turnedAbout(w, _side, angle);
}

// Sweeps the sphere from the target toward the eye; t is how far its centre gets before contact. R
// is the wanted distance, with 0 for none. False means the pull-in was refused, and out is not
// written then.
bool eCameraIsectAction::radiusDecreasing(ePoint3& out, const ePoint3& E, const ePoint3& T, PolyInfo** list, int n,
                                          bool allowClose, float R, bool)
{
    _eyeToTarget = T - E;
    const float L = std::sqrt((E - T) % (E - T));
    const ePoint3 dir = L > 0.0f ? (E - T) * (1.0f / L) : ePoint3(0.0f);
    float t = kNone;
    for (int i = 0; i < n; ++i)
    {
        const PolyInfo& poly = polyAt(*this, list, i);
        if (poly.count >= 3)
            responseSpherePoly(t, T, dir, poly);
    }
    // The eye moves back out gradually: 4 units for dt = 1, and no more than 6 per call.
    const float regrow = std::fmin(4.0f * _dt, 6.0f);
    if (t >= kNone)
    {
        out = (R > 0.0f && L < R) ? T + dir * std::fmin(L + regrow, R) : E;
        return true;
    }
    if (!_noDeflection && !allowClose && t <= 60.0f)
        return false;
    if (R == 0.0f && t >= L)
    {
        out = E;
        return true;
    }
    float r;
    if (R > 0.0f)
    {
        // A jump inward of more than 30 per unit of dt is refused. With dt = 1 and L = 300, t =
        // 260 fails and main falls back to the clip planes, while 280 is taken.
        if (_dt > 0.0f && t < L - 30.0f * _dt)
            return false;
        r = std::fmin(t, std::fmin(L + regrow, R));
    }
    else
        r = std::fmin(t, L);
    out = T + dir * r;
    return true;
}

// Finds where the polygons cross the upright plane through the line of sight, and raises the eye
// if the sphere's bottom would not clear them.
bool eCameraIsectAction::floorDown(ePoint3& out, const ePoint3& E, const ePoint3& T)
{
    const ePoint3 H = unitOr0(ePoint3(_eyeToTarget.x, _eyeToTarget.y, 0.0f));
    bool any = false;
    float height = -kNone, along = -kNone;
    for (int i = 0; i < _numPolys; ++i)
    {
        const PolyInfo& poly = _polys[i];
        for (int k = 0; k < poly.count; ++k)
        {
            const ePoint3 p = poly.vertices[poly.first + (k + poly.count - 1) % poly.count].pos();
            const ePoint3 q = poly.vertices[poly.first + k].pos();
            const float dp = _middlePlane.distance(p), dq = _middlePlane.distance(q);
            if (dp * dq > 0.0f || std::fabs(dp - dq) <= 1e-6f)
                continue;
            const ePoint3 X = p + (q - p) * (dp / (dp - dq));
            any = true;
            height = std::fmax(height, X.z - T.z);
            along = std::fmax(along, H % (X - T));
        }
    }
    out = E;
    if (!any)
        return false;
    // Joins the greatest height with the crossing farthest along toward the target; these may come
    // from different polygons, so F need not be a real point.
    const ePoint3 F = T + ePoint3(0.0f, 0.0f, height) + H * along;
    // F has to be above the target, not behind the eye, and more than 15 below the eye: with F at
    // height 20 the eye must be above 35.
    if (!(along >= -length2D(E - T) && T.z < F.z && E.z > F.z + 15.0f))
        return false;
    const ePoint3 w = _eyeToTarget * -1.0f;
    const float a = elevation(w - _up * kR) - elevation(F - T);
    if (a < 0.0f)
        out = T + turnedAbout(w, _side, a);
    return true;
}

// Reduces the problem to a circle meeting a line, in the plane that holds the edge and is parallel
// to the travel. Contact beyond the edge's ends returns kNone, since responseSpherePoly tests the
// vertices itself.
float eCameraIsectAction::solveRDEdgeResponse(const ePoint3& start, const ePoint3& dir, const ePoint3& a,
                                              const ePoint3& b)
{
    const ePoint3 e = b - a;
    bool ok = false;
    const ePoint3 m = unitOr0(cross(e, dir), &ok);
    if (!ok)
        return kNone;
    const float g = m % (start - a);
    // Beyond 29 on either side the sphere's section through the edge's plane
    // is empty.
    if (std::fabs(g) >= kR)
        return kNone;
    // Radius of that circle: with the path passing 20 from the edge's line, sqrt(841 - 400) = 21.
    const float h = std::sqrt(kR2 - g * g);
    const float len = std::sqrt(e % e);
    if (len < 0.001f)
        return kNone;
    const ePoint3 N = unitOr0(cross(m, e));
    float c0 = N % (start - a);
    float nd = N % dir;
    if (std::fabs(nd) < 1e-6f)
        return kNone;
    // Measures from the side the start is on. With c0 = 100, nd = -1 and h = 21 the centre travels
    // 79 before touching.
    if (c0 < 0.0f)
    {
        c0 = -c0;
        nd = -nd;
    }
    const float travel = (h - c0) / nd;
    const ePoint3 c = start + dir * travel;
    const float s = ((c - a) % e) / (len * len);
    return (s >= 0.0f && s <= 1.0f) ? travel : kNone;
}

// Lowers t to this polygon's contact if that is sooner, so one t can run through many polygons.
// Vertices are tried first, then edges, then the face; it returns early once the path or the
// contact lies outside the edges in question.
void eCameraIsectAction::responseSpherePoly(float& t, const ePoint3& start, const ePoint3& dir, const PolyInfo& poly)
{
    const int n = poly.count;
    if (n < 3)
        return;
    const PolyVertex* V = poly.vertices + poly.first;
    const ePoint3 pn = poly.plane.n;
    // Starting from behind reverses the edges, so that for travel toward the polygon a negative g
    // still means the path passes outside the edge.
    const bool inFront = poly.plane.distance(start) >= 0.0f;
    float g[MAX_VERTS];
    auto vtx = [&](int i) { return V[(i + n) % n].pos(); };
    for (int i = 0; i < n; ++i)
    {
        const ePoint3 a = inFront ? vtx(i - 1) : vtx(i);
        const ePoint3 b = inFront ? vtx(i) : vtx(i - 1);
        bool ok = false;
        const ePoint3 m = unitOr0(cross(b - a, dir), &ok);
        if (!ok)
        {
            if (!_degenerateEdgeReported)
            {
                _degenerateEdgeReported = true;
                dprintf("WARNING: cameraCDR: degenerated edge in responseSpherePoly.\n");
            }
            // Clipping can leave two vertices at one point. A value of 0 keeps such an edge from
            // ruling out the vertices beside it.
            g[i] = 0.0f;
        }
        else
            g[i] = m % (start - a);
    }
    // Vertices: where the edges meeting there both pass near the sweep.
    for (int i = 0; i < n; ++i)
    {
        const float g1 = g[i], g2 = g[(i + 1) % n];
        if (!(std::fabs(g1) < kR && std::fabs(g2) < kR))
            continue;
        const ePoint3 toV = V[i].pos() - start;
        const float dd = toV % toV;
        float cand;
        if (dd <= kR2)
            cand = 0.0f;
        else
        {
            const float p = dir % toV;
            const float q = dd - p * p;
            if (q >= kR2)
                continue;
            cand = p - std::sqrt(kR2 - q);
        }
        t = std::fmin(t, cand);
        if (g1 < 0.0f && g2 < 0.0f)
            return;
    }
    auto outsideEdge = [&](int i, const ePoint3& c, bool& known) {
        const ePoint3 a = vtx(i - 1);
        const ePoint3 w = unitOr0(cross(vtx(i) - a, pn), &known);
        return known && (w % (c - a)) > 0.0f;
    };
    for (int i = 0; i < n; ++i)
    {
        // With the path 29 or more inside the edge, the sphere passes without touching it.
        if (!(g[i] < kR))
            continue;
        const float cand = solveRDEdgeResponse(start, dir, vtx(i - 1), vtx(i));
        if (cand >= kNone)
            continue;
        t = std::fmin(t, cand);
        bool known = false;
        if (outsideEdge(i, start + dir * cand, known))
            return;
    }
    float k = pn % dir;
    float s = poly.plane.distance(start);
    if (std::fabs(k) < 1e-6f)
        return;
    if (s < 0.0f)
    {
        s = -s;
        k = -k;
    }
    // Travel until the plane is 29 away: s = 100 and k = -1 give 71. It counts when the centre
    // then lies over the polygon, not outside one of its edges.
    const float cand = (kR - s) / k;
    const ePoint3 c = start + dir * cand;
    for (int i = 0; i < n; ++i)
    {
        bool known = false;
        if (outsideEdge(i, c, known))
            return;
    }
    t = std::fmin(t, cand);
}
