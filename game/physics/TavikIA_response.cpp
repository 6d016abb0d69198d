// The corrections the character query answers after its visit: the ground
// response (a snap onto walkable ground or a slide down a steep slope), the
// ceiling response (a push down) and the wall response (a horizontal push
// out of the sorted edges, or a unit escape direction out of an acute
// corner).
#include "game/physics/TavikIA.h"

#include "engine/core/Platform.h"
#include "game/physics/HShape.h"

#include <cmath>

namespace {
const float kStepLimit = 15.0f;
const float kSlideBand = 10.0f;
const float kSlideClamp = 15.0f;
const float kMiddleStep = 30.0f;
const float kCeilMiddle = 60.0f;
const float kAcutePair = -0.01f;

ePoint3 horizontal(const ePoint3& v)
{
    return ePoint3(v.x, v.y, 0.0f);
}

// The squared horizontal length; callers compare it with squared radii or take the root
// themselves.
float horizontalNorm(const ePoint3& v)
{
    return v.x * v.x + v.y * v.y;
}
} // namespace

void eTavikIA::computeGroundResponse(const ePoint3& p, const float& vz, int direction, float maxStep)
{
    _groundResponse = ePoint3(0.0f);
    // The slide amount is positive when falling, so vz = -10 gives s = 10 and vz = -40 is held to
    // 15.
    float s = -vz;
    if (s < -kSlideClamp)
        s = -kSlideClamp;
    if (s > kSlideClamp)
        s = kSlideClamp;

    // The middle zone is decided before the ground. With p.z = 100 and a walkable surface at 120
    // the character is lifted by 20, and any ground found lower down is ignored.
    if (_middleFound == WALKABLE && _middlePoint.z - p.z < kMiddleStep)
    {
        _groundResponse = ePoint3(0.0f, 0.0f, _middlePoint.z - p.z);
        return;
    }
    // A steep step is reported but gives no movement.
    if (_middleFound == STEEP && _middlePoint.z - p.z < kMiddleStep)
    {
        _groundType = TYPE_STEEP;
        return;
    }
    if (_groundFound == WALKABLE)
    {
        // Only direction -1 uses the caller's maxStep. Feet farther above the ground than the
        // limit are in the air, so the ground type is dropped.
        const float limit = direction == -1 ? maxStep : kStepLimit;
        if (p.z - _groundPoint.z <= limit)
        {
            float dz = _groundPoint.z - p.z;
            // Without snapping down the character keeps its height, yet the ground type stays
            // reported.
            if (dz < 0.0f && !_snapDown)
                dz = 0.0f;
            _groundResponse = ePoint3(0.0f, 0.0f, dz);
        }
        else
            _groundType = TYPE_NONE;
        return;
    }
    if (_groundFound == STEEP)
    {
        if (direction == -1)
        {
            if (p.z - _groundPoint.z <= kSlideBand)
            {
                const ePoint3& n = _groundNormal;
                const float h = std::sqrt(horizontalNorm(n));
                // Moves along the slope, downhill for positive s, over a length of |s|. For n =
                // (0.6, 0, 0.8) and s = 10, h is 0.6 and the result is (8, 0, -6), at right angles
                // to n. The test keeps a nearly vertical normal from dividing by zero.
                if (h > 0.001f)
                    _groundResponse = ePoint3(n.x * s * n.z / h, n.y * s * n.z / h, -s * h);
                _groundType = TYPE_STEEP;
            }
            else
                _groundType = TYPE_NONE;
        }
        else if (direction == 1)
            _groundType = _groundPoint.z >= p.z ? TYPE_STEEP : TYPE_NONE;
        else if (p.z - _groundPoint.z <= kStepLimit)
        {
            _groundResponse = ePoint3(0.0f, 0.0f, _groundPoint.z - p.z);
            _groundType = TYPE_STEEP;
        }
        else
            _groundType = TYPE_NONE;
        return;
    }
    // No ground: a harmful surface met in the middle zone stays reported.
    if (_groundType < 0 || !(unsigned(_groundType) & eMaterialService::HARMFUL))
        _groundType = TYPE_NONE;
}

