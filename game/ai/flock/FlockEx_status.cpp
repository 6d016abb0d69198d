// eFlockEx's script tests and the placement helpers behind them: the side
// of the camera line, a place in the camera's view beside the tracked
// actor, the owner's factory box and the mean mesh height round a point.
#include "game/ai/flock/FlockEx.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/groups/GroupCtrl.h"
#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/camera/Camera.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstring>

namespace
{
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

ePoint3 planarUnit(const ePoint3& v)
{
    const ePoint3 p(v.x, v.y, 0.0f);
    const float l = p.length();
    return l != 0.0f ? p / l : p;
}

float radiusOf(const Actor* a)
{
    return a && a->fields.count > 0 ? a->fields[0].f : 0.0f;
}

float statusArgument(eObject* argument)
{
    float a = 0.0f;
    eGetNumber(argument, a);
    return a;
}

// The mesh must not be null: it is used unchecked, so callers test it first.
float groundZ(eNaviMesh* mesh, const ePoint3& p)
{
    ePoint3 c = p;
    mesh->moveToBoundary(c, p, false, false, true);
    return c.z;
}
} // namespace

// The sign of the plan cross product of the camera direction with the line from eye to p. For
// direction (1, 0) and the eye at the origin, (5, -3) gives 1 and (5, 3) gives -1. A point on the
// line gives 1, so 0 is free to mean "not chosen yet" in ownSide.
int eFlockEx::checkSideAgainstCamera(ePoint3 p)
{
    const ePoint3 c = calculateCameraDir2D(), e = calculateFakeCameraEye();
    return c.x * (p.y - e.y) - c.y * (p.x - e.x) <= 0.0f ? 1 : -1;
}

ePoint3 eFlockEx::genPosInCameraViewCone()
{
    Actor* t = trackedActor();
    if (!actor)
        return ePoint3(0.0f, 0.0f, 0.0f);
    const ePoint3 me = actor->getPos();
    if (!t)
        return me;
    // The sides are chosen once and kept, so the goal does not flip while the actor crosses the
    // camera line. Setting ownSide back to 0 makes the next call choose again. Without a group, or
    // if the group has no preference, the actor's present side counts.
    if (ownSide == 0)
    {
        ownSide = checkSideAgainstCamera(me);
        desolatedSide = naviHelper && naviHelper->groupCtrl ? naviHelper->groupCtrl->getDesolatedSide() : 0;
        if (desolatedSide == 0)
            desolatedSide = ownSide;
    }
    const int s = checkSideAgainstCamera(me);
    const ePoint3 tp = t->getPos();
    const ePoint3 c = calculateCameraDir2D();
    const ePoint3 v = (me - tp).normalize();
    const float d = c % v;
    const float zone = naviHelper ? naviHelper->surroundZone : 0.0f;
    const float reach = 2.0f * radiusOf(actor) + zone;
    // Negative means the actor stands on the near side of the tracked actor, measured along the
    // camera direction. It then first moves out sideways, or, if it is on the wrong side, makes
    // for a point in front of the tracked actor.
    if (d < 0.0f)
    {
        if (s * desolatedSide > 0)
        {
            ePoint3 p(-c.y, c.x, c.z);
            if (p % v < 0.0f)
                p = -p;
            return tp + p * reach;
        }
        return tp - c * zone;
    }
    // Both candidates lie beyond the tracked actor, turned 20 degrees to either side of the camera
    // direction; the one on the desolated side wins.
    const ePoint3 r1 = tp + (buildQuat(0.0f, 0.0f, 1.0f, 0.349066f) * c) * reach;
    const ePoint3 r2 = tp + (buildQuat(0.0f, 0.0f, 1.0f, -0.349066f) * c) * reach;
    return desolatedSide * checkSideAgainstCamera(r1) > 0 ? r1 : r2;
}

// Returns true when p lay outside the owner's box, and rewrites p in that case only. Fields 7 to 9
// hold the full box size, centred on the owner. Without an owner or a usable box nothing is
// clamped.
bool eFlockEx::clampedToGizmo(ePoint3& p)
{
    Actor* owner = actor ? actor->getOwner() : nullptr;
    if (!owner || owner->fields.count < 10)
        return false;
    const float sx = owner->fields[7].f, sy = owner->fields[8].f, sz = owner->fields[9].f;
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return false;
    const eQuat rot = owner->getLocalRot();
    const ePoint3 origin = owner->getLocalPos();
    // In the owner's own frame the box is axis-aligned, so plain comparisons do. With a size of
    // 200 a local x of 130 becomes 100 before the point is turned back.
    ePoint3 l = rot.inverse() * (p - origin);
    const float hx = sx * 0.5f, hy = sy * 0.5f, hz = sz * 0.5f;
    if (!(std::fabs(l.x) > hx || std::fabs(l.y) > hy || std::fabs(l.z) > hz))
        return false;
    l.x = l.x > hx ? hx : (l.x < -hx ? -hx : l.x);
    l.y = l.y > hy ? hy : (l.y < -hy ? -hy : l.y);
    p = rot * l + origin;
    return true;
}

