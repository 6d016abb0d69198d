/*
 * Makes an actor trail a leader: it picks a place behind the leader, finds a way there over the
 * navigation mesh and moves the actor one step for each update. Along the normal path
 * moveToDestinationPoint calls pursuit, which fills destPoint, pathPoint and moveDir, and then
 * turns them into a step, a heading and script events. In single player two followers form a pair,
 * and the main one tests the leader's ground and writes the destination of both. begin has to run
 * before restart, which relies on the leader and partner found there. Goto messages replace the
 * place behind the leader with a fixed target.
 */
#include "game/ai/follow/FollowLeader.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/flock/FlockEx.h"
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/physics/History.h"
#include "game/physics/PushPhysics.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstring>

E_TYPE_IMPL(eFollowLeader, Gadget, 0x05011107, TYPE_CLASS, &eFollowLeader::handler, nullptr, 0)

bool eFollowLeader::_leaderFlying = false;

namespace
{
const int kWaterCeiling = 0x1000000A;
const int kSwampFloor = 0x40000004;
const float kUnitsPerRadian = 10430.38f;

float len2D(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A follower already at its goal has a zero vector here and gets it back unchanged, instead of a
// NaN heading.
ePoint3 unitOrZero(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

// ePoint3 has no ==: its pointer conversion would compare addresses.
bool samePoint(const ePoint3& a, const ePoint3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Yaw zero faces (0, -1), the same forward axis that forwardOf rotates; the direction (1, 0) gives
// -pi / 2.
float yawOf(const ePoint3& v)
{
    return std::atan2(-v.x, -v.y);
}

ePoint3 forwardOf(const eQuat& q)
{
    ePoint3 f;
    q.xform(f, ePoint3(0.0f, -1.0f, 0.0f));
    return f;
}

int onEnumListener(eObject* self, eMsg* msg);
int onActorMessage(eObject* self, eMsg* msg);
} // namespace

// ---------------------------------------------------------------------------
// Headings

eFollowHeading eFollowHeading::fromYaw(float radians)
{
    eFollowHeading h;
    h.axis = ePoint3(0.0f, 0.0f, 1.0f);
    h.angle = int(radians * kUnitsPerRadian);
    return h;
}

eFollowHeading eFollowHeading::fromQuat(const eQuat& q)
{
    eFollowHeading h;
    const ePoint3 v(q.x, q.y, q.z);
    const float l = v.length();
    // With almost no vector part there is no axis to normalise, so the default heading is
    // returned.
    if (l < 1e-6f)
        return h;
    h.axis = v / l;
    // Rounding can leave w slightly beyond 1, where acos would return NaN.
    const float w = q.w < -1.0f ? -1.0f : (q.w > 1.0f ? 1.0f : q.w);
    h.angle = int(2.0f * std::acos(w) * kUnitsPerRadian);
    return h;
}

eQuat eFollowHeading::toQuat() const
{
    // C++ remainders keep the sign, hence the second addition. An angle of -16384 halves to -8192
    // and wraps to 24576, which is 135 degrees; that quaternion is the negative of the one for -45
    // degrees and so describes the same rotation.
    const int half = ((angle / 2) % 32768 + 32768) % 32768;
    const float h = float(half) * 6.2831853f / 65536.0f;
    const float s = std::sin(h);
    eQuat q;
    q.x = axis.x * s;
    q.y = axis.y * s;
    q.z = axis.z * s;
    q.w = std::cos(h);
    return q;
}

// ---------------------------------------------------------------------------

eFollowLeader::eFollowLeader()
    : separationDist(200.0f), separationAngle(35.0f), leader(nullptr), secondTracker(nullptr), destPoint(0, 0, 0),
      pathPoint(0, 0, 0), useDummy(false), secondFollower(nullptr), normalSpeed(18.0f), trackerSeparationFactor(60.0f),
      leaderSeparationFactor(60.0f), leaderHistory(nullptr), leaderPushPhysics(nullptr), maxSpeed(28.0f),
      pursuitDist(350.0f), predictionFactor(10.0f), moveDir(0, 0, 0), facingPoint(0, 0, 0), speed(0.0f),
      leaderMesh(nullptr), leaderGroundPos(0, 0, 0), secondSlot(0), isMainTracker(false), history(nullptr),
      calculateDestPointOnly(false), swimming(false), slim(false), detour(false), gotoActive(false),
      destReachable(true), pathViaWaypoint(false), targetSeparated(false), attacking(false), savedLeader(nullptr),
      gotoSlow(false), targetSeparation(0.0f), targetDetectionDist(1000.0f), onSpring(false), payingAttention(false),
      circling(false), moveUsingTrace(false), runAwayFromLeaderMode(false), separationOff(false), rawPathPoint(0, 0, 0),
      rotationModifyAllowed(false), skipTrackerCheck(false)
{
}

eFollowLeader::~eFollowLeader() = default;

namespace
{
// The cast is unchecked: a non-null self has to be a follower.
eFollowLeader* asFollower(eObject* self)
{
    return self ? static_cast<eFollowLeader*>(static_cast<Gadget*>(self)) : nullptr;
}

// The listeners on the actor reach the gadget through the message's target;
// the follower of the actor is found by its class.
int onEnumListener(eObject* self, eMsg* msg)
{
    return eFollowLeader::handler(self, msg);
}

int onActorMessage(eObject* self, eMsg* msg)
{
    return eFollowLeader::handler(self, msg);
}
} // namespace

// Serves the type as well as its instances: "enum" describes the class and is answered before self
// is taken as a follower. The other messages are matched by name, and what is not recognised goes
// to eObject's handler.
int eFollowLeader::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // The defaults in this block repeat the constructor's initial values, so a change to
            // one has to be made in both places.
            e->enumAutoFProp3("separation", E_OFFSETOF(eFollowLeader, separationDist), 200.0f);
            e->enumAutoFProp3("pursuitDist", E_OFFSETOF(eFollowLeader, pursuitDist), 350.0f);
            e->enumAutoFProp3("separationAngle", E_OFFSETOF(eFollowLeader, separationAngle), 35.0f);
            e->enumAutoBProp3("useDummy", E_OFFSETOF(eFollowLeader, useDummy), false);
            e->enumAutoBProp3("calculateDestPointOnly", E_OFFSETOF(eFollowLeader, calculateDestPointOnly), false);
            e->enumAutoFProp3("normalSpeed", E_OFFSETOF(eFollowLeader, normalSpeed), 18.0f);
            e->enumAutoFProp3("maxSpeed", E_OFFSETOF(eFollowLeader, maxSpeed), 28.0f);
            e->enumAutoFProp3("trackerSeparationFactor", E_OFFSETOF(eFollowLeader, trackerSeparationFactor), 60.0f);
            e->enumAutoFProp3("leaderSeparationFactor", E_OFFSETOF(eFollowLeader, leaderSeparationFactor), 60.0f);
            e->enumAutoFProp3("predictionFactor", E_OFFSETOF(eFollowLeader, predictionFactor), 10.0f);
            e->enumAutoFProp3("targetSeparation", E_OFFSETOF(eFollowLeader, targetSeparation), 0.0f);
            e->enumAutoFProp3("targetDetectionDist", E_OFFSETOF(eFollowLeader, targetDetectionDist), 1000.0f);
            e->enumAutoBProp3("moveUsingTrace", E_OFFSETOF(eFollowLeader, moveUsingTrace), false);
            e->enumAutoBProp3("runAwayFromLeaderMode", E_OFFSETOF(eFollowLeader, runAwayFromLeaderMode), false);
            e->enumAutoBProp3("rotationModifyAllowed", E_OFFSETOF(eFollowLeader, rotationModifyAllowed), false);
            e->enumAutoBProp3("skipTrackerCheck", E_OFFSETOF(eFollowLeader, skipTrackerCheck), false);
            static const char* const statuses[] = {
                "isDestPointInside", "isDestPointInside2D", "isDestPointReachable", "destPointChanged",
                "heroSpeedIn", "heroInside", "heroInside2D", "heroInsight", "meInsight", "isHeroMoving2D",
                "isHeroMoving", "isHeroFlying", "isGroundNormal", "isTrackerGoto", "isTrackerGotoSlow",
                "isTargetAttractingTikkoAttention", "isTargetToLeaderDistInside", "isTargetInside",
                "isAttackingEnemy", "isPayingAttention", "isOnNaviMesh3D", "isOnNaviMesh2D", "isMovingUsingTrace",
                "heroInsideMyCollisionRadius2D", "canRunAway", "mainDestInsideHeroCollisionRadius2D"};
            // Runs parallel to statuses: entry i tells whether status i takes a number. Entry 4,
            // for instance, belongs to "heroSpeedIn". A status added to one list needs its entry
            // at the same position in the other, or the loop pairs them wrongly or reads past the
            // end.
            static const bool floatArg[] = {true,  true,  false, false, true,  true,  true,  true,  true,
                                            false, false, false, false, false, false, false, true,  true,
                                            false, false, false, false, false, false, false, false};
            for (size_t i = 0; i < sizeof(statuses) / sizeof(statuses[0]); ++i)
                e->enumStatus(statuses[i], floatArg[i] ? &eFloat::_TypeInfo : nullptr);
            static const char* const events[] = {"jump", "jumpOverPushableObject", "slide", "swim", "stop", "bite",
                                                 "destPointReached", "unableToStartAttack", "ceilOverWater",
                                                 "naviMeshReached", "breakAttack", "hitEnemy"};
            for (const char* ev : events)
                e->enumEvent(ev, nullptr);
            e->enumMsg("setLeader", &Actor::_TypeInfo);
            e->enumMsg("naviLocatorInit", nullptr);
            e->enumMsg("trackerGoto", &eTransform::_TypeInfo);
            e->enumMsg("trackerGotoSlow", &eTransform::_TypeInfo);
            e->enumMsg("trackerBreakGoto", nullptr);
            e->enumMsg("attackEnemy", nullptr);
            e->enumMsg("restoreLeader", nullptr);
            e->enumMsg("trackerPayAttention", nullptr);
            e->enumMsg("jumpToSpecifiedPoint", &eFloatTriple::_TypeInfo);
            e->enumMsg("teleport", nullptr);
            e->enumMsg("recalculateInternalRot", nullptr);
            e->enumListener3("trackerGoto", &onEnumListener, &eTransform::_TypeInfo);
            e->enumListener3("trackerGotoSlow", &onEnumListener, &eTransform::_TypeInfo);
            e->enumListener3("trackerBreakGoto", &onEnumListener, nullptr);
        }
        return eObject::handler(self, msg);
    }
    eFollowLeader* g = asFollower(self);
    if (!g)
        return eObject::handler(self, msg);
    // Only an eRefMsg carries a parameter. For other messages this is null, and the branches that
    // need an actor, node or point then skip their work.
    eRefCounter* param = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    if (msg->equals("restoreLeader"))
    {
        if (g->savedLeader)
            g->setLeader(g->savedLeader);
        return 1;
    }
    if (msg->equals("setLeader"))
    {
        if (param && param->instanceOf(&Actor::_TypeInfo))
        {
            // Has to be read before setLeader replaces it. Only one leader is remembered: going
            // from A to B to C saves B, and that is what "restoreLeader" brings back.
            g->savedLeader = g->leader;
            g->setLeader(static_cast<Actor*>(param));
        }
        return 1;
    }
    if (msg->equals("naviLocatorInit"))
    {
        if (g->actor)
            g->locator.init(g->actor->getLocalPos());
        return 1;
    }
    if (msg->equals("trackerGoto") || msg->equals("trackerGotoSlow"))
    {
        eTransform* node = param && param->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(param) : nullptr;
        return g->trackerGoto(node, msg->equals("trackerGotoSlow"));
    }
    if (msg->equals("trackerBreakGoto"))
        return g->trackerBreakGoto();
    if (msg->equals("attackEnemy"))
        return g->attackEnemy();
    if (msg->equals("trackerPayAttention"))
    {
        g->trackerPayAttention();
        return 1;
    }
    if (msg->equals("jumpToSpecifiedPoint"))
    {
        if (param && param->instanceOf(&eFloatTriple::_TypeInfo))
        {
            const eFloatTriple* t = static_cast<const eFloatTriple*>(param);
            g->jumpToSpecifiedPoint(ePoint3(t->x, t->y, t->z));
        }
        return 1;
    }
    if (msg->equals("teleport"))
    {
        g->teleport();
        return 1;
    }
    if (msg->equals("recalculateInternalRot"))
    {
        // Takes over the rotation the actor has now, so that the gradual turn while moving does
        // not pull it back to the older heading.
        if (g->actor)
            g->internalRot = eFollowHeading::fromQuat(g->actor->getLocalRot());
        return 1;
    }
    return eObject::handler(self, msg);
}

