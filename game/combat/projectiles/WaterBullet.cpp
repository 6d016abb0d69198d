/*
 * Flies an actor as a timed projectile, either straight, homing or along a spline, and ends the
 * flight on age or contact. Messages come in through the gadget's handler or through listeners
 * that begin puts on the actor, and both lead to the same small functions. After start, update
 * works out the speed from the elapsed time, turns orientation into a velocity, lets
 * collisionCheck shorten or refuse the move and writes the placement back. The heading in
 * orientation is shared: messages, aiming and alignment write it, and the next velocity is built
 * from it. sendDieNotify clears active, and update then does nothing until another start.
 */
#include "game/combat/projectiles/WaterBullet.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/ProjectileMath.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eWaterBullet, Gadget, 0x3AC45EDF, TYPE_CLASS, eWaterBullet::handler, nullptr, 0)

namespace
{
const ePoint3 kAxisX(1.0f, 0.0f, 0.0f);
const ePoint3 kAxisY(0.0f, 1.0f, 0.0f);
const ePoint3 kAxisZ(0.0f, 0.0f, 1.0f);
constexpr unsigned int kDestructible = 0x80000000u;
constexpr unsigned int kNotTested = 3u;

// Answers 0 when there is no geometry or material. That equals neither mark above, so such a mesh
// is neither passed over nor told to break.
unsigned int collisionKind(eGeometry* g)
{
    eMaterial* m = g ? g->getMaterial() : nullptr;
    return m ? m->physicProp.surface : 0u;
}

bool hasMaterial(eGeometry* g)
{
    return g && g->getMaterial();
}

eRefCounter* valueOf(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}

eWaterBullet* bulletOf(eObject* self)
{
    return static_cast<eWaterBullet*>(static_cast<Gadget*>(self));
}

// A new target also rearms the one-time aim, even in mid-flight. A value that is missing or of
// another type clears the target. The handler drops the -1 and answers 1 itself.
int onAimTo(eObject* self, eMsg* msg)
{
    eRefCounter* v = valueOf(msg);
    eWaterBullet* b = bulletOf(self);
    b->aimedAtStart = false;
    b->setTarget(v && v->instanceOf(&eEggTarget::_TypeInfo) ? static_cast<eEggTarget*>(v) : nullptr);
    return -1;
}

int onEagle(eObject* self, eMsg* msg)
{
    eRefCounter* v = valueOf(msg);
    bulletOf(self)->setEagle(v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr);
    return -1;
}

// Unlike the two functions above, a missing or wrongly typed value changes nothing here: the old
// heading stays.
int onOrientation(eObject* self, eMsg* msg)
{
    eRefCounter* v = valueOf(msg);
    if (v && v->instanceOf(&eTransform::_TypeInfo))
        bulletOf(self)->takeOrientation(static_cast<eTransform*>(v)->getRot());
    return -1;
}

// A quaternion of length zero comes back unchanged, which avoids a division by zero.
eQuat normalized(const eQuat& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return l > 0.0f ? eQuat(q.x / l, q.y / l, q.z / l, q.w / l) : q;
}

// Local and world rotation receive the same value, which suits an actor whose parent adds no
// rotation. The world copy is written directly because the free spin in update reads it back and
// builds on it.
void setRotation(Actor* a, const eQuat& q)
{
    a->localSRP.rotation = a->worldSRP.rotation = q;
    a->dirtySphBound();
}
} // namespace

// The bullet's sphere: destructible meshes hear "destroy", meshes of kind 3
// are passed over, and a contact inside an actor is remembered.
class eBulletSphereIsectAction : public eSphereIsectAction
{
public:
    eBulletSphereIsectAction(float r, const ePoint3& c) : eSphereIsectAction(r, c), actorContact(false) {}

    int processMesh(eTriMesh* mesh) override
    {
        // The base decides first and its non-zero answer stands. The comparison takes the whole
        // word: 3 is passed over, while 0x80000003 is not equal to 3 and is tested.
        const int r = eSphereIsectAction::processMesh(mesh);
        if (r)
            return r;
        return collisionKind(mesh) == kNotTested ? FINISHED : GO_ON;
    }
    int isectMesh(eTriMesh* mesh) override
    {
        const int r = eSphereIsectAction::isectMesh(mesh);
        destroyIfMarked(mesh);
        return r;
    }
    int isectCylNode(eCylNode* node) override
    {
        const int r = eSphereIsectAction::isectCylNode(node);
        destroyIfMarked(node);
        return r;
    }
    int isectActor(ePivot* a) override
    {
        const int r = eSphereIsectAction::isectActor(a);
        if (contact)
            actorContact = true;
        return r;
    }

