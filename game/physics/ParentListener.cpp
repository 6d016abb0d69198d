/*
 * Ties an actor to a node of another actor, such as a rider to a mount, and drives its pose from
 * that node. Once parent and linkNode are set, activate records the starting pose and raises the
 * link; update then picks one way of moving per step: gliding or jumping to the node, walking to
 * the access point, mounting, dismounting, or sitting exactly on the node. Clip requests are
 * stored and played by the next linked update that permits them. Releasing leaves a lean that
 * fades out over later updates. Time here is the scene's step, not that of the clock passed to
 * update.
 */
#include "game/physics/ParentListener.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/String2.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "game/physics/History.h"
#include "game/powerup/PowerUpManager.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/models/Anim.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eParentListener, Gadget, 0x2CDF, TYPE_CLASS, eParentListener::handler, nullptr, 0)

bool eParentListener::_AttachWarned = false;

namespace
{
const float kAccessSide = 54.05f;
// Used for the length of the link, for the flight time of the jump and for the fade of the lean
// after release.
const float kLinkTime = 15.0f;

// The product a * b written out, so that the order of the rotations is explicit where poses are
// combined.
eQuat ham(const eQuat& a, const eQuat& b)
{
    return eQuat(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                 a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

eQuat normalised(const eQuat& q)
{
    // A zero quaternion is returned unchanged, as it has no direction to scale to.
    const float n = eSqrt(q.norm());
    return n > 0.0f ? q / n : q;
}

eQuat rotZ(float a)
{
    return buildQuat(0.0f, 0.0f, 1.0f, a);
}

eQuat slerpOf(const eQuat& a, const eQuat& b, float t)
{
    eQuat q;
    q.slerp(a, b, t);
    return q;
}

float sceneStep()
{
    const eScene* s = eScene::current();
    return s ? s->anim.getDelta() : 0.0f;
}

// (roll, pitch, yaw) of a rotation, as the character controllers read it.
ePoint3 eulerOf(const eQuat& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float r01 = 2.0f * (x * y - z * w), r11 = 1.0f - 2.0f * (x * x + z * z);
    const float r20 = 2.0f * (x * z - y * w), r21 = 2.0f * (y * z + x * w), r22 = 1.0f - 2.0f * (x * x + y * y);
    // Rounding can push the sine slightly beyond 1, where asin gives no number. The result holds
    // the angles about y, x and z in that order, which integrateRotation relies on when it sorts
    // them into its rates.
    const float c = r21 < -1.0f ? -1.0f : (r21 > 1.0f ? 1.0f : r21);
    return ePoint3(std::atan2(-r20, r22), std::asin(c), std::atan2(-r01, r11));
}

// The ground-point search: the nearest hit from the start, and the actor
// it belongs to.
class eMountTracer : public eClosestDistanceTracer
{
public:
    eMountTracer() : eClosestDistanceTracer(0xB8), hitPoint(0.0f), hitActor(nullptr) {}
    int hitAccepted(const ePoint3& p, eGeometry* g, int, ePlane&) override
    {
        // The hit arrives in the space of the object struck and is turned into world space here.
        // The walk up the parents stops at the nearest actor; geometry below no actor leaves
        // hitActor null.
        hitPoint = objectTransform * p;
        hitActor = nullptr;
        for (eNode* n = g; n; n = n->getParent())
            if (n->instanceOf(&Actor::_TypeInfo))
            {
                hitActor = static_cast<Actor*>(n);
                break;
            }
        return 0;
    }
    ePoint3 hitPoint;
    Actor* hitActor;
};
} // namespace

eParentListener::eParentListener()
    : linked(false), anim(nullptr), state(nullptr), pendingTrack(-1), pendingTiming{}, pendingLoop(false),
      ignoreParentAnim(false), stayInPoint(false), jumpPending(false), checkPowerUps(false), history(nullptr),
      queryNeedsInit(true), savedTrack(0), savedTiming{}, savedLoop(false), naviEnabled(false), naviPos(0.0f),
      pressOtoUseEnabled(false), steeringEnabled(true), unlinkTimer(-1.0f), tilt(0.0f, 0.0f, 0.0f, 1.0f),
      interpolate(false), startPos(0.0f), startRot(0.0f, 0.0f, 0.0f, 1.0f), accessPos(0.0f),
      accessRot(0.0f, 0.0f, 0.0f, 1.0f), dismountFrom(0.0f, 0.0f, 0.0f, 1.0f), dismountTo(0.0f, 0.0f, 0.0f, 1.0f),
      linkElapsed(0.0f), linkDuration(0.0f), mountStart(30.0f), mountStop(45.0f), dismountStart(20.0f),
      dismountStop(35.0f), dismountTime(0.0f), mountTime(0.0f), approaching(false), approachDuration(1.0f),
      approachElapsed(0.0f), approachStartPos(0.0f), approachStartRot(0.0f, 0.0f, 0.0f, 1.0f), jumpOnBiped(false),
      leftSide(false), powerUpManager(nullptr), cutscenePlaying(false), lastSweepSteps(0)
{
}

eParentListener::~eParentListener() = default;

int eParentListener::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("attach", nullptr);
            e->enumMsg("detach", nullptr);
            for (const char* ev : {"linkToParent", "unlink", "throwBoomerang", "acquireTarget", "unacquireTarget",
                                   "getKilled", "jumpToParentNavi"})
                e->enumEvent(ev, nullptr);
            e->enumMsg("playParentAnim", nullptr);
            e->enumMsg("playParentAnim", &eFloat::_TypeInfo);
            e->enumStatus("jumpToNavi", nullptr);
            e->enumEvent("isAccess", nullptr);
            e->enumAutoBProp3("jumpOnBiped", E_OFFSETOF(eParentListener, jumpOnBiped), false);
            e->enumAutoBProp3("stayInPoint", E_OFFSETOF(eParentListener, stayInPoint), false);
            e->enumAutoFProp3("mountStart", E_OFFSETOF(eParentListener, mountStart), 30.0f);
            e->enumAutoFProp3("mountStop", E_OFFSETOF(eParentListener, mountStop), 45.0f);
            e->enumAutoFProp3("dismountStart", E_OFFSETOF(eParentListener, dismountStart), 20.0f);
            e->enumAutoFProp3("dismountStop", E_OFFSETOF(eParentListener, dismountStop), 35.0f);
            e->enumAutoBProp3("pressOtoUseEnabled", E_OFFSETOF(eParentListener, pressOtoUseEnabled), false);
            e->enumAutoBProp3("ignoreParentAnim", E_OFFSETOF(eParentListener, ignoreParentAnim), false);
            e->enumStatus("isParentKindOf", &eString2::_TypeInfo);
            e->enumEvent("forcedJump", nullptr);
            e->enumListener3("rtcStarted", &eParentListener::handler, &_TypeInfo);
            e->enumListener3("rtcEnded", &eParentListener::handler, &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eParentListener* p = static_cast<eParentListener*>(static_cast<Gadget*>(self));
    if (msg->equals("attach"))
    {
        // Nothing is linked by this message: it is accepted, and noted in the log only the first
        // time.
        if (!_AttachWarned)
            dprintf("attach is deprecated.\n");
        _AttachWarned = true;
        return 1;
    }
    if (msg->equals("detach"))
    {
        // Cuts the link silently: unlike releaseFromParent it raises no event and starts no fade
        // of the lean.
        p->parent = nullptr;
        p->linkNode = nullptr;
        p->linked = false;
        return 1;
    }
    if (msg->equals("playParentAnim"))
    {
        float v = 0.0f;
        if (eGetMessageNumber(msg, v))
        {
            // A number replaces the saved blend and resets the offset; the track, loop flag and
            // ease values of the last request are used again.
            p->savedTiming[0] = v;
            p->savedTiming[1] = 0.0f;
        }
        p->playParentAnim();
        return 1;
    }
    if (msg->equals("rtcStarted") || msg->equals("rtcEnded"))
    {
        // While this is set, update returns at once, so the timers of a link or an approach stand
        // still too.
        p->cutscenePlaying = msg->equals("rtcStarted");
        return -1;
    }
    if (msg->equals("enableSteering") || msg->equals("disableSteering"))
    {
        p->steeringEnabled = msg->equals("enableSteering");
        return -1;
    }
    return Gadget::handler(self, msg);
}

void eParentListener::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    parent = nullptr;
    linkNode = nullptr;
    anim = static_cast<Anim*>(findGadget(s, &Anim::_TypeInfo));
    if (!anim)
        error("confused: no anim gadget found in actor.");
    linked = false;
    state = s;
    history = static_cast<eHistory*>(findGadget(s, &eHistory::_TypeInfo));
    // The query is set up for one particular actor, so a new begin must have update initialise it
    // again.
    queryNeedsInit = true;
    naviEnabled = false;
    steeringEnabled = true;
    powerUpManager = static_cast<ePowerUpManager*>(findGadget(s, &ePowerUpManager::_TypeInfo));
}

void eParentListener::end(Actor* a, State* s)
{
    parent = nullptr;
    linkNode = nullptr;
    hero = nullptr;
    naviActor = nullptr;
    linked = false;
    Gadget::end(a, s);
}

int eParentListener::getStatus(const eString& name, eObject* argument)
{
    if (name == "jumpToNavi")
        return naviEnabled;
    if (name == "isParentKindOf")
    {
        if (!parent)
            return 0;
        eString cls;
        if (argument && argument->instanceOf(&eString2::_TypeInfo))
            cls = eString(*static_cast<eString2*>(argument));
        return parent->isKindOf(cls.c_str());
    }
    return Gadget::getStatus(name, argument);
}

void eParentListener::enter(State* s)
{
    // While a parent is set, the state remembered before is kept.
    if (!parent)
        state = s;
}

void eParentListener::restart()
{
    savedTrack = 0;
    for (float& f : savedTiming)
        f = 0.0f;
    savedLoop = false;
    parent = nullptr;
    linkNode = nullptr;
    linked = false;
    // A negative track means that no request is waiting, whereas the saved track goes back to 0,
    // which playParentAnim without arguments would play.
    pendingTrack = -1;
    steeringEnabled = true;
    unlinkTimer = -1.0f;
    cutscenePlaying = false;
}

void eParentListener::event(const char* name)
{
    if (actor)
        sendv(actor, name);
}

void eParentListener::playParentAnim(bool loop, int track, float blend, float offset, float easeFrom, float easeTo)
{
    if (!parent || !linked)
        return;
    // Each value is stored twice: update uses up the pending copy, and the saved copy lets the
    // call without arguments repeat the request. Without a linked parent the request is dropped,
    // not queued.
    pendingTrack = savedTrack = track;
    pendingTiming[0] = savedTiming[0] = blend;
    pendingTiming[1] = savedTiming[1] = offset;
    pendingTiming[2] = savedTiming[2] = easeFrom;
    pendingTiming[3] = savedTiming[3] = easeTo;
    pendingLoop = savedLoop = loop;
}

void eParentListener::playParentAnim()
{
    if (!parent || !linked)
        return;
    pendingTrack = savedTrack;
    for (int i = 0; i < 4; ++i)
        pendingTiming[i] = savedTiming[i];
    pendingLoop = savedLoop;
}

// Expects parent and linkNode to be set beforehand. If the scene has no actor named "$hero", it
// returns before linked is raised and no event is sent.
void eParentListener::activate()
{
    if (!actor)
        return;
    startPos = actor->worldSRP.position;
    startRot = actor->worldSRP.rotation;
    linkElapsed = mountTime = dismountTime = 0.0f;
    approaching = false;
    eScene* scene = eScene::current();
    eNode* h = scene ? findNodeByNameAndType(scene, eString("$hero"), &Actor::_TypeInfo) : nullptr;
    hero = static_cast<Actor*>(h);
    if (!hero)
        return;
    accessPos = hero->worldSRP.position + hero->worldSRP.rotation * ePoint3(kAccessSide, 0.0f, 0.0f);
    accessRot = ham(rotZ(E_PI / 2.0f), hero->worldSRP.rotation);
    if (linkNode)
    {
        const eSRP L = computeWorldSRP(linkNode.get());
        // The sign of the projection on the node's x axis tells on which side the actor stands;
        // leftSide is true on the positive side.
        ePoint3 d = startPos - L.position;
        ePoint3_unify(d);
        leftSide = (d % (L.rotation * ePoint3(1.0f, 0.0f, 0.0f))) > 0.0f;
    }
    linked = true;
    if (history)
    {
        // The start is moved one step ahead along the current velocity, so the glide does not
        // begin behind a moving actor. Without a history the duration is 0, which update treats as
        // a link already complete.
        startPos += ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]) * actor->anim.getDelta();
        linkDuration = kLinkTime;
    }
    else
        linkDuration = 0.0f;
    heroQuery.ignoreNode = parent.get();
    event("linkToParent");
}

