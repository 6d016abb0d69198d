/*
 * Moves the foals of a herd by flocking rules, flight from a predator and a fence line that they
 * cross into a paddock. update surveys the herd once, then runs fixed time steps that each choose
 * a heading, a speed and a gait, and finally places the actor once with collision applied. The
 * boid records are shared through _Boids and the fence and gate settings are static, so one foal's
 * changes are visible to the others. Events sent during a step can run scripts, so boid pointers
 * are fetched again after each one.
 */
#include "game/riding/HorseBoids.h"

#include "engine/app/MiscINI.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/physics/SphereResponse.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <vector>

E_TYPE_IMPL(eHorseBoids, eBoidsBase, 0x5EB0DC0, TYPE_CLASS, eHorseBoids::handler, nullptr, 0)

const ePoint2 eHorseBoids::kGather(67.8192f, 3362.49f);
ePoint2 eHorseBoids::_Fence1(-5000.0f, -5000.0f);
ePoint2 eHorseBoids::_Fence2(5000.0f, 5000.0f);
eBox2 eHorseBoids::_AutoArea(ePoint2(-5000.0f, -5000.0f), ePoint2(5000.0f, 5000.0f));
float eHorseBoids::_InsideFenceDist = 0.0f;
bool eHorseBoids::_Stopped = true;

namespace
{
constexpr float kDeg = 180.0f / 3.14159265358979f;

// The herd's own sphere query: every field it reads is set before each use.
eSphereResponseIA& herdQuery()
{
    static eSphereResponseIA query;
    return query;
}

// A record without an actor counts as standing at the world origin.
ePoint3 worldPos(const eBoidInfo& b)
{
    return b.actor ? b.actor->worldSRP.position : ePoint3(0.0f);
}

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// 1/(q - lo) + 1/(q - hi), the ends moved in by 1, limited to [-1, 1].
float boundPush(float q, float lo, float hi)
{
    // Moving off the end avoids a division by zero. Between 0 and 100 the push is 0.1 - 0.011 =
    // 0.089 at 10, zero at 50 and negative near 100, so inside the range it points away from the
    // nearer end.
    if (q == lo)
        q += 1.0f;
    else if (q == hi)
        q -= 1.0f;
    return clampf(1.0f / (q - lo) + 1.0f / (q - hi), -1.0f, 1.0f);
}
} // namespace

eHorseBoids::eHorseBoids() : insideTime(0.0f), height(0.0f) {}

int eHorseBoids::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eHorseBoids::setInitialState>(e, "setInitialState", t);
        enumMethod<&eHorseBoids::setInitialVelocity>(e, "setInitialVelocity", t);
        enumMethod<&eHorseBoids::isFoalCompleted>(e, "isFoalCompleted", t);
        enumMethod<&eHorseBoids::getNumFoals>(e, "getNumFoals", t);
        enumMethod<&eHorseBoids::getMaxNumFoals>(e, "getMaxNumFoals", t);
        enumMethod<&eHorseBoids::notifyStopped>(e, "notifyStopped", t);
        e->enumEvent("foalCompleted", nullptr);
        e->enumEvent("allFoalsCompleted", nullptr);
        // The layout is read from the settings whenever the type's members are enumerated, and
        // replaces the values given to the statics above.
        _Fence1 = theMiscINI.getPropPoint2(eString("fence1"), "[-5000, -5000]");
        _Fence2 = theMiscINI.getPropPoint2(eString("fence2"), "[ 5000,  5000]");
        _AutoArea.min = theMiscINI.getPropPoint2(eString("autoAreaMin"), "[-5000, -5000]");
        _AutoArea.max = theMiscINI.getPropPoint2(eString("autoAreaMax"), "[ 5000,  5000]");
        _InsideFenceDist = theMiscINI.getPropF(eString("insideFenceDist"), 0.0f);
    }
    return eBoidsBase::handler(self, msg);
}

void eHorseBoids::restart()
{
    eBoidsBase::restart();
    height = prevPos.z;
    insideTime = 0.0f;
    // This flag is shared by the herd: restarting one foal closes the gate for all until
    // notifyStopped(false).
    _Stopped = true;
}

void eHorseBoids::setInitialState(int s)
{
    // Writes the gait directly, so no "begin..." event is sent for it.
    getBoid().state = s;
}

void eHorseBoids::setInitialVelocity(float v)
{
    getBoid().speed = clampf(v, 0.0f, velocityRun);
}

bool eHorseBoids::isFoalCompleted()
{
    return getBoid().completed;
}