void eFollowLeader::raise(const char* event)
{
    if (actor)
        sendv(actor, event);
}

float eFollowLeader::radiusOf(const Actor* a)
{
    return a && a->fields.count > 0 ? a->fields[0].f : 0.0f;
}

float eFollowLeader::myRadius() const
{
    return radiusOf(actor);
}

// ---------------------------------------------------------------------------
// Lifecycle

void eFollowLeader::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!a)
        return;
    // Listening on the actor lets scripts send these messages to the actor itself and still reach
    // this gadget.
    a->addListener(this, &onActorMessage, "setLeader", &Actor::_TypeInfo);
    a->addListener(this, &onActorMessage, "jumpToSpecifiedPoint", &eFloatTriple::_TypeInfo);
    a->addListener(this, &onActorMessage, "teleport", nullptr);
    a->addListener(this, &onActorMessage, "naviLocatorInit", nullptr);
    history = static_cast<eHistory*>(a->findGadget(&eHistory::_TypeInfo));
    const eString name = a->getName();
    // The actor is its own leader until a suitable player is found, so setLeader below gets a
    // valid pointer in every case.
    Actor* l = a;
    secondTracker = nullptr;
    secondFollower = nullptr;
    if (theMPGame.isMP())
    {
        // A slot that is not a player, or an empty one, leaves the follower
        // following itself, as in single player.
        int slot = 1;
        if (std::strncmp(name.c_str(), "$hero", 5) == 0)
        {
            const int k = theMPGame.findPlayer(a);
            // The exclusive or pairs players: 0 follows 1 and 1 follows 0. An actor that is no
            // player gets -1, which fails the slot test below.
            slot = k < 0 ? -1 : (k ^ 1);
        }
        if (slot >= 0 && slot < theMPGame.numViewports && theMPGame.getPlayer(slot))
            l = theMPGame.getPlayer(slot);
        isMainTracker = true;
    }
    else
    {
        if (!history)
            errorf("no eHistory.");
        // The actor named "$hero" follows player 1, and other followers follow player 0.
        const int k = name == "$hero" ? 1 : 0;
        if (k < theMPGame.numViewports && theMPGame.getPlayer(k))
            l = theMPGame.getPlayer(k);
        const bool main = name == "$hero-2" || name == "$hero";
        isMainTracker = main;
        eNode* sibling = a->getParent() ? a->getParent()->getChild(main ? "Tikko" : "$hero-2") : nullptr;
        secondTracker = sibling && sibling->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(sibling) : nullptr;
        if (!secondTracker)
        {
            if (!skipTrackerCheck)
                logStream() << ered << "WARNING: 2nd tracker not found. (" << name.c_str() << ")" << enormal << "\n";
            // Pointing at the actor itself stands for "no partner"; this is why other methods
            // compare secondTracker with actor and secondFollower with this before using them.
            secondTracker = a;
        }
        secondFollower = static_cast<eFollowLeader*>(secondTracker->findGadget(&eFollowLeader::_TypeInfo));
        if (!secondFollower)
            error("eFollowLeader not found in tracker");
    }
    setLeader(l);
    if (!a->getALBox())
        error("need alBox.");
    // Only the actor in player slot 0 is slim. The flag also goes into the mesh and waypoint
    // queries, so it has to be settled before the first pursuit.
    slim = theMPGame.numViewports > 0 && theMPGame.getPlayer(0) == a;
    locator.setSlim(slim);
}