    bool actorContact;

private:
    // Must run after the base's test, since it reads the contact flag that test leaves. The flag
    // covers the whole collider, so a marked mesh tested after an earlier hit in the same collider
    // is told as well.
    void destroyIfMarked(eGeometry* g)
    {
        if (contact && notifier && hasMaterial(g) && (collisionKind(g) & kDestructible))
            notifier->sendv(g, "destroy");
    }
};

eWaterBullet::eWaterBullet()
    : orientation(eQuat::identityQuat), speed(0.0f), initialVelocity(100.0f), endVelocity(0.0f), liveTime(50.0f),
      flightTime(0.0f), active(false), enableRotation(false), radius(40.0f), zOffset(0.0f), autoTargeting(false),
      autoTargetingAtStart(false), aimedAtStart(false), align(true), splineName("Circle01"), splineMode(false),
      splineParam(0.0f), useTraceLineCollisions(false), setProcessAllCheckers(true)
{
}

// Static entry for messages, so self may be null: "enum" is answered even then, and the rest goes
// to the base. Messages handled here answer 1.
int eWaterBullet::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eWaterBullet T;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // These defaults repeat the constructor's values. Change both together, or the listed
            // default and a fresh bullet will disagree.
            e->enumAutoFProp3("initialVelocity", E_OFFSETOF(T, initialVelocity), 100.0f);
            e->enumAutoFProp3("endVelocity", E_OFFSETOF(T, endVelocity), 0.0f);
            e->enumAutoFProp3("liveTime", E_OFFSETOF(T, liveTime), 50.0f);
            e->enumAutoBProp3("autoTargeting", E_OFFSETOF(T, autoTargeting), false);
            e->enumAutoBProp3("autoTargetingAtStart", E_OFFSETOF(T, autoTargetingAtStart), false);
            e->enumAutoBProp3("useTraceLineCollisions", E_OFFSETOF(T, useTraceLineCollisions), false);
            e->enumAutoBProp3("align", E_OFFSETOF(T, align), true);
            e->enumAutoFProp3("radius", E_OFFSETOF(T, radius), 40.0f);
            e->enumAutoFProp3("zOffset", E_OFFSETOF(T, zOffset), 0.0f);
            e->enumAutoSProp3("splineName", E_OFFSETOF(T, splineName), "Circle01");
            e->enumAutoBProp3("splineMode", E_OFFSETOF(T, splineMode), false);
            e->enumAutoBProp3("enableRotation", E_OFFSETOF(T, enableRotation), false);
            e->enumAutoBProp3("setProcessAllCheckers", E_OFFSETOF(T, setProcessAllCheckers), true);
            e->enumMsg("start", nullptr);
            e->enumMsg("die", nullptr);
            e->enumMsg("setOrientationOffset", &eFloat::_TypeInfo);
            e->enumEvent("finished", nullptr);
            e->enumEvent("actorContact", nullptr);
            e->enumEvent("anyContact", nullptr);
            // What a thrower tells the projectile's actor, also as the
            // gadget's messages, so that a carrier's script can drop or
            // aim it without a thrower.
            e->enumMsg("aim_to", &eEggTarget::_TypeInfo);
            e->enumMsg("eagle", &Actor::_TypeInfo);
            e->enumMsg("orientation", &eTransform::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    eWaterBullet* g = self ? bulletOf(self) : nullptr;
    if (!g)
        return Gadget::handler(self, msg);
    if (msg->equals("start"))
    {
        g->start();
        return 1;
    }
    if (msg->equals("die"))
    {
        // Only hides the actor. Ending the flight is the work of sendDieNotify, which in turn
        // leaves visibility alone.
        if (g->actor)
            g->actor->setVisible(false);
        return 1;
    }
    if (msg->equals("setOrientationOffset"))
    {
        float degrees = 0.0f;
        eGetMessageNumber(msg, degrees);
        g->setOrientationOffset(degrees);
        return 1;
    }
    if (msg->equals("aim_to"))
    {
        onAimTo(self, msg);
        return 1;
    }
    if (msg->equals("eagle"))
    {
        onEagle(self, msg);
        return 1;
    }
    if (msg->equals("orientation"))
    {
        onOrientation(self, msg);
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eWaterBullet::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor)
        return;
    // The same three messages are accepted from the actor, so a thrower that knows only the actor
    // can aim the bullet without finding this gadget.
    actor->addListener(this, &onAimTo, "aim_to", &eEggTarget::_TypeInfo);
    actor->addListener(this, &onEagle, "eagle", &Actor::_TypeInfo);
    actor->addListener(this, &onOrientation, "orientation", &eTransform::_TypeInfo);
    actor->setNoCollisionFlags(0x90);
    if (splineMode)
    {
        // The spline is looked up once, by the start of its name, in the scene current at this
        // moment. If none is found the handle stays empty and update flies the bullet freely.
        eNode* root = eScene::current();
        eNode* n = root ? findNodeByNameStartsWith(root, splineName, &eBezierSplineNode::_TypeInfo) : nullptr;
        spline = static_cast<eBezierSplineNode*>(n);
        if (!n)
            error("_spineMode is turned on. No spline named '%s' found in scene. ", splineName.c_str());
    }
}

