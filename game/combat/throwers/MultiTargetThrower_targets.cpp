// The throwers' shared target list and the searches that choose from it.
#include "game/combat/throwers/MultiTargetThrower.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/app/Application.h"
#include "engine/core/Msg.h"
#include "game/combat/thrown/EggTarget.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
// Degrees per radian; the angles in both searches are in degrees.
const float kDeg = 57.2958f;

float length3(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Sends the owner "strafe_center" with the target, or with nothing.
void strafeCenter(eMultiTargetThrower* g, eEggTarget* t)
{
    if (g->actor)
        g->sendr(g->actor, "strafe_center", t);
}
} // namespace

// Null and repeats are ignored, so a target stands in the list at most once, which is why
// removeTarget can stop at its first match.
void eMultiTargetThrower::addTarget(eEggTarget* t)
{
    if (t && _Targets.find(t) < 0)
        _Targets.add(t);
}

void eMultiTargetThrower::removeTarget(eEggTarget* t)
{
    const int i = _Targets.find(t);
    if (i >= 0)
    {
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        _Targets[i] = _Targets[_Targets.length() - 1];
        _Targets.pop();
    }
    // A target that ends is no longer anyone's to throw at.
    for (eMultiTargetThrower* thrower : _Throwers)
        for (int k = thrower->acquired.length() - 1; k >= 0; --k)
            if (thrower->acquired[k] == t)
                thrower->acquired.cutByIndex(k);
}

// The list is shared and can shrink between calls, so the index is checked on each read; -1 or an
// index past the end gives null.
eEggTarget* eMultiTargetThrower::getCurrentTarget()
{
    return current >= 0 && current < _Targets.length() ? _Targets[current] : nullptr;
}

bool eMultiTargetThrower::isCandidate(eEggTarget* t, bool skipPartners)
{
    if (!t)
        return false;
    Actor* owner = t->getActor();
    if (!owner || !owner->isEnabled() || !t->isEnabled() || owner == actor || !isTargetVisible(owner))
        return false;
    return !(skipPartners && isActorPair(owner, actor));
}

// Rates a point for a thrower, lower being better. Negative results are refusals: -1 for no actor
// or observer, -2 too far, -3 outside the horizontal cone, -4 too steep. A point 10 degrees aside,
// 5 degrees up and 200 units away costs 10 + 2 * 5 + 20 = 40.
float calculateTargetCost(Actor* a, ePoint3 p, bool useCamera, float maxDist)
{
    if (!a)
        return -1.0f;
    ePoint3 f, apex;
    float halfAngle;
    if (useCamera)
    {
        eObserver* o = getObserverFromActor(a);
        if (!o)
            return -1.0f;
        f = o->dir;
        // The apex is moved 512 units back along the view, so the cone is already wide at the
        // actor. With a level view, a point 500 units straight to the side is about 44 degrees off
        // and still inside the 60.
        apex = a->worldSRP.position - f * 512.0f;
        halfAngle = 60.0f;
    }
    else
    {
        // An actor faces along its local negative Y axis.
        f = a->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
        apex = a->worldSRP.position;
        halfAngle = 40.0f;
    }
    ePoint3 eye = a->worldSRP.position;
    // Distance and elevation are measured from 128 units above the actor's position, while yaw is
    // measured from the apex.
    eye.z += 128.0f;
    ePoint3 f2(f.x, f.y, 0.0f);
    const float l2 = length3(f2);
    if (l2 != 0.0f)
        f2 = f2 * (1.0f / l2);
    const ePoint3 e = p - eye;
    const float dist = length3(e);
    if (dist > maxDist)
        return -2.0f;
    const ePoint3 q = p - apex;
    float yaw = std::fabs(std::atan2(q.y, q.x) * kDeg - std::atan2(f2.y, f2.x) * kDeg);
    // Headings of 170 and -170 degrees differ by 340 here, which folds to the true 20.
    if (yaw > 180.0f)
        yaw = 360.0f - yaw;
    if (yaw > halfAngle)
        return -3.0f;
    float cost = yaw;
    // Up to 180 units away elevation is neither limited nor charged, because a small height
    // difference is a steep angle at close range.
    if (dist > 180.0f)
    {
        const float h = std::sqrt(e.x * e.x + e.y * e.y);
        const float elevation = h <= 0.0001f ? 0.0f : std::atan2(e.z, h) * kDeg;
        if (std::fabs(elevation) > 30.0f)
            return -4.0f;
        cost += 2.0f * std::fabs(elevation);
    }
    return cost + 0.1f * dist;
}

// Returns the index of the cheapest candidate or -1; on a tie the earlier entry stays. The search
// also clears the current mark of each candidate it rates, so a caller that wants a mark must set
// it afterwards.
int eMultiTargetThrower::findNextTargetInCameraCone(bool useCamera)
{
    float best = 1e11f;
    int result = -1;
    for (int i = 0; i < _Targets.length(); ++i)
    {
        eEggTarget* t = _Targets[i];
        if (!isCandidate(t, true))
            continue;
        t->setAsCurrentTarget(false);
        const float cost = calculateTargetCost(actor, t->getTargetPos(), useCamera, maxTargetingDist);
        if (cost >= 0.0f && cost < best)
        {
            best = cost;
            result = i;
        }
    }
    return result;
}