void eTavikIA::computeCeilResponse(const ePoint3& p)
{
    computeCeilResponse(p, _shape ? _shape->totalH() : 0.0f);
}

void eTavikIA::computeCeilResponse(const ePoint3& p, float height)
{
    _ceilResponse = ePoint3(0.0f);
    // A middle surface more than 60 above the feet acts as the ceiling and is handled before
    // _ceilFound.
    if (_middleFound == WALKABLE && _middlePoint.z - p.z > kCeilMiddle)
    {
        _ceilResponse = ePoint3(0.0f, 0.0f, _middlePoint.z - (p.z + height));
        return;
    }
    if (_ceilFound)
    {
        // With p.z = 0, height 180 and a ceiling at 170 the push is -10. A ceiling above the head
        // is dropped from the results.
        if (_ceilPoint.z - p.z <= height)
            _ceilResponse = ePoint3(0.0f, 0.0f, _ceilPoint.z - (p.z + height));
        else
            _ceilType = TYPE_NONE;
        return;
    }
    _ceilType = TYPE_NONE;
}

// Runs up to three passes. The later ones retest edges that gave no push before, since the pushes
// so far may have moved the centre into them. An acute corner ends the passes, because the
// response is then a direction and no longer a displacement.
void eTavikIA::computeWallResponse(const ePoint3&, ePoint3 start)
{
    _response = ePoint3(start.x, start.y, 0.0f);
    _lockResetEnabled = 1;
    computeResponse();
    // Must be read now, as each computeResponse call sets _lockEdge back to -1.
    const bool reset = _lockEdge != -1;
    _lockResetEnabled = 0;
    if (!_acuteEdges)
    {
        computeResponse();
        if (reset && !_acuteEdges)
            computeResponse();
    }
}

void eTavikIA::computeResponse()
{
    _lockEdge = -1;
    if (_edgeCount == 0)
        return;
    for (int i = 0; i < _edgeCount; ++i)
    {
        eEdge& e = _sortedEdge[i];
        if (!e.inUse())
            continue;
        // The centre includes the pushes so far, so the result depends on the sorted order.
        const ePoint3 c = _position + _response;
        e.computeProjection(c);
        const ePoint3 v = computeOneEdgeResponse(e);
        const ePoint3 rHat = _response.normalize();
        const ePoint3 vHat = v.normalize();
        _edgeNormals[i] = vHat;

        const bool vZero = v.norm() == 0.0f, rZero = _response.norm() == 0.0f;
        // Only once an acute pair has set an escape direction can a later edge lock it. For escape
        // (1,0), a push along (-0.9, 0.436) gives -0.9, below -0.866, so the way out is blocked.
        if (_acuteEdges && !vZero && !rZero && (vHat % rHat) < LOCK_ANGLE_THRESHOLD)
        {
            if (horizontal(c - e.a) % vHat > 0.0f && _lockResetEnabled)
            {
                // Reset: only the edges in front of this one are kept.
                _acuteEdges = 0;
                _response = ePoint3(0.0f);
                _lockEdge = i;
                // Edges that already pushed had their flag cleared, so all are put back before the
                // selection. An edge is dropped when both its ends lie on or behind this edge's
                // line.
                for (int j = 0; j < _edgeCount; ++j)
                    _sortedEdge[j].flags |= eEdge::IN_USE;
                for (int j = 0; j < _edgeCount; ++j)
                {
                    if (j == i)
                        continue;
                    eEdge& o = _sortedEdge[j];
                    const ePoint3 da = horizontal(o.a - e.a).normalize();
                    const ePoint3 db = horizontal(o.b - e.a).normalize();
                    if (da % vHat <= 0.0001f && db % vHat <= 0.0001f)
                        o.flags &= ~eEdge::IN_USE;
                }
                return;
            }
            // Not resettable: the character stays where it is, and isLocked reports it.
            _response = ePoint3(0.0f);
            _locked = 1;
            _lockedLowerCone |= (e.flags & eEdge::LOWER_CONE) != 0;
            _lockedUpperCone |= (e.flags & eEdge::UPPER_CONE) != 0;
            return;
        }

        // The last match is kept as the partner, while the cone flags gather every match. A zero
        // push has a zero normal and pairs with nothing.
        int pair = -1;
        for (int k = 0; k < i; ++k)
            if ((_edgeNormals[k] % vHat) < kAcutePair)
            {
                const eEdge& ek = _sortedEdge[k];
                _acuteLowerCone |= ((e.flags | ek.flags) & eEdge::LOWER_CONE) != 0;
                _acuteUpperCone |= ((e.flags | ek.flags) & eEdge::UPPER_CONE) != 0;
                pair = k;
            }
        if (pair >= 0)
        {
            _response = computeAcuteEdgesResponse(e, _sortedEdge[pair]);
            _acuteEdges = 1;
        }
        else if (!_acuteEdges)
        {
            _response += v;
            // An edge that has pushed is spent, so a later pass does not push by it again.
            if (!vZero)
                e.flags &= ~eEdge::IN_USE;
        }
    }
}