void eParentListener::releaseFromParent()
{
    // The link is cleared before the event is raised, so whoever answers it finds the actor
    // already free.
    linked = false;
    parent = nullptr;
    linkNode = nullptr;
    event("unlink");
    unlinkTimer = kLinkTime;
    if (actor)
    {
        // Splits off the part of the rotation that is not yaw. Update fades that part to nothing
        // and puts the current yaw back, so the actor straightens up without changing its heading.
        const eQuat r = actor->localSRP.rotation;
        tilt = r / rotZ(computeYaw(r));
    }
}

void eParentListener::startPreMounting()
{
    startPreMountingSide(1.0f);
}

void eParentListener::startPreMountingRight()
{
    startPreMountingSide(-1.0f);
}

void eParentListener::startPreMountingSide(float side)
{
    dprintf("startPreMounting()\n");
    if (!actor || !hero)
        return;
    approaching = true;
    approachStartPos = actor->localSRP.position;
    approachStartRot = actor->localSRP.rotation;
    const ePoint3 P = hero->localSRP.position + hero->localSRP.rotation * ePoint3(side * kAccessSide, 0.0f, 0.0f);
    // Ten units of ground per unit of time, and never less than 1, which keeps update from
    // dividing by zero: 200 units take 20, 4 units take 1.
    approachDuration = std::max(length2D(actor->localSRP.position - P) / 10.0f, 1.0f);
    approachElapsed = 0.0f;
    findGroundSide(side);
}

