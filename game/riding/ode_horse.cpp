// eOde_horse: the class, its script interface, the accessors and the
// per-frame update with the difficulty flags.
#include "game/riding/ode_horse.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/physics/History.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

#include <algorithm>

E_TYPE_IMPL(eOde_horse, ePhysicable, 0x26a9ea0, TYPE_CLASS, &eOde_horse::handler, nullptr, 0)

eArray<eObstacleInfo> eOde_horse::_obstacleInfos;
// Entry i is paired with foalGeoms[i] in update. Entries may be null, and those from MAX_FOALS on
// have no geom moved for them.
eArray<Actor*> eOde_horse::_tableFoals;
// One bit for each player index, shared by all horses: bit 2 (value 4) belongs to the horse whose
// playerIndex is 2.
unsigned int eOde_horse::_playerIndexesInUse = 0;

namespace
{
// The debug key that ends the course ('b'); its toggle is only set by the
// debug option "-kb" on this host.
constexpr int kKoniecKey = 0x62;
} // namespace

// Creates no physics objects: every body, geom and pivot pointer starts null, and accessors such
// as getPos must cope with that. The members that declareHorse lists as properties start with the
// same values as the defaults given there, such as 1.5 for turnScale and 0.025 for turnSpring, so
// change both places together. A playerIndex of -1 means that no index is held.
eOde_horse::eOde_horse()
    : pad(nullptr), accessControl(nullptr), horseSpace(nullptr), body(nullptr), boxGeom(nullptr),
      boxGeomTransform(nullptr), headGeom(nullptr), headGeomTransform(nullptr), kickGeom(nullptr),
      kickGeomTransform(nullptr), leftPostGeoms{}, rightPostGeoms{}, rayFront(nullptr), rayAhead(nullptr),
      rayFore(nullptr), rayHind(nullptr), avatarGeom(nullptr), avatarGeomTransformSlot(nullptr), avatarRay(nullptr), foalGeoms{}, playerIndex(-1),
      isActive(true), jumpArmed(false), jumpInFlight(false), pureJump(false), accelerometer(nullptr), jumpZone(false),
      movingBack(false), tail(nullptr), foreTop(nullptr), history(nullptr), spine2Pivot(nullptr), neckPivot(nullptr),
      neck1Pivot(nullptr), spine2Rest(eQuat::identityQuat), neckRest(eQuat::identityQuat),
      neck1Rest(eQuat::identityQuat), centerOfMass(0.0f), turnRate(0.0f), headYawRate(0.0f), headYaw(0.0f),
      turnAngle(0.0f), maxVelocityXY(0.0f), accCoeff(0.1f), prevVelocity(0.0f), obstacleAhead(false),
      vibrationTime(0.0f), inertia{0.0f, 0.0f, 0.0f}, columnRadius(0.0f), braking(false), turnSter(0.0f),
      brakeSter(0.0f), brakeSterVel(0.0f), turnInput(0.0f), rightSwing(false), leftSwing(false), horseContact(false),
      wallAhead(false), obstacleLeft(false), obstacleRight(false), speedTarget(0.0f), sinceHorseContact(0.0f),
      isWii(false), easyMode(false), expertMode(false), spline(nullptr), splineTime(0.0f), splinePoint(0.0f),
      splineTangent(0.0f), nextObstacle(0), currentObstacle(0), koniecSent(false), turnSpringTarget(0.0f),
      turnSpringPos(0.0f), turnSpringVel(0.0f), turnSpringOn(false), spineAngleRate(0.0f), spineAngle(0.0f),
      spineDeviationRate(0.0f), spineDeviation(0.0f), obstacleDistance(0.0f), spineBendOn(false),
      frameCounter(0.0f), plot(false), rotate(false), rotatingRight(false), rotatePlot(false), canRotateLeft(false),
      canRotateRight(false), turnScale(1.5f), turnForce(0.25f), turnSpring(0.025f), strongRevTurn(false),
      revTurnScale(1.0f), numRightJumps(0), penaltyPoints(0), zoneStartBase(0.0f), zoneEndBase(0.0f), z100(1.0f),
      z120(0.9f), z130(0.8f), z140(0.7f), succesPercentZone(0.5f), motionFromMH(false), isGalop(false),
      isBrakeOut(false), motionSplineTime(0.0f), motionSplinePoint(0.0f), motionSplineTangent(0.0f),
      motionSplineRot(eQuat::identityQuat), kindMotionAtSpline(false), onMotionSpline(false),
      motionSpline(nullptr), atEndSpline(false), isPlane(false), fault(false), takeoffPosition(0.0f),
      jumpSpread(0.0f), pureJumpStarted(false), pureJumpLatch(false), obstaclesCounted(false),
      inTakeoffZone(false), courseEndTimer(0.0f), timeStopSent(false), farHoofDist(100.0f), animateTail(true),
      tailBone(nullptr), loadsStarted(false), maxVelocityFactor(0.0f), fitJumpFactor(0.0f), standRot(false),
      standRotLeft(false), canJumpNow(false), freeJumping(false), heroActor(nullptr), avatarInFollowZone(false),
      heightHoldOn(false), jumpOpinion(false), backContact(false), autoFollow(false), skokGalop(false),
      ballActor(nullptr), messengerActor(nullptr), angleHit(0.0f), pureJumpDown(false), competitionStarted(false),
      wrongWay(false), wrongWayTimer(0.0f), handForce(0.0f), stateKoniec(false), opponent(false), inWater(false),
      spinePivot(nullptr), spine1Pivot(nullptr), spineRest(eQuat::identityQuat), spine1Rest(eQuat::identityQuat),
      neck2Pivot(nullptr), neck2Rest(eQuat::identityQuat), leftHipPivot(nullptr), rightHipPivot(nullptr),
      leftHipRest(eQuat::identityQuat), rightHipRest(eQuat::identityQuat), leftShoulderPivot(nullptr),
      rightShoulderPivot(nullptr), leftShoulderRest(eQuat::identityQuat), rightShoulderRest(eQuat::identityQuat),
      neckBasePivot(nullptr), neckBaseRest(eQuat::identityQuat), neckNodRate(0.0f), neckNod(0.0f),
      canHitTail(false), touchGalop(false), cutsceneActive(false), bodyHeight(100.0f), touchedObstacle(-1),
      ownsCourse(false)
{
}