void eWaterBullet::restart()
{
    active = false;
}

int eWaterBullet::getStatus(const eString& name, eObject* argument)
{
    return Gadget::getStatus(name, argument);
}

void eWaterBullet::start()
{
    // Speed needs no reset, as update derives it from flightTime. aimedAtStart is left alone, so a
    // restarted bullet aims again only after a new "aim_to".
    active = true;
    flightTime = 0.0f;
    // The bullet joins the path at the point nearest to where it is now, not at the beginning of
    // the spline.
    if (splineMode && actor)
        if (eBezierSplineNode* s = spline.get())
            splineParam = s->findNearestPoint(actor->worldSRP.position, 1.0f, false);
}

void eWaterBullet::setOrientationOffset(float degrees)
{
    // Multiplying on the right turns about the bullet's own z axis, and calls add up: 10 and 10
    // degrees give 20. An "orientation" message replaces the heading, so the offset has to follow
    // it.
    orientation = orientation * eBinaryRotationDegrees(kAxisZ, degrees);
}

void eWaterBullet::takeOrientation(const eQuat& q)
{
    orientation = q;
    if (actor)
        setRotation(actor, normalized(computeRotation(orientation * ePoint3(0.0f, -speed, 0.0f))));
}

void eWaterBullet::raise(const char* name)
{
    if (!actor)
        return;
    eMsg m{eString(name)};
    send(actor, &m);
}

void eWaterBullet::sendDieNotify(const eString& name)
{
    raise(name.c_str());
    // Cleared after the event has gone out, so a "start" given while the event is being handled
    // would not last.
    active = false;
}

// Yaw comes from x and y, pitch from the horizontal length h against z. For d = (0, -1, 0) the yaw
// is 180 + 180 degrees and the pitch 90 - 90, so nothing turns. For d = (0, 0, 1) h is 0, the yaw
// is skipped because it has no direction, and the pitch is 90 degrees.
eQuat eWaterBullet::computeRotation(const ePoint3& d)
{
    eQuat q = eQuat::identityQuat;
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    if (h > 0.001f)
        q = eBinaryRotation(kAxisZ, E_PI + std::atan2(d.x, d.y));
    if (d.length() > 0.001f)
        q = eBinaryRotation(kAxisX, E_PI / 2.0f + std::atan2(-h, d.z)) * q;
    return q;
}