void eParentListener::findGroundPt()
{
    findGroundSide(1.0f);
}

void eParentListener::findOtherGroundPt()
{
    findGroundSide(-1.0f);
}

void eParentListener::findGroundSide(float side)
{
    if (!hero || !actor)
        return;
    const eQuat hq = hero->worldSRP.rotation;
    accessPos = hero->worldSRP.position + hq * ePoint3(side * kAccessSide, 0.0f, 0.0f);
    // The actor is turned a quarter turn against the hero on one side and three quarters on the
    // other, so its heading is mirrored between the sides.
    accessRot = ham(rotZ(side > 0.0f ? E_PI / 2.0f : 4.712389f), hq);
    const ePoint3 rows[3] = {ePoint3(0.0f, -1.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f), ePoint3(-1.0f, 0.0f, 0.0f)};
    eQuat_eCoords(dismountFrom, rows);
    // 271 degrees on that side, as the dismount clip turns.
    dismountTo = rotZ(side > 0.0f ? E_PI / 2.0f : 4.729842f);
    // The search runs along the hero's own z axis, from 70 above the access point to 50 below it,
    // so it follows a hero standing on a slope.
    const ePoint3 from = accessPos + hq * ePoint3(0.0f, 0.0f, 70.0f);
    const ePoint3 to = accessPos + hq * ePoint3(0.0f, 0.0f, -50.0f);
    eMountTracer trace;
    // Starting the hit at the upper end makes a miss recognisable: the distance stays zero and the
    // access point keeps its computed height.
    trace.hitPoint = from;
    if (eALBox* box = actor->getALBox())
        trace.test(box, from, to);
    if ((trace.hitPoint - from).length() > 0.0f)
        accessPos = trace.hitPoint;
    mountTime = dismountTime = 0.0f;
}