// Leader, history and push physics belong together and are replaced together. A null actor is
// ignored, so the old leader stays.
void eFollowLeader::setLeader(Actor* a)
{
    if (!a)
        return;
    leader = a;
    leaderHistory = static_cast<eHistory*>(a->findGadget(&eHistory::_TypeInfo));
    if (!leaderHistory)
        errorf("no eHistory in leader.");
    leaderPushPhysics = static_cast<ePushPhysics*>(a->findGadget(&ePushPhysics::_TypeInfo));
}

void eFollowLeader::restart()
{
    Gadget::restart();
    // In single player "Tikko" is tied to whichever hero is current at the restart, which need not
    // be the player begin found.
    if (!theMPGame.isMP() && actor && actor->getName() == "Tikko")
    {
        if (Actor* hero = eCurrentHero())
        {
            leader = hero;
            leaderHistory = static_cast<eHistory*>(hero->findGadget(&eHistory::_TypeInfo));
            if (!leaderHistory)
                errorf("no eHistory in leader.");
            leaderPushPhysics = static_cast<ePushPhysics*>(hero->findGadget(&ePushPhysics::_TypeInfo));
        }
    }
    // With no known mesh, pursuit accepts whatever its first ground test finds and does not take
    // the leader for flying.
    leaderMesh = nullptr;
    _leaderFlying = false;
    swimming = gotoActive = attacking = gotoSlow = onSpring = false;
    targetSeparated = payingAttention = circling = separationOff = false;
    target = Target();
    destReachable = true;
    savedLeader = nullptr;
    if (!actor || !leader)
        return;
    leaderGroundPos = leader->getInitialPos();
    // The placement is overwritten below on the way to setting up the locator, and a hero actor
    // gets this copy back at the end.
    const auto remembered = actor->localSRP;
    actor->localSRP.position = leaderGroundPos;
    if (isMainTracker && secondFollower && secondFollower != this && secondTracker)
    {
        secondTracker->localSRP.position = leaderGroundPos;
        secondTracker->dirtySphBound();
        // The pair starts in opposite slots; equal values would send both followers to the same
        // place.
        secondSlot = 1;
        secondFollower->secondSlot = 0;
    }
    destPoint = leader->getLocalPos();
    locator.init(destPoint);
    // init has to come first, as the actor is put where the locator settled rather than at the raw
    // leader position.
    actor->localSRP.position = locator._oldPos;
    internalRot = eFollowHeading::fromQuat(leader->getRot());
    actor->localSRP.rotation = internalRot.toQuat();
    const eString name = actor->getName();
    const bool hero = theMPGame.isMP() ? std::strncmp(name.c_str(), "$hero", 5) == 0 : name == "$hero";
    if (hero)
        actor->localSRP = remembered;
    actor->dirtySphBound();
}

