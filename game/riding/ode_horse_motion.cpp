// eOde_horse: the motion of each physics sub-step. The loads and the speed
// regulation, the steering values, the two drive forces with the turn spring
// and the drag, the ground alignment with its contacts and walls, and the
// posing of neck, spine and hips.
//
// Units: dt in frames of 1/30 s; body velocities in units per second; speed
// requests (maxVelocityXY, speedTarget) in units per frame. The body faces
// its local -y, with +z up.
#include "game/riding/HorseAccessControl.h"
#include "game/riding/SplineSearch.h"
#include "game/riding/compEuler.h"
#include "game/riding/ode_horse.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "game/input/Accelerometer.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/Vibrate.h"

#include <ode/ode.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr float kSpringAngle = 0.6108652353286743f; // 35 degrees
constexpr float kDegrees = 57.2957763671875f;
constexpr float kTurnLimit = 38.0f * 3.14159265358979f / 180.0f;
constexpr unsigned int kBitHorse = 0x200000, kBitObstacle = 0x400000, kBitFoal = 0x100000, kBitGhost = 0x80000;
// The horse's sensor slots.
constexpr int kChassis = 1, kFront = 3, kFore = 5, kHind = 7;

float signOf(float x)
{
    return std::fabs(x) < 0.001f ? 0.0f : (x > 0.0f ? 1.0f : -1.0f);
}

float clampf(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

ePoint3 toEngine(const dReal* v)
{
    return ePoint3(float(v[0]), float(v[1]), float(v[2]));
}

// The unit vector of v; zero for a zero vector and for one so short that
// its square underflows (dividing by its length would give infinities).
ePoint3 unit(const ePoint3& v)
{
    const float n = v.norm();
    if (!(n > 1e-30f))
        return ePoint3(0.0f);
    return v.normalize();
}

ePoint3 xf(const eQuat& q, const ePoint3& v)
{
    return q * v;
}
} // namespace

unsigned int eOde_horse::sensorBits(int slot) const
{
    return theOdeWorld.sensorMaterials[(unsigned(playerIndex) * SENSOR_SLOTS + unsigned(slot)) &
                                       (eOdeWorld::SENSOR_TABLE_SIZE - 1)];
}

const eSensorContact& eOde_horse::sensorContact(int slot) const
{
    return theOdeWorld.sensorContacts[(unsigned(playerIndex) * SENSOR_SLOTS + unsigned(slot)) &
                                      (eOdeWorld::SENSOR_TABLE_SIZE - 1)];
}

ePoint3 eOde_horse::impulseToForce(const ePoint3& dv, float dt) const
{
    dVector3 f;
    dWorldImpulseToForce(theOdeWorld.world, dt, dv.x * 3000.0f, dv.y * 3000.0f, dv.z * 3000.0f, f);
    return toEngine(f);
}

// ---------------------------------------------------------------------------
// Speed queries and rumble

float eOde_horse::getSpeed()
{
    return getVelocity().length();
}

float eOde_horse::getVelocityPercent()
{
    const float v = length2D(getVelocity()) / (30.0f * std::max(maxVelocityXY, 1.0f));
    return clampf(v, 0.0f, 1.0f);
}

bool eOde_horse::stick()
{
    return std::fabs(turnSter) > 0.2f || brakeSter > 0.2f;
}

void eOde_horse::setVibration(bool on)
{
    if (eVibrate::_isVibrationEnabled && pad)
        eVibrate::turnVibration(this, on);
}

// ---------------------------------------------------------------------------
// The loads

void eOde_horse::calcLoads(float dt, eOdeWorldBase* world)
{
    if (!body)
        return;
    if (vibrationTime > 0.0f)
        setVibration(true);
    else if (eInputManager::isVibrating())
        setVibration(false);
    vibrationTime = clampf(vibrationTime - dt, -200.0f, 200.0f);

    if (!isActive || cutsceneActive)
    {
        dBodyDisable(body);
        return;
    }
    if (!dBodyIsEnabled(body))
        dBodyEnable(body);
    if (world != &theOdeWorld)
        return;
    // A sub-step of no length moves nothing and is divided by nowhere.
    if (!(dt > 0.0f))
        return;

    for (eOdeObject& o : theOdeWorld.bodies)
        if (o.body == body)
            o.flag = !jumpArmed;
    loadsStarted = true;

    if (heightHoldOn && ballActor && kickGeomTransform)
        eOdeWorld::setMaterialBits(kickGeomTransform, MAT_HORSE);
    setupNoga();

    if (history && eHistory::_Hooks.setMaterialType)
        if (eTransform* e = history->getSndEmiter())
            eHistory::_Hooks.setMaterialType(e, int(eOdeWorld::convertMaterialBitsToSst(sensorBits(kFore))));

    if (heroActor && actor)
        avatarInFollowZone = (actor->worldSRP.position - heroActor->worldSRP.position).length() < 300.0f;

    if (maxVelocityXY == 0.0f && heightHoldOn)
    {
        const ePoint3 p = getPos();
        const eQuat q = getRot();
        const eQuat qi = q.inverse();
        const ePoint3 fore = sensorContact(kFore).position, hind = sensorContact(kHind).position;
        const float hz = fore.z + 80.0f * (hind.z - fore.z) / 180.0f;
        const float vz = (bodyHeight + hz - p.z) / dt;
        const ePoint3 vl = xf(qi, getVelocity());
        const ePoint3 force = impulseToForce(xf(q, ePoint3(-vl.x, -vl.y, vz - vl.z)), dt);
        const ePoint3 acc = xf(qi, toEngine(dBodyGetForce(body)));
        dBodyAddRelForce(body, -acc.x, -acc.y, -acc.z);
        dBodyAddForce(body, force.x, force.y, force.z);
        alignHorse(10.0f);
        rotateHeadAndSpine(dt);
        return;
    }
    computeLoads(dt);
}