int eHorseBoids::getNumFoals()
{
    int n = 0;
    // Counts the foals still outside the paddock; predators and boids of other classes are left
    // out. getMaxNumFoals counts the completed ones as well.
    for (const eBoidInfo& b : _Boids)
        n += !b.predator && !b.completed && b.classId == getType()->UID;
    return n;
}

int eHorseBoids::getMaxNumFoals()
{
    int n = 0;
    for (const eBoidInfo& b : _Boids)
        n += !b.predator && b.classId == getType()->UID;
    return n;
}

void eHorseBoids::notifyStopped(bool b)
{
    _Stopped = b;
}

ePoint3 eHorseBoids::computeSphereResponse(const ePoint3& pos, const ePoint3& offset, float radius,
                                           const ePoint3& velocity, const eQuat& rot)
{
    eSphereResponseIA& q = herdQuery();
    // The offset is given in the actor's frame and turned by rot, so the sphere keeps its place on
    // a rotated body.
    q.initialize(radius, pos + rot * offset);
    q.setNotifier(actor);
    q._direction = velocity.normalize();
    q.setNoCollideMask(0x20);
    q._materials.setIfCheckMaterial(int(0x30000009u), true);
    q._materials.setIfCheckMaterial(int(0x1000000Au), true);
    q.testAllPrimitives = 1;
    if (eALBox* box = actor ? actor->getALBox() : nullptr)
        q.iterateColliders(box);
    q.computeResponse();
    // The query object is shared by the whole herd, so the notifier and the primitive flag are
    // reset before the next foal uses it.
    q.setNotifier(nullptr);
    q.testAllPrimitives = 0;
    return q.getResponse();
}