void eWaterBullet::update(eAnimate* clock)
{
    if (!active || !actor)
        return;
    const float dt = clock ? clock->getDelta() : 0.0f;
    // Age is tested before the move and only a greater value ends the flight, so at flightTime
    // equal to liveTime the bullet still moves, at endVelocity. With the defaults, a flightTime of
    // 25 gives a speed of 50.
    if (flightTime > liveTime)
    {
        sendDieNotify("finished");
        return;
    }
    // A life of no length flies at the start speed until it ends.
    speed = liveTime > 0.0f ? initialVelocity + (flightTime / liveTime) * (endVelocity - initialVelocity)
                            : initialVelocity;

    eEggTarget* t = target.get();
    // Without a target the flag stays false, so a target that arrives later in the flight is still
    // aimed at, once.
    if (t && autoTargetingAtStart && !aimedAtStart)
    {
        aimedAtStart = true;
        ePoint3 d = t->getTargetPos() - actor->worldSRP.position;
        if (!t->targetHorizontaly)
        {
            // The bullet keeps its own horizontal direction and takes only the climb from the
            // target. With a level heading f = (0, -1, 0) and d = (30, 40, 10), h is 50 and d
            // becomes (0, -50, 10).
            const ePoint3 f = orientation * ePoint3(0.0f, -1.0f, 0.0f);
            const float h = std::sqrt(d.x * d.x + d.y * d.y);
            d = ePoint3(f.x * h, f.y * h, d.z);
        }
        orientation = computeRotation(d);
        setRotation(actor, orientation);
    }

    const ePoint3 p0 = actor->worldSRP.position;
    ePoint3 v = orientation * ePoint3(0.0f, -speed, 0.0f);
    eBezierSplineNode* path = splineMode ? spline.get() : nullptr;
    if (path)
    {
        ePoint3 q;
        const float hv = std::sqrt(v.x * v.x + v.y * v.y);
        if (hv > 0.0001f)
        {
            q = p0; // kept should the search give up
            splineParam = path->integrate(splineParam, hv, q, 0.1f, false);
        }
        else
            q = path->getValue(splineParam);
        // Running off either end continues from the other, so a closed path is circled in both
        // directions. The else matters: without it a parameter just set to 0 would be sent
        // straight on to 1.
        if (splineParam >= 1.0f)
            splineParam = 0.0f;
        else if (splineParam <= 0.0f)
            splineParam = 1.0f;
        // A paused clock gives no velocity: the bullet then stays put.
        v = dt > 0.0f ? ePoint3((q.x - p0.x) / dt, (q.y - p0.y) / dt, v.z / dt) : ePoint3(0.0f);
    }
    else if (t && autoTargeting)
    {
        // Both vectors have the length of speed, so their sum halves the angle to the target. At
        // speed 100, heading (0, -1, 0) with the target towards (1, 0, 0) gives about (70.7,
        // -70.7, 0).
        const ePoint3 u = (t->getTargetPos() - p0).normalize();
        v = (v + u * speed).normalize() * speed;
    }

    // On the spline the division by dt above cancels here, leaving q - p0 in x and y. The check
    // may end the flight, yet the lines below still run once to place the actor by the
    // displacement it answered.
    const ePoint3 m = collisionCheck(p0, v * dt);
    if (align)
    {
        // The heading follows the displacement, so a bend made by homing or the spline carries
        // over into the next update's velocity.
        orientation = computeRotation(m);
        setRotation(actor, orientation);
    }
    else if (enableRotation)
    {
        // Spins the model about its own axes, by 20 and 10 degrees for a dt of 1. orientation is
        // not touched, so the flight direction stays.
        const eQuat qx = eBinaryRotationDegrees(kAxisX, 20.0f * dt);
        const eQuat qy = eBinaryRotationDegrees(kAxisY, 10.0f * dt);
        setRotation(actor, actor->worldSRP.rotation * (qx * qy));
    }
    actor->localSRP.position = actor->worldSRP.position = p0 + m;
    actor->dirtySphBound();
    // Counted after the move, so the first update after start runs at age 0 with the full
    // initialVelocity.
    flightTime += dt;
}

ePoint3 eWaterBullet::collisionCheck(ePoint3 from, ePoint3 delta)
{
    return useTraceLineCollisions ? traceCheck(from, delta) : sphereCheck(from, delta);
}

ePoint3 eWaterBullet::traceCheck(const ePoint3& from, const ePoint3& delta)
{
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return delta;
    eClosestDistanceTracer tracer(0x80);
    tracer.setNotifier(actor);
    const float s = tracer.perform(box, from, from + delta);
    // A free path shorter than the move by more than 0.01 is a contact; smaller differences pass
    // as rounding. With a move of 10 and s = 4 the bullet advances 4 and stops there.
    if (delta.length() - s > 0.01f)
    {
        raise("anyContact");
        sendDieNotify("finished");
        return delta.normalize() * s;
    }
    return delta;
}

ePoint3 eWaterBullet::sphereCheck(const ePoint3& from, const ePoint3& delta)
{
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return delta;
    eBulletSphereIsectAction q(radius, from);
    q.setNoCollideMask(0x80);
    q.visitAll = 1;
    // The query is told to ignore the eagle actor, so a bullet launched from within its reach is
    // not stopped by it. The handle is weak and gives null once that actor is gone.
    q.ignoreNode = eagle.get();
    q.setNotifier(actor);
    q.testAllPrimitives = setProcessAllCheckers ? 1 : 0;
    // A radius of 0 gives an infinite count (3 steps) or, for no move, none
    // (1 step); neither reaches an undefined conversion.
    const float steps = std::ceil(delta.length() / (1.8f * radius));
    // Positions lie at most 1.8 radii apart until the cap of 3 applies. With radius 40 that is 72
    // units: a move of 100 gives two steps of 50, and a move of 300 would need five but gets three
    // of 100.
    int n = eFloatToInt(steps);
    n = n < 1 ? 1 : (n > 3 ? 3 : n);
    const ePoint3 step = delta / float(n);
    // zOffset lifts only the tested sphere, not the bullet itself.
    ePoint3 c = from + ePoint3(0.0f, 0.0f, zOffset);
    // The starting position is not tested, and the extra round looks one step past the move: for
    // two steps of 50 the sphere stands at 50, 100 and 150.
    for (int k = 1; k <= n + 1; ++k)
    {
        c = c + step;
        q.clean();
        q.centre = c;
        q.iterateColliders(box);
        if (q.isCollision())
        {
            raise("anyContact");
            sendDieNotify(q.actorContact ? "actorContact" : "finished");
            // Unlike the trace, a sphere contact gives no partial move: the bullet stays where
            // this update found it.
            return ePoint3(0.0f);
        }
    }
    return delta;
}