void eOde_horse::computeLoads(float dt)
{
    updateContactState(dt);
    steering(dt);
    checkObstacleGeoms();
    rotateHeadAndSpine(dt);
    eQuat q = getRot();
    ePoint3 p = getPos();
    followCourseSpline(dt, q, p);
    followMotionSpline(p);

    const ePoint3 v = getVelocity();
    const eQuat qi = q.inverse();
    ePoint3 vl = xf(qi, v);
    const ePoint3 a = (v - prevVelocity) / dt;
    ePoint3 at(0.0f);
    if (a.norm() > 0.0f)
    {
        const ePoint3 vh = unit(v);
        at = vh * (a % vh);
    }
    const ePoint3 lateral = a - at;

    recogniseJumps(dt);
    const bool mh = motionFromMH;
    const bool jumping = pureJump;
    if (braking && vl.y / 30.0f > -1.6f)
        maxVelocityXY = 1.1f;

    float foalSpeed = 0.0f;
    const bool foalRuns = isHero() && nearbyFoalRuns(p, foalSpeed);
    updateSpeedTarget(dt, v, foalRuns, foalSpeed);

    bool overSpeed = false;
    if (speedTarget > 1.2f && !standRot)
        overSpeed = drive(dt, v, vl, lateral, mh);
    if (!mh && !overSpeed)
        drag(v);
    alignHorse(alignGain(mh));
    if (maxVelocityXY < 1.2f)
        stopSideways(dt, q, vl);

    const ePoint3 rm = rootMotionSpeed();
    if (motionFromMH && actor)
        followRootMotion(q, rm, v);

    // The jump: the first step that sees pureJump ignores the animation's
    // vertical motion.
    float vz = rm.z;
    if (jumping && !pureJumpLatch)
    {
        vz = 0.0f;
        pureJumpLatch = true;
        if (theGlobalSettings.isDebugHorse())
            dprintf("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX ");
    }
    if (jumping)
        pureJumpDrive(dt, vz);
    if (standRot)
        turnOnTheSpot(dt, q);

    p = holdHeight(dt);
    if (kindMotionAtSpline && onMotionSpline)
        dBodySetPosition(body, motionSplinePoint.x, motionSplinePoint.y, p.z);
    prevVelocity = v;
}

// The obstacles ahead, the horse's contacts and the step's clocks.
void eOde_horse::updateContactState(float dt)
{
    if (freeJumping)
        findObstacle();
    checkObstacle();

    if (hasHorseContact())
    {
        checkContact(dt);
        sinceHorseContact = 0.0f;
        horseContact = true;
    }
    else
        horseContact = false;
    frameCounter = std::min(frameCounter + dt, 600.0f);
    sinceHorseContact = std::min(sinceHorseContact + dt, 200.0f);
    // In a jump zone a lone horse is not steered off by the obstacle it is
    // about to jump; with other horses about, their walls still count.
    if (isJumpZone() && std::popcount(_playerIndexesInUse) == 1)
        obstacleLeft = obstacleRight = false;
}

// The course spline: the horse's place on it, a skipped obstacle, and the
// wrong-way clock.
void eOde_horse::followCourseSpline(float dt, const eQuat& q, const ePoint3& p)
{
    if (!spline)
    {
        wrongWayTimer = 0.0f;
        wrongWay = false;
        return;
    }
    const float u0 = splineTime;
    eSpline3D* c = spline->getSpline();
    ::cyclicSplinePlaneIntegrate(splineTime, spline, p, 0.000001f, c && c->isLooped(), 0);
    splinePoint = spline->getWSPoint(splineTime);
    splineTangent = spline->getWSDeriv(splineTime).normalize();
    // Passing the next obstacle on the spline without jumping it ends
    // the course run.
    if (nextObstacle >= 0 && nextObstacle < _obstacleInfos.length() && !isPlane && !jumpArmed && !isBrakeOut &&
        _obstacleInfos[nextObstacle].splineTime < splineTime && !_obstacleInfos[nextObstacle].passed && actor)
    {
        sendv(actor, "avoidanceObstacle");
        sendv(actor, "koniec");
    }
    const bool backwards = (competitionStarted && splineTime < 0.000001f) || splineTime < u0;
    if (backwards && maxVelocityXY > 2.0f && xf(q, ePoint3(0.0f, -1.0f, 0.0f)) % splineTangent < 0.0f && !isPlane)
        wrongWayTimer += dt;
    else
        wrongWayTimer = 0.0f;
    wrongWay = wrongWayTimer > 120.0f;
}

// The motion spline the horse is led along, and its end.
void eOde_horse::followMotionSpline(const ePoint3& p)
{
    if (!motionSpline || !onMotionSpline)
        return;
    if (maxVelocityXY > 1.2f)
    {
        eSpline3D* c = motionSpline->getSpline();
        ::cyclicSplinePlaneIntegrate(motionSplineTime, motionSpline, p, 0.000001f, c && c->isLooped(), 0);
    }
    motionSplineTangent = motionSpline->getWSDeriv(motionSplineTime).normalize();
    motionSplinePoint = motionSpline->getWSPoint(motionSplineTime);
    motionSplineRot = buildFullQuatFromHeadingVec3D(motionSplineTangent);
    bool ended = false;
    if (motionSpline->getName() == "spline" && spline)
    {
        motionSplineTangent = spline->getWSDeriv(0.0f).normalize();
        motionSplinePoint = spline->getWSPoint(0.0f);
        motionSplineRot = buildFullQuatFromHeadingVec3D(motionSplineTangent);
        ended = length2D(p - motionSplinePoint) < 100.0f && motionSplineTime > 0.0001f;
    }
    if (motionSplineTime > 0.998f || ended)
    {
        atEndSpline = true;
        motionSpline = nullptr;
        onMotionSpline = false;
        kindMotionAtSpline = false;
    }
}