// Reads distanceLimit and useCameraDirection, which the caller has to set first, as getBestTarget
// and getNextTarget do.
int eMultiTargetThrower::findNextTargetInPlayerCone()
{
    if (!actor)
        return -1;
    const ePoint3 apex = actor->worldSRP.position;
    ePoint3 d;
    if (!useCameraDirection)
        d = (directionBone ? directionBone->worldSRP.rotation : actor->worldSRP.rotation) * ePoint3(0.0f, -1.0f, 0.0f);
    else
    {
        eObserver* o = getObserverFromActor(actor);
        if (!o && eApplication::_Current)
            o = eApplication::_Current->getObserver();
        // The observer looks along its local negative Z; with no observer at all the world's
        // negative Y stands in.
        d = o ? o->localSRP.rotation * ePoint3(0.0f, 0.0f, -1.0f) : ePoint3(0.0f, -1.0f, 0.0f);
    }
    const float h = std::atan2(d.y, d.x) * kDeg;
    // The vertical angle is counted from straight up: 0 is up, 90 level and 180 down.
    const float v = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), d.z) * kDeg;

    float best = 1000000.0f;
    int result = -1;
    for (int i = 0; i < _Targets.length(); ++i)
    {
        eEggTarget* t = _Targets[i];
        if (!isCandidate(t, false))
            continue;
        t->setAsCurrentTarget(false);
        const ePoint3 r = t->getTargetPos() - apex;
        const float len = length3(r);
        if (len > maxTargetingDist)
            continue;
        const float ratio = len / distanceLimit;
        // Written as a negation so that NaN is turned away too, as when both the length and the
        // limit are zero.
        if (!(ratio < 1.0f))
            continue;
        float dh = std::fabs(std::atan2(r.y, r.x) * kDeg - h);
        float dv = std::fabs(std::atan2(std::sqrt(r.x * r.x + r.y * r.y), r.z) * kDeg - v);
        // Raw differences can come out near 360 when two headings lie on either side of 180. With
        // coneH at 20, headings 175 and -175 differ by 350, which passes as above 340 and is
        // folded to 10 below.
        const bool inside = (dh < coneH || dh > 360.0f - coneH) && (dv < coneV || dv > 360.0f - coneV);
        if (!inside)
            continue;
        if (dh > 360.0f - coneH)
            dh = 360.0f - dh;
        if (dv > 360.0f - coneV)
            dv = 360.0f - dv;
        // The worse of the two angles counts, as a share of its cone. With 10 of 20 degrees, a
        // ratio of 0.25 and priority 1 the score is 0.75; priority 2 halves it to 0.375, so a
        // higher priority wins.
        const float deviation = dh > dv ? dh / coneH : dv / coneV;
        const float score = (deviation + ratio) / t->priority;
        if (score < best)
        {
            best = score;
            result = i;
        }
    }
    return result;
}

// A choice for a single throw: current and hasTarget stay as they were, and the target found is
// not marked.
eEggTarget* eMultiTargetThrower::getBestTarget()
{
    distanceLimit = minAutoTargetDistance;
    useCameraDirection = false;
    // The multiplayer search takes the actor's facing and maxTargetingDist, so the two settings
    // above affect only the other branch.
    const int i = theMPGame.isMP() ? findNextTargetInCameraCone(false) : findNextTargetInPlayerCone();
    return i >= 0 && i < _Targets.length() ? _Targets[i] : nullptr;
}

void eMultiTargetThrower::getNextTarget()
{
    distanceLimit = minStrafeTargetDistance;
    useCameraDirection = true;
    current = theMPGame.isMP() ? findNextTargetInCameraCone(false) : findNextTargetInPlayerCone();
    eEggTarget* t = getCurrentTarget();
    if (!t)
    {
        current = -1;
        hideSight();
        hasTarget = false;
        strafeCenter(this, nullptr);
        return;
    }
    strafeCenter(this, t);
    // Marked only after the search, which clears the marks of the candidates it meets.
    t->setAsCurrentTarget(true);
    hasTarget = true;
}

void eMultiTargetThrower::discardTarget()
{
    if (!hasTarget)
        return;
    // Looked up before current is reset, or the mark could no longer be cleared.
    if (eEggTarget* t = getCurrentTarget())
        t->setAsCurrentTarget(false);
    hasTarget = false;
    current = -1;
    strafeCenter(this, nullptr);
    hideSight();
}

void eMultiTargetThrower::updateActiveTarget()
{
    if (current < 0)
        return;
    eEggTarget* t = getCurrentTarget();
    if (t && t->isEnabled())
        return;
    // Disabled, or its index left the shrunk list: no target any more.
    if (!t && !hasTarget)
    {
        current = -1;
        return;
    }
    discardTarget();
    // discardTarget returns early when hasTarget is false, so the index is reset here for that
    // case as well.
    current = -1;
    if (autoRetarget)
    {
        getNextTarget();
        if (actor)
            sendv(actor, "newTargetAcquired");
    }
}