// Clears just this horse's bit: with indexes 0 to 2 in use (mask 7), a horse of index 2 leaves 3.
// At -1 there is no bit to clear, and shifting by a negative count would be undefined, hence the
// test.
eOde_horse::~eOde_horse()
{
    // A horse destroyed without its end gives its player index back.
    if (playerIndex >= 0)
        _playerIndexesInUse &= ~(1u << playerIndex);
    // The proxy stays in the scene; it must not draw a horse that is gone.
    if (drawProxy)
        drawProxy->target = nullptr;
    drawProxy = nullptr;
}

// ---------------------------------------------------------------------------
// Script interface

namespace
{
// Describes the class to the script side; handler runs it on an eEnumMsg. Properties are given by
// byte offset, so the compiler cannot check that a B entry names a bool and an F entry a float.
// The last argument is the default.
void declareHorse(eEnumMsg* e)
{
    const eTypeInfo* t = &eOde_horse::_TypeInfo;
    e->beginEditableProps();
    e->enumAutoBProp3("isActive", E_OFFSETOF(eOde_horse, isActive), true);
    e->enumAutoFProp3("turnScale", E_OFFSETOF(eOde_horse, turnScale), 1.5f);
    e->enumAutoFProp3("turnForce", E_OFFSETOF(eOde_horse, turnForce), 0.25f);
    e->enumAutoFProp3("turnSpring", E_OFFSETOF(eOde_horse, turnSpring), 0.025f);
    e->enumAutoBProp3("strongRevTurn", E_OFFSETOF(eOde_horse, strongRevTurn), false);
    e->enumAutoFProp3("revTurnScale", E_OFFSETOF(eOde_horse, revTurnScale), 1.0f);
    e->enumAutoFProp3("z100", E_OFFSETOF(eOde_horse, z100), 1.0f);
    e->enumAutoFProp3("z120", E_OFFSETOF(eOde_horse, z120), 0.9f);
    e->enumAutoFProp3("z130", E_OFFSETOF(eOde_horse, z130), 0.8f);
    e->enumAutoFProp3("z140", E_OFFSETOF(eOde_horse, z140), 0.7f);
    e->enumAutoFProp3("succesPercentZone", E_OFFSETOF(eOde_horse, succesPercentZone), 0.5f);
    e->endEditableProps();
    e->enumAutoFProp3("maxVelocityXY", E_OFFSETOF(eOde_horse, maxVelocityXY), 0.0f);
    e->enumAutoFProp3("accCoeff", E_OFFSETOF(eOde_horse, accCoeff), 0.1f);
    e->enumAutoFProp3("farHoofDist", E_OFFSETOF(eOde_horse, farHoofDist), 100.0f);

    enumMethod<&eOde_horse::getSpeed>(e, "getSpeed", t);
    enumMethod<&eOde_horse::setJump>(e, "setJump", t);
    enumMethod<&eOde_horse::setEndBrake>(e, "setEndBrake", t);
    enumMethod<&eOde_horse::setRotate>(e, "setRotate", t);
    enumMethod<&eOde_horse::enterJump>(e, "enterJump", t);
    enumMethod<&eOde_horse::turnOnVibration>(e, "turnOnVibration", t);
    enumMethod<&eOde_horse::leaveObstacle>(e, "leaveObstacle", t);
    enumMethod<&eOde_horse::restartAfterRespawn>(e, "restartAfterRespawn", t);
    enumMethod<&eOde_horse::restartAttributes>(e, "restartAttributes", t);
    enumMethod<&eOde_horse::isObstacle>(e, "isObstacle", t);
    enumMethod<&eOde_horse::getVelocityPercent>(e, "getVelocityPercent", t);
    enumMethod<&eOde_horse::getNumPassedObstacles>(e, "getNumPassedObstacles", t);
    enumMethod<&eOde_horse::getNumRightJump>(e, "getNumRightJump", t);
    enumMethod<&eOde_horse::getPenaltyPoints>(e, "getPenaltyPoints", t);
    enumMethod<&eOde_horse::getHeightObstacle>(e, "getHeightObstacle", t);
    enumMethod<&eOde_horse::checkIfIsMulti>(e, "checkIfIsMulti", t);
    enumMethod<&eOde_horse::isBraking>(e, "isBraking", t);
    enumMethod<&eOde_horse::isMovingBack>(e, "isMovingBack", t);
    enumMethod<&eOde_horse::isJumpZone>(e, "isJumpZone", t);
    enumMethod<&eOde_horse::isOpponent>(e, "isOpponent", t);
    enumMethod<&eOde_horse::isAvatarInFollowZone>(e, "isAvatarInFollowZone", t);
    enumMethod<&eOde_horse::isWrongWay>(e, "isWrongWay", t);
    enumMethod<&eOde_horse::canJump>(e, "canJump", t);
    enumMethod<&eOde_horse::rotateRight>(e, "rotateRight", t);
    enumMethod<&eOde_horse::checkIfCanRotateLeft>(e, "checkIfCanRotateLeft", t);
    enumMethod<&eOde_horse::checkIfCanRotateRight>(e, "checkIfCanRotateRight", t);
    enumMethod<&eOde_horse::checkIfFreeJumping>(e, "checkIfFreeJumping", t);
    enumMethod<&eOde_horse::getOpinionJump>(e, "getOpinionJump", t);
    enumMethod<&eOde_horse::checkifIsPlane>(e, "checkifIsPlane", t);
    enumMethod<&eOde_horse::setColumnRadius>(e, "setColumnRadius", t);
    e->enumEvent("hitBoard", nullptr);
    enumMethod<&eOde_horse::isExpertMode>(e, "isExpertMode", t);
    enumMethod<&eOde_horse::isBoarding>(e, "isBoarding", t);
    enumMethod<&eOde_horse::checkBackContact>(e, "checkBackContact", t);
    enumMethod<&eOde_horse::checkTouchGalop>(e, "checkTouchGalop", t);
    enumMethod<&eOde_horse::canDismountLeft>(e, "canDismountLeft", t);
    enumMethod<&eOde_horse::canDismountRight>(e, "canDismountRight", t);
    enumMethod<&eOde_horse::stick>(e, "stick", t);
    enumMethod<&eOde_horse::getTurnSter>(e, "getTurnSter", t);
    enumMethod<&eOde_horse::getBrakeSter>(e, "getBrakeSter", t);
    enumMethod<&eOde_horse::getAngleHit>(e, "getAngleHit", t);
    enumMethod<&eOde_horse::getHandForce>(e, "getHandForce", t);
    enumMethod<&eOde_horse::getSpineDeviation>(e, "getSpineDeviation", t);
    enumMethod<&eOde_horse::getSpineAngle>(e, "getSpineAngle", t);
    enumMethod<&eOde_horse::setMovingBack>(e, "setMovingBack", t);
    enumMethod<&eOde_horse::setRotatePlot>(e, "setRotatePlot", t);
    enumMethod<&eOde_horse::setStartCompetition>(e, "setStartCompetition", t);
    enumMethod<&eOde_horse::checkCorrectGate>(e, "checkCorrectGate", t);
    enumMethod<&eOde_horse::setupMaxVel>(e, "setupMaxVel", t);
    enumMethod<&eOde_horse::setupFitJump>(e, "setupFitJump", t);
    e->enumEvent("brakeDown", nullptr);
    e->enumAutoBProp3("isWii", E_OFFSETOF(eOde_horse, isWii), false);
    enumMethod<&eOde_horse::isEnableEasyMode>(e, "isEnableEasyMode", t);
    // Events are names the horse can send, with no method behind them here; update sends "koniec",
    // for example.
    for (const char* ev : {"startJump", "koniec", "timeStop", "avoidanceObstacle", "intoWater", "outWater", "plot",
                           "hitOpponent"})
        e->enumEvent(ev, nullptr);
    enumMethod<&eOde_horse::setPlot>(e, "setPlot", t);
    e->enumAutoBProp3("motionFromMH", E_OFFSETOF(eOde_horse, motionFromMH), false);
    e->enumAutoBProp3("isGalop", E_OFFSETOF(eOde_horse, isGalop), false);
    e->enumAutoBProp3("isBrakeOut", E_OFFSETOF(eOde_horse, isBrakeOut), false);
    e->enumAutoBProp3("animateTail", E_OFFSETOF(eOde_horse, animateTail), true);
    e->enumAutoBProp3("standRot", E_OFFSETOF(eOde_horse, standRot), false);
    e->enumAutoBProp3("standRotLeft", E_OFFSETOF(eOde_horse, standRotLeft), false);
    e->enumAutoBProp3("skokGalop", E_OFFSETOF(eOde_horse, skokGalop), false);
    e->enumAutoBProp3("pureJump", E_OFFSETOF(eOde_horse, pureJump), false);
    e->enumAutoBProp3("pureJumpDown", E_OFFSETOF(eOde_horse, pureJumpDown), false);
    e->enumAutoBProp3("stateKoniec", E_OFFSETOF(eOde_horse, stateKoniec), false);
    e->enumAutoBProp3("autoFollow", E_OFFSETOF(eOde_horse, autoFollow), false);
    e->enumAutoBProp3("canHitTail", E_OFFSETOF(eOde_horse, canHitTail), false);
    enumMethod<&eOde_horse::setKindMotionAtSpline>(e, "setKindMotionAtSpline", t);
    enumMethod<&eOde_horse::isAtEndSpline>(e, "isAtEndSpline", t);
    enumMethod<&eOde_horse::getActiveObstacle>(e, "getActiveObstacle", t);
    enumMethod<&eOde_horse::getCurrentObstacle>(e, "getCurrentObstacle", t);
    enumMethod<&eOde_horse::setPosP>(e, "setPosP", t);
    enumMethod<&eOde_horse::setRotQ>(e, "setRotQ", t);
    enumMethod<&eOde_horse::getIthObstacleTransform>(e, "getIthObstacleTransform", t);
    e->enumListener3("setHorseSpline", &eOde_horse::handler, &eBezierSplineNode::_TypeInfo);
    e->enumListener3("rtcStarted", &eOde_horse::handler, nullptr);
    e->enumListener3("rtcEnded", &eOde_horse::handler, nullptr);
}
} // namespace