// Solves for the velocity that covers the distance in 15 units of time under a pull of 5. On level
// ground the upward part is 37.5: 37.5 * 15 is 562.5, and gravity takes back 0.5 * 5 * 225, also
// 562.5. The pull must match the one update applies during the jump. With almost no horizontal
// distance the velocity stays as it is.
void eParentListener::computeInitVel()
{
    if (!actor || !linkNode)
        return;
    const ePoint3 d = computeWorldSRP(linkNode.get()).position - actor->worldSRP.position;
    if (length2D(d) > 0.1f)
    {
        actor->velocity[0] = d.x / kLinkTime;
        actor->velocity[1] = d.y / kLinkTime;
        actor->velocity[2] = d.z / kLinkTime + 5.0f * kLinkTime / 2.0f;
    }
}

// Turns toward the target like a damped spring: the angle still missing speeds up the rates and
// the rates brake themselves. From rest, a yaw error of 1 over a step of 1 gives a yaw rate of
// 0.075.
eQuat eParentListener::integrateRotation(const eQuat& current, const eQuat& target)
{
    const float dt = sceneStep();
    const eQuat rel = ham(target, current.inverse());
    ePoint3 a = eulerOf(normalised(rel));
    a.x = normalizeAngle(a.x);
    a.y = normalizeAngle(a.y);
    a.z = normalizeAngle(a.z);
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    float* rates[3] = {&yaw, &pitch, &roll};
    // With a history the rates carry over from one update to the next; without one they start at
    // zero on every call and no momentum builds up.
    if (history)
    {
        rates[0] = &history->yawRate;
        rates[1] = &history->pitchRate;
        rates[2] = &history->rollRate;
    }
    *rates[0] += dt * (0.075f * a.z - 0.4f * *rates[0]);
    *rates[1] += dt * (a.y / 10.0f - 0.4f * *rates[1]);
    *rates[2] += dt * (a.x / 10.0f - 0.4f * *rates[2]);
    // The integration runs on the inverse rotation, obtained by flipping w, and the return flips
    // it back. Pitch, roll and yaw rates go to x, y and z, matching the axes of eulerOf.
    eQuat p = normalised(eQuat(current.x, current.y, current.z, -current.w));
    const eQuat r = ham(p, eQuat(*rates[1], *rates[2], *rates[0], 0.0f));
    const float k = dt / 2.0f;
    p = normalised(eQuat(p.x + r.x * k, p.y + r.y * k, p.z + r.z * k, p.w + r.w * k));
    return eQuat(p.x, p.y, p.z, -p.w);
}