// The rider's figure (free jumping or the course's order) and the jump's
// flight.
void eOde_horse::recogniseJumps(float dt)
{
    if (freeJumping)
        freeRecognition(dt);
    else
        orderRecognition(dt);
    if (jumpInFlight && pureJumpDown)
    {
        jumpInFlight = false;
        if (!obstaclesCounted)
            countObstacles();
    }
    if (!jumpArmed)
        jumpInFlight = false;
}

// A foal running near the hero (faster than 7 units a frame): the hero keeps
// pace with it. foalSpeed is the last near foal's speed.
bool eOde_horse::nearbyFoalRuns(const ePoint3& p, float& foalSpeed) const
{
    bool runs = false;
    eScene* scene = eScene::current();
    const float step = scene ? scene->getAnimate()->getDelta() : 0.0f;
    for (int i = 0; i < _tableFoals.length(); ++i)
    {
        Actor* f = _tableFoals[i];
        if (!f || length2D(f->worldSRP.position - p) >= 350.0f)
            continue;
        foalSpeed = step > 0.0f ? (f->worldSRP.position - f->prevWorldSRP.position).length() / step : 0.0f;
        if (foalSpeed > 7.0f)
            runs = true;
    }
    return runs;
}

// The speed the drive aims at: the rider's at a walk, in flight or beside a
// running foal; slowing before an obstacle; otherwise eased towards the
// rider's speed, less uphill.
void eOde_horse::updateSpeedTarget(float dt, const ePoint3& v, bool foalRuns, float foalSpeed)
{
    float slope = std::fabs(xf(getQuatGround(), ePoint3(0.0f, 0.0f, 1.0f)).z);
    if (v.z <= 0.0f && std::fabs(sensorContact(kFore).normal.z) > 0.8f)
        slope = 1.0f;
    if (maxVelocityXY < 1.2f || (jumpArmed && jumpInFlight) || foalRuns)
    {
        speedTarget = maxVelocityXY;
        if (foalRuns && foalSpeed < maxVelocityXY && maxVelocityXY > 7.0f)
            speedTarget = 0.95f * foalSpeed;
    }
    else if ((obstacleLeft || obstacleRight) && !braking && !isGalop)
    {
        const float rate = std::max(0.01f * (1000.0f - obstacleDistance) / 100.0f, 0.01f);
        if (maxVelocityXY > 7.0f && speedTarget > 7.0f)
            speedTarget += dt * (-rate * speedTarget);
        else
            speedTarget = 7.0f;
    }
    else
    {
        float k = accCoeff;
        if (braking)
            k = isBrakeOut ? 0.1f : 0.05f;
        speedTarget += dt * k * (maxVelocityXY * slope * slope * slope - speedTarget);
    }
    if (speedTarget > maxVelocityXY && obstacleRight)
        speedTarget = maxVelocityXY;
}

// How hard the body is turned upright: harder on the turn spring, softly
// under root motion, and with the spin when turning on the spot.
float eOde_horse::alignGain(bool mh) const
{
    float gain = 10.0f;
    if (turnSpringOn)
        gain = 20.0f;
    if (mh)
        gain = 1.0f;
    if (standRot)
    {
        const float wz = float(dBodyGetAngularVel(body)[2]);
        gain = 2.0f + wz * wz;
    }
    return gain;
}

// At a walk the horizontal drift is cancelled (and the turn stops), unless
// the horse turns on the spot.
void eOde_horse::stopSideways(float dt, const eQuat& q, const ePoint3& vl)
{
    const ePoint3 f = impulseToForce(xf(q, ePoint3(-vl.x, -vl.y, 0.0f)), dt);
    if (!standRot)
    {
        turnAngle = turnRate = 0.0f;
        dBodyAddForce(body, f.x, f.y, f.z);
    }
}

// The animation's root motion as a speed per frame (0 on a scene step of 0).
ePoint3 eOde_horse::rootMotionSpeed() const
{
    ePoint3 rm(0.0f);
    if (actor)
    {
        eScene* scene = eScene::current();
        const float step = scene ? scene->getAnimate()->getDelta() : 0.0f;
        // A scene step of 0 moves nothing: its root-motion speed is 0.
        if (step > 0.0f)
            rm = actor->getSRPCtrlDelta().position * (30.0f / step);
    }
    return rm;
}

// Moved by the animation: the body goes where the root motion points,
// turned by the turn angle.
void eOde_horse::followRootMotion(const eQuat& q, const ePoint3& rm, const ePoint3& v)
{
    const float s = 0.9f * turnAngle;
    ePoint3 heading = xf(buildQuat(0.0f, 0.0f, 1.0f, -s), xf(q, ePoint3(0.0f, -1.0f, 0.0f))).normalize();
    heading = heading * rm.length();
    dBodySetLinearVel(body, heading.x, heading.y, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, clampf(2.045f * s, -0.95f, 0.95f));
    speedTarget = 6.0f;
    prevVelocity = v;
}

// Turning on the spot: the step's forces are replaced by a side push at the
// hindquarters and a quarter of it at the fore, and the body stands still.
void eOde_horse::turnOnTheSpot(float dt, const eQuat& q)
{
    const dReal* f = dBodyGetForce(body);
    dBodyAddForce(body, -f[0], -f[1], -f[2]);
    const float m = activeAnimTime() > 20.0f ? 60.0f : 10.0f;
    const ePoint3 side = xf(q, ePoint3(standRotLeft ? m : -m, 0.0f, 0.0f));
    const ePoint3 force = impulseToForce(ePoint3(side.x, side.y, 0.0f), dt);
    dBodyAddForceAtRelPos(body, force.x, force.y, force.z, 0.0, -40.0, 0.0);
    dBodyAddForceAtRelPos(body, 0.25f * force.x, 0.25f * force.y, 0.25f * force.z, 0.0, 80.0, 0.0);
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
}