// Sorts messages by name: "enum" describes the class, the cutscene pair and "setHorseSpline" act
// on this horse, and everything else goes to eObject::handler. The names compared must match the
// listeners declared in declareHorse.
int eOde_horse::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareHorse(static_cast<eEnumMsg*>(msg));
        return eObject::handler(self, msg);
    }
    // An enum message needs no horse, so it is answered above; everything below touches the
    // instance.
    if (!self)
        return eObject::handler(self, msg);
    eOde_horse* h = static_cast<eOde_horse*>(static_cast<Gadget*>(self));
    if (msg->equals("rtcStarted"))
    {
        h->cutsceneActive = true;
        return -1;
    }
    if (msg->equals("rtcEnded"))
    {
        h->cutsceneActive = false;
        return -1;
    }
    if (msg->equals("setHorseSpline"))
    {
        // A message of another kind, an empty one or a reference to something other than a spline
        // node all give null, which takes the horse off its curve instead of failing.
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
        eBezierSplineNode* node =
            v && v->instanceOf(&eBezierSplineNode::_TypeInfo) ? static_cast<eBezierSplineNode*>(v) : nullptr;
        h->motionSpline = node;
        h->onMotionSpline = node != nullptr;
        if (node)
        {
            // A new curve starts from time 0. Taking the curve away leaves both values alone, so
            // isAtEndSpline keeps its last answer.
            h->motionSplineTime = 0.0f;
            h->atEndSpline = false;
            // Before the first loads the horse is placed on the curve;
            // later it only starts following it.
            if (!h->loadsStarted)
                h->setRotationAtStartSpline();
        }
        return 1;
    }
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Accessors