// ---------------------------------------------------------------------------
// Places and pushes

float eFollowLeader::calculateSpeed(float d) const
{
    if (d > pursuitDist)
        return maxSpeed;
    // Also keeps a pursuitDist of zero out of the division below.
    if (d < 0.0f || !(pursuitDist > 0.0f))
        return d < 0.0f ? 0.0f : normalSpeed;
    // Rises evenly with distance: with the default values, 175 units give 18 + 175 * 10 / 350 =
    // 23. Beyond pursuitDist the speed stays at maxSpeed.
    return normalSpeed + d * (maxSpeed - normalSpeed) / pursuitDist;
}

// Adds a push away from the partner to one away from the leader, both in plan and both fading with
// distance. A factor of 60 gives a push of 0.5 at 120 units and of 1 at 60, where it weighs as
// much as the unit heading it is added to. If two of the actors coincide in plan, the direction is
// undefined and the whole result is zero.
ePoint3 eFollowLeader::separation()
{
    const ePoint3 zero(0.0f, 0.0f, 0.0f);
    if (!actor || !leader)
        return zero;
    const ePoint3 me = actor->getLocalPos();
    ePoint3 w = me - leader->getLocalPos();
    w.z = 0.0f;
    const float q = w.length();
    ePoint3 result = zero;
    if (secondTracker && secondTracker != actor)
    {
        ePoint3 u = me - secondTracker->getLocalPos();
        u.z = 0.0f;
        const float r = u.length();
        if (r == 0.0f)
            return zero;
        result = u / r * (trackerSeparationFactor / r);
    }
    if (q == 0.0f)
        return zero;
    return result + w / q * (leaderSeparationFactor / q);
}

void eFollowLeader::placesBehind(ePoint3& a, ePoint3& c, const ePoint3& lp, const ePoint3& f2, float sep,
                                 float angleDegrees)
{
    // For a separation of 200 and 35 degrees, both places lie about 164 units behind the leader
    // and 115 to either side. f2 is not normalised, so a leader that is pitched up or down has its
    // places closer.
    const ePoint3 back = f2 * -sep;
    ePoint3 ra, rc;
    buildQuat(0.0f, 0.0f, 1.0f, angleDegrees * 0.0174533f).xform(ra, back);
    buildQuat(0.0f, 0.0f, 1.0f, -angleDegrees * 0.0174533f).xform(rc, back);
    a = lp + ra;
    c = lp + rc;
}

namespace
{
// The sign tells on which side of the line from lp to mid the point p lies; the size grows with
// distance and is not used.
float sideOf(const ePoint3& p, const ePoint3& lp, const ePoint3& mid)
{
    return (p.x - lp.x) * (lp.y - mid.y) - (p.y - lp.y) * (lp.x - mid.x);
}
} // namespace

void eFollowLeader::orderPlaces(ePoint3& first, ePoint3& second, const ePoint3& a, const ePoint3& c,
                                const ePoint3& lp)
{
    const ePoint3 mid = (a + c) * 0.5f;
    // Sorting by side gives first and second a fixed meaning, so a slot number stands for the same
    // side of the leader from one update to the next.
    first = sideOf(c, lp, mid) <= 0.0f ? c : a;
    second = sideOf(a, lp, mid) > 0.0f ? a : c;
}