// Returns the horizontal push that brings the centre to distance edgeR from the edge. Needs
// computeProjection to have run for the current centre.
ePoint3 eTavikIA::computeOneEdgeResponse(const eEdge& e)
{
    const ePoint3 c = _position + _response;
    const ePoint3 n = -e.getNormal(_position);
    const ePoint3 m = -e.getNormal(c);
    // No push for an edge without a horizontal direction, nor when earlier pushes have carried the
    // centre across the edge's line.
    if (n.norm() < 0.5f || (n % m) < 0.0f)
        return ePoint3(0.0f);
    const float R = e.edgeR;
    if (e.projInside)
    {
        const float d = std::fabs(e.distance(c));
        if (d >= R)
            return ePoint3(0.0f);
        return n * (R - d);
    }
    const float da = horizontalNorm(c - e.a), db = horizontalNorm(c - e.b);
    if (da + 0.01f >= R * R && db + 0.01f >= R * R)
        return ePoint3(0.0f);
    const ePoint3 end = da < db ? e.a : e.b;
    const ePoint3 w = horizontal(c - end);
    const float s = std::fabs(w % n);
    // norm is the squared length, so q2 is the squared offset along the edge. With R = 5 and the
    // centre 2 off the line and 3 past the end, q2 = 9 and the push is 4 - 2 = 2, leaving the end
    // point exactly R away.
    const float q2 = w.norm() - s * s;
    if (q2 >= R * R)
        return ePoint3(0.0f);
    return n * (eSqrt(R * R - q2) - s);
}

ePoint3 eTavikIA::computeAcuteEdgesResponse(eEdge& e1, eEdge& e2)
{
    const ePoint3 c = _position + _response;
    const ePoint3 N1 = horizontal(-e1.getNormal(c)).normalize();
    const ePoint3 N2 = horizontal(-e2.getNormal(c)).normalize();
    ePoint3 d1 = e1.b - e1.a, d2 = e2.b - e2.a;
    // Each edge is turned to run towards the push side of the other, so both lead out of the
    // corner. The ends are swapped in the caller's edges, not in copies.
    if (d1 % N2 < 0.0f)
    {
        const ePoint3 t = e1.a;
        e1.a = e1.b;
        e1.b = t;
        d1 = -d1;
    }
    if (d2 % N1 < 0.0f)
    {
        const ePoint3 t = e2.a;
        e2.a = e2.b;
        e2.b = t;
        d2 = -d2;
    }
    // Directions (10,2) and (10,-2) add up to (20,0) and give (1,0). They are summed unnormalized,
    // so the longer edge weighs more.
    return (d1 + d2).normalize();
}