void eOde_horse::setEndBrake(bool on)
{
    braking = on;
}

void eOde_horse::setRotate(bool on)
{
    rotate = on;
}

void eOde_horse::turnOnVibration(float time)
{
    // Replaces the stored time rather than adding to it: 20 followed by 5 leaves 5.
    vibrationTime = time;
}

bool eOde_horse::isObstacle()
{
    return obstacleAhead;
}

int eOde_horse::getNumPassedObstacles()
{
    // The zero-based index of the next obstacle doubles as the count of those behind: 3 means
    // obstacles 0, 1 and 2 are done. getActiveObstacle uses the same value as an index.
    return nextObstacle;
}

int eOde_horse::getNumRightJump()
{
    return numRightJumps;
}

int eOde_horse::getPenaltyPoints()
{
    return penaltyPoints;
}

bool eOde_horse::isBraking()
{
    return braking;
}

bool eOde_horse::isMovingBack()
{
    return movingBack;
}

bool eOde_horse::isJumpZone()
{
    return jumpZone;
}

bool eOde_horse::isOpponent()
{
    return opponent;
}

bool eOde_horse::isAvatarInFollowZone()
{
    return avatarInFollowZone;
}

bool eOde_horse::isWrongWay()
{
    return wrongWay;
}

bool eOde_horse::canJump()
{
    return canJumpNow;
}