// Treats p and dir as a line without ends, so a segment behind p counts as crossed too. Vectors
// that are too short and parallel lines count as not crossing.
bool eFollowLeader::lineCrossesSegment(const ePoint3& p, const ePoint3& dir, const ePoint3& c1, const ePoint3& c2)
{
    // Both lines as n.x * x + n.y * y = k with unit normals.
    const float dl = len2D(dir);
    const ePoint3 seg = c2 - c1;
    const float sl = len2D(seg);
    if (dl < 0.001f || sl < 0.001f)
        return false;
    const float n1x = -dir.y / dl, n1y = dir.x / dl, k1 = n1x * p.x + n1y * p.y;
    const float n2x = -seg.y / sl, n2y = seg.x / sl, k2 = n2x * c1.x + n2y * c1.y;
    const float det = n1x * n2y - n1y * n2x;
    if (det == 0.0f)
        return false;
    // Cramer's rule for the two line equations. The point found lies on the segment's own line, so
    // a box test is enough to tell whether it is within the segment.
    const float ix = (k1 * n2y - k2 * n1y) / det;
    const float iy = (n1x * k2 - n2x * k1) / det;
    const float lox = std::fmin(c1.x, c2.x), hix = std::fmax(c1.x, c2.x);
    const float loy = std::fmin(c1.y, c2.y), hiy = std::fmax(c1.y, c2.y);
    if (ix >= lox && ix <= hix && iy >= loy && iy <= hiy)
        return true;
    // The box of an axis-aligned segment has no thickness, and rounding can put the point just
    // outside it. For a segment from (0, 0) to (10, 0) and a point at (5, 0.00001), the squares
    // sum to 50 against 100, so it still counts.
    const float d1 = (ix - lox) * (ix - lox) + (iy - loy) * (iy - loy);
    const float d2 = (ix - hix) * (ix - hix) + (iy - hiy) * (iy - hiy);
    const float dc = (hix - lox) * (hix - lox) + (hiy - loy) * (hiy - loy);
    return d1 + d2 - dc < 0.001f;
}

void eFollowLeader::calculateMainDest()
{
    const ePoint3 lp = leader->getLocalPos();
    const ePoint3 f = forwardOf(leader->getRot());
    const ePoint3 f2(f.x, f.y, 0.0f);
    ePoint3 a, c;
    placesBehind(a, c, lp, f2, separationDist, separationAngle);
    destPoint = lp - f2 * separationDist;
    if (leaderMesh)
    {
        ePoint3 out;
        // Brings both places onto the leader's mesh before they are sorted, so that the sides are
        // judged by where the followers will really go.
        leaderMesh->moveToBoundary(out, a, slim, false, true);
        a = out;
        leaderMesh->moveToBoundary(out, c, slim, false, true);
        c = out;
    }
    ePoint3 first, second;
    orderPlaces(first, second, a, c, lp);
    eFollowLeader* other = secondFollower && secondFollower != this ? secondFollower : nullptr;
    if (other && secondTracker)
    {
        const ePoint3 mf = forwardOf(actor->getLocalRot());
        const ePoint3 of = forwardOf(secondTracker->getLocalRot());
        // Slots are kept while following, and are dealt again only when both followers face
        // against the leader's heading and its line runs between them, as when it turns round.
        // Each then takes the side it already stands on, and the two need not cross.
        const bool bothAway = mf.x * f2.x + mf.y * f2.y < 0.0f && of.x * f2.x + of.y * f2.y < 0.0f;
        if (bothAway && lineCrossesSegment(lp, f2, actor->getLocalPos(), secondTracker->getLocalPos()))
        {
            const ePoint3 mid = (a + c) * 0.5f;
            // Has to agree with orderPlaces: a positive side means the second place, so slot 1.
            // The partner gets the opposite slot.
            secondSlot = sideOf(actor->getLocalPos(), lp, mid) > 0.0f ? 1 : 0;
            other->secondSlot = secondSlot ? 0 : 1;
        }
    }
    destPoint = secondSlot ? second : first;
    if (other)
        other->destPoint = secondSlot ? first : second;
}

void eFollowLeader::calculateMainDestTP()
{
    const ePoint3 lp = leader->getLocalPos();
    const ePoint3 f = forwardOf(leader->getRot());
    ePoint3 a, c;
    placesBehind(a, c, lp, ePoint3(f.x, f.y, 0.0f), separationDist, separationAngle);
    // In multiplayer there is no partner to share with, so one of the two places is used without
    // sorting.
    destPoint = a;
    if (leaderMesh)
    {
        ePoint3 out;
        leaderMesh->moveToBoundary(out, a, slim, false, true);
        destPoint = out;
    }
}

bool eFollowLeader::heroInsideMyCollisionRadius2D(const ePoint3& p) const
{
    // True when the two collision circles would overlap in plan: with radii of 30 each, 59 units
    // apart is inside and 60 is not.
    return leader && dist2D(p, leader->getLocalPos()) < myRadius() + radiusOf(leader);
}

// ---------------------------------------------------------------------------
// Pursuit and moving