void eHorseBoids::update(eAnimate* anim)
{
    if (predator || !actor)
        return;

    // Time: fixed half-frame steps, at most two frames per update.
    const float d = std::min(anim ? anim->getDelta() : 0.0f, MAX_DELTA);
    // Time too short for a step is saved up. With half-frame steps, two updates of 0.3 give
    // nothing at first, then one step at 0.6 with 0.1 carried over.
    float total = timeAccumulator + d;
    if (total < STEP)
    {
        timeAccumulator = total;
        return;
    }
    timeAccumulator = 0.0f;

    const ePoint3 q = actor->worldSRP.position;
    Survey survey;
    // The predator's position and the list of mates are taken once and hold for all steps of this
    // update.
    surveyHerd(q, survey);
    const ePoint3 P = survey.P, Q = survey.Q;
    const bool hasPredator = survey.hasPredator;
    const std::vector<int>& mates = survey.mates;

    ePoint3 pos = q;
    ePoint3 N = getBoid().dir;
    while (total >= STEP)
    {
        // Looked up each step: the events sent below may run scripts.
        eBoidInfo* own = &getBoid();
        // A RUN or WALK command gets past this test and wakes a resting foal.
        if (own->completed && own->speed < 1.0f && (own->command == eBoidInfo::NONE || own->command == eBoidInfo::STAND))
        {
            // Standing in the paddock: frozen.
            timeAccumulator = 0.0f;
            return;
        }
        // The distance covered in the last step, added to the steering below as momentum.
        const ePoint3 V = pos - prevPos;
        prevPos = pos;

        int n = 0;
        ePoint3 S(0.0f), C(0.0f), A(0.0f);
        for (int i : mates)
        {
            // An event in an earlier step may have shortened the list, so the stored indices are
            // checked again. The completion test is also made here because it can change between
            // steps.
            if (i >= _Boids.length())
                continue;
            const eBoidInfo& b = _Boids[i];
            if (b.predator || b.completed != own->completed || b.classId != own->classId)
                continue;
            ++n;
            const ePoint3 e = pos - worldPos(b);
            // norm() is the squared length, so the push is 1/distance: 0.01 at 100 units. Closer
            // than 1 unit the plain offset is used, which keeps it from growing without limit.
            S += e.norm() < 1.0f ? e : e / e.norm();
            C -= e;
            A += b.dir;
        }

        ePoint3 T(0.0f);
        if (!own->completed)
        {
            const ePoint3 t(kGather.x - pos.x, kGather.y - pos.y, 0.0f);
            // The pull towards the gathering point grows as the foal nears it: 512 / 512 = 1 at
            // 502 units, but only about 0.1 at 5110.
            T = t.normalize() * (512.0f / (10.0f + t.length()));
        }
        // A foal without mates would otherwise divide by zero.
        n = std::max(n, 1);
        C = (C / float(n)).normalize();
        A = (A / float(n)).normalize();

        // Without a predator the distance is infinite, so both tests below fail and targetSpeed
        // settles on walking.
        const float pd = hasPredator ? (pos - Q).length() : INFINITY;
        const bool afraid = pd <= minPredatorEscapeDistance && !own->paused;
        const bool near = pd <= 2.0f * minPredatorEscapeDistance && !own->paused;
        if (!near)
            T = ePoint3(0.0f);

        // The allowed box; the gate opens to a foal heading through it
        // while the drive is on.
        float minX = _LevelBounds.min.x, maxX = _LevelBounds.max.x;
        float minY = _Fence1.y + _InsideFenceDist, maxY = _LevelBounds.max.y;
        const float h = std::atan2(own->dir.y, own->dir.x) * kDeg;
        const float a1 = std::atan2(_Fence1.y - pos.y, _Fence1.x - pos.x) * kDeg;
        const float a2 = std::atan2(_Fence2.y - pos.y, _Fence2.x - pos.x) * kDeg;
        // The heading must lie between the directions to the two fence ends. With ends at (-100,
        // 0) and (100, 0) and the foal at (0, 100) these are -135 and -45 degrees, so a heading of
        // -90 passes.
        const bool throughGate = h >= std::min(a1, a2) && h <= std::max(a1, a2);
        // Opening the gate only moves the end used by the push below; the position limits further
        // down do not read minY.
        if (throughGate && !own->completed && !own->paused && near && !_Stopped)
            minY = _LevelBounds.min.y;
        if (own->completed)
        {
            minY = _LevelBounds.min.y;
            maxY = _Fence1.y - _InsideFenceDist;
        }

        const ePoint3 B(boundPush(q.x, minX, maxX), boundPush(q.y, minY, maxY), 0.0f);
        // The border push scales with the foal's speed, so a standing foal feels none of it.
        const ePoint3 D = (B * (boundInfluence * own->speed * 0.4f * 0.5f) + S * separation + C * cohesion +
                           A * alignment + P * predatorFactor + V + T) *
                          0.5f;

        // Just after crossing, the factor is 0 and the foal keeps its heading, which carries it on
        // into the paddock before flocking steers it again.
        const float k = (pos.y <= _Fence1.y && insideTime <= SETTLE_TIME) ? 0.0f : dirInterpolationFactor;
        N = (own->dir + (D - own->dir) * k).normalize();

        float target, factor;
        targetSpeed(*own, afraid, pd, target, factor);

        if (pos.y <= _Fence1.y)
        {
            insideTime += STEP;
            if (!own->completed)
            {
                // Set before the event goes out, so a script that asks getNumFoals in response no
                // longer counts this foal.
                own->completed = true;
                informationf("foalCompleted!\n");
                sendv(actor, "foalCompleted");
                own = &getBoid();
            }
        }

        // Closes a fixed share of the gap per step: from 10 towards 20 with a factor of 0.1 gives
        // 11.
        own->speed += (target - own->speed) * factor;
        own->dir = N;
        float s = own->speed * STEP;
        // A foal heading straight at a close predator does not advance in this step, but its
        // stored speed is kept for when it has turned away.
        if (hasPredator && N % (Q - pos).normalize() > FACING_COS && pd < FACING_DIST)
            s = 0.0f;

        pos += N * s;
        pos.x = clampf(pos.x, minX, maxX);
        if (own->completed)
        {
            // A completed foal cannot go back over the fence line. Once the settling time is over
            // it is also held the inside margin away from it.
            pos.y = clampf(pos.y, _LevelBounds.min.y, _Fence1.y);
            if (insideTime > SETTLE_TIME)
                pos.y = std::min(pos.y, _Fence1.y - _InsideFenceDist);
        }
        else
            pos.y = clampf(pos.y, _Fence1.y, _LevelBounds.max.y);

        own = changeGait(own, s);
        // A command lasts until the foal's gait matches it.
        if (own->state == own->command)
            own->command = eBoidInfo::NONE;
        total -= STEP;
    }
    timeAccumulator = total;
    place(pos, N);
}