bool eOde_horse::rotateRight()
{
    return rotatingRight;
}

bool eOde_horse::checkIfCanRotateLeft()
{
    return canRotateLeft;
}

bool eOde_horse::checkIfCanRotateRight()
{
    return canRotateRight;
}

bool eOde_horse::checkIfFreeJumping()
{
    return freeJumping;
}

bool eOde_horse::getOpinionJump()
{
    return jumpOpinion;
}

// A setter despite its name. While the flag is false, update forces succesPercentZone to 1.
void eOde_horse::checkifIsPlane(bool on)
{
    isPlane = on;
}

void eOde_horse::setColumnRadius(float r)
{
    columnRadius = r;
}

bool eOde_horse::isExpertMode()
{
    // This flag and easyMode are recomputed in update; before the first update both are false
    // whatever the difficulty.
    return expertMode;
}

bool eOde_horse::isBoarding()
{
    return false;
}

bool eOde_horse::checkBackContact()
{
    return backContact;
}

bool eOde_horse::checkTouchGalop()
{
    return touchGalop;
}

float eOde_horse::getTurnSter()
{
    return turnSter;
}

float eOde_horse::getBrakeSter()
{
    return brakeSter;
}

float eOde_horse::getAngleHit()
{
    return angleHit;
}

float eOde_horse::getHandForce()
{
    return handForce;
}