// Averages the probes that hit the mesh: heights 10 and 20 with two misses give 15. The height at
// p itself counts only when the four probes all miss, and without a mesh the result is 0.
float eFlockEx::getAvNM_Z(ePoint3 p, float d)
{
    eNaviMesh* mesh = currentMesh();
    if (!mesh)
        return 0.0f;
    const float c = groundZ(mesh, p);
    const ePoint3 probes[4] = {p + ePoint3(d, 0.0f, 0.0f), p + ePoint3(0.0f, d, 0.0f), p - ePoint3(d, 0.0f, 0.0f),
                               p - ePoint3(0.0f, d, 0.0f)};
    float sum = 0.0f;
    int count = 0;
    for (const ePoint3& q : probes)
    {
        ePoint3 under;
        if (mesh->isOnNaviMesh2D(under, q))
        {
            sum += under.z;
            ++count;
        }
    }
    return count ? sum / float(count) : c;
}

int eFlockEx::getStatus(const eString& name, eObject* argument)
{
    if (!actor)
        return eBaseCtrl::getStatus(name, argument);
    const char* n = name.c_str();
    auto is = [n](const char* s) { return std::strcmp(n, s) == 0; };
    const float a = statusArgument(argument);
    Actor* t = trackedActor();
    Actor* h = helperHero();
    eNaviMesh* mesh = currentMesh();
    const ePoint3 me = actor->getPos();
    const ePoint3 init = actor->getInitialPos();
    const float r = radiusOf(actor);
    // _HeroNaviInfo is shared, written by eFollowLeader::pursuit, so this compares the actor's
    // mesh with the one last found under the leader there.
    const bool heroReachable = mesh && mesh == _HeroNaviInfo._mesh;
    const float bd = naviHelper ? naviHelper->heroBoundaryDist : 0.0f;

    if (is("initialPosInside"))
        return (init - me).length() <= a;
    if (is("isInInitialPosSight"))
        return t && planarUnit(t->getPos() - init) % planarUnit(me - init) >= std::cos(normalizeAngle(a * 3.1415927f / 180.0f));
    if (is("isBetweenInitialAndHero"))
    {
        if (!t)
            return 0;
        const ePoint3 tp = t->getPos();
        const float dx = tp.x - init.x, dy = tp.y - init.y, l2 = dx * dx + dy * dy;
        if (l2 == 0.0f)
            return 0;
        // k places the actor's foot on the line from the initial position to the tracked actor;
        // sideways distance is ignored. From (0, 0) to (100, 0), an actor at (40, 70) has k = 0.4
        // and foot (40, 0), which counts as between.
        const float k = ((me.x - init.x) * dx + (me.y - init.y) * dy) / l2;
        const float fx = init.x + k * dx, fy = init.y + k * dy;
        return fx >= std::fmin(init.x, tp.x) && fx <= std::fmax(init.x, tp.x) && fy >= std::fmin(init.y, tp.y) &&
               fy <= std::fmax(init.y, tp.y);
    }
    if (is("isOnNavi"))
        return naviHelper && naviHelper->onNavi;
    if (is("heroReachableNM"))
        return heroReachable;
    if (is("heroInsideNM"))
        return heroReachable && bd > 0.0f;
    // The boundary distance is signed, with positive values inside. For a = 50, -30 passes and -80
    // fails, while any inside distance passes; the next test also refuses 80.
    if (is("heroIsInDistFromBoundary"))
        return heroReachable && (bd >= 0.0f || std::fabs(bd) <= a);
    if (is("heroIsInDistFromBoundary2"))
        return heroReachable && std::fabs(bd) <= a;
    if (is("isOnGround"))
        return onGround;
    if (is("meInsideCameraViewCone"))
        return calculateCameraDir2D() % planarUnit(actor->getLocalPos() - calculateFakeCameraEye()) >=
               std::cos(normalizeAngle(a * 0.0174533f));
    if (is("insideCVC"))
    {
        ePoint3 p = me;
        return convert3DPointInto2DScreenSpace(p, 1.1f);
    }
    if (is("isInDistFromCamera"))
    {
        ePoint3 d = me - calculateFakeCameraEye();
        d.z = 0.0f;
        // Measures depth along the camera direction only, so an actor far to the side can still be
        // near.
        return std::fabs(calculateCameraDir2D() % d) <= a;
    }
    if (is("goingToCameraViewConeIsSafe"))
    {
        if (!mesh)
            return 0;
        ePoint3 p = targetPoint;
        if (!gotoCameraViewCone)
        {
            p = genPosInCameraViewCone();
            // The place was worked out only to answer this query, so the chosen sides are cleared
            // and do not bind a later real move.
            ownSide = desolatedSide = 0;
        }
        // clampedToGizmo may rewrite its argument, so it gets a copy and p stays as it is for the
        // mesh test.
        ePoint3 probe = p;
        if (clampedToGizmo(probe))
            return 0;
        ePoint3 c = p;
        mesh->moveToBoundary(c, p, false, false, true);
        return (c - p).length() < 49.0f;
    }
    if (is("isHeroInsideMyBox"))
    {
        if (!t)
            return 0;
        ePoint3 p = t->getPos();
        return !clampedToGizmo(p);
    }
    if (is("isMyPosClampedToGizmo"))
        return naviHelper && naviHelper->posClampedToGizmo;
    if (is("trackerIsLastAttacker"))
        return killer && theActorCombatHooks.lastAttackerOf && theActorCombatHooks.lastAttackerOf(actor) != h;
    if (is("heroInsight"))
        return t && angleTest(t->getLocalRot() * kForward, actor->getLocalPos() - t->getLocalPos(), a);
    if (is("meInsight"))
        return t && angleTest(actor->getLocalRot() * kForward, t->getLocalPos() - actor->getLocalPos(), a);
    if (is("heroInside"))
        return t && (t->getPos() - me).length() <= a;
    if (is("heroInside2D"))
        return t && length2D(t->getPos() - me) <= a;
    if (is("heroAtHeight"))
        return t && std::fabs(me.z - t->getPos().z) < a;
    // The product is positive only for equal sides; while desolatedSide is still 0 the answer is
    // false.
    if (is("isOnCorrectSideAgainstCamera"))
        return checkSideAgainstCamera(me) * desolatedSide > 0;
    const bool orient = is("isLeftOrientation") || is("isRightOrientation") || is("isForwardOrientation") ||
                        is("isBackOrientation");
    const bool orient2 = is("isLeftOrientation2LR") || is("isRightOrientation2LR");
    if (is("allocatedPosReached") || is("targetPtInZone") || orient || orient2)
    {
        const ePoint3 alloc = theGroupManager.getAllocatedPos(actor);
        if (is("targetPtInZone"))
            return (me - alloc).length() <= a;
        if (is("allocatedPosReached"))
        {
            ePoint3 o;
            float oR = 0.0f;
            findNearestObstacle(o, oR);
            // With an obstacle circle near, the place counts as reached once the circle, grown by
            // the actor's radius, covers it, since the actor could not stand there anyway.
            if (oR > 0.0f)
                return (alloc - o).length() < oR + r;
            return (me - alloc).length() < r;
        }
        int code = 0;
        if (orient)
        {
            checkOrientation(actor, alloc, code);
            const int want = is("isLeftOrientation") ? ORIENT_LEFT
                             : is("isRightOrientation") ? ORIENT_RIGHT
                             : is("isForwardOrientation") ? ORIENT_FRONT
                                                          : ORIENT_BACK;
            return code == want;
        }
        checkOrientation2LR(actor, alloc, code);
        return code == (is("isLeftOrientation2LR") ? ORIENT_LEFT : ORIENT_RIGHT);
    }
    if (is("isMakingProgress"))
    {
        // Until ten samples exist the actor gets the benefit of the doubt; after that a single
        // sample of 1 or more among the first ten is enough.
        if (progressWindow.size() < 10)
            return 1;
        for (size_t i = 0; i < 10; ++i)
            if (progressWindow[i] >= 1.0f)
                return 1;
        return 0;
    }
    if (is("checkProperOrientation"))
        return theGroupManager.checkProperOrientation(actor);
    if (is("atHeight"))
        return me.z >= a;
    if (is("splFinished"))
        return !spline || splineParam >= 1.0f;
    if (is("atHeightVsNM"))
        return mesh && me.z - groundZ(mesh, me) >= a;
    if (is("heroAtHeightVsNM"))
    {
        if (!h)
            warnOnce(5, "eFlockEx: \"heroAtHeightVsNM\" without a hero.");
        return mesh && h && h->getPos().z - groundZ(mesh, h->getPos()) >= a;
    }
    if (is("canJumpBeMade"))
    {
        if (!h || !mesh)
            return 0;
        ePoint3 under;
        // Tests the point as far beyond the hero as the hero is from the actor: from 0 with the
        // hero at 300 it looks for mesh at 600.
        return mesh->isOnNaviMesh2D(under, me + (h->getPos() - me) * 2.0f);
    }
    if (is("heroAtHeightVsNMAve"))
        return h && h->getPos().z - getAvNM_Z(h->getPos(), 250.0f) >= a;
    return eBaseCtrl::getStatus(name, argument);
}
