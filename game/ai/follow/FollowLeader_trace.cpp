// The follower's trace mode (walking over real ground back onto the
// navigation meshes), its teleport, the goto-like messages and the search
// for an enemy to attack.
#include "game/ai/follow/FollowLeader.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/MathFuncs.h"
#include "game/physics/History.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
// Horizontal length only. Height is left out because the callers judge height with tests of their
// own.
float len2D(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A zero vector comes back unchanged, since dividing by its length would be 0/0 and put NaN into
// every position built from it.
ePoint3 unitOrZero(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

// Forward is the local -Y axis, which is also why the yaw in moveToNMeshUsingTrace negates both
// arguments of atan2.
ePoint3 forwardOf(const eQuat& q)
{
    ePoint3 f;
    q.xform(f, ePoint3(0.0f, -1.0f, 0.0f));
    return f;
}

bool samePoint(const ePoint3& a, const ePoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Reads a script field as an integer. A null actor or one with too few fields gives 0, which the
// callers below take as "not a usable target".
int fieldI(const Actor* a, int i)
{
    return a && a->fields.count > i ? a->fields[i].i : 0;
}
} // namespace

// Replaces p with the surface point found and returns that surface's index; when nothing is found
// it returns -1 and leaves p as it was.
int eFollowLeader::findGroundAlBox(ePoint3& p, eALBox* box)
{
    eVerticalTrace trace;
    const float ceiling = history ? history->ceilingHeight : 0.0f;
    trace.setPtFromToRef(p, 716.0f, -3200.0f, ceiling);
    if (box)
        trace.iterateColliders(box);
    const bool ceil = trace.ceilSurface != -1, ground = trace.floorSurface != -1;
    if (moveUsingTrace && ceil && ground)
    {
        // With both surfaces found the nearer one wins. For p.z = 100, ceiling 130 and floor 40
        // the gaps are 30 and 60, so the ceiling point is taken; equal gaps give the floor.
        const bool takeCeil = trace.ceilPoint.z - p.z < p.z - trace.floorPoint.z;
        p = takeCeil ? trace.ceilPoint : trace.floorPoint;
        return takeCeil ? trace.ceilSurface : trace.floorSurface;
    }
    if (moveUsingTrace && ceil)
    {
        p = trace.ceilPoint;
        return trace.ceilSurface;
    }
    if (ground)
    {
        p = trace.floorPoint;
        return trace.floorSurface;
    }
    return -1;
}

// One step of the walk back to the mesh point locator._oldPos. It ends in one of three ways:
// snapping to the point with "naviMeshReached", handing over to a "jump", or moving the actor a
// distance of about s over the traced ground.
void eFollowLeader::moveToNMeshUsingTrace(eAnimate* anim)
{
    const ePoint3 m = actor->getLocalPos();
    const float dt = anim ? anim->getDelta() : 0.0f;
    const float r = myRadius();
    // Distance to cover in this call, taken from the control's own movement or from time and
    // speed. A null anim makes dt 0, so without the dummy s is 0 as well.
    const float s = useDummy ? actor->getSRPCtrlDelta().position.length() : dt * normalSpeed;
    destPoint = locator._oldPos;
    ePoint3 c;
    float rad = 0.0f;
    findNearestObstacle(c, rad);
    if (rad > 0.0f && !obstacle.avoidable && obstacle.pointInside(destPoint, r))
    {
        float rr = r;
        destPoint = obstacle.moveOutside(rr, destPoint, m, leader->getPos(), false);
    }
    const float h = len2D(destPoint - m);
    // The limit is at least 1 unit, so arrival still works when s is tiny, and equals s for longer
    // steps so the point is not overshot. The height test keeps a follower directly above or below
    // the point from snapping through the gap.
    if (h < std::fmax(1.0f, s) && std::fabs(m.z - destPoint.z) < 49.0f)
    {
        actor->localSRP.position = destPoint;
        actor->dirtySphBound();
        raise("naviMeshReached");
        return;
    }
    eALBox* box = actor->getALBox();
    // Getting here with h below 1 means the point lies at least 49 units above or below, so there
    // is no horizontal direction to walk in. A waypoint from that point towards the main
    // destination supplies one.
    if (h < 1.0f)
    {
        const ePoint3 d0 = destPoint;
        calculateMainDest();
        eWaypoint w;
        theNaviWorld.genWaypoint(w, d0, destPoint, slim);
        if (w.jump == WAYPOINT_WALK)
            destPoint = w.pos;
        else
        {
            ePoint3 g = w.pos;
            findGroundAlBox(g, box);
            ePoint3 out;
            const eNaviInfo info = theNaviWorld.moveToBoundary(out, g, slim, false);
            // A waypoint that is not a plain walk is used only if the ground below it belongs to
            // the follower's current mesh; otherwise the old mesh point stays the goal.
            destPoint = info._mesh && info._mesh == locator.getMesh() ? w.pos : locator._oldPos;
        }
    }
    ePoint3 v = destPoint - m;
    v.z = 0.0f;
    const float d = v.length();
    v = unitOrZero(v);
    // Three probes along the horizontal direction: one step ahead, one radius and two radii. With
    // r = 40 they lie s, 40 and 80 units away; each is then moved onto the ground found there, or
    // keeps the height of m if there is none.
    ePoint3 a = m + v * s, b = m + v * r, cc = m + v * (2.0f * r);
    findGroundAlBox(a, box);
    findGroundAlBox(b, box);
    findGroundAlBox(cc, box);
    // True when clamping p to the mesh moves it by no more than 1 unit. Without a current mesh it
    // is false.
    auto staysOnMesh = [&](const ePoint3& p) {
        eNaviMesh* mesh = locator.getMesh();
        if (!mesh)
            return false;
        ePoint3 out;
        mesh->moveToBoundary(out, p, slim, false, true);
        return (out - p).length() <= 1.0f;
    };
    ePoint3 j = a;
    bool jump = false;
    // A rise above 49 units at b is jumped to b itself, a drop of more than 49 to the farther
    // probe cc. With m.z = 0, b.z = 60 selects b and b.z = -60 selects cc.
    auto farCase = [&]() {
        if (b.z - m.z > 49.0f)
        {
            j = b;
            jump = true;
        }
        else if (m.z - b.z > 49.0f)
        {
            j = cc;
            jump = true;
        }
    };
    // The distance left decides which probes count. Beyond 2r all of them fall short of the goal;
    // between r and 2r cc reaches or passes it, so it must still lie on the mesh; within r only cc
    // is examined.
    if (d > 2.0f * r)
        farCase();
    else if (d > r)
    {
        if (staysOnMesh(cc))
            farCase();
        else if (std::fabs(m.z - b.z) > 49.0f)
        {
            j = b;
            jump = true;
        }
    }
    else if (staysOnMesh(cc) && std::fabs(m.z - cc.z) > 49.0f)
    {
        j = cc;
        jump = true;
    }
    // The jump takes over the movement, so the function returns without moving the actor. A
    // landing point equal to the current position would be no jump and falls through to the walk.
    if (jump && !samePoint(j, m))
    {
        destPoint = j;
        waypoint.target = j;
        raise("jump");
        return;
    }
    ePoint3 p;
    // A step whose ground is more than 49 units higher or lower puts the actor straight on that
    // ground; otherwise it advances s along the slope towards j.
    if (std::fabs(m.z - j.z) > 49.0f)
        p = j;
    else
    {
        const ePoint3 u = (j - m).length() > 1.0f ? unitOrZero(j - m) : j - m;
        p = m + u * s;
    }
    if (history)
    {
        history->setGroundType(-1);
        // The velocity is a division by dt, so a zero or non-finite step keeps the previous value.
        if (dt != 0.0f && std::isfinite(dt))
        {
            actor->velocity[0] = (p.x - m.x) / dt;
            actor->velocity[1] = (p.y - m.y) / dt;
            actor->velocity[2] = (p.z - m.z) / dt;
        }
    }
    actor->localSRP.position = p;
    locator.setPos(p, actor);
    const ePoint3 jm = j - m;
    // Moving along (0, -1) gives atan2(0, 1) = 0, so yaw 0 matches the forward axis of forwardOf.
    internalRot = eFollowHeading::fromYaw(std::atan2(-jm.x, -jm.y));
    eQuat q;
    // Turns a fifth of the way to the new heading on each call, so the actor swings round
    // gradually while internalRot already holds the final heading.
    q.slerp(actor->getLocalRot(), internalRot.toQuat(), 0.2f);
    actor->localSRP.rotation = q;
    actor->dirtySphBound();
}

// Only the main tracker acts, and it moves both followers. The actors are put on the leader before
// pursuit runs, and the loop reads each destPoint after it, so this order matters.
void eFollowLeader::teleport()
{
    if (!isMainTracker || !secondFollower || !actor || !leader || !secondTracker)
        return;
    const ePoint3 lp = leader->getLocalPos();
    actor->localSRP.position = lp;
    secondTracker->localSRP.position = lp;
    pursuit(nullptr);
    const eFollowHeading h = eFollowHeading::fromQuat(leader->getLocalRot());
    for (eFollowLeader* f : {this, secondFollower})
    {
        f->locator.init(f->destPoint);
        f->actor->localSRP.position = f->locator._oldPos;
        f->internalRot = h;
        f->actor->localSRP.rotation = h.toQuat();
        f->actor->dirtySphBound();
        if (f == secondFollower)
            break;
    }
}

// Follows the target node while its field 3 is nonzero. Otherwise pos and rot keep their last
// values and the goto is ended through "destPointReached".
void eFollowLeader::updateTargetData(Target& t)
{
    Actor* n = t.node;
    if (n && fieldI(n, 3) != 0)
    {
        t.pos = n->getPos();
        t.rot = n->getRot();
    }
    else
        raise("destPointReached");
}

// Needs a target node. The position is clamped to the navigation meshes, while the rotation is
// taken from the node as it is.
void eFollowLeader::trackerPayAttention()
{
    if (!target.node)
        return;
    payingAttention = gotoActive = true;
    ePoint3 out;
    theNaviWorld.moveToBoundary(out, target.node->getPos(), slim, false);
    target.pos = out;
    target.rot = target.node->getRot();
}

void eFollowLeader::jumpToSpecifiedPoint(const ePoint3& p)
{
    ePoint3 out;
    theNaviWorld.moveToBoundary(out, p, slim, false);
    waypoint.target = out;
    raise("jump");
}

// The search runs only when neither an attack nor a goto is in progress, so a running one keeps
// its target. The return value is 1 either way; the outcome shows in the flags or in
// "unableToStartAttack".
int eFollowLeader::attackEnemy()
{
    if (!attacking && !gotoActive && findEnemy())
        gotoActive = attacking = true;
    else
        raise("unableToStartAttack");
    return 1;
}

// Searches the actors touching the follower's box. The main tracker takes the enemy farthest from
// the leader, between 300 and 2500 units; the other follower takes the nearest. The target is
// written only on success.
bool eFollowLeader::findEnemy()
{
    eALBox* box = actor && leader ? actor->getALBox() : nullptr;
    if (!box)
        return false;
    const ePoint3 m = actor->getLocalPos();
    const ePoint3 lp = leader->getLocalPos();
    const ePoint3 f = forwardOf(leader->getRot());
    // The leader's facing turned a quarter turn in the horizontal plane; the sign of a dot product
    // with it tells the side of the leader.
    const ePoint3 perp(-f.y, f.x, f.z);
    Actor* best = nullptr;
    float bestD = isMainTracker ? -1.0f : 3.37e38f;
    for (int i = 0; i < box->colliders.count; ++i)
    {
        eNode* n = box->colliders[i];
        if (!n || !n->instanceOf(&Actor::_TypeInfo))
            continue;
        Actor* x = static_cast<Actor*>(n);
        const ePoint3 xp = x->getPos();
        if (fieldI(x, 3) == 0 || !x->isEnabled() || std::fabs(xp.z - m.z) > 400.0f)
            continue;
        const float d = len2D(lp - xp);
        if (isMainTracker)
        {
            const ePoint3 v = unitOrZero(xp - lp), w = unitOrZero(lp - m);
            // Passes an enemy that is less in line with the leader's facing than the
            // follower-to-leader direction, or one on the follower's side of the leader. With the
            // follower exactly behind, f % w is 1, so any enemy not dead ahead passes.
            const bool side = f % v < f % w || (perp % v) * (perp % -w) > 0.0f;
            if (!(d > 300.0f && d < 2500.0f && d > bestD && side))
                continue;
        }
        else if (!(d < bestD))
            continue;
        eWaypoint wp;
        theNaviWorld.genWaypoint(wp, m, xp, slim);
        if (wp.jump == WAYPOINT_JUMP)
            continue;
        // A walk waypoint that stays at the start although the enemy is still some way off means
        // no progress is possible, so the candidate is dropped.
        if (wp.jump == WAYPOINT_WALK && samePoint(wp.pos, m) && len2D(xp - wp.pos) > 0.001f)
            continue;
        best = x;
        bestD = d;
    }
    if (!best)
        return false;
    target.pos = best->getPos();
    target.rot = best->getRot();
    target.node = best;
    return true;
}