// Survey. Without a predator there is no flight and the predator is
// infinitely far; one standing on the foal itself gives no flight.
void eHorseBoids::surveyHerd(const ePoint3& q, Survey& out) const
{
    for (int i = 0; i < _Boids.length(); ++i)
    {
        const eBoidInfo& b = _Boids[i];
        // Actors are compared because a foal's own record sits in the same list.
        if (b.actor.get() == actor)
            continue;
        const ePoint3 p = worldPos(b);
        if (b.predator)
        {
            const ePoint3 e = q - p;
            // Dividing by the squared length makes the flight weaker with distance: 0.01 at 100
            // units. With several predators the last one in the list counts.
            out.P = e.norm() > 0.0f ? e / e.norm() : ePoint3(0.0f);
            out.Q = p;
            out.hasPredator = true;
        }
        // A predator in range is listed here too; update leaves it out when it sums over the
        // mates.
        if ((p - q).length() < mateDistance)
            out.mates.push_back(i);
    }
}

// The speed a foal heads for and how fast it gets there: running when
// afraid, walking once the predator is well away, and the script's command
// over both.
void eHorseBoids::targetSpeed(const eBoidInfo& own, bool afraid, float pd, float& target, float& factor) const
{
    // By default the current speed is kept. With an escape distance of 100, a foal without a
    // command runs up to 100, holds its speed up to 120 and walks beyond that.
    target = own.speed;
    factor = velocityInterpolationFactorEasy;
    if (afraid && !own.completed)
    {
        target = velocityRun;
        factor = velocityInterpolationFactorAfraid;
    }
    else if (pd > 1.2f * minPredatorEscapeDistance)
    {
        target = velocityWalk;
        // A foal that is almost standing takes up walking speed in one step instead of easing into
        // it.
        factor = own.speed < 1.0f ? 1.0f : velocityInterpolationFactorEasy;
    }
    // RUN and WALK replace only the target and leave the factor chosen above, while STAND stops
    // the foal within the step.
    if (own.command == eBoidInfo::RUN)
        target = velocityRun;
    else if (own.command == eBoidInfo::WALK)
        target = velocityWalk;
    else if (own.command == eBoidInfo::STAND)
    {
        target = 0.0f;
        factor = 1.0f;
    }
}

// The gait the step's distance s makes: a change is told to the actor
// ("beginRun", "beginWalk", "beginStand"), whose scripts may move the boid
// record, so the record is looked up again.
eBoidInfo* eHorseBoids::changeGait(eBoidInfo* own, float s)
{
    const char* event = nullptr;
    // s is the distance of one step, not the speed. With half-frame steps and velocityWalk at 4,
    // running starts at a speed of 8.
    if (s >= velocityWalk && own->state != eBoidInfo::RUN)
    {
        event = "beginRun";
        // The state is stored before the event is sent, because own may no longer be valid
        // afterwards.
        own->state = eBoidInfo::RUN;
    }
    else if (s >= 1.0f && s < velocityWalk && own->state != eBoidInfo::WALK)
    {
        event = "beginWalk";
        own->state = eBoidInfo::WALK;
    }
    else if (s < 1.0f && own->state != eBoidInfo::STAND)
    {
        event = "beginStand";
        own->state = eBoidInfo::STAND;
    }
    if (event)
    {
        sendv(actor, event);
        own = &getBoid();
    }
    return own;
}

// Placement: collision-corrected, at the kept height, turned towards the
// heading N (the model faces -y).
void eHorseBoids::place(const ePoint3& pos, const ePoint3& N)
{
    eScene* scene = eScene::current();
    // A paused scene has no step to divide by, so the velocity is taken as zero.
    const float sceneStep = scene ? scene->getAnimate()->getDelta() : 0.0f;
    const ePoint3 v =
        sceneStep > 0.0f ? (actor->worldSRP.position - actor->prevWorldSRP.position) / sceneStep : ePoint3(0.0f);
    const ePoint3 R = computeSphereResponse(pos, ePoint3(0.0f, 0.0f, SPHERE_LIFT), SPHERE_RADIUS, v,
                                            actor->worldSRP.rotation);
    // Only the sideways part of the response is used; z stays at the height stored by restart.
    actor->localSRP.position = ePoint3(pos.x + R.x, pos.y + R.y, height);
    actor->dirtySphBound();
    // A heading of (0, -1) gives pi + pi, a full turn, which leaves the model facing -y as it was
    // built.
    const float yaw = 3.14159265358979f + std::atan2(N.x, N.y);
    const eQuat target(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), int(yaw * E_RAD_TO_ANGLE), true));
    // Turns a fixed share of the way from the current world rotation, once per update however many
    // steps were run.
    actor->localSRP.rotation.slerp(actor->worldSRP.rotation, target, rotationInterpolationFactor);
    actor->dirtySphBound();
}
