// The follower's obstacles: the scan that merges the actors round it into
// one circle, the way round that circle, the stops and jumps in front of
// it, and running away from the leader towards the partner.
#include "game/ai/follow/FollowLeader.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/core/MathFuncs.h"
#include "game/physics/PushPhysics.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

namespace
{
float len2D(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Drops the height and normalises. A vector with no horizontal part comes back as zero, so an
// actor standing exactly on another's centre gets no direction instead of a division by zero.
ePoint3 flatUnit(const ePoint3& v)
{
    ePoint3 f(v.x, v.y, 0.0f);
    const float l = f.length();
    return l > 0.0f ? f / l : f;
}

ePoint3 unitOrZero(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

// Actors face along their local -y axis. yawAbout uses the same convention: a point straight along
// -y from the centre has yaw 0.
ePoint3 forwardOf(const eQuat& q)
{
    ePoint3 f;
    q.xform(f, ePoint3(0.0f, -1.0f, 0.0f));
    return f;
}

ePoint3 turned(const ePoint3& v, float radians)
{
    ePoint3 out;
    buildQuat(0.0f, 0.0f, 1.0f, radians).xform(out, v);
    return out;
}

// An actor with too few fields reads as 0, which scanObstacles takes as "not an obstacle" in field
// 1 and "no radius" in field 0.
int fieldI(const Actor* a, int i)
{
    return a->fields.count > i ? a->fields[i].i : 0;
}

float fieldF(const Actor* a, int i)
{
    return a->fields.count > i ? a->fields[i].f : 0.0f;
}

// The tangent points from p to the circle (c, rr); both p when p is at the rim.
void tangents(ePoint3& t1, ePoint3& t2, const ePoint3& p, const ePoint3& c, float rr)
{
    // The tangent length follows from the right angle at the rim: with d = 5 and rr = 3, t = 4 and
    // the half angle is atan2(3, 4), about 37 degrees. The early return for d below rr + 1 also
    // keeps the square root's argument positive.
    const float d = (c - p).length();
    if (d < rr + 1.0f)
    {
        t1 = t2 = p;
        return;
    }
    const ePoint3 u = unitOrZero(c - p);
    const float t = std::sqrt(d * d - rr * rr);
    const float a = std::atan2(rr, t);
    t1 = p + turned(u, a) * t;
    t2 = p + turned(u, -a) * t;
}

float yawAbout(const ePoint3& p, const ePoint3& c)
{
    const ePoint3 v = p - c;
    return std::atan2(-v.x, -v.y);
}
} // namespace

void eFollowLeader::findNearestObstacle(ePoint3& centre, float& radius)
{
    // Without a collision box the radius is 0, both in the result and in the obstacle member; that
    // is the mark for "no obstacle" which modifyDestinationPoint and obstacleStep test.
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
    {
        centre = actor ? actor->getLocalPos() : ePoint3(0.0f, 0.0f, 0.0f);
        radius = 0.0f;
        obstacle.radius = 0.0f;
        return;
    }
    scanObstacles(box->colliders.count ? &box->colliders[0] : nullptr, box->colliders.count, centre, radius);
}

// Goes through the nodes once, keeping one circle (c, rad). A node that leaves too small a gap to
// it is merged in; one that stands apart replaces it only when its rim is nearer. The outcome can
// therefore depend on the order of the nodes. If nothing counts, the radius stays 0.
void eFollowLeader::scanObstacles(eNode* const* nodes, int count, ePoint3& centre, float& radius)
{
    const ePoint3 m = actor->getLocalPos();
    const float r = myRadius();
    const bool tikko = actor->getName() == "Tikko";
    ePoint3 c(0.0f, 0.0f, 0.0f);
    float rad = 0.0f;
    float best = 3.37e38f;
    bool unavoidable = false;
    bool any = false;
    ePoint3 dir = obstacle.direction;
    float attentionBest = 3.37e38f;
    Actor* attention = nullptr;
    const ePoint3 fwd = forwardOf(actor->getRot());
    for (int i = 0; i < count; ++i)
    {
        eNode* n = nodes[i];
        if (!n || !n->instanceOf(&Actor::_TypeInfo) || n == actor)
            continue;
        Actor* x = static_cast<Actor*>(n);
        const ePoint3 xp = x->getPos();
        // Comes before the obstacle tests, so an actor without a radius can still draw attention.
        // The distance is measured from the leader, not from the follower, and the nearest one
        // wins.
        if (tikko && fieldI(x, 4) != 0 && !gotoActive && x->isEnabled() && leader)
        {
            const float d = (xp - leader->getPos()).length();
            if (d <= targetDetectionDist && d < attentionBest)
            {
                attentionBest = d;
                attention = x;
            }
        }
        // With field 1 at 0 an actor is no obstacle in itself. Enabled enemies are the exception:
        // while attacking, those other than the target block the way; otherwise they can only
        // raise "hitEnemy".
        if (fieldI(x, 1) == 0)
        {
            if (!x->isEnabled())
                continue;
            const bool enemy = x->isKindOf("Enemy");
            if (!attacking)
            {
                if (enemy)
                {
                    const float dist = (xp - m).length();
                    const ePoint3 u = unitOrZero(xp - m);
                    const ePoint3 w = unitOrZero(pathPoint - m);
                    // Both dot products must exceed the cosine of 45 degrees, so the enemy has to
                    // lie ahead both on the way to the path point and in the facing direction. At
                    // the path point itself w is zero and the test fails.
                    if (dist < r + fieldF(x, 0) && u % w > 0.707107f && u % fwd > 0.707107f)
                        raise("hitEnemy");
                }
                continue;
            }
            if (!enemy || x == target.node)
                continue;
        }
        const float xr = fieldF(x, 0);
        if (xr == 0.0f || std::fabs(m.z - xp.z) > 150.0f)
            continue;
        // The rim point on the side facing the follower; the distance is 0 once the follower is
        // inside. An obstacle is dropped only if this point is over four follower radii from both
        // the follower and the path point, so one near the goal still counts.
        const ePoint3 rim = xp + flatUnit(m - xp) * xr;
        const float rimDist = len2D(m - xp) < xr ? 0.0f : len2D(m - rim);
        if (rimDist > 4.0f * r && len2D(pathPoint - rim) > 4.0f * r)
            continue;
        const bool xUnavoidable = fieldI(x, 2) == 0;
        if (!any)
        {
            any = true;
            c = xp;
            rad = xr;
            best = rimDist;
            unavoidable = xUnavoidable;
            dir = forwardOf(x->getRot());
            continue;
        }
        const ePoint3 b = flatUnit(xp - c), cc = flatUnit(c - xp);
        const ePoint3 q1 = c + b * rad, q2 = xp + cc * xr;
        const float dCX = len2D(c - xp);
        // The actor already lies wholly inside the merged circle and would add nothing.
        if (rad >= dCX + xr)
            continue;
        // The gap between the two facing rims is compared with the follower's diameter. Radii 50
        // and 30 with centres 120 apart leave 40: a follower of radius 25 needs 50, so the two
        // become one circle.
        if (len2D(q1 - q2) >= 2.0f * r)
        {
            if (rimDist < best)
            {
                c = xp;
                rad = xr;
                best = rimDist;
                unavoidable = xUnavoidable;
                dir = forwardOf(x->getRot());
            }
            continue;
        }
        const bool wasUnavoidable = unavoidable;
        if (xUnavoidable)
        {
            unavoidable = true;
            dir = forwardOf(x->getRot());
        }
        const ePoint3 a1 = c - b * rad, b1 = xp - cc * xr;
        // An unavoidable obstacle keeps its centre and the circle grows to the other's far rim;
        // two avoidable ones share a circle spanning both far rims. With radii 50 and 30 at 0 and
        // 120, the far rims are -50 and 150: centre 120 and radius 170 if the new one is
        // unavoidable, 0 and 150 if only the old one is, 50 and 100 if neither is.
        if (xUnavoidable)
        {
            c = xp;
            rad = len2D(xp - a1);
        }
        else if (wasUnavoidable)
            rad = len2D(c - b1);
        else
        {
            c = (a1 + b1) * 0.5f;
            rad = len2D(c - b1);
        }
        // The circle has changed, so its distance is taken anew for comparison with later nodes.
        best = len2D(m - c) < rad ? 0.0f : len2D(m - (c + flatUnit(m - c) * rad));
    }
    centre = ePoint3(c.x, c.y, m.z);
    radius = rad;
    obstacle.centre = centre;
    obstacle.radius = rad;
    obstacle.avoidable = !unavoidable;
    obstacle.forced = false;
    obstacle.direction = dir;
    // Only while not going somewhere: an event raised during the scan
    // ("hitEnemy") may have sent the follower for an enemy meanwhile, whose
    // target the attention target must not replace.
    if (attention && !gotoActive)
    {
        target.node = attention;
        raise("payAttention");
    }
}

// Tests each colliding actor by itself instead of the merged circle, and stops at the first hit.
// out is left untouched when the result is false.
bool eFollowLeader::isPointInsideUnavoidableObstacle(eObstacle& out, const ePoint3& p)
{
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return false;
    for (int i = 0; i < box->colliders.count; ++i)
    {
        eNode* n = box->colliders[i];
        if (!n || !n->instanceOf(&Actor::_TypeInfo))
            continue;
        const Actor* x = static_cast<const Actor*>(n);
        if (fieldI(x, 1) == 0 || fieldI(x, 2) != 0)
            continue;
        const eObstacle o(x);
        if (o.pointInside(p, myRadius()))
        {
            out = o;
            return true;
        }
    }
    return false;
}

// Runs before obstacleStep, which acts on the detour, circling and obstacle flags left here. It
// moves the path point, and sometimes the destination, out of the obstacle, then picks a tangent
// or a step along the rim.
void eFollowLeader::modifyDestinationPoint(eAnimate* anim)
{
    detour = false;
    const ePoint3 m = actor->getLocalPos();
    const float r = myRadius();
    const ePoint3 lp = leader->getLocalPos();
    // While circling with a nonzero normalSpeed the last scan is kept, so the circle being walked
    // round does not change underfoot.
    if (!(circling && normalSpeed != 0.0f))
    {
        ePoint3 c;
        float rad = 0.0f;
        findNearestObstacle(c, rad);
    }
    if (obstacle.radius == 0.0f)
    {
        circling = false;
        return;
    }
    // Standing inside an unavoidable obstacle with a waypoint that is not a plain walk: marking it
    // avoidable and forced keeps obstacleStep from taking its branch for unavoidable obstacles,
    // which can only run to the partner or stop.
    if (!obstacle.avoidable && obstacle.pointInside(m, r) && obstacle.checkSide(pathPoint, m) &&
        waypoint.jump != WAYPOINT_WALK)
    {
        obstacle.avoidable = obstacle.forced = true;
        circling = false;
        return;
    }
    if (obstacle.pointInside(pathPoint, r))
    {
        float rr = r;
        pathPoint = obstacle.moveOutside(rr, pathPoint, m, lp, pathViaWaypoint);
        detour = true;
        // The destination follows the path point when that point was the end of the way, or when
        // the obstacle cannot be walked round.
        if (!pathViaWaypoint || !obstacle.avoidable)
            destPoint = pathPoint;
    }
    else if (obstacle.pointInside(destPoint, r))
    {
        float rr = r;
        const ePoint3 q = obstacle.moveOutside(rr, destPoint, m, lp, false);
        // The destination has moved, so the way to it is queried again. On a false answer the
        // returned position also becomes the destination.
        eWaypoint w;
        const bool answer = theNaviWorld.genWaypoint(w, m, q, slim);
        if (!(w.pos.x == pathPoint.x && w.pos.y == pathPoint.y && w.pos.z == pathPoint.z))
            pathPoint = w.pos;
        if (!answer)
            destPoint = pathPoint;
    }
    const ePoint3 c(obstacle.centre.x, obstacle.centre.y, m.z);
    const float rad = obstacle.radius;
    const float d1 = (c - m).length();
    const ePoint3 u1 = unitOrZero(c - m);
    const float d2 = (c - pathPoint).length();
    (void)u1;
    if (obstacle.avoidable)
    {
        bool cuts = false;
        float t = 0.0f;
        // Only a crossing strictly between the two points counts. The circle is taken 1 unit
        // smaller so that a path just grazing the rim is not treated as blocked.
        if (eObstacle::line_sphere(t, pathPoint, m, c, rad + r - 1.0f))
            cuts = t > 0.0f && t < 1.0f;
        // No way round is needed when far off, or when outside the rim with a clear line. For r =
        // 40 and rad = 100 that means beyond 181, or beyond 139 if nothing is cut.
        if (d1 > 2.0f * r + rad + 1.0f || (d1 > rad + r - 1.0f && !cuts))
        {
            circling = false;
            return;
        }
    }
    else
    {
        // Unavoidable obstacles are never circled. They are released as avoidable when the
        // follower is outside, or when the path point passes checkSide and lies beyond the radius;
        // otherwise obstacleStep has to deal with them as unavoidable.
        if (d1 > rad + r || (obstacle.checkSide(pathPoint, m) && d2 > rad))
            obstacle.avoidable = obstacle.forced = true;
        circling = false;
        return;
    }
    const float rr = rad + r;
    ePoint3 t1, t2, v1, v2;
    tangents(t1, t2, m, c, rr);
    tangents(v1, v2, pathPoint, c, rr);
    // Tangents seen from opposite ends touch the same side of the circle crosswise, hence t1 with
    // v2 and t2 with v1. The smaller absolute angle is the shorter way round.
    const float alpha = normalizeAngle(yawAbout(t1, c) - yawAbout(v2, c));
    const float beta = normalizeAngle(yawAbout(t2, c) - yawAbout(v1, c));
    // Uses the same margin as tangents: from here outwards the tangent points are real. Nearer in,
    // both equal the follower's own position, so it must step along the rim instead.
    if (d1 >= rr + 1.0f)
    {
        pathPoint = std::fabs(alpha) <= std::fabs(beta) ? t1 : t2;
        detour = true;
        circling = false;
        return;
    }
    circling = true;
    // A jump is kept only if the path point itself had to be moved; obstacleStep may then still
    // raise it.
    if (!detour)
        waypoint.jump = WAYPOINT_WALK;
    const float dt = anim ? anim->getDelta() : 0.0f;
    speed = normalSpeed >= 18.0f ? calculateSpeed(d2) : (normalSpeed > 0.0f ? normalSpeed : maxSpeed);
    const float s = dt * speed;
    const float pick = std::fabs(alpha) <= std::fabs(beta) ? alpha : beta;
    const float sigma = pick > 0.0f ? 1.0f : (pick < 0.0f ? -1.0f : 0.0f);
    // Arc length over radius gives the angle: a step of 5 on a circle of 100 turns 0.05 radians.
    // pick is start minus end, so the step takes the opposite sign.
    const float omega = rr > 0.0f ? -sigma * s / rr : 0.0f;
    // Scaling to rr puts the point on the grown rim even if the follower has slipped slightly
    // inside it.
    pathPoint = c + turned(flatUnit(m - c) * rr, omega);
    pathPoint.z = m.z;
    detour = true;
    moveDir = unitOrZero(pathPoint - m);
}

// Asks the mesh to move to the path point and accepts it only if the move ends within 0.1 of it.
// Without a mesh the answer is false.
bool eFollowLeader::pathPointOnMesh() const
{
    eNaviMesh* mesh = locator.getMesh();
    if (!mesh)
        return false;
    ePoint3 out;
    const int res = mesh->moveToBoundary(out, pathPoint, slim, false, true);
    return res >= 0 && dist2D(out, pathPoint) <= 0.1f;
}

// Needs a leader, and the state modifyDestinationPoint has left. Raising a jump ends the pursuit
// step with false, as does the stop at an avoidable obstacle; the stop at an unavoidable one
// returns true.
bool eFollowLeader::obstacleStep()
{
    const ePoint3 m = actor->getLocalPos();
    const float r = myRadius();
    const float rL = radiusOf(leader);
    const ePoint3 lp = leader->getLocalPos();
    bool toPartner = false;
    ePoint3 p;
    // The leader pushing an object the follower stands in: jump over it.
    if (leaderPushPhysics && leaderPushPhysics->pushable && leaderPushPhysics->pushable->actor &&
        leader->isInState("push"))
    {
        const eObstacle pushed(leaderPushPhysics->pushable->actor);
        if (pushed.pointInside(m, r) && !pushed.pointInside(destPoint, r))
        {
            // raise passes only the event's name, so the landing place is stored first.
            waypoint.target = destPoint;
            raise("jumpOverPushableObject");
            return false;
        }
    }
    if (obstacle.radius > 0.0f && obstacle.avoidable)
    {
        if (obstacle.forced)
            separationOff = true;
        if (runAwayFromLeaderMode)
        {
            if (canRunAway(toPartner, p))
            {
                pathPoint = p;
                if (toPartner && secondTracker)
                    destPoint = secondTracker->getPos();
            }
            return true;
        }
        // Not going round it (yet): walk on towards the path point.
        if (!detour || !locator.getMesh())
            return true;
        // A path point closer than 0.1 would not move the follower, so it counts as blocked just
        // like one off the mesh.
        if (pathPointOnMesh() && dist2D(m, pathPoint) >= 0.1f)
            return true;
        // The way round leaves the mesh: jump across or stop.
        if (obstacle.pointInside(rawPathPoint, r) && waypoint.jump == WAYPOINT_JUMP)
        {
            raise("jump");
            return false;
        }
        if (circling && !obstacle.pointInside(rawPathPoint, r))
        {
            // The length is the diameter of the obstacle grown by the follower: r = 40 and radius
            // 100 give 280. The landing must be outside the obstacle, clear of the leader and
            // short of rawPathPoint.
            const ePoint3 q = m + unitOrZero(rawPathPoint - m) * (2.0f * r + 2.0f * obstacle.radius);
            if (!obstacle.pointInside(q, r) && len2D(q - lp) > r + rL && dist2D(m, q) < dist2D(m, rawPathPoint))
            {
                waypoint.target = q;
                raise("jump");
                return false;
            }
        }
        pathPoint = destPoint = m;
        raise("stop");
        return false;
    }
    if (obstacle.radius > 0.0f)
    {
        // Here canRunAway can succeed only by way of the partner, since the current path point is
        // not considered for an unavoidable obstacle.
        if (runAwayFromLeaderMode && canRunAway(toPartner, p) && toPartner)
        {
            pathPoint = p;
            if (secondTracker)
                destPoint = secondTracker->getPos();
            separationOff = true;
            return true;
        }
        pathPoint = destPoint = m;
        raise("stop");
        return true;
    }
    if (runAwayFromLeaderMode && canRunAway(toPartner, p))
    {
        pathPoint = p;
        if (toPartner && secondTracker)
            destPoint = secondTracker->getPos();
    }
    return true;
}

bool eFollowLeader::queryToPartner(eWaypoint& w, bool& answer)
{
    // answer is written only when the result is true.
    if (!secondFollower || secondFollower == this || !secondTracker)
        return false;
    answer = theNaviWorld.genWaypoint(w, actor->getLocalPos(), secondTracker->getPos(), slim);
    return true;
}

// Prefers the current path point if it is farther from the leader than both radii together, and
// otherwise tries the way to the partner. True with toPartner false means p is just the current
// path point. Choosing the partner also overwrites waypoint and pathViaWaypoint; a failure leaves
// them alone.
bool eFollowLeader::canRunAway(bool& toPartner, ePoint3& p)
{
    toPartner = false;
    if (!actor || !leader)
        return false;
    const float reach = myRadius() + radiusOf(leader);
    const ePoint3 lp = leader->getLocalPos();
    auto keep = [&]() {
        if (len2D(pathPoint - lp) > reach)
        {
            p = pathPoint;
            return true;
        }
        return false;
    };
    auto partner = [&](bool unavoidableChoice) {
        const bool ok = unavoidableChoice ? canRunAwayTo2ndTrObUnavoidable(p) : canRunAwayTo2ndTrObAvoidable(p);
        toPartner = ok;
        return ok;
    };
    if (obstacle.radius > 0.0f && obstacle.avoidable)
    {
        // A detour that leaves the mesh, or a path point the follower already stands on, is no
        // escape, however far it is from the leader.
        const bool off = detour && locator.getMesh() && !pathPointOnMesh();
        if (!off && dist2D(actor->getLocalPos(), pathPoint) >= 0.1f && keep())
            return true;
        // A forced obstacle was unavoidable before modifyDestinationPoint changed it, so it still
        // gets the stricter side test.
        return partner(obstacle.forced);
    }
    if (obstacle.radius > 0.0f)
        return partner(true);
    if (keep())
        return true;
    eWaypoint w;
    bool answer = false;
    if (!queryToPartner(w, answer) || len2D(w.pos - lp) <= reach)
        return false;
    toPartner = true;
    p = w.pos;
    pathViaWaypoint = answer;
    waypoint = w;
    return true;
}

bool eFollowLeader::canRunAwayTo2ndTrObUnavoidable(ePoint3& p)
{
    eWaypoint w;
    bool answer = false;
    if (!queryToPartner(w, answer))
        return false;
    const ePoint3 m = actor->getLocalPos();
    // Both the next waypoint and the partner must pass checkSide from the follower's position, as
    // well as the waypoint being clear of the leader.
    if (!obstacle.checkSide(w.pos, m) || !obstacle.checkSide(secondTracker->getPos(), m) ||
        len2D(w.pos - leader->getLocalPos()) <= myRadius() + radiusOf(leader))
        return false;
    p = w.pos;
    pathViaWaypoint = answer;
    waypoint = w;
    return true;
}

bool eFollowLeader::canRunAwayTo2ndTrObAvoidable(ePoint3& p)
{
    eWaypoint w;
    bool answer = false;
    if (!queryToPartner(w, answer))
        return false;
    // Here the follower may walk round, so only the next waypoint has to be outside the obstacle
    // and away from the leader; the partner's position is not tested.
    if (obstacle.pointInside(w.pos, myRadius()) || len2D(w.pos - leader->getLocalPos()) <= myRadius() + radiusOf(leader))
        return false;
    p = w.pos;
    pathViaWaypoint = answer;
    waypoint = w;
    return true;
}