void eFollowLeader::pursuit(eAnimate* anim)
{
    // The leader is used unchecked here; update has already made sure that it and the actor exist.
    // An early return below leaves facingPoint and moveDir from the previous call.
    const ePoint3 f = forwardOf(leader->getRot());
    const ePoint3 f2(f.x, f.y, 0.0f);
    const ePoint3 m = actor->getLocalPos();
    ePoint3 lp = leader->getLocalPos();
    if (isMainTracker)
    {
        bool onGround = false;
        const bool leaderSwims = leaderHistory && leaderHistory->isSwimming;
        const eNaviInfo info = theNaviWorld.testGround(onGround, lp, leaderSwims);
        // Published for eFlockEx, whose status tests use it to tell whether the hero stands on
        // their mesh.
        eFlockEx::_HeroNaviInfo = info;
        // The leader counts as flying only when it is off the ground and over a mesh other than
        // the last known one. A hop above the same mesh keeps the normal places.
        if (onGround || info._mesh == leaderMesh || !leaderMesh)
        {
            leaderMesh = info._mesh;
            _leaderFlying = false;
            leaderGroundPos = lp;
            if (theMPGame.isMP())
                calculateMainDestTP();
            else
                calculateMainDest();
        }
        else
        {
            _leaderFlying = true;
            // While the leader is in the air, both followers make for the last ground position it
            // had, brought onto the last known mesh.
            ePoint3 out = leaderGroundPos;
            leaderMesh->moveToBoundary(out, leaderGroundPos, slim, false, true);
            destPoint = out;
            lp = destPoint;
            if (secondFollower)
                secondFollower->destPoint = destPoint;
        }
    }
    if (!anim)
        return;
    // The attack target is brought up to date before its position is taken as the destination
    // below.
    if (attacking)
        updateTargetData(target);
    if (gotoActive)
        destPoint = target.pos;
    if (calculateDestPointOnly)
    {
        circling = false;
        separationOff = false;
        return;
    }
    const float dL = len2D(lp - m);
    pathViaWaypoint = theNaviWorld.genWaypoint(waypoint, m, destPoint, slim);
    onSpring = false;
    if (waypoint.jump == WAYPOINT_JUMP)
    {
        bool allowed = true;
        // A jump may rise 420 units. A swimmer may go further if the landing is less than 450
        // above where it is now: from 0, a landing at 440 is refused on land and allowed in water.
        if (waypoint.target.z - waypoint.pos.z > 420.0f)
            allowed = swimming && waypoint.target.z - m.z < 450.0f;
        if (allowed && heroInsideMyCollisionRadius2D(waypoint.target))
            allowed = false;
        eObstacle o;
        // A landing inside such an obstacle is refused, unless the follower already stands in that
        // obstacle and the jump does not bring it closer to the centre.
        if (allowed && isPointInsideUnavoidableObstacle(o, waypoint.target))
        {
            // Out of an obstacle the follower stands in, away from its centre.
            const bool out = o.pointInside(m, myRadius()) && o.checkSide(waypoint.target, m) &&
                             len2D(waypoint.target - o.centre) >= len2D(m - o.centre);
            allowed = out;
        }
        if (!allowed)
        {
            // A refused jump becomes a walk to the take-off point. If the follower is already
            // there, nothing is left to do and the destination counts as unreachable.
            waypoint.jump = WAYPOINT_WALK;
            if (samePoint(waypoint.pos, m))
            {
                destReachable = false;
                return;
            }
        }
    }
    else if (waypoint.jump == WAYPOINT_SPRING)
        onSpring = true;
    else if (samePoint(waypoint.pos, m) && len2D(waypoint.pos - destPoint) > 0.001f)
    {
        // The path stops where the follower stands although the destination lies elsewhere, so
        // there is no way on.
        destReachable = false;
        pathPoint = waypoint.pos;
        return;
    }
    destReachable = true;
    pathPoint = waypoint.pos;
    // Within 250 units of a spring the path point is used as it is, so that no detour draws the
    // follower away from the spring.
    if (!(onSpring && (m - pathPoint).length() <= 250.0f))
    {
        rawPathPoint = pathPoint;
        modifyDestinationPoint(anim);
        separationOff = false;
        if (!obstacleStep())
            return;
    }
    // On a path with corners, or on a detour, the follower looks at the next path point. Otherwise
    // it looks at a point well ahead of it along the leader's heading.
    if (pathViaWaypoint || detour)
        facingPoint = pathPoint;
    else
    {
        const float s = leader ? std::sqrt(leader->velocity[0] * leader->velocity[0] +
                                           leader->velocity[1] * leader->velocity[1])
                               : 0.0f;
        const float t = dL / (18.0f + s);
        const float k = 0.6f * separationDist + t;
        // For a leader at rest 360 units away, t is 20 and k is 0.6 * 200 + 20 = 140, so with the
        // default factor the point lies 1400 ahead and the follower faces almost the way the
        // leader does.
        facingPoint = pathPoint + f2 * (predictionFactor * k);
    }
    moveDir = unitOrZero(facingPoint - m);
}

void eFollowLeader::update(eAnimate* anim)
{
    // Without a leader there is nothing to follow; the actor stands still.
    if (!actor || !leader)
        return;
    if (moveUsingTrace)
        moveToNMeshUsingTrace(anim);
    else
        moveToDestinationPoint(anim);
}