float eOde_horse::getSpineDeviation()
{
    return spineDeviation;
}

float eOde_horse::getSpineAngle()
{
    return spineAngle;
}

void eOde_horse::setMovingBack(bool on)
{
    movingBack = on;
}

void eOde_horse::setRotatePlot(bool on)
{
    rotatePlot = on;
}

void eOde_horse::setStartCompetition()
{
    competitionStarted = true;
}

bool eOde_horse::isEnableEasyMode()
{
    return easyMode;
}

void eOde_horse::setPlot(bool on)
{
    plot = on;
}

bool eOde_horse::isAtEndSpline()
{
    return atEndSpline;
}

// Reads the physics body rather than the actor's transform. Without a body, as just after
// construction, the answer is the origin.
ePoint3 eOde_horse::getPos() const
{
    if (!body)
        return ePoint3(0.0f);
    // ODE returns a pointer into the body itself, so the components are copied out at once; the
    // casts cover builds where dReal is double.
    const dReal* p = dBodyGetPosition(body);
    return ePoint3(float(p[0]), float(p[1]), float(p[2]));
}

eQuat eOde_horse::getRot() const
{
    if (!body)
        return eQuat::identityQuat;
    const dReal* q = dBodyGetQuaternion(body);
    // ODE keeps w first, the engine keeps it last and with the opposite sign. A quarter turn about
    // z, (0.707, 0, 0, 0.707) in ODE, becomes (0, 0, 0.707, -0.707) here. update applies the
    // reverse mapping to the foal geoms, so the two must change together.
    return eQuat(float(q[1]), float(q[2]), float(q[3]), -float(q[0]));
}

ePoint3 eOde_horse::getVelocity() const
{
    if (!body)
        return ePoint3(0.0f);
    const dReal* v = dBodyGetLinearVel(body);
    return ePoint3(float(v[0]), float(v[1]), float(v[2]));
}

// Out-of-course indexes answer none: scripts may ask past the last obstacle.
Actor* eOde_horse::getActiveObstacle()
{
    // On a course of 5 obstacles the last index is 4; once nextObstacle reaches 5 the answer is
    // null.
    return nextObstacle >= 0 && nextObstacle < _obstacleInfos.length() ? _obstacleInfos[nextObstacle].actor
                                                                        : nullptr;
}

Actor* eOde_horse::getCurrentObstacle()
{
    // A negative index counts as the first obstacle, so -1 gives entry 0. On an empty course 0 is
    // still not below the length and the answer is null.
    const int i = currentObstacle < 0 ? 0 : currentObstacle;
    return i < _obstacleInfos.length() ? _obstacleInfos[i].actor : nullptr;
}

Actor* eOde_horse::getIthObstacleTransform(int i)
{
    return i >= 0 && i < _obstacleInfos.length() ? _obstacleInfos[i].actor : nullptr;
}

int eOde_horse::getHeightObstacle()
{
    // 0 stands for no next obstacle. When heroActor is set, update writes 120 into every entry, so
    // that is then the answer for a valid index.
    return nextObstacle >= 0 && nextObstacle < _obstacleInfos.length() ? _obstacleInfos[nextObstacle].heightClass
                                                                        : 0;
}

void eOde_horse::setupMaxVel(float f)
{
    // maxVelocityFactor keeps the latest factor alone, while maxVelocityXY is scaled in place, so
    // calls compound: 50 with 0.8 gives 40, and 0.8 again gives 32. update compares the limit with
    // ten times the factor when it picks the foal material.
    maxVelocityFactor = f;
    maxVelocityXY *= f;
}

