/*
 * Moves an actor through one frame: pad input becomes a wanted move, the collision response
 * corrects it, and the result is written back to the actor. update() enters updateNormalMode(),
 * which reads the placement into startSRP, lets the work happen on newSRP and copies that back
 * near the end. The helpers for speed, gravity, turning, sensors and edges share state that
 * outlasts the frame: velocity lives in the actor, the angular rates and edge data in the history
 * gadget. begin() has to run before the first frame, because it finds gadgets that the frame uses
 * without a null test.
 */
#include "game/physics/BasePhysics.h"

#include "engine/core/EulerAngles.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/EulerAngles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/ContactNotifier.h"
#include "game/physics/EdgePhysics.h"
#include "game/physics/ExtraAlbox.h"
#include "game/physics/HShape.h"
#include "game/physics/History.h"
#include "game/physics/SphereResponse.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eBasePhysics, Gadget, 0x2DF00, TYPE_ABSTRACT, eBasePhysics::handler, nullptr, 0)

eBasePhysics::Hooks eBasePhysics::_Hooks;
const float eBasePhysics::precipiceLimit = 0.34202014f;

namespace
{
// Hamilton products on quaternions read as (vector, scalar).
eQuat ham(const eQuat& a, const eQuat& b)
{
    return eQuat(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                 a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

eQuat normalised(const eQuat& q)
{
    // A zero quaternion is returned as it is, which avoids a division by zero.
    const float n = eSqrt(q.norm());
    return n > 0.0f ? q / n : q;
}

// q times the pure quaternion of w.
eQuat multQuatByVector3(const eQuat& q, const ePoint3& w)
{
    return ham(q, eQuat(w.x, w.y, w.z, 0.0f));
}

float clampf(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

eQuat rotationZ16(float radians)
{
    // The angle is cut to 16 bits, 65536 to the full turn, so negative and oversized angles wrap.
    // A quarter turn is 16384, which gives a half angle of pi/4.
    const unsigned u = unsigned(eFloatToInt(radians * E_RAD_TO_ANGLE)) & 0xFFFFu;
    const float half = float(u) * E_PI / 65536.0f;
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

Gadget* findByClassName(Actor* a, const char* name)
{
    const eTypeInfo* t = eTypeInfo::getTypeInfoByName(name);
    return a && t ? a->findGadget(t) : nullptr;
}

eRefCounter* messageObject(eMsg* msg)
{
    // The type must match exactly: a message of a class derived from eRefMsg yields null here.
    return msg->getType() == &eRefMsg::_TypeInfo ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}

Gadget* asGadget(eRefCounter* o)
{
    // Anything that is not a gadget becomes null, so a set message carrying a wrong object clears
    // the reference.
    return o && o->instanceOf(&Gadget::_TypeInfo) ? static_cast<Gadget*>(o) : nullptr;
}
} // namespace

eSphereResponseIA& eBasePhysics::sensorQuery()
{
    // One query serves all instances. Its result holds only until the next
    // computeSensorResponse(), which initializes it again.
    static eSphereResponseIA query;
    return query;
}

// Many of these values appear again as property defaults in handler(); the two lists agree and
// have to be changed together.
eBasePhysics::eBasePhysics()
    : lastRotationSubSteps(0), frameStep(0.0f), startSRP(eCtorIDENTITY), newSRP(eCtorIDENTITY), history(nullptr),
      pad(nullptr), neck(nullptr), rootDelta(eCtorIDENTITY), desiredMove(0.0f), disableDirtyMoving(false),
      actorMovingIntoWall(false), sensorMovingIntoWall(false), animRate(1.0f), maxVelocityXY(17.0f),
      maxYawVelocity(0.065f), gravity(0.0f), inertia(1.0f), dragCoeff(1.0f / 1350.0f), rotMomentScale(0.1f),
      targetingToLastEnemy(false), toKill(false), onSteepSlope(false), heightOverGround(1000.0f),
      fxAtGroundPending(false), groundSnap(0.1f), edgePhysics(nullptr), edgeDetectorR(0.0f), edgeDetectorZ(0.0f),
      edgeDetectorY(0.0f), edgeVCylR(15.0f), edgeVCylH(27.5f), edgeVCylOffset(81.25f), skipExtraEdgeCheck(false),
      extraAlbox(nullptr), precipiceState(0), precipiceCheckTime(0.0f), allowPrecipiceCheck(true),
      precipiceFallTime(0.0f), maxPrecipiceFallingTime(35.0f), sensorOffsetX(50.0f), sensorOffsetZ(100.0f),
      sensorSphereRadius(50.0f), collision(true), isParachute(false), isWii(false), isDogCart(false), isHorse(false),
      rtcRunning(false)
{
}

eBasePhysics::~eBasePhysics() = default;

int eBasePhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("resetYaw", nullptr);
            e->enumMsg("discardRollPitch", nullptr);
            e->enumMsg("setAnimRate", &eFloat::_TypeInfo);
            e->enumMsg("setContactNotifier", &Gadget::_TypeInfo);
            e->enumMsg("setSplineExtension", &Gadget::_TypeInfo);
            e->enumAutoBProp3("isWii", E_OFFSETOF(eBasePhysics, isWii), false);
            enumMethod<&eBasePhysics::getYawVel>(e, "getYawVel", &_TypeInfo);
            e->enumAutoBProp3("disableDirtyMoving", E_OFFSETOF(eBasePhysics, disableDirtyMoving), false);
            e->enumAutoBProp3("targetingToLastEnemy", E_OFFSETOF(eBasePhysics, targetingToLastEnemy), false);
            e->enumAutoFProp3("rotMomentScale", E_OFFSETOF(eBasePhysics, rotMomentScale), 0.1f);
            e->enumAutoFProp3("maxVelocityXY", E_OFFSETOF(eBasePhysics, maxVelocityXY), 17.0f);
            e->enumAutoFProp3("maxYawVelocity", E_OFFSETOF(eBasePhysics, maxYawVelocity), 0.065f);
            e->enumAutoFProp3("inertia", E_OFFSETOF(eBasePhysics, inertia), 1.0f);
            e->enumAutoFProp3("gravity", E_OFFSETOF(eBasePhysics, gravity), 0.0f);
            e->enumAutoFProp3("dragCoeff", E_OFFSETOF(eBasePhysics, dragCoeff), 1.0f / 1350.0f);
            e->enumAutoBProp3("collision", E_OFFSETOF(eBasePhysics, collision), true);
            enumMethod<&eBasePhysics::isToKill>(e, "isToKill", &_TypeInfo);
            enumMethod<&eBasePhysics::wasDirty>(e, "wasDirty", &_TypeInfo);
            enumMethod<&eBasePhysics::setNoDirty>(e, "setNoDirty", &_TypeInfo);
            enumMethod<&eBasePhysics::isActorMovingIntoWall>(e, "isActorMovingIntoWall", &_TypeInfo);
            enumMethod<&eBasePhysics::isSensorMovingIntoWall>(e, "isSensorMovingIntoWall", &_TypeInfo);
            e->enumStatus("overGroundHeightGT", &eFloat::_TypeInfo);
            e->enumMsg("playFXAtGroundPoint", nullptr);
            e->enumMsg("discardFX", nullptr);
            e->enumMsg("playFX", nullptr);
            e->enumMsg("playFXAt", &eTransform::_TypeInfo);
            e->enumMsg("setFX", &Gadget::_TypeInfo);
            e->enumAutoFProp3("groundSnap", E_OFFSETOF(eBasePhysics, groundSnap), 0.1f);
            e->enumAutoFProp3("edgeDetectorR", E_OFFSETOF(eBasePhysics, edgeDetectorR), 0.0f);
            e->enumAutoFProp3("edgeDetectorY", E_OFFSETOF(eBasePhysics, edgeDetectorY), 0.0f);
            e->enumAutoFProp3("edgeDetectorZ", E_OFFSETOF(eBasePhysics, edgeDetectorZ), 0.0f);
            e->enumAutoFProp3("edgeVCylR", E_OFFSETOF(eBasePhysics, edgeVCylR), 15.0f);
            e->enumAutoFProp3("edgeVCylH", E_OFFSETOF(eBasePhysics, edgeVCylH), 27.5f);
            e->enumAutoFProp3("edgeVCylOffset", E_OFFSETOF(eBasePhysics, edgeVCylOffset), 81.25f);
            e->enumAutoBProp3("skipExtraEdgeCheck", E_OFFSETOF(eBasePhysics, skipExtraEdgeCheck), false);
            e->enumAutoFProp3("maxPrecipiceFallingTime", E_OFFSETOF(eBasePhysics, maxPrecipiceFallingTime), 35.0f);
            e->enumAutoBProp3("allowPrecipiceCheck", E_OFFSETOF(eBasePhysics, allowPrecipiceCheck), true);
            e->enumAutoBProp3("isParachute", E_OFFSETOF(eBasePhysics, isParachute), false);
            e->enumAutoBProp3("isDogCart", E_OFFSETOF(eBasePhysics, isDogCart), false);
            e->enumAutoBProp3("isHorse", E_OFFSETOF(eBasePhysics, isHorse), false);
            e->enumAutoFProp3("sensorOffsetX", E_OFFSETOF(eBasePhysics, sensorOffsetX), 50.0f);
            e->enumAutoFProp3("sensorOffsetZ", E_OFFSETOF(eBasePhysics, sensorOffsetZ), 100.0f);
            e->enumAutoFProp3("sensorSphereRadius", E_OFFSETOF(eBasePhysics, sensorSphereRadius), 50.0f);
            e->enumListener3("rtcStarted", &eBasePhysics::handler, &_TypeInfo);
            e->enumListener3("rtcEnded", &eBasePhysics::handler, &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    // The enumeration above works with offsets and types alone and needs no object; the messages
    // below do.
    if (!self)
        return Gadget::handler(self, msg);
    eBasePhysics* p = static_cast<eBasePhysics*>(static_cast<Gadget*>(self));
    if (msg->equals("setSplineExtension"))
    {
        p->splineExtension = asGadget(messageObject(msg));
        return 1;
    }
    if (msg->equals("setContactNotifier"))
    {
        p->contactNotifier = asGadget(messageObject(msg));
        return 1;
    }
    if (msg->equals("setAnimRate"))
    {
        float r;
        // A message without a number leaves the old rate in place.
        if (eGetMessageNumber(msg, r))
            p->animRate = r;
        return 1;
    }
    if (msg->equals("resetYaw"))
    {
        p->resetYaw();
        return 1;
    }
    if (msg->equals("discardRollPitch"))
    {
        p->discardRollPitch();
        return 1;
    }
    if (msg->equals("setFX"))
    {
        p->fx = asGadget(messageObject(msg));
        return 1;
    }
    if (msg->equals("playFXAt"))
    {
        eRefCounter* o = messageObject(msg);
        if (p->fx && _Hooks.playFX && o && o->instanceOf(&eTransform::_TypeInfo))
            _Hooks.playFX(p->fx, static_cast<eTransform*>(o)->worldSRP);
        return 1;
    }
    if (msg->equals("playFX"))
    {
        // Without a transform in the message the effect is played at the identity placement.
        if (p->fx && _Hooks.playFX)
            _Hooks.playFX(p->fx, eSRP(eCtorIDENTITY));
        return 1;
    }
    if (msg->equals("discardFX"))
    {
        p->fxAtGroundPending = false;
        return 1;
    }
    if (msg->equals("playFXAtGroundPoint"))
    {
        // Only a request is noted here, and only if an effect is set; discardFX withdraws it.
        if (p->fx)
            p->fxAtGroundPending = true;
        return 1;
    }
    if (msg->equals("rtcStarted"))
    {
        // While this is set, update() returns at once and leaves the actor's placement alone.
        p->rtcRunning = true;
        return -1;
    }
    if (msg->equals("rtcEnded"))
    {
        p->rtcRunning = false;
        return -1;
    }
    return Gadget::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Life cycle

void eBasePhysics::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!a || !a->getALBox())
        error("Need eALBox...");
    // History and pad are required, since the frame code uses both pointers without testing them.
    history = static_cast<eHistory*>(findGadget(s, &eHistory::_TypeInfo));
    if (!history)
        error("Need eHistory...");
    pad = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
    if (!pad)
        error("Need ePadGadget...");
    // The neck is optional and found by class name; underWaterNeckSetting() works without it.
    const eTypeInfo* neckType = eTypeInfo::getTypeInfoByName("eGiraffeNeck");
    neck = neckType ? findGadget(s, neckType) : nullptr;
    a->flags &= ~0x10000u;
    // This has to follow the history lookup: the slice sizes come from there, and without history
    // it returns without attaching a shape.
    attachHShape();
    query.initialize(a, history->skipWater, history->skipHurtObject);
    query._skipSteepEdges = 0;
    query.setWaterDetect(history->detectWaterStart, history->detectWaterEnd);
    actorMovingIntoWall = false;
    setActorVelocity(ePoint3(0.0f));
    animRate = 1.0f;
    contactNotifier = nullptr;
    splineExtension = nullptr;
    edgePhysics = findByClassName(a, "eEdgePhysics");
    extraAlbox = static_cast<eExtraAlbox*>(findGadget(s, &eExtraAlbox::_TypeInfo));
    fxAtGroundPending = false;
    fx = nullptr;
    onSteepSlope = false;
    precipiceState = 0;
    precipiceFallTime = 0.0f;
}

void eBasePhysics::end(Actor* a, State* s)
{
    contactNotifier = nullptr;
    splineExtension = nullptr;
    fx = nullptr;
    Gadget::end(a, s);
}

void eBasePhysics::restart()
{
    rtcRunning = false;
    actorMovingIntoWall = sensorMovingIntoWall = false;
    query.restart();
    animRate = 1.0f;
    contactNotifier = nullptr;
    splineExtension = nullptr;
    toKill = false;
    // Zero reads as standing on the ground, so overGroundHeightGT answers false for thresholds of
    // zero and above until a new height is stored.
    heightOverGround = 0.0f;
    precipiceState = 0;
    precipiceFallTime = 0.0f;
    fxAtGroundPending = false;
    fx = nullptr;
    precipiceCheckTime = 0.0f;
    onSteepSlope = false;
}

void eBasePhysics::attachHShape()
{
    if (!actor || !history)
        return;
    // A shape left from an earlier begin() is reused, so the actor does not collect a second one.
    for (int i = 0; i < actor->children.count; ++i)
        if (eNode* c = actor->children[i]; c && c->instanceOf(&eHShape::_TypeInfo))
            return;
    // Three slices are stacked from traceH upwards: a lower cone, a cylinder of the same radius,
    // and an upper cone that closes to radius 0.
    eHShape* shape = new eHShape();
    shape->beginEdit();
    shape->setOffset(history->traceH, 0.0f);
    shape->setRH(0, history->shapeR, history->lowerConeH);
    shape->setRH(1, history->shapeR, history->cyliderH);
    shape->setRH(2, 0.0f, history->upperConeH);
    shape->endEdit();
    actor->attachChild(shape, -1);
}

int eBasePhysics::getStatus(const eString& name, eObject* argument)
{
    if (name == "overGroundHeightGT")
    {
        float x = 0.0f;
        eGetNumber(argument, x);
        // On a steep slope the threshold of exactly 35 is always met, however near the ground is.
        // At a height of 3 there, 35 answers true but 34 answers false.
        if (onSteepSlope && x == 35.0f)
            return 1;
        return heightOverGround > x;
    }
    return Gadget::getStatus(name, argument);
}

void eBasePhysics::update(eAnimate* clock)
{
    if (rtcRunning)
        return;
    frameStep = clock ? clock->getDelta() : 0.0f;
    updateNormalMode();
}

void eBasePhysics::updateNormalMode()
{
    isWii = true;
    // The order matters: history works on startSRP first, and newSRP is copied afterwards, so both
    // begin the frame with the same placement.
    startSRP = actor->localSRP;
    history->linkToParent(startSRP);
    newSRP = startSRP;
    actor->anim.setRate(animRate, 0.0f);
    rootDelta = actor->getSRPCtrlDelta();
    desiredMove = padResponse();
    // The old parent is saved before it is cleared. Swapping the two lines would lose it, and a
    // parent for this frame has to be found again.
    history->setPrevParent(history->getGeoParent());
    history->setParent(nullptr);
    eContactNotifier* notifier = eContactNotifier::of(contactNotifier.get());
    // The notifier is optional. Its begin and end calls enclose the collision response, and the
    // end call receives the rotation that the response has settled on.
    if (notifier)
        notifier->beginContact();
    collisionResponse();
    if (notifier)
        notifier->endContact(newSRP.rotation);
    actor->localSRP = newSRP;
    actor->dirtySphBound();
    // Events go out last, when the actor already has its new placement.
    sendEvents();
}

void eBasePhysics::sendEvents()
{
    history->sendEnviromentEvents();
}

// ---------------------------------------------------------------------------
// Orientation messages

void eBasePhysics::resetYaw()
{
    if (!actor)
        return;
    eObserver* observer = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (!observer)
        return;
    const ePoint3 o = observer->worldSRP.position;
    const ePoint3 a = actor->worldSRP.position;
    // The x difference comes first, so an observer straight along +y gives yaw 0. The actor's
    // forward axis is -y, which then points away from the observer. The height difference plays no
    // part.
    const eQuat r = rotationZ16(std::atan2(o.x - a.x, o.y - a.y));
    actor->localSRP.rotation = actor->worldSRP.rotation = r;
    // newSRP is what updateNormalMode() writes back, so without this line a reset that arrives in
    // mid-frame would be overwritten.
    startSRP.rotation = newSRP.rotation = r;
    actor->dirtySphBound();
}

void eBasePhysics::discardRollPitch()
{
    if (!actor)
        return;
    // Only the horizontal part of the forward direction is kept. An unturned actor faces (0, -1):
    // atan2 gives pi, the added pi makes a full turn, and that wraps to yaw 0.
    const ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    actor->localSRP.rotation = rotationZ16(std::atan2(f.x, f.y) + E_PI);
    actor->dirtySphBound();
}

// ---------------------------------------------------------------------------
// Helpers

ePoint3 eBasePhysics::velocity() const
{
    return actor ? ePoint3(actor->velocity[0], actor->velocity[1], actor->velocity[2]) : ePoint3(0.0f);
}

void eBasePhysics::setActorVelocity(const ePoint3& v)
{
    if (!actor)
        return;
    actor->velocity[0] = v.x;
    actor->velocity[1] = v.y;
    actor->velocity[2] = v.z;
}

float eBasePhysics::sceneStep() const
{
    // The current scene's step wins over the one passed to update(), which serves only when there
    // is no scene.
    if (const eScene* s = eScene::current())
        return s->anim.getDelta();
    return frameStep;
}

float eBasePhysics::step() const
{
    return sceneStep();
}

float eBasePhysics::getYawVel()
{
    return history ? history->yawRate : 0.0f;
}

bool eBasePhysics::wasDirty()
{
    return actor && actor->isSphBoundDirty();
}

void eBasePhysics::setNoDirty()
{
    if (actor)
        actor->flags &= ~unsigned(eNode::SPH_DIRTY);
}

void eBasePhysics::computeVelocityXY(ePoint3 drive)
{
    const float h = step();
    ePoint3 v = velocity();
    // Vertical speed is set aside and restored at the end, so neither drive nor braking changes a
    // fall.
    const float vz = v.z;
    v.z = 0.0f;
    // The pad's rate scales the top speed only with ground underfoot; in the air the full
    // maxVelocityXY applies. An acute edge sets the limit to 0, which leaves only the braking
    // branch.
    const float s = query.getGroundType() != eTavikIA::TYPE_NONE ? pad->movementRate : 1.0f;
    const float vmax = history->acuteEdgeFlag ? 0.0f : maxVelocityXY * s;
    float k = 0.45f;
    if (vmax > 0.1f)
    {
        // Chosen so that drag equals the drive at top speed. With a drive of 2 and a limit of 10,
        // c is 0.02: drag is 0.5 at speed 5 and 2 at speed 10, where a steady drive gains nothing
        // more.
        const float c = drive.length() / (vmax * vmax);
        if (vmax > 5.0f)
            k = 0.025f;
        const float len = v.length();
        // More than 5% above the limit the drive is ignored and the excess decays. A limit of 17
        // lets go at 17.85 and then loses 2.5% per unit of time; limits of 5 or less lose 45%.
        if (len > 1.05f * vmax)
            v -= v * (k * h);
        else
            v += (drive - v.normalize() * (c * len * len)) * h;
    }
    else
        v -= v * (0.45f * h);
    setActorVelocity(ePoint3(v.x, v.y, vz));
}

void eBasePhysics::addGravityForce()
{
    const float h = step();
    ePoint3 v = velocity();
    const int g = history->groundType;
    const bool airborne = g == -1 || g == -4 || g == -5;
    if (airborne && gravity != 0.0f)
    {
        // Drag grows with the square of the speed and opposes it in both directions, so a fall
        // levels off at the square root of gravity / dragCoeff.
        const float drag = -dragCoeff * v.z * std::fabs(v.z);
        v.z += h * (drag - gravity);
        // The speed just updated is used for the move, not the one from the start of the frame.
        newSRP.position.z += h * v.z;
    }
    int ct, gt;
    ePoint3 cp, gp;
    history->checkVerticalBoundingForTracker(ct, cp, gt, gp, startSRP.position);
    const float above = startSRP.position.z - gp.z;
    // An actor slightly above sloping ground is put back on it, so that walking downhill does not
    // become a series of short falls. Nearly level ground, or a frame without a contact response,
    // is left alone.
    if (above > 0.001f && above < 5.0f && query.materials().ifTouchMaterial(0) && query.getGroundNormal().z < 0.999f &&
        query.getResponse().length() > 0.01f)
    {
        newSRP.position = gp;
        // Upward speed left over from the contact would lift the actor off again.
        if (v.z > 0.0f)
            v.z = 0.0f;
    }
    // With the default dragCoeff a fall from rest gets this fast only if gravity is above about
    // 4.6, since 78.9 squared / 1350 is 4.61.
    if (v.z < -78.9f)
        toKill = true;
    setActorVelocity(v);
}

int eBasePhysics::rotationSubSteps(float h)
{
    // Time is counted in thirtieths of a second, so this is the frame rate. A step of 1 gives 30
    // and two sub-steps, 1.5 gives 20 and three, 2 gives 15 and four; a zero step counts as very
    // fast and gives one.
    const float f = h > 0.0f ? 30.0f / h : 1e9f;
    if (f >= 48.0f)
        return 1;
    if (f >= 23.0f)
        return 2;
    if (f >= 17.5f)
        return 3;
    return 4;
}

ePoint3 eBasePhysics::computeEulerRPY(const eQuat& q)
{
    return ::computeEulerRPY(q);
}

eQuat eBasePhysics::integrateRotation(const eQuat&, const eQuat& target)
{
    const float h = step();
    // The error is the turn from the start to the target (target x start^-1),
    // as Euler angles.
    const eQuat start = startSRP.rotation;
    const eQuat err = ham(target, eQuat(-start.x, -start.y, -start.z, start.w));
    ePoint3 a = computeEulerRPY(normalised(err));
    // Each angle is brought into the normal range, so that the turn does not take the long way
    // round.
    a.x = normalizeAngle(a.x);
    a.y = normalizeAngle(a.y);
    a.z = normalizeAngle(a.z);
    const bool steer = targetingToLastEnemy || (pad && pad->isOutSideDeadZone()) || isParachute;
    // Without steering the yaw has no pull towards the target, and the damping below lets the turn
    // die out.
    const float tau = steer ? rotMomentScale * a.z : 0.0f;
    // Twice the root of the stiffness is critical damping: yaw reaches the target without swinging
    // past it, as long as the rate limit does not act. The default stiffness of 0.1 gives 0.632.
    const float d = 2.0f * eSqrt(rotMomentScale);
    const int n = rotationSubSteps(h);
    lastRotationSubSteps = n;
    // The integration runs on the start rotation with w negated, and the return line negates w
    // again. Changing one without the other would reverse the rotation.
    eQuat q(start.x, start.y, start.z, -start.w);
    for (int i = 0; i < n; ++i)
    {
        // The rates stay in history between frames, which gives the turn its momentum. The angle
        // error is measured once, so the sub-steps refine the damping and the rotation but not the
        // pull.
        history->yawRate += h * (tau - d * history->yawRate) / float(n);
        history->pitchRate += h * (a.y / 10.0f - 0.4f * history->pitchRate) / float(n);
        history->rollRate += h * (a.x / 10.0f - 0.4f * history->rollRate) / float(n);
        history->yawRate = clampf(history->yawRate, -maxYawVelocity, maxYawVelocity);
        q = normalised(q);
        // The actor faces along y, so pitch turns about x and roll about y.
        const eQuat wq =
            multQuatByVector3(q, ePoint3(history->pitchRate, history->rollRate, history->yawRate));
        const float k = 0.5f * h / float(n);
        q = eQuat(q.x + wq.x * k, q.y + wq.y * k, q.z + wq.z * k, q.w + wq.w * k);
        // Adding the small step lengthens the quaternion a little, so it is brought back to unit
        // length.
        q = normalised(q);
    }
    return eQuat(q.x, q.y, q.z, -q.w);
}

eQuat eBasePhysics::getQuatNormalToGround()
{
    const eQuat r = actor->localSRP.rotation;
    const ePoint3 p = actor->localSRP.position;
    ePoint3 up(0.0f);
    // Ground is sampled 10 units to either side along the actor's y axis, and the summed normals
    // smooth out a crease between the two points.
    for (float s : {-10.0f, 10.0f})
    {
        int ct, gt;
        ePoint3 cp, cn, gp, gn;
        history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, p + r * ePoint3(0.0f, s, 0.0f), nullptr, nullptr);
        up += gn;
    }
    up = up.normalize();
    const ePoint3 b = (r * ePoint3(0.0f, 1.0f, 0.0f)).normalize();
    const ePoint3 s = cross(up, b);
    // The rows are the x, y and z axes of the new frame: z is the ground normal, y the old y axis
    // laid into the slope, x perpendicular to both. On level ground an unturned actor gets the
    // identity.
    const ePoint3 rows[3] = {cross(cross(s, up).normalize(), up).normalize(), cross(s, up).normalize(), up};
    eQuat q;
    eQuat_eCoords(q, rows);
    return q;
}

void eBasePhysics::compResVelocity(const ePoint3& R, float k)
{
    ePoint3 v = velocity();
    // Only motion into the surface is changed. A zero R gives a product of 0 and ends here, before
    // it would be normalised.
    if ((v % R) < 0.0f)
    {
        const ePoint3 n = R.normalize();
        // With k = 0 the speed into the surface is removed, with k = 1 it is mirrored. A fall of
        // -4 onto level ground with k = 0.5 becomes +2.
        v -= n * ((1.0f + k) * (v % n));
        setActorVelocity(v);
    }
}

ePoint3 eBasePhysics::computeSensorResponse()
{
    const ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    // With the default offsets the sphere's centre is 50 ahead of the actor and 100 up, and its
    // radius of 50 makes it reach from the actor's axis to 100 ahead.
    const ePoint3 c = actor->worldSRP.position + f * sensorOffsetX + ePoint3(0.0f, 0.0f, sensorOffsetZ);
    eSphereResponseIA& s = sensorQuery();
    s.initialize(sensorSphereRadius, c);
    s.setNotifier(actor);
    const ePoint3 vn = velocity().normalize();
    s._direction = vn;
    s.setNoCollideMask(0xC0);
    s._materials.setIfCheckMaterial(0x30000009, true);
    s._materials.setIfCheckMaterial(0x1000000A, true);
    if (eALBox* box = actor->getALBox())
        s.iterateColliders(box);
    s.computeResponse();
    const ePoint3 R = s.getResponse().normalize();
    // The sensor's response is compared with the direction of travel. The limit of -0.1 ignores
    // walls that are merely grazed, up to about 6 degrees.
    sensorMovingIntoWall = (R % vn) < -0.1f;
    const ePoint3 S = query.getResponse().normalize();
    // This flag uses the body's own query and the facing direction instead, so it can be set while
    // the actor stands still. The norm test excludes a frame without contact.
    actorMovingIntoWall = S.norm() > 0.0f && (S % f) < -0.1f;
    return R;
}

bool eBasePhysics::checkIfSlope(const ePoint3& g, const ePoint3& n, const ePoint3& p)
{
    // Walls and overhangs (n.z of 0 or less) do not count as slopes, nor does ground 40 or more
    // below p.
    return p.z - g.z < 40.0f && n.z > 0.0f && n.z < SLOPE_LIMIT_MIN_NORMAL_Z;
}

void eBasePhysics::precipiceCheck(const ePoint3&)
{
    precipiceCheckTime += frameStep;
    // State 2 is final: it stays until begin() or restart() sets the state back to 0. The check
    // time has already advanced by then.
    if (!extraAlbox || precipiceState == 2)
        return;
    const int r = extraAlbox->checkPrecipice(precipiceCheckTime, gravity);
    if (r != 0)
    {
        // The fall time starts over only on entry from state 0, so a change between nonzero states
        // keeps it running.
        if (precipiceState == 0)
        {
            precipiceFallTime = 0.0f;
            informationf("precipice at %g", double(actor->worldSRP.position.z));
        }
        precipiceState = r;
    }
    else
        precipiceState = 0;
}

void eBasePhysics::underWaterNeckSetting(float waterZ, bool under)
{
    history->waterHeight = waterZ;
    if (under)
        history->toggleEnvFlagOn(eHistory::ENV_GIRAFFE_WATER);
    float middle = history->cyliderH;
    if (neck)
    {
        if (_Hooks.neckSetWaterTop)
            _Hooks.neckSetWaterTop(neck, waterZ, under);
        if (under)
        {
            // The cylinder is stretched until its top reaches the water. With slices adding up to
            // 80 above an actor at 0, water at 100 raises the middle by 20; water at 60 gives -20,
            // which counts as 0.
            const float raise =
                waterZ - actor->worldSRP.position.z - (history->traceH + history->lowerConeH + history->cyliderH);
            middle += raise > 0.0f ? raise : 0.0f;
        }
    }
    eHShape* shape = query._shape;
    // The shape is rebuilt only when the height differs. Out of the water, middle is the plain
    // cylinder height again, so the same code undoes the stretch.
    if (!shape || shape->getIthSliceH(1) == middle)
        return;
    shape->beginEdit();
    shape->setOffset(history->traceH, 0.0f);
    shape->setRH(0, history->shapeR, history->lowerConeH);
    shape->setRH(1, history->shapeR, middle);
    shape->setRH(2, 0.0f, history->upperConeH);
    shape->endEdit();
}

bool eBasePhysics::detectEdge()
{
    if (theMPGame.isMPClient())
        return false;
    eALBox* box = actor->getALBox();
    if (!box)
        return false;
    eEdgeIsectAction e;
    e.maxDist = edgeDetectorR;
    e.orientation = newSRP.rotation;
    e.origin = newSRP.position;
    e.offset = ePoint3(0.0f, -edgeDetectorY, edgeDetectorZ);
    e.iterateColliders(box);
    if (!e.found || !e.edgeNode)
        return false;
    ePoint3 w = e.edgePoint;
    // The edge point is in the space of the node's parent transform and needs converting before
    // heights are compared.
    if (eTransform* t = e.edgeNode->getParentTransform())
        w = t->worldSRP * w;
    const ePoint3 o = newSRP.rotation * e.offset;
    const float a = actor->localSRP.position.z, n = newSRP.position.z;
    // The edge must lie between 9 below and 18 above the detector, but each bound may be met by
    // the old or the new height. A fall from 20 above the edge to 20 below it in one frame is
    // therefore still caught.
    const bool above = w.z > a + o.z - 9.0f || w.z > n + o.z - 9.0f;
    const bool below = w.z < a + o.z + 18.0f || w.z < n + o.z + 18.0f;
    if (!above || !below)
        return false;
    // Ground beside the edge, from 30 below to 50 above, means there is a place to stand, and the
    // edge is refused.
    const ePoint3 P = w + e.edgeNormal * edgeDetectorY;
    eCheckGround g;
    g.setFromTo(P - ePoint3(0.0f, 0.0f, 30.0f), P + ePoint3(0.0f, 0.0f, 50.0f));
    g.iterateColliders(box);
    if (g.found)
        return false;
    // The unconverted points are stored together with their node, not the world point w, so they
    // stay valid if the node moves.
    history->edgeNavyPoint = e.edgePoint;
    history->edgeLocalBegin = e.edgeStart;
    history->edgeLocalEnd = e.edgeEnd;
    history->edgeNormal = e.edgeNormal;
    history->edgeOwner = e.edgeNode;
    if (skipExtraEdgeCheck)
        history->toggleEnvFlagOn(eHistory::ENV_EDGE);
    else if (edgePhysics)
    {
        // The hanging controller's hang point (the origin from any other
        // gadget) and whether the way to it is cut.
        eEdgePhysics* edge = eEdgePhysics::of(edgePhysics);
        ePoint3 p(0.0f);
        eQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
        if (edge)
            edge->computeWorldEdgeNavy(p, rot, 1);
        // The cylinder tests for room around the body at the hang point; a hit there or a cut path
        // withholds ENV_EDGE.
        eCylinderIsectAction cyl(edgeVCylR, edgeVCylH, p + ePoint3(0.0f, 0.0f, edgeVCylOffset));
        cyl.setNoCollideMask(0x20);
        cyl.iterateColliders(box);
        const bool cut = edge && edge->checkCutCollision(newSRP.position, p);
        if (!cyl.isCollision() && !cut)
            history->toggleEnvFlagOn(eHistory::ENV_EDGE);
    }
    // True means that an edge was found and recorded. Whether it may be used is told by ENV_EDGE
    // alone, which can still be unset here.
    return true;
}