// Keeps the body its height above the ground between the fore and hind
// sensors (more on a steep roll, none upside down). Returns the body's
// position as read for it.
ePoint3 eOde_horse::holdHeight(float dt)
{
    const eQuat q = getRot();
    const ePoint3 p = getPos();
    const ePoint3 vl = xf(q.inverse(), getVelocity());
    const ePoint3 fore = sensorContact(kFore).position, hind = sensorContact(kHind).position;
    const float hz = fore.z + 80.0f * (hind.z - fore.z) / 180.0f;
    float h = bodyHeight + hz - p.z;
    float r = -compEuler(q).x;
    if (std::fabs(r) > 0.8f)
        r = 0.0f;
    if (h > 0.0f)
        h *= 100.0f * std::tan(std::fabs(r)) + 1.0f;
    if (xf(q, ePoint3(0.0f, 0.0f, 1.0f)).z < 0.1f)
        h = 0.0f;
    const float vz = h / dt;
    const float vlz = standRot ? 0.0f : vl.z;
    const ePoint3 force = impulseToForce(xf(q, ePoint3(0.0f, 0.0f, vz - vlz)), dt);
    if (heightHoldOn)
    {
        const ePoint3 acc = xf(q.inverse(), toEngine(dBodyGetForce(body)));
        dBodyAddRelForce(body, 0.0, 0.0, -acc.z);
        dBodyAddForce(body, force.x, force.y, force.z);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Drive forces, turn spring and drag

void eOde_horse::integrateTurnSpring(float dt)
{
    // The explicit spring damps by 1 - 2.77 dt a step: stable at the usual
    // half-frame step, divergent above about 0.72 frame. Longer steps are
    // cut into pieces of at most half a frame, so a slow frame rate keeps
    // the spring stable and the usual step gives the same results.
    const int n = dt > 0.5f ? int(std::ceil(dt / 0.5f)) : 1;
    const float h = dt / float(n);
    const float limit = std::fabs(turnSpringTarget);
    for (int i = 0; i < n; ++i)
    {
        turnSpringVel +=
            h * (3.0f * turnSpringTarget - 3.0f * turnSpringPos - 1.6f * std::sqrt(3.0f) * turnSpringVel);
        turnSpringPos = clampf(turnSpringPos + turnSpringVel * h / 3.0f, -limit, limit);
    }
}

bool eOde_horse::drive(float dt, const ePoint3& v, const ePoint3& vl, const ePoint3& lateral, bool mh)
{
    const eQuat q = getRot();
    if (length2D(vl) >= 30.0f * 1.05f * speedTarget && !braking)
    {
        const ePoint3 dv = unit(v) * (30.0f * speedTarget) - v;
        const ePoint3 f = impulseToForce(dv, dt);
        if (!mh && !motionFromMH)
            dBodyAddForce(body, f.x, f.y, f.z);
        return true;
    }

    const float F = maxVelocityXY > 10.0f ? 1000000.0f * 1.5f : 1000000.0f * 0.5f;
    const float theta = 0.9f * turnAngle;
    if (turnSpringOn)
        integrateTurnSpring(dt);
    else
    {
        turnSpringVel = 0.0f;
        turnSpringPos = turnSpringTarget = theta;
    }
    if (pureJump)
        turnSter = brakeSter = 0.0f;

    ePoint3 side = lateral * -1000.0f;
    if (!(std::fabs(unit(side).norm() - 1.0f) < 0.001f))
        side = ePoint3(0.0f);
    side = xf(q.inverse(), side);
    if (!jumpArmed && !mh && sensorBits(kChassis) == 0)
        dBodyAddRelForceAtRelPos(body, -side.x, 0.0, 0.0, 0.0, 0.0, 100.0);

    const eQuat qi = q.inverse();
    dVector3 pv;
    dBodyGetRelPointVel(body, 0.0, -100.0, 0.0, pv);
    const ePoint3 vf = xf(qi, toEngine(pv));
    dBodyGetRelPointVel(body, 0.0, 100.0, 0.0, pv);
    const ePoint3 vr = xf(qi, toEngine(pv));
    float k = movingBack ? 1.0f : 1.0f + 2.0f * length2D(v) / 750.0f;
    if (isGalop)
    {
        const float t = std::fabs(kDegrees * turnAngle) / 38.0f;
        k = k * (0.5f * (1.0f - t * t) + 1.0f);
    }
    const float fa = std::fabs(vf.y) >= 1.0f ? -k * std::atan(vf.x / std::fabs(vf.y)) : 0.0f;
    const float fb = std::fabs(vr.y) >= 1.0f ? -k * std::atan(vr.x / std::fabs(vr.y)) : 0.0f;
    const float D = std::fabs(vl.y) > 300.0f ? 1.0f : 2.5f;

    const float beta = turnSpringPos * turnScale;
    const float alpha = movingBack ? (fa - beta) / D : (fa + beta) / D;
    float fx = F * std::cos(alpha + beta), fy = F * std::sin(alpha + beta);
    if (movingBack)
    {
        fx = -fx;
        fy = -fy;
    }
    const bool forwardOnly = jumpInFlight || braking || rotate;
    if (forwardOnly)
        fy = 0.0f;
    const float alphaR = fb / D;
    float rx = F * std::cos(alphaR), ry = F * std::sin(alphaR);
    if (movingBack)
        rx = -rx;
    if (forwardOnly)
        ry = 0.0f;

    const eQuat G = getQuatGround();
    const eQuat Gi = G.inverse();
    auto onGround = [&](float x, float y) {
        ePoint3 w = xf(G, ePoint3(0.5f * y, -0.5f * x, 0.0f));
        w.z = 0.0f;
        return xf(Gi, w);
    };
    const ePoint3 front = onGround(fx, fy);
    const ePoint3 rear = onGround(rx, ry);
    if (!mh)
        dBodyAddRelForceAtRelPos(body, 0.7f * front.x, front.y, front.z, 0.0, -100.0, 0.0);
    dBodyAddRelForceAtRelPos(body, 0.7f * rear.x, rear.y, rear.z, 0.0, 100.0, 0.0);
    return false;
}

void eOde_horse::drag(const ePoint3& v)
{
    const float A = toEngine(dBodyGetForce(body)).length();
    const float vm = std::max(30.0f * speedTarget, 30.0f);
    const float s = v.length();
    ePoint3 d = unit(v) * (-(A / (vm * vm)) * s * s);
    dBodyAddForce(body, d.x, d.y, 0.0);
}

// ---------------------------------------------------------------------------
// Steering

ePoint3 eOde_horse::getLeftStick()
{
    ePoint3 s(0.0f);
    if (accessControl)
        s = accessControl->pad ? accessControl->pad->getLeftStick() : accessControl->stick;
    else if (pad)
        s = pad->getLeftStick(); // without access control the horse reads its own pad
    if (isHero())
    {
        if (s.norm() != 0.0f)
            s = s.normalize();
        if (s.x > 0.7f)
            s.x = 1.0f;
        else if (s.x < -0.7f)
            s.x = -1.0f;
    }
    return ePoint3(s.x, 0.0f, 0.0f);
}

void eOde_horse::steering(float dt)
{
    const float x = getLeftStick().x;
    float turn = std::fabs(x) < 0.001f ? 0.0f : -x;

    if (!isGalop || (!obstacleLeft && !obstacleRight))
        touchGalop = false;
    else if (!jumpZone)
        touchGalop = true;
    if (touchGalop && (sensorBits(kFront) & kBitHorse) &&
        (getPos() - sensorContact(kFront).position).length() > 400.0f)
        touchGalop = false;

    if (isWii && expertMode && pad && isHero())
    {
        const ePoint3 ar = pad->wiimoteAcc, an = pad->nunchuckAcc;
        ePoint3 vr(0.0f), vn(0.0f);
        if (accelerometer)
        {
            vr = accelerometer->computeWiiLocVelocities(ar);
            vn = accelerometer->computeNunchuckLocVelocities(an);
        }
        const float r = vr.x * dt + ar.x, n = vn.x * dt + an.x;
        if (r > 0.0f)
            rightSwing = true;
        else if (r < 0.0f && ar.z > 0.0f)
            rightSwing = false;
        if (n < 0.0f)
            leftSwing = true;
        else if (n > 0.0f && an.z > 0.0f)
            leftSwing = false;
        float R = r >= 0.0f ? (ar.z < 0.0f ? 1.0f : r) : (ar.z < -0.1f && rightSwing ? 1.0f : 0.0f);
        float L = n <= 0.0f ? (an.z < 0.0f ? -1.0f : n) : (an.z < -0.1f && leftSwing ? -1.0f : 0.0f);
        float T = std::fabs(R) > std::fabs(L) ? R : (std::fabs(L) > std::fabs(R) ? L : 0.0f);
        if (std::fabs(T) < 0.2f)
            T = 0.0f;
        const float t2 = T * T;
        handForce = -t2 * t2 * signOf(T);
        turn = handForce;
    }

    if (std::fabs(turn) < 0.00001f)
        turn = 0.0f;
    turnInput = turn;

    const unsigned int chassis = sensorBits(kChassis);
    if (!(chassis & kBitHorse))
    {
        if (obstacleLeft && turn > -0.95f)
            turn = 1.0f;
        if (obstacleRight && turn < 0.95f)
            turn = -1.0f;
    }
    if (chassis && !jumpArmed && actor)
    {
        const ePoint3 s = xf(actor->worldSRP.rotation, ePoint3(1.0f, 0.0f, 0.0f));
        const float d = s % sensorContact(kChassis).normal;
        if ((d < -0.9f && turn > 0.9f) || (d > 0.9f && turn < -0.9f))
            turn = 0.0f;
    }
    if (turnSpringOn)
        turn = turnSpringPos / kSpringAngle;
    opponent = (chassis & kBitHorse) != 0;
    if (onMotionSpline || jumpInFlight || pureJump || autoFollow)
        turn = 0.0f;
    spineBendOn = std::fabs(turn) >= 0.00001f || turnSpringOn;
    turnSter = clampf(turn, -1.0f, 1.0f);

    float b = 0.0f;
    if (isWii && pad)
    {
        const ePoint3 ar = pad->wiimoteAcc, an = pad->nunchuckAcc;
        if ((ar.y < 0.0f && ar.z < 0.0f && an.y < 0.0f && an.z < 0.0f) || pad->isAButtonPressed(4))
            b = 1.0f;
    }
    brakeSterVel += dt * (0.3f * b - 0.25f * brakeSter - 1.85f * std::sqrt(0.25f) * brakeSterVel);
    brakeSter = clampf(brakeSter + brakeSterVel * dt, -1.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Ground, contacts and walls

void eOde_horse::setRaysGround()
{
    if (!body || !rayFore || !rayHind)
        return;
    const ePoint3 p = getPos();
    const eQuat q = getRot();
    const ePoint3 down = xf(q, ePoint3(0.0f, 0.0f, -1.0f));
    auto aim = [&](dxGeom* ray, const ePoint3& at) {
        dGeomSetBody(ray, nullptr);
        dGeomRaySetLength(ray, 10000.0);
        const ePoint3 s = p + xf(q, at);
        dGeomRaySet(ray, s.x, s.y, s.z, down.x, down.y, down.z);
    };
    aim(rayFore, ePoint3(0.0f, -80.0f, 50.0f));
    aim(rayHind, ePoint3(0.0f, 100.0f, 50.0f));
}

eQuat eOde_horse::getQuatGround()
{
    setRaysGround();
    const ePoint3 A = sensorContact(kFore).position;
    const ePoint3 B = sensorContact(kHind).position;
    const ePoint3 y = (B - A).normalize();
    const ePoint3 x = cross(y, ePoint3(0.0f, 0.0f, 1.0f)).normalize();
    const ePoint3 z = cross(x, y).normalize();
    // Both rays on one point, or the two hits one above the other (no
    // ground under the horse, or a wall): no frame can be built, and the
    // body's own rotation stands for the ground.
    if (!(std::fabs(x.norm() - 1.0f) < 0.001f) || !(std::fabs(z.norm() - 1.0f) < 0.001f))
        return getRot();
    const ePoint3 rows[3] = {x, y, z};
    eQuat g;
    eQuat_eCoords(g, rows);
    return g;
}

bool eOde_horse::hasHorseContact()
{
    const unsigned int bits = sensorBits(kChassis);
    if (!bits)
        return false;
    const eSensorContact& c = sensorContact(kChassis);
    const bool inFront = c.normal % xf(getRot(), ePoint3(0.0f, 1.0f, 0.0f)) >= 0.7f;
    if ((c.geom1 && dGeomGetClass(c.geom1) == dRayClass) || (c.geom2 && dGeomGetClass(c.geom2) == dRayClass))
        return false;
    return inFront && !(bits & kBitGhost);
}

void eOde_horse::checkContact(float)
{
    const ePoint3 p = getPos();
    const eQuat q = getRot();
    const eSensorContact& c = sensorContact(kChassis);
    const ePoint3 d = ePoint3(c.position.x - p.x, c.position.y - p.y, 0.0f).normalize();
    ePoint3 n = c.normal;
    if (n % d < 0.0f)
        n = n * -1.0f;
    n = n * -1.0f;
    const ePoint3 b = xf(q, ePoint3(0.0f, 1.0f, 0.0f));
    const float s = signOf(cross(n, b).z);
    if (s > 0.0f && !obstacleRight)
        obstacleLeft = true;
    if (s < 0.0f && !obstacleLeft)
        obstacleRight = true;

    const ePoint3 v = getVelocity();
    if (!(v % n < 0.0f) || !(xf(q.inverse(), d).y < 0.0f))
        return;
    if (!(frameCounter > 200.0f) || onMotionSpline || braking || rotate)
        return;
    bool foal = (sensorBits(kChassis) & kBitFoal) != 0;
    if (!foal && isHero())
        for (int i = 0; i < _tableFoals.length(); ++i)
            if (_tableFoals[i] && length2D(_tableFoals[i]->worldSRP.position - p) < 350.0f)
                foal = true;
    if (!foal && actor)
    {
        if (theGlobalSettings.isDebugHorse())
            dprintf("plotplotplotplotplotplotplotplotplotplotplot\n");
        sendv(actor, "plot");
    }
    frameCounter = 0.0f;
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
}

bool eOde_horse::hasRayContact()
{
    const unsigned int bits = sensorBits(kFront);
    if ((bits & kBitGhost) && !(bits & kBitObstacle))
    {
        wallAhead = obstacleLeft = obstacleRight = false;
        return false;
    }
    const eQuat q = getRot();
    const ePoint3 p = getPos();
    const ePoint3 vl = xf(q.inverse(), getVelocity());
    if (!bits)
        wallAhead = false;
    else
    {
        const eSensorContact& c = sensorContact(kFront);
        ePoint3 n = c.normal;
        const ePoint3 P = c.position;
        if (std::fabs(n.z) > 0.7f || !(std::fabs(1.0f - n.norm()) < 0.001f))
        {
            wallAhead = obstacleLeft = obstacleRight = false;
            return false;
        }
        const ePoint3 d = (p - P).normalize();
        if (d % n < 0.0f)
            n = n * -1.0f;
        const float dist = n % p - n % P;
        const float facing = xf(q, ePoint3(0.0f, 1.0f, 0.0f)) % n;
        dVector3 pv;
        dBodyGetPointVel(body, P.x, P.y, P.z, pv);
        const ePoint3 u = unit(toEngine(pv));
        const float s = signOf(cross(n, u * -1.0f).z);
        bool headOn = false;
        if (s > 0.0f && !obstacleRight)
            obstacleLeft = true;
        else if (s < 0.0f && !obstacleLeft)
            obstacleRight = true;
        else if (s == 0.0f)
        {
            obstacleLeft = true;
            headOn = true;
        }
        const float t = (bits & kBitObstacle) ? 0.0f : 0.7f;
        const ePoint3 vh = unit(getVelocity());
        if (facing > t || (facing > 0.0f && dist < 500.0f && vh % n > 0.0f) || headOn)
        {
            if (!wallAhead)
                obstacleDistance = dist;
            wallAhead = true;
        }
        else if (!obstacleLeft && !obstacleRight)
            wallAhead = false;
        if (facing < 0.0f)
            wallAhead = false;
    }
    if (jumpArmed || jumpZone)
        wallAhead = false;
    if (!wallAhead && !horseContact && !braking)
        obstacleLeft = obstacleRight = false;
    if (plot)
        obstacleLeft = obstacleRight = false;
    if ((bits & kBitFoal) && std::fabs(vl.y) / 30.0f > 10.0f)
        obstacleLeft = obstacleRight = false;
    return bits != 0;
}

void eOde_horse::alignHorse(float gain)
{
    const eQuat q = getRot();
    const ePoint3 p = getPos();
    const eQuat qi = q.inverse();
    const eQuat G = getQuatGround();
    const ePoint3 a = compEuler(q);
    ePoint3 e = compEuler(G * qi);

    if (onMotionSpline)
    {
        const float d = length2D(p - motionSplinePoint);
        eQuat H = motionSplineRot;
        if (!kindMotionAtSpline && !(d < 10.01f))
        {
            ePoint3 r(p.x - motionSplinePoint.x, p.y - motionSplinePoint.y, 0.0f);
            if (length2D(r) > 0.001f)
            {
                r = r.normalize();
                if (d < 400.0f)
                {
                    const float w = (400.0f - d) / 400.0f;
                    r = (motionSplineTangent * -w + r * (1.0f - w)).normalize();
                }
                H = buildFullQuatFromHeadingVec3D(r * -1.0f);
            }
        }
        e.z = clampf(compEuler(H * qi).z, -0.1f, 0.1f);
    }

    float y = 0.0f, f = 1.0f;
    if ((braking || rotate) && nextObstacle >= 0 && nextObstacle < _obstacleInfos.length() &&
        _obstacleInfos[nextObstacle].actor)
    {
        const eSRP& w = _obstacleInfos[nextObstacle].actor->worldSRP;
        eQuat Oq = w.rotation;
        ePoint3 o = xf(Oq, ePoint3(0.0f, 1.0f, 0.0f));
        const ePoint3 b = xf(q, ePoint3(0.0f, 1.0f, 0.0f));
        const ePoint3 r = ePoint3(p.x - w.position.x, p.y - w.position.y, 0.0f).normalize();
        if (r % o < 0.0f)
        {
            o = o * -1.0f;
            Oq = Oq * buildQuat(0.0f, 0.0f, 1.0f, 3.14159265f);
        }
        const ePoint3 c = cross(o, b);
        eQuat T = Oq * buildQuat(0.0f, 0.0f, 1.0f, 1.5707964f);
        if (signOf(c.z) < 0.0f)
        {
            rotatingRight = obstacleRight = true;
            obstacleLeft = false;
            T = Oq * buildQuat(0.0f, 0.0f, 1.0f, -1.5707964f);
        }
        else
        {
            obstacleLeft = true;
            obstacleRight = rotatingRight = false;
        }
        if (rotate)
        {
            obstacleLeft = obstacleRight = false;
            const float len = std::sqrt(T.x * T.x + T.y * T.y + T.z * T.z + T.w * T.w);
            const eQuat Tn(T.x / len, T.y / len, T.z / len, T.w / len);
            y = compEuler(Tn * qi).z;
        }
    }
    else if (plot && !braking && !rotate)
    {
        const eSensorContact& c = sensorContact(kFront);
        ePoint3 n = c.normal;
        if ((p - c.position).normalize() % n < 0.0f)
            n = n * -1.0f;
        if (length2D(n) > 0.0001f)
        {
            const eQuat Hn = buildFullQuatFromHeadingVec3D(n * -1.0f);
            const ePoint3 cc = cross(n, xf(q, ePoint3(0.0f, 1.0f, 0.0f)));
            const float t = activeAnimTime();
            if (turnInput > 0.1f && !canRotateRight)
            {
                if (signOf(cc.z) < 0.0f && t > 20.0f)
                    canRotateLeft = true;
            }
            else if (turnInput < -0.1f && !canRotateLeft)
            {
                if (signOf(cc.z) > 0.0f && t > 20.0f)
                    canRotateRight = true;
            }
            const float alpha = canRotateLeft ? 1.5707964f : (canRotateRight ? -1.5707964f : 0.0f);
            eQuat T = Hn * buildQuat(0.0f, 0.0f, 1.0f, alpha);
            const float len = std::sqrt(T.x * T.x + T.y * T.y + T.z * T.z + T.w * T.w);
            T = eQuat(T.x / len, T.y / len, T.z / len, T.w / len);
            if (rotatePlot)
            {
                y = compEuler(T * qi).z;
                f = 0.75f;
            }
        }
        else
            rotatePlot = canRotateLeft = canRotateRight = false;
    }
    if (!plot)
        canRotateLeft = canRotateRight = false;

    const ePoint3 w = xf(qi, toEngine(dBodyGetAngularVel(body)));
    float g = gain;
    if (rotate)
        g = 12.0f;
    if (onMotionSpline)
        g = 30.0f;
    const float i33 = inertia[0], i11 = inertia[1], i22 = inertia[2];
    if (heightHoldOn)
        dBodyAddRelTorque(body, -10.0f * i11 * w.x, -10.0f * i22 * w.y, -1.25f * g * i33 * w.z);

    float k = 20000000.0f;
    if (-e.x * turnSter < 0.0f)
        k *= 3.5f;
    else if (std::fabs(turnSter) < 0.1f)
        k *= 3.0f;

    const eSensorContact& fore = sensorContact(kFore);
    if (std::fabs(fore.normal.z) < 0.3f)
        e.y = fore.position.z < p.z ? 0.0f : -a.y;

    if (heightHoldOn)
    {
        if (onMotionSpline)
            dBodyAddRelTorque(body, 1e9f * e.y, k * e.x, 1e9f * e.z);
        else
            dBodyAddRelTorque(body, 1e9f * e.y, k * e.x, 5e7f * f * y);
    }
}

// ---------------------------------------------------------------------------
// Posing

void eOde_horse::rotateHeadAndSpine(float dt)
{
    float tau = turnSter / 15.0f;
    if ((maxVelocityXY < 1.1f && !standRot) || maxVelocityXY == 0.0f)
        tau = 0.0f;

    const float hg = (isGalop && std::fabs(turnRate) < 0.025f) ? 0.0f : 1.0f;
    headYawRate += dt * (0.25f * hg * tau - 0.05f * headYaw - 2.0f * std::sqrt(0.05f) * headYawRate);
    headYaw += dt * headYawRate;

    eSRP H(eCtorIDENTITY);
    if (actor)
    {
        H = actor->localSRP;
        H.rotation = buildQuat(0.0f, 0.0f, 1.0f, computeYaw(actor->localSRP.rotation));
    }
    auto bend = [&](eTransform* pivot, const eQuat& rest, const ePoint3& axis, float angle) {
        if (!pivot)
            return;
        const eSRP rel = H - eOdeWorld::computeWorldSRP(pivot);
        const ePoint3 a = rel.rotation * axis;
        pivot->localSRP.rotation = buildQuat(a, angle) * rest;
        pivot->dirtySphBound();
    };
    const ePoint3 zAxis(0.0f, 0.0f, 1.0f);
    bend(neckPivot, neckRest, zAxis, -0.3f * headYaw);
    bend(neck1Pivot, neck1Rest, zAxis, -0.36f * headYaw);
    bend(neck2Pivot, neck2Rest, zAxis, -0.9f * headYaw);

    const float nodDrive = isGalop ? 0.5f * std::fabs(turnRate) : 0.0f;
    neckNodRate += dt * (nodDrive - 0.35f * neckNod - 0.4f * neckNodRate);
    neckNod += dt * neckNodRate;
    bend(neckBasePivot, neckBaseRest, ePoint3(1.0f, 0.0f, 0.0f), 5.0f * neckNod);

    float F = turnForce, K = turnSpring;
    if (strongRevTurn && turnAngle * turnRate < 0.0f)
    {
        F *= revTurnScale;
        K *= revTurnScale;
    }
    float s = turnRate * turnAngle < 0.0f ? 1.0f : 1.0f + length2D(getVelocity()) / 750.0f;
    if (turnSter * turnAngle < 0.0f && standRot)
        turnRate = 0.0f;
    const float t2 = turnSter * turnSter;
    s = clampf(s - t2 * t2, 1.0f, 2.5f);
    if (maxVelocityXY < 8.0f)
        s = 1.5f;
    turnRate += dt * (F * tau - K * turnAngle - 2.0f * std::sqrt(K) * turnRate);
    turnAngle += dt * turnRate;

    float sigma = turnSpringOn ? turnSpringTarget / 3.0f : tau;
    if (pureJump || !spineBendOn)
        sigma = 0.0f;
    if (standRot)
        s = 2.0f;
    float b = sigma;
    if (maxVelocityXY > 8.0f || movingBack)
        b *= 0.5f;
    if (isGalop)
        b /= 0.6f;
    spineAngleRate += dt * (0.25f * b - 0.025f * spineAngle - 2.0f * std::sqrt(0.025f) * spineAngleRate);
    spineAngle += dt * spineAngleRate / s;
    const float devDrive = (turnSpringOn || pureJump) ? 0.0f : 0.25f * sigma;
    spineDeviationRate +=
        dt * (devDrive - 0.025f * spineDeviation - 2.0f * std::sqrt(0.025f) * spineDeviationRate);
    spineDeviation += dt * spineDeviationRate / s;
    if (std::fabs(spineDeviationRate) < 1e-6f && std::fabs(spineDeviation) < 1e-6f)
        spineDeviation = spineDeviationRate = 0.0f;

    if (onMotionSpline && body)
    {
        const ePoint3 p = getPos();
        eQuat target = motionSplineRot;
        const ePoint3 toward(motionSplinePoint.x - p.x, motionSplinePoint.y - p.y, 0.0f);
        if (!kindMotionAtSpline && length2D(toward) > 10.01f && length2D(toward) > 0.001f)
            target = buildFullQuatFromHeadingVec3D(toward.normalize());
        turnRate = 0.0f;
        turnAngle = compEuler(target * getRot().inverse()).z;
    }

    turnAngle = clampf(turnAngle, -kTurnLimit, kTurnLimit);
    spineAngle = clampf(spineAngle, -kTurnLimit, kTurnLimit);
    spineDeviation = clampf(spineDeviation, -kTurnLimit, kTurnLimit);

    bend(spine2Pivot, spine2Rest, zAxis, -0.6f * spineAngle);
    bend(spinePivot, spineRest, zAxis, -0.05f * spineAngle);
    bend(spine1Pivot, spine1Rest, zAxis, -0.1f * spineAngle);
    bend(leftHipPivot, leftHipRest, zAxis, 0.05f * spineAngle);
    bend(rightHipPivot, rightHipRest, zAxis, 0.05f * spineAngle);
    bend(leftShoulderPivot, leftShoulderRest, zAxis, 0.0f);
    bend(rightShoulderPivot, rightShoulderRest, zAxis, 0.0f);
}

// ---------------------------------------------------------------------------
// Spline riding

void eOde_horse::setRotationAtStartSpline()
{
    if (!motionSpline || !body)
        return;
    eSpline3D* c = motionSpline->getSpline();
    ::cyclicSplinePlaneIntegrate(motionSplineTime, motionSpline, getPos(), 1e-6f, c && c->isLooped(), 0);
    motionSplineTangent = motionSpline->derivative(motionSplineTime).normalize();
    motionSplineRot = buildFullQuatFromHeadingVec3D(motionSplineTangent);
    motionSplinePoint = motionSpline->getValue(motionSplineTime);
    if (actor)
    {
        actor->localSRP.position = motionSplinePoint;
        actor->localSRP.rotation = motionSplineRot;
    }
    eOdeWorld::setBodyPos(body, motionSplinePoint + ePoint3(0.0f, 0.0f, bodyHeight));
    eOdeWorld::setBodyRot(body, motionSplineRot);
    restartTailAndForelock();
    setRaysGround();
}

float eOde_horse::activeAnimTime() const
{
    const eAnimate* anim = actor ? actor->getAnimate() : nullptr;
    return anim && anim->activeCount > 0 ? anim->newest().time : 0.0f;
}