bool eOde_horse::canDismountLeft()
{
    // The flag belongs to the one shared physics world, not to this horse; while it is set, the
    // answer is no. The right side works the same way.
    return !theOdeWorld.sideLeft;
}

bool eOde_horse::canDismountRight()
{
    return !theOdeWorld.sideRight;
}

bool eOde_horse::isHero() const
{
    // An exact name match decides it. A horse without an actor is not the hero, and the first test
    // keeps getName from being called on null.
    return actor && actor->getName() == "$hero";
}

// ---------------------------------------------------------------------------
// The frame

void eOde_horse::update(eAnimate*)
{
    const bool hero = isHero();
    // The hero's ray is switched off at the start of each update, so code that needs it has to
    // enable it anew; a disabled geom takes no part in ODE's collision tests.
    if (hero && avatarRay && dGeomIsEnabled(avatarRay))
        dGeomDisable(avatarRay);
    // maxVelocityXY starts at 0, so the check stays off until a speed limit has been set.
    if (maxVelocityXY > 0.0f && hero)
        checkDirtyMove();
    findWater();
    // Raised again on each update, so clearing it lasts until the next one at most.
    heightHoldOn = true;

    // Only the hero moves foal geoms. The loop ends at the table's length or at MAX_FOALS,
    // whichever comes first.
    if (hero)
        for (int i = 0; i < _tableFoals.length() && i < MAX_FOALS; ++i)
        {
            dxGeom* g = foalGeoms[i];
            Actor* foal = _tableFoals[i];
            if (!g || !foal)
                continue;
            // A foal that is hidden or disabled must not be bumped into, so its geom is off. The
            // geom is still moved below, and so is in the right place when the foal comes back.
            if (foal->isVisible() && foal->isEnabled())
                dGeomEnable(g);
            else
                dGeomDisable(g);
            // The geom sits 100 units above the foal's origin: a foal at z 20 gets its geom at z
            // 120.
            const ePoint3 p = foal->worldSRP.position + ePoint3(0.0f, 0.0f, 100.0f);
            dGeomSetPosition(g, p.x, p.y, p.z);
            const eQuat& q = foal->worldSRP.rotation;
            const dQuaternion dq = {-q.w, q.x, q.y, q.z};
            dGeomSetQuaternion(g, dq);
            // With a maxVelocityFactor of 0.8 the threshold is 8: a limit of 5 makes the foal
            // MAT_OBSTACLE, 8 or more makes it MAT_FOAL. Before setupMaxVel the factor is 0, and a
            // limit of 0 gives MAT_FOAL, since 0 is not below 0. The choice is renewed each frame
            // because the limit can change.
            eOdeWorld::setMaterialBits(g, maxVelocityXY < 10.0f * maxVelocityFactor ? MAT_OBSTACLE : MAT_FOAL);
        }

    // Level 0 is easy on any platform; level 2 is expert only where isWiiOrSim() holds, and
    // elsewhere sets neither flag. isWii has to be assigned before expertMode reads it, and a
    // value a script gave it is overwritten here.
    const int difficulty = theGlobalSettings.getDifficultyLevel();
    easyMode = difficulty == 0;
    isWii = theGlobalSettings.isWiiOrSim();
    expertMode = isWii && difficulty == 2;

    // A toggle stays on after the key press, so without koniecSent the message would go out every
    // frame.
    if (eisKeyToggled(kKoniecKey) && !koniecSent)
    {
        if (actor)
            sendv(actor, "koniec");
        koniecSent = true;
    }

    // Every horse recomputes the shared zones each frame; off a plane
    // course the whole zone is accepted.
    succesPercentZone = std::clamp(succesPercentZone, 0.0f, 1.0f);
    if (!isPlane)
        succesPercentZone = 1.0f;
    for (int i = 0; i < _obstacleInfos.length(); ++i)
    {
        // A reference, so that the changes land in the table shared by all horses.
        eObstacleInfo& o = _obstacleInfos[i];
        // Written before the call below so that updateJumpZone sees 120 and not the entry's former
        // class.
        if (heroActor)
            o.heightClass = 120;
        updateJumpZone(o, fitJumpFactor);
    }
}