int eParentListener::sweepSteps(const ePoint3& move)
{
    // One step per 10 units, between 1 and 5: a move of 4 gives 1, 37 gives 3 and 200 gives 5. The
    // upper limit bounds the cost of a long move, whose steps then become longer.
    const int n = int(move.length() / 10.0f);
    return n < 1 ? 1 : (n > 5 ? 5 : n);
}

float eParentListener::windowShare(float time, float start, float stop)
{
    // A window of no length (or a reversed one) is over at once.
    if (!(stop > start))
        return 1.0f;
    // The time counts from the start of the window: 7.5 in a window from 30 to 45 gives 0.5. The
    // result is not limited here, so it can exceed 1.
    return time / (stop - start);
}

void eParentListener::update(eAnimate* clock)
{
    if (cutscenePlaying || !actor)
        return;
    const float dt = sceneStep();
    if (!linked)
    {
        // After a release the lean fades with the timer: at 7.5 of 15 half of it is left. The step
        // that takes the timer below zero still runs with a share of 0, which removes the last of
        // the lean; after that the rotation is left alone.
        if (unlinkTimer >= 0.0f)
        {
            unlinkTimer -= dt;
            const float s = std::max(unlinkTimer / kLinkTime, 0.0f);
            const eQuat r = actor->localSRP.rotation;
            actor->localSRP.rotation = ham(slerpOf(eQuat(0.0f, 0.0f, 0.0f, 1.0f), tilt, s), rotZ(computeYaw(r)));
            actor->dirtySphBound();
        }
        return;
    }
    if (!linkNode)
        return;
    const eSRP L = computeWorldSRP(linkNode.get());
    const ePoint3 Lp = L.position;
    const eQuat Lq = L.rotation;
    if (history && queryNeedsInit)
    {
        heroQuery.visitAll = 1;
        heroQuery._actorMeshesOnly = 1;
        heroQuery.initialize(actor);
        heroQuery.ignoreNode = parent.get();
        queryNeedsInit = false;
    }
    actor->anim.setRate(1.0f, 0.0f);
    // While ignoreParentAnim is set the request is not discarded; it waits and plays once the flag
    // is cleared.
    if (pendingTrack >= 0 && !ignoreParentAnim && anim)
    {
        anim->playTrack(pendingLoop, pendingTrack, pendingTiming[0], pendingTiming[1], pendingTiming[2],
                        pendingTiming[3]);
        pendingTrack = -1;
    }
    eAnimate& ac = clock ? *clock : actor->anim;
    const int playing = ac.activeCount > 0 ? ac.newest().trackIndex : -1;
    auto isTrack = [&](const char* a, const char* b) {
        if (playing < 0)
            return false;
        // A clip the actor does not have gives a negative index and must not match.
        const int i = ac.getAnimByName(eString(a)), j = ac.getAnimByName(eString(b));
        return (i >= 0 && playing == i) || (j >= 0 && playing == j);
    };
    const bool dismounting = isTrack("dismount", "dismountRight");
    const bool mounting = isTrack("mount", "mountRight");
    const float frame = ac.activeCount > 0 ? ac.newest().time : 0.0f;

    // Says whether the velocity is to be derived from the node's motion further down. The branches
    // that move the actor by its own velocity clear it, so that velocity survives.
    bool glued = true;
    float t = 1.0f;
    if (linkDuration > 0.0f)
    {
        if (stayInPoint)
        {
            // The link timer does not advance while the actor is held, so the transition begins
            // only after stayInPoint is cleared.
            t = 0.0f;
            glued = false;
        }
        else
        {
            linkElapsed += dt;
            t = linkElapsed / linkDuration;
        }
    }
    const ePoint3 P0 = actor->worldSRP.position;
    ePoint3 V(actor->velocity[0], actor->velocity[1], actor->velocity[2]);
    eSRP& pose = actor->localSRP;
    if (interpolate && t < 1.0f)
    {
        const float e = ease(t, 0.5f, 0.5f);
        if (stayInPoint)
        {
            // The velocity decays, and only its part along the actor's own y axis is kept,
            // flattened onto the ground. Raising jumpPending makes a later jump compute a new
            // take-off.
            V += V * (-0.2f * dt);
            ePoint3 local = pose.rotation.inverse() * V;
            local.x = local.z = 0.0f;
            V = pose.rotation * local;
            V.z = 0.0f;
            pose.position = P0 + V * dt;
            jumpPending = true;
            glued = false;
        }
        else if (jumpOnBiped)
        {
            if (jumpPending)
            {
                computeInitVel();
                // V was read before the take-off velocity was written to the actor, so it has to
                // be read again.
                V = ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]);
                jumpPending = false;
            }
            V.z -= 5.0f * dt;
            pose.position = P0 + V * dt;
            // The first quarter of the jump, 3.75 of 15, keeps the take-off rotation; only then
            // does the actor turn toward the node.
            if (t > 0.25f)
                pose.rotation = integrateRotation(pose.rotation, Lq);
            glued = false;
        }
        else
        {
            // The blend aims at the node's present position, not at where it was when the link
            // began, so it ends on a moving parent without a jump.
            pose.position = startPos + (Lp - startPos) * e;
            pose.rotation = slerpOf(startRot, Lq, e);
        }
        actor->velocity[0] = V.x;
        actor->velocity[1] = V.y;
        actor->velocity[2] = V.z;
    }
    else if (approaching)
    {
        approachElapsed += dt;
        const float s = approachElapsed / approachDuration;
        ePoint3 ground = actor->worldSRP.position;
        // The box is brought to the actor's position before the vertical check below is made from
        // there.
        if (eALBox* box = actor->getALBox())
            box->setPos(actor->worldSRP.position);
        if (history)
        {
            int ct, gt;
            ePoint3 cp, cn, gp, gn;
            history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, actor->worldSRP.position, nullptr, nullptr);
            if (gt != eHistory::TYPE_NONE)
                ground = gp;
        }
        const ePoint3 xy = approachStartPos + (accessPos - approachStartPos) * s;
        // Only the horizontal path is interpolated; the height follows the ground found below, or
        // the actor's own height when none is found.
        pose.position = ePoint3(xy.x, xy.y, ground.z);
        pose.rotation = slerpOf(approachStartRot, accessRot, s);
        if (s >= 1.0f)
        {
            // The last step may overshoot, so the pose is set exactly to the access point. The
            // flag is cleared before the event, which goes to the hero and not to this actor.
            approaching = false;
            pose.position = accessPos;
            pose.rotation = accessRot;
            if (hero)
                sendv(hero.get(), "isAccess");
        }
    }
    else if (mounting)
    {
        mountTime += dt;
        // The clip's frame decides when the window opens and closes, and the step only fills the
        // time between. With the window from 30 to 45, frame 20 holds the share at 0 and frame 50
        // forces 15 / 15 = 1.
        if (frame < mountStart)
            mountTime = 0.0f;
        if (frame > mountStop)
            mountTime = mountStop - mountStart;
        const float u = windowShare(mountTime, mountStart, mountStop);
        pose.position = accessPos + (Lp - accessPos) * u;
        pose.rotation = slerpOf(accessRot, Lq, u);
    }
    else if (dismounting)
    {
        dismountTime += dt;
        if (frame < dismountStart)
            dismountTime = 0.0f;
        if (frame > dismountStop)
            dismountTime = dismountStop - dismountStart;
        float u = windowShare(dismountTime, dismountStart, dismountStop);
        // The added step can run past the window before the frame does, for instance 16 / 15, so
        // the share is limited to keep the actor from passing the access point.
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
        pose.position = Lp + (accessPos - Lp) * u;
        const eQuat hq = hero ? hero->localSRP.rotation : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
        // Both end rotations are relative to the hero, so its rotation is applied after blending
        // and the actor turns along with it.
        pose.rotation = ham(slerpOf(dismountFrom, dismountTo, u), hq);
    }
    else
    {
        pose.position = Lp;
        pose.rotation = Lq;
    }
    actor->dirtySphBound();
    if (history && glued && dt > 0.0f)
    {
        // The actor takes on the speed at which the node carries it, measured from its previous
        // world position. A zero step would divide by zero and keeps the old velocity.
        const ePoint3 v = (Lp - actor->prevWorldSRP.position) / dt;
        actor->velocity[0] = v.x;
        actor->velocity[1] = v.y;
        actor->velocity[2] = v.z;
    }
    // Must follow the derivation above, which would otherwise give these scripted moves a
    // velocity.
    if (dismounting || mounting || approaching)
        actor->velocity[0] = actor->velocity[1] = actor->velocity[2] = 0.0f;

    // Sweeps from the position held before this update to the node, so that things lying between
    // the two are met as well. A distance of 37 gives three tests, at one third, two thirds and
    // the full way.
    const ePoint3 D = Lp - P0;
    const int n = sweepSteps(D);
    lastSweepSteps = 0;
    if (history && checkPowerUps)
    {
        eALBox* box = actor->getALBox();
        for (int k = 1; k <= n && box; ++k)
        {
            heroQuery.setPosition(P0 + D * (float(k) / float(n)));
            heroQuery.beginIsect();
            heroQuery.iterateColliders(box);
            heroQuery.closeIsect(0);
        }
        lastSweepSteps = box ? n : 0;
    }
}