void eFollowLeader::moveToDestinationPoint(eAnimate* anim)
{
    // Read before pursuit so that the step, the distances and the arrival test start from the same
    // position.
    ePoint3 p = actor->getLocalPos();
    pursuit(anim);
    const float dt = anim ? anim->getDelta() : 0.0f;
    // In this mode the follower only turns; its position is left to others, and the destination
    // can be read through the statuses.
    if (calculateDestPointOnly)
    {
        eQuat q;
        if (rotationModifyAllowed)
        {
            q.slerp(actor->getLocalRot(), internalRot.toQuat(), 0.4f);
            actor->localSRP.rotation = q;
        }
        else if (gotoActive)
        {
            if (attacking)
                internalRot = eFollowHeading::fromYaw(yawOf(target.pos - p));
            q.slerp(actor->getLocalRot(), internalRot.toQuat(), 0.4f);
            actor->localSRP.rotation = q;
        }
        actor->dirtySphBound();
        return;
    }
    const float dD = (destPoint - p).length();
    // Measured to the final destination, not to the next path point, so corners do not slow the
    // follower down. A normalSpeed below 18 switches off catching up and is used as it is.
    speed = normalSpeed >= 18.0f ? calculateSpeed(dD) : normalSpeed;
    // With root motion the animation decides how far the actor walks.
    const float s = useDummy ? actor->getSRPCtrlDelta().position.length() : dt * speed;
    // The speed on the debug plot, for tuning.
    if (egetKeyToggleCount(0x5c) % 13 == 3)
    {
        if (actor->getName() == "Obrunt")
        {
            g_application.userGData = speed;
            g_application.userGName = "_speed";
        }
        else
        {
            g_application.userWData = speed + 20.0f;
            g_application.userWName = "_speed + 20.f";
        }
    }
    if (history)
    {
        int ceil = 0, ground = 0;
        ePoint3 ceilPt, groundPt;
        history->checkVerticalBoundingForTracker(ceil, ceilPt, ground, groundPt, p);
        if (ceil != kWaterCeiling)
        {
            // Both water events are raised on the change only, not again while the state lasts.
            // Entering water ends this update without a step.
            if (swimming)
                raise("ceilOverWater");
            swimming = false;
        }
        else if (!swimming)
        {
            swimming = true;
            raise("swim");
            return;
        }
        if (ground == kSwampFloor)
        {
            raise("slide");
            return;
        }
    }
    ePoint3 v = pathPoint - p;
    // A swimmer steers in plan and keeps its own depth.
    if (swimming)
        v.z = 0.0f;
    const float d = v.length();
    v = unitOrZero(v);
    // One step would reach the path point, so the follower is put exactly on it and cannot
    // overshoot and swing back. With a step of 6, a distance of 6.5 already counts.
    if (d <= s + 1.0f)
    {
        if (speed > 0.0f)
        {
            const float z = p.z;
            p = pathPoint;
            if (swimming)
                p.z = z;
            // Reaching a corner of the path is not arrival at the target, so the turn and the
            // events wait for the last stretch.
            if (gotoActive && !pathViaWaypoint)
            {
                // While circling, the path point belongs to the way round the obstacle. It counts
                // as arrival only if the target lies within that obstacle, where the follower can
                // get no closer.
                if (!(circling && !obstacle.pointInside(target.pos, myRadius())))
                {
                    internalRot = eFollowHeading::fromQuat(target.rot);
                    if (attacking && destReachable)
                    {
                        internalRot = eFollowHeading::fromYaw(yawOf(moveDir));
                        // In an attack the partner bites on arrival, whereas the main tracker
                        // raises "hitEnemy" while still approaching and so gets no
                        // "destPointReached" here.
                        if (!isMainTracker && target.node)
                            sendv(target.node, "bite");
                    }
                    if (!isMainTracker || !attacking)
                        raise("destPointReached");
                }
            }
            else
                internalRot = eFollowHeading::fromYaw(yawOf(moveDir));
            // The jump is raised only once the follower stands on the take-off point.
            if (waypoint.jump == WAYPOINT_JUMP)
            {
                swimming = false;
                raise("jump");
            }
        }
    }
    else if (speed > 0.0f)
    {
        // The push bends the direction only; normalising again keeps the step length, and so the
        // speed, unchanged.
        if (!circling && !separationOff)
            v = unitOrZero(v + separation());
        // dD is the distance to the target here, since pursuit made it the destination. With a
        // radius of 30 the hit comes within 60 units.
        if (gotoActive && attacking && destReachable && isMainTracker && dD < 2.0f * myRadius())
        {
            internalRot = eFollowHeading::fromYaw(yawOf(moveDir));
            raise("hitEnemy");
        }
        // A tiny step has no reliable direction, so the old heading is kept. Without root motion
        // the test means a speed above 1.
        if (s > dt)
            internalRot = eFollowHeading::fromYaw(gotoActive ? yawOf(v) : yawOf(moveDir));
        if (p.z != pathPoint.z && !swimming)
        {
            // A trial step in plan, which the locator then puts on the mesh; its true length e
            // shows how much the slope adds.
            const ePoint3 q = p + ePoint3(v.x, v.y, 0.0f) * s;
            const ePoint3 r = locator.setPos(q, actor);
            const float e = (r - p).length();
            if (std::fabs(e - s) > 0.01f && e > 1e-6f)
            {
                // Shortens the step so that slopes are not taken faster. A plan step of 60 that
                // climbs 80 is 100 long, giving a share of 0.6; the second try goes 36 in plan,
                // climbs 48 on the same slope and is 60 long.
                const float share = len2D(r - p) / e;
                v.z = 0.0f;
                v = unitOrZero(v);
                p.x += v.x * s * share;
                p.y += v.y * s * share;
                p = locator.setPos(p, actor);
            }
            else
                p = r;
        }
        else
        {
            const ePoint3 r = locator.setPos(p + v * s, actor);
            // The mesh may limit where a swimmer goes in plan, but its height is not taken from
            // the mesh.
            if (swimming)
            {
                p.x = r.x;
                p.y = r.y;
            }
            else
                p = r;
        }
    }
    if (history)
    {
        history->setGroundType(-1);
        // A step of no time keeps the velocity it had.
        if (dt != 0.0f && std::isfinite(dt))
        {
            // The velocity comes from the distance really covered, so it has to be worked out
            // before the new position is stored. For a swimmer the vertical part keeps its old
            // value.
            const ePoint3 here = actor->getLocalPos();
            actor->velocity[0] = (p.x - here.x) / dt;
            actor->velocity[1] = (p.y - here.y) / dt;
            if (!swimming)
                actor->velocity[2] = (p.z - here.z) / dt;
        }
    }
    actor->localSRP.position = p;
    eQuat q;
    // Turns a fifth of the remaining way per update, so a heading 90 degrees off is 72 off after
    // one update. The share does not depend on dt.
    q.slerp(actor->getLocalRot(), internalRot.toQuat(), 0.2f);
    actor->localSRP.rotation = q;
    actor->dirtySphBound();
}

// ---------------------------------------------------------------------------
// Goto messages

int eFollowLeader::trackerGoto(eTransform* node, bool slow)
{
    // Only a script in its "tracker" state lets the follower go.
    if (!actor || !actor->isInState("tracker") || !node)
        return 1;
    // Raised while the old target is still set; the flags and target are replaced only afterwards.
    if (attacking)
        raise("breakAttack");
    if (slow)
    {
        const ePoint3 p = node->getPos();
        logStream() << actor->getName().c_str() << ": trackerGoto at (" << p.x << ", " << p.y << ", " << p.z
                    << ") to " << node->getName().c_str() << "\n";
    }
    // The place is copied once and the node is dropped, so a node that moves later does not shift
    // the goal, and the statuses that need a target node answer false.
    target.pos = node->getPos();
    target.rot = node->getRot();
    target.node = nullptr;
    gotoActive = true;
    gotoSlow = slow;
    attacking = false;
    targetSeparated = false;
    return -1;
}

int eFollowLeader::trackerBreakGoto()
{
    if (!actor || !actor->isInState("tracker"))
        return 1;
    // With the flag cleared, the next pursuit no longer puts the target in place of the following
    // place. Like trackerGoto, it returns 1 when refused and -1 when carried out.
    gotoActive = false;
    gotoSlow = false;
    attacking = false;
    payingAttention = false;
    targetSeparated = false;
    target.node = nullptr;
    return -1;
}

// ---------------------------------------------------------------------------
// Statuses

bool eFollowLeader::insight(const ePoint3& f, const ePoint3& d, float a)
{
    const float phiF = std::atan2(f.y, f.x) * 57.2958f;
    const float phiD = std::atan2(d.y, d.x) * 57.2958f;
    const float delta = std::fabs(phiD - phiF);
    // The second test handles the jump at 180 degrees: headings of 175 and -170 differ by 345,
    // which passes for a = 20 because they are really 15 apart.
    return delta < a || delta > 360.0f - a;
}

int eFollowLeader::getStatus(const eString& name, eObject* argument)
{
    float a = 0.0f;
    eGetNumber(argument, a);
    if (!actor)
        return Gadget::getStatus(name, argument);
    const ePoint3 me = actor->getLocalPos();
    // Without a leader its position is taken as the actor's own, so the distances in plan need no
    // check of their own.
    const ePoint3 l = leader ? leader->getLocalPos() : me;
    if (name == "isDestPointInside")
        return (destPoint - me).length() < a;
    if (name == "isDestPointInside2D")
        return len2D(destPoint - me) < a;
    if (name == "isDestPointReachable")
        return destReachable;
    if (name == "heroSpeedIn")
        return leader && std::sqrt(leader->velocity[0] * leader->velocity[0] + leader->velocity[1] * leader->velocity[1]) < a;
    if (name == "heroInside")
        return leader && (leader->getPos() - actor->getPos()).length() <= a;
    if (name == "heroInside2D")
        return len2D(l - me) < a;
    if (name == "heroInsight")
        return leader && insight(forwardOf(leader->getLocalRot()), me - l, a);
    if (name == "meInsight")
        return leader && insight(forwardOf(actor->getLocalRot()), l - me, a);
    if (name == "isHeroMoving2D" || name == "isHeroMoving")
    {
        if (!leader)
            return 0;
        // Compares the leader's world position with its previous one, so movement caused by a
        // parent counts too, unlike the velocity test in "heroSpeedIn".
        const ePoint3 moved = leader->getPos() - leader->prevWorldSRP.position;
        return name == "isHeroMoving2D" ? len2D(moved) > 0.5f : moved.length() > 0.01f;
    }
    if (name == "isHeroFlying")
        return _leaderFlying;
    if (name == "isTrackerGoto")
        return gotoActive || gotoSlow;
    if (name == "isTrackerGotoSlow")
        return gotoSlow;
    if (name == "isTargetAttractingTikkoAttention")
        return target.node && target.node->fields.count > 4 && target.node->fields[4].i != 0 &&
               target.node->isEnabled();
    if (name == "isTargetToLeaderDistInside")
        return target.node && leader && (l - target.node->getLocalPos()).length() < a;
    if (name == "isTargetInside")
        return target.node && (me - target.node->getLocalPos()).length() < a;
    if (name == "isAttackingEnemy")
        return attacking;
    if (name == "isPayingAttention")
        return payingAttention;
    // Compares the actor with the place the locator last held. Something else may have moved the
    // actor since, and then the two drift apart; heights may differ by up to 49 units.
    if (name == "isOnNaviMesh3D")
        return len2D(me - locator._oldPos) < 1.0f && std::fabs(me.z - locator._oldPos.z) < 49.0f;
    if (name == "isOnNaviMesh2D")
        return len2D(me - locator._oldPos) < 1.0f;
    if (name == "isMovingUsingTrace")
        return moveUsingTrace;
    if (name == "heroInsideMyCollisionRadius2D")
        return heroInsideMyCollisionRadius2D(me);
    if (name == "canRunAway")
    {
        // Both results are needed for the call only; the status reports just whether a way out
        // exists.
        bool toPartner = false;
        ePoint3 p;
        return canRunAway(toPartner, p);
    }
    if (name == "mainDestInsideHeroCollisionRadius2D")
        return heroInsideMyCollisionRadius2D(destPoint);
    return Gadget::getStatus(name, argument);
}
