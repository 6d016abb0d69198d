/*
 * Lets a hero take hold of an object, then push, drag or walk round it. The power-up manager's
 * hook reaches acceptPushable, which tests facing, height and side and works out the hold point; a
 * "link" message then joins the pair, and from there padResponse moves both. While they are joined
 * the object is placed at the hero's position plus _woffset and responseOffset, so these two carry
 * the grip from step to step. The object reports walls, falling and missing ground through its own
 * flags, and slides or falls by itself in its update when it has a loose velocity. A refused
 * direction only requests the detachment, which sendEvents carries out.
 */
#include "game/physics/PushPhysics.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/Probes.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/powerup/PowerUpManager.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/State.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(ePushableObject, Gadget, 0x20831, TYPE_CLASS, ePushableObject::handler, nullptr, 0)
E_TYPE_IMPL(ePushPhysics, eWalkingPhysics, 0x20832, TYPE_CLASS, ePushPhysics::handler, nullptr, 0)

bool ePushPhysics::_FrictionReported = false;

namespace
{
const float kDegrees = 57.29578f;
const unsigned int kGiraffeWater = 0x1000000Au;

// A zero vector comes back as zero instead of being divided by its length. The direction tests
// below rely on this: a dot product with it is 0, so a "> 0" test fails for a hero or object at
// rest.
ePoint3 unitOf(const ePoint3& v)
{
    const float n = v.length();
    return n > 0.0f ? v / n : ePoint3(0.0f);
}

eQuat yawQuatOf(const ePoint3& d)
{
    return buildYawQuatFromDir2D(&d.x);
}

// The objects' own sphere query (plain data between calls: every field it
// reads is set before each use, the notifier cleared).
eSphereResponseIA& objectQuery()
{
    // One query serves all the objects, so its results hold only until the next computeResponse,
    // which sets it up again twice.
    static eSphereResponseIA query;
    return query;
}

ePushableObject* asObject(eObject* self)
{
    // The cast goes through Gadget and checks no type; the handlers call it only after ruling out
    // a null self.
    return static_cast<ePushableObject*>(static_cast<Gadget*>(self));
}

ePushPhysics* asPush(eObject* self)
{
    return static_cast<ePushPhysics*>(static_cast<Gadget*>(self));
}

// The boxed answer of a bool method.
bool acceptsPushable(ePushPhysics* p, ePushableObject* o)
{
    return p && o && p->acceptPushable(o);
}
} // namespace

// ---------------------------------------------------------------------------
// ePushableObject

ePushableObject::ePushableObject()
    : cylinderR(100.0f), cylinderH(100.0f), sideLimit(15.0f), sideOffset1(0.0f), sideOffset2(0.0f), side2Chosen(false),
      _numHandles(0), canPush(true), canDrag(true), canRotate(false), canBeLinked(true), pushing(false), linked(false),
      wallResponse(false), falling(false), fallVertical(false), arrowXform(nullptr), powerUpManagers{},
      initialRot(0.0f, 0.0f, 0.0f, 1.0f), pushPhysics(nullptr), canDetachByJumping(false), _takeEndPtFromAnim(false),
      copyAnimationFromProxy(false), endPtReached(false), _autoContinue(false), endPt(0.0f), holdOfs(0.0f),
      disableMoving(false), looseVelocity(0.0f), gravity(0.0f), stable(false), prevGeo(nullptr), prevGeoPos(0.0f),
      doNotInheritParentPos(false), noGround(false), groundNormal(0.0f, 0.0f, 1.0f), radiusCollision(70.0f),
      offsetCollisionZ(120.0f)
{
}

ePushableObject::~ePushableObject() = default;

// An "enum" message lists properties, events and methods and then goes on to the base, so that
// Gadget can add its own. It is answered before the null test because it needs no instance.
int ePushableObject::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoFProp3("cylinder.r", E_OFFSETOF(ePushableObject, cylinderR), 100.0f);
            e->enumAutoFProp3("cylinder.h", E_OFFSETOF(ePushableObject, cylinderH), 100.0f);
            e->enumAutoIProp3("numHandles", E_OFFSETOF(ePushableObject, _numHandles), 0);
            e->enumAutoBProp3("canPush", E_OFFSETOF(ePushableObject, canPush), true);
            e->enumAutoBProp3("canDrag", E_OFFSETOF(ePushableObject, canDrag), true);
            e->enumAutoBProp3("canRotate", E_OFFSETOF(ePushableObject, canRotate), false);
            e->enumAutoFProp3("sideLimit", E_OFFSETOF(ePushableObject, sideLimit), 15.0f);
            e->enumAutoFProp3("sideOffset1", E_OFFSETOF(ePushableObject, sideOffset1), 0.0f);
            e->enumAutoFProp3("sideOffset2", E_OFFSETOF(ePushableObject, sideOffset2), 0.0f);
            // No member offset stands behind this property; begin asks the state for its value.
            e->enumAutoSProp3("arrowName", Property::OFFSET_QUERIED, "");
            e->enumAutoBProp3("canBeLinked", E_OFFSETOF(ePushableObject, canBeLinked), true);
            e->enumAutoBProp3("takeEndPtFromAnim", E_OFFSETOF(ePushableObject, _takeEndPtFromAnim), false);
            e->enumAutoBProp3("canDetachByJumping", E_OFFSETOF(ePushableObject, canDetachByJumping), false);
            e->enumAutoBProp3("copyAnimationFromProxy", E_OFFSETOF(ePushableObject, copyAnimationFromProxy), false);
            e->enumAutoBProp3("doNotInheritParentPos", E_OFFSETOF(ePushableObject, doNotInheritParentPos), false);
            e->enumAutoBProp3("autoContinue", E_OFFSETOF(ePushableObject, _autoContinue), false);
            e->enumAutoFProp3("holdOfs", E_OFFSETOF(ePushableObject, holdOfs), 0.0f);
            e->enumAutoFProp3("gravity", E_OFFSETOF(ePushableObject, gravity), 0.0f);
            e->enumAutoBProp3("disableMoving", E_OFFSETOF(ePushableObject, disableMoving), false);
            e->enumAutoFProp3("radiusCollision", E_OFFSETOF(ePushableObject, radiusCollision), 70.0f);
            e->enumAutoFProp3("offsetCollisionZ", E_OFFSETOF(ePushableObject, offsetCollisionZ), 120.0f);
            e->enumEvent("startPush", nullptr);
            e->enumEvent("endPush", nullptr);
            e->enumEvent("startSnd", nullptr);
            e->enumEvent("endSnd", nullptr);
            e->enumEvent("pushStarted", nullptr);
            e->enumMsg("register", nullptr);
            e->enumMsg("unregister", nullptr);
            e->enumMsg("detachMe", nullptr);
            e->enumMsg("putAtEndPt", nullptr);
            enumMethod<&ePushableObject::isWallResponse>(e, "isWallResponse", &_TypeInfo);
            enumMethod<&ePushableObject::isEndPtReached>(e, "isEndPtReached", &_TypeInfo);
            enumMethod<&ePushableObject::isFalling>(e, "isFalling", &_TypeInfo);
            enumMethod<&ePushableObject::isFallVertical>(e, "isFallVertical", &_TypeInfo);
            enumMethod<&ePushableObject::isStable>(e, "isStable", &_TypeInfo);
            enumMethod<&ePushableObject::isSide2Choosen>(e, "isSide2Choosen", &_TypeInfo);
            enumMethod<&ePushableObject::resetPrevGeo>(e, "resetPrevGeo", &_TypeInfo);
            enumMethod<&ePushableObject::scriptCheckWorldCollision>(e, "checkWorldCollision", &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    ePushableObject* o = asObject(self);
    if (msg->equals("register"))
    {
        o->registerWithManagers(true);
        return 1;
    }
    if (msg->equals("unregister"))
    {
        o->registerWithManagers(false);
        return 1;
    }
    // An object that is not linked ignores the request and still reports it as handled.
    if (msg->equals("detachMe"))
    {
        if (o->linked && o->pushPhysics)
            o->pushPhysics->detachPushable();
        return 1;
    }
    if (msg->equals("putAtEndPt"))
    {
        if (o->actor)
        {
            // The end point is in world space, and so is localSRP once begin has switched the
            // inheritance off.
            o->actor->localSRP.position = o->endPt;
            o->actor->dirtySphBound();
        }
        return 1;
    }
    return Gadget::handler(self, msg);
}

// Slots without a player or without a manager are null and skipped. end must call this before it
// clears the slots, or the managers would keep a pointer to the object.
void ePushableObject::registerWithManagers(bool on)
{
    for (ePowerUpManager* m : powerUpManagers)
        if (m)
        {
            if (on)
                m->registerPushable(this);
            else
                m->unregisterPushable(this);
        }
}

// Brings the object into world space, finds its arrow and the players' managers, and settles where
// its push ends. The end point is either the end of the parent's animation or, without one, the
// starting position.
void ePushableObject::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!a || !a->getALBox())
        error("Unable to create eALBox:ENTRY - no source ALBox.\nuse prop misc.sphere.r or CollisionMesh\n");
    arrowName = s ? s->getStringProp(this, "arrowName", eString()) : eString();
    arrowXform = nullptr;
    if (!arrowName.isEmpty())
    {
        eNode* n = findNodeByNameAndType(a, arrowName, &eTransform::_TypeInfo);
        if (n)
        {
            arrowXform = static_cast<eTransform*>(n);
            // Without a controller on the arrow, the rotation written by showArrow is the one that
            // stays.
            arrowXform->setSRPCtrl(nullptr);
        }
        else
            error("arrowXform '%s' not found.", arrowName.c_str());
    }
    if (eCollisionMgr* mgr = eCollisionMgr::current())
    {
        eRef<AxisListEntryRequest> request = new AxisListEntryRequest();
        request->requester = this;
        request->node = a;
        request->box = a->getALBox()->getBox();
        mgr->createAxisListEntry(request);
    }
    const int slots = theMPGame.numViewports < int(MAX_PLAYERS) ? theMPGame.numViewports : int(MAX_PLAYERS);
    for (int i = 0; i < MAX_PLAYERS; ++i)
    {
        // Players beyond the viewports in use get a null slot, which registerWithManagers passes
        // over.
        Actor* player = i < slots ? theMPGame.getPlayer(i) : nullptr;
        powerUpManagers[i] =
            player ? static_cast<ePowerUpManager*>(player->findGadget(&ePowerUpManager::_TypeInfo)) : nullptr;
    }

    eTransform* parent = a->getParentTransform();
    if (_takeEndPtFromAnim)
    {
        eCtrl<eSRP>* c = parent ? parent->getSRPCtrl() : nullptr;
        if (!c)
        {
            // Clearing the flag turns the object into an ordinary one: the end point below falls
            // back to the start position, and update and computeResponse no longer return early.
            dprintf("WARNING: %s: _takeEndPtFromAnim: no animation\n", parent ? parent->getName().c_str() : "<none>");
            _takeEndPtFromAnim = false;
        }
        else
        {
            if (!c->instanceOf(&eSRPCombineCtrl::_TypeInfo))
                error("%s: need eSRPCombineCtrl (got %s).", parent->getName().c_str(), c->getType()->name);
            eSRPCombineCtrl* combine = static_cast<eSRPCombineCtrl*>(c);
            eTransform* above = parent->getParentTransform();
            const eSRP base = above ? above->worldSRP : eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f), 1.0f);
            // The position track is read at a very late time to get its end, and the transform
            // above the parent brings it into the world. Without a position track the end is the
            // origin of that transform.
            const ePoint3 last = combine->positionCtrl ? combine->positionCtrl->getValue(1e9f) : ePoint3(0.0f);
            endPt = base * last;
            // The counted pointer keeps the controller alive while it is handed to the object and
            // taken from the parent, whose reference may be the last.
            eRef<eCtrl<eSRP>> keep = c;
            if (copyAnimationFromProxy)
                a->setSRPCtrl(keep.get());
            parent->setSRPCtrl(nullptr);
        }
    }
    // The parent's transform is folded into the object's own before the inheritance goes off;
    // otherwise the object would jump to its parent-relative coordinates. From here on local and
    // world transforms are written together.
    eSRP world = a->initialSRP;
    if (parent)
        eSRP::concat(world, parent->worldSRP, a->initialSRP);
    a->setInitialSRP(world);
    a->localSRP = a->worldSRP = world;
    a->enableSRPInheritance(false);
    initialRot = world.rotation;
    if (!_takeEndPtFromAnim)
        endPt = world.position;
    ePoint3 p = world.position;
    computeResponse(p, nullptr, 0.0f, ePoint3(0.0f));
    a->setInitialPos(p);
    a->localSRP.position = a->worldSRP.position = p;
    if (a->getALBox())
        a->getALBox()->setPos(p);
}

// The detachment comes first, while both sides still know each other and the events can be sent.
// detachPushable clears pushPhysics, which is why it is tested again before the back reference is
// dropped.
void ePushableObject::end(Actor* a, State* s)
{
    if (linked && pushPhysics)
        pushPhysics->detachPushable();
    if (pushPhysics && pushPhysics->pushable.get() == this)
        pushPhysics->pushable = nullptr;
    pushPhysics = nullptr;
    registerWithManagers(false);
    for (ePowerUpManager*& m : powerUpManagers)
        m = nullptr;
    prevGeo = nullptr;
    arrowXform = nullptr;
    Gadget::end(a, s);
}

// Drops the link silently: unlike unlinkedFromPhysics this sends neither "endSnd" nor "endPush".
// Forgetting prevGeo makes the next update record the ground's position afresh instead of adding
// an old difference.
void ePushableObject::restart()
{
    Gadget::restart();
    linked = pushing = wallResponse = endPtReached = fallVertical = falling = noGround = false;
    pushPhysics = nullptr;
    looseVelocity = ePoint3(0.0f);
    prevGeo = nullptr;
    showArrow(false, 0.0f);
}

// The yaw is relative to the object, as a half-angle quaternion about z: a yaw of pi gives (0, 0,
// 1, 0). Hiding the arrow leaves its last rotation.
void ePushableObject::showArrow(bool on, float yaw)
{
    if (!arrowXform)
        return;
    arrowXform->setVisible(on);
    if (on)
    {
        arrowXform->localSRP.rotation = eQuat(0.0f, 0.0f, std::sin(0.5f * yaw), std::cos(0.5f * yaw));
        arrowXform->dirtySphBound();
    }
}

// Moves the object under its own momentum: slide and friction on ground, gravity and drag in the
// air. An object at rest that nobody pushes only rides along with the ground it stands on, and one
// driven by an animation is left out altogether.
void ePushableObject::update(eAnimate*)
{
    if (!actor || _takeEndPtFromAnim)
        return;
    if (looseVelocity.norm() == 0.0f && !pushing)
    {
        updatePosFromLinkedObject();
        return;
    }
    const ePoint3 pos = actor->worldSRP.position;
    eVerticalTrace trace;
    trace.setPtFromToRef(pos, -60.0f, 1128.0f, 50.0f);
    if (eALBox* box = actor->getALBox())
        trace.iterateColliders(box);
    eGeometry* ground = trace.floorSurface == -1 ? nullptr : trace.floorGeometry;
    if (!ground)
    {
        // Missing ground counts as a wall response as well, which stops the hero from walking
        // round the object in padResponse.
        noGround = wallResponse = true;
        groundNormal = ePoint3(0.0f);
    }
    else
    {
        noGround = false;
        groundNormal = trace.floorNormal.z < 0.0f ? -trace.floorNormal : trace.floorNormal;
    }
    // With no gravity and ground underneath there is nothing to integrate, and the object only
    // follows its ground. Without ground the block runs even at zero gravity.
    if (!(gravity == 0.0f && ground))
    {
        const float ds = eScene::current() ? eScene::current()->anim.getDelta() : 0.0f;
        const ePoint3 g(0.0f, 0.0f, -gravity);
        const ePoint3 n = groundNormal;
        ePoint3 v = looseVelocity;
        ePoint3 slide(0.0f), friction(0.0f);
        if (ground)
        {
            // On the ground the velocity is first laid into the plane. The slide is gravity's
            // direction along the plane scaled by its normal part: nothing on level ground, half
            // of gravity at 45 degrees. Friction grows with speed, 2 at a speed of 40.
            v -= n * (v % n);
            const ePoint3 gDir = unitOf(g);
            slide = (gDir - n * (gDir % n)) * std::fabs(g % n);
            friction = unitOf(v) * -(1.0f + 0.025f * v.length());
            // Nearly level ground brakes the object on each update, ten times as hard after a drop
            // through the air (0.9 against 0.99).
            if (std::fabs(n.z) > 0.9f)
            {
                const float damp = fallVertical ? 0.9f : 0.99f;
                v.x *= damp;
                v.y *= damp;
            }
        }
        else
            fallVertical = true;
        // Ground that is almost a wall gives no support, so it is treated like open air. The drag
        // grows with the square of each velocity component and takes its sign from the motion, so
        // subtracting it slows the object.
        if (!ground || std::fabs(n.z) < 0.1f)
        {
            const ePoint3 u = unitOf(v);
            const ePoint3 drag(0.002f * v.x * v.x * u.x, 0.002f * v.y * v.y * u.y, 0.002f * v.z * v.z * u.z);
            v += (g - drag) * ds;
        }
        else
        {
            const ePoint3 before = v;
            v += (slide + friction) * ds;
            // A velocity that turned against its former direction within one update means the
            // braking overshot, so the object stops instead of sliding back.
            if ((v % before) < 0.0f)
                v = ePoint3(0.0f);
        }
        // The fall ends once the object is on nearly level ground and slower than 1 horizontally.
        if (ground && std::fabs(n.z) > 0.9f && length2D(v) < 1.0f)
            falling = false;
        looseVelocity = v;
        ePoint3 next = pos + v * ds;
        computeResponse(next, nullptr, ds, v);
        setPosRot(next, actor->localSRP.rotation);
    }
    if (ground)
    {
        // On new ground only the reference position is stored; the object is carried from the next
        // update on, when a difference can be measured.
        if (ground != prevGeo)
        {
            prevGeo = ground;
            eTransform* t = ground->getParentTransform();
            prevGeoPos = t ? t->worldSRP.position : ePoint3(0.0f);
        }
        else
            updatePosFromLinkedObject();
    }
}

// Adds the ground's translation since the last call: a platform going from x 10 to 13 takes the
// object 3 along. Its rotation is not followed. The reference is renewed even when nothing moved,
// so no movement is counted twice.
void ePushableObject::updatePosFromLinkedObject()
{
    if (!prevGeo || !actor)
        return;
    eTransform* t = prevGeo->getParentTransform();
    const ePoint3 now = t ? t->worldSRP.position : ePoint3(0.0f);
    const ePoint3 moved = now - prevGeoPos;
    prevGeoPos = now;
    if (moved.norm() > 0.0f)
        setPosRot(actor->localSRP.position + moved, actor->localSRP.rotation);
}

// Called for the contacts of the first sphere pass in computeResponse. A surface steeper than
// about 63 degrees and more than 50 away along its plane distance is a wall; an almost vertical
// one met while pushing also starts a fall.
void ePushableObject::processResponseItem(eResponseItem* item)
{
    if (noGround)
        wallResponse = true;
    if (item->plane.n.z < 0.45f && std::fabs(item->dist) > 50.0f)
    {
        wallResponse = true;
        if (item->plane.n.z < 0.1f && pushing)
            falling = true;
    }
}

// Two passes over the same query: the first feeds processResponseItem, which sets the flags, the
// second yields the push R. pos is corrected in place with a limit on its length, while the
// returned R is not limited; the caller uses it for the tilt.
ePoint3 ePushableObject::computeResponse(ePoint3& pos, Actor* ignored, float dt, const ePoint3& velocity)
{
    if (_takeEndPtFromAnim || !actor)
        return ePoint3(0.0f);
    const ePoint3 start = pos;
    eALBox* box = actor->getALBox();
    wallResponse = false;
    {
        eSphereResponseIA& q = objectQuery();
        q.initialize(cylinderR, pos + ePoint3(0.0f, 0.0f, cylinderR));
        q.setNotifier(nullptr);
        q.setResponseItemProcessor(this);
        q.setNoCollideMask(0xA0);
        q._materials.setIfCheckMaterial(int(kGiraffeWater), false);
        q.ignoreNode = ignored;
        if (box)
            q.iterateColliders(box);
        q.setResponseItemProcessor(nullptr);
        q.ignoreNode = nullptr;
    }
    eSphereResponseIA& q = objectQuery();
    // The second sphere sits one radius lower, and both branches at the end add the radius back to
    // pos.
    pos.z -= cylinderR;
    q.initialize(cylinderR, pos);
    q.setNotifier(nullptr);
    q.setNoCollideMask(0xA0);
    q._materials.setIfCheckMaterial(int(kGiraffeWater), false);
    q.ignoreNode = ignored;
    if (box)
        q.iterateColliders(box);
    q.computeResponse();
    q.ignoreNode = nullptr;
    ePoint3 R = q.getResponse();
    // On level ground only the vertical push counts, so walls do not shove the object aside;
    // acceptsPushMove refuses such moves instead.
    if (groundNormal.z > 0.999f && !falling)
        R = ePoint3(0.0f, 0.0f, R.z);
    // A sideways push that goes along with the motion means the object is tipping over a slope. It
    // starts to fall and takes the push velocity as its loose velocity, so update can carry the
    // motion on.
    if ((unitOf(R) % unitOf(velocity)) > 0.0f && length2D(R) > 0.5f && !falling && unitOf(R).z < 0.72f)
    {
        falling = true;
        looseVelocity = velocity;
    }
    if (R.norm() > 1e-6f)
    {
        pos += R;
        pos.z += cylinderR;
        R.z += cylinderR;
        // The correction may not exceed the velocity, taken as at least 3, times dt. At a speed of
        // 2 and a dt of 1, a correction of 8 is cut to 3, which spreads a deep overlap over
        // several steps. Without ground a downward correction is dropped.
        const float limit = std::max(velocity.length(), 3.0f) * dt;
        const ePoint3 moved = pos - start;
        if (moved.length() > limit)
        {
            const ePoint3 limited = unitOf(moved) * limit;
            if (noGround && limited.z < 0.0f)
                pos = start;
            else
                pos = start + limited;
        }
    }
    else
        pos.z += cylinderR;
    return R;
}

bool ePushableObject::checkWorldCollision(ePoint3 pos, ePoint3 delta, Actor* ignored)
{
    if (_takeEndPtFromAnim || !actor)
        return false;
    // The cylinder is raised by 120 and half its height, 170 for the default height of 100, so low
    // steps and the ground itself do not block the push.
    eCylinderIsectAction c(cylinderR, cylinderH, pos + delta + ePoint3(0.0f, 0.0f, 120.0f + cylinderH * 0.5f));
    c.setNoCollideMask(0xA0);
    c.ignoreNode = ignored;
    if (eALBox* box = actor->getALBox())
        c.iterateColliders(box);
    return c.isCollision();
}

// The scripts' own test uses a sphere with its own radius, height and mask, and the actor as
// notifier. It leaves the shared query and the object's flags untouched.
bool ePushableObject::scriptCheckWorldCollision()
{
    if (!actor)
        return false;
    eSphereIsectAction s(radiusCollision, actor->worldSRP.position + ePoint3(0.0f, 0.0f, offsetCollisionZ));
    s.setNotifier(actor);
    s.setNoCollideMask(0xE0);
    if (eALBox* box = actor->getALBox())
        s.iterateColliders(box);
    return s.isCollision();
}

float ePushableObject::getDistFromInitialPosTo(const ePoint3& p)
{
    return actor ? (p - actor->getInitialPos()).length() : 0.0f;
}

float ePushableObject::getDistFromInitialPosToEndPt()
{
    return getDistFromInitialPosTo(endPt);
}

// Local and world transforms are written together because the object inherits none. The box is
// moved at once, so collision queries later in the same step find the object at its new place.
void ePushableObject::setPosRot(const ePoint3& pos, const eQuat& rot)
{
    if (!actor)
        return;
    actor->localSRP.position = actor->worldSRP.position = pos;
    actor->localSRP.rotation = actor->worldSRP.rotation = rot;
    actor->dirtySphBound();
    if (eALBox* box = actor->getALBox())
        box->setPos(pos);
}

// Sends its event only when the state changes, so padResponse can call it at each step without
// restarting the sound.
void ePushableObject::setPushing(bool on)
{
    if (on == pushing)
        return;
    pushing = on;
    if (actor)
        sendv(actor, on ? "startSnd" : "endSnd");
}

void ePushableObject::linkedToPhysics(ePushPhysics* p)
{
    if (linked)
        return;
    // "startPush" goes out before linked is set and the flags are cleared; a second "link" on a
    // linked object sends nothing.
    if (actor)
        sendv(actor, "startPush");
    linked = true;
    wallResponse = stable = falling = fallVertical = noGround = false;
    looseVelocity = ePoint3(0.0f);
    pushPhysics = p;
}

void ePushableObject::unlinkedFromPhysics()
{
    // linked goes false before the events, so a "detachMe" sent in answer to them does nothing.
    linked = false;
    setPushing(false);
    if (actor)
        sendv(actor, "endPush");
    showArrow(false, 0.0f);
}

bool ePushableObject::checkHeroAlignment(Actor* hero, ePushPhysics* p)
{
    if (!canBeLinked || !hero || !actor || !p)
        return false;
    dprintf("checkHeroAlignment\n");
    // The velocity is compared with the direction to the object. A standing hero has a zero
    // direction, the product is 0, and the hold is refused.
    const ePoint3 toObject = actor->worldSRP.position - hero->localSRP.position;
    const ePoint3 d = unitOf(toObject);
    const ePoint3 v = unitOf(ePoint3(hero->velocity[0], hero->velocity[1], hero->velocity[2]));
    if (!((v % d) > 0.0f))
        return false; // only a hero walking into the object takes hold
    const ePoint3 contact = actor->worldSRP.position - ePoint3(d.x, d.y, 0.0f) * cylinderR;
    p->setRotationAndContactPt(yawQuatOf(-toObject), contact);
    return true;
}

// ---------------------------------------------------------------------------
// ePushPhysics

ePushPhysics::ePushPhysics()
    : pushable(nullptr), detachRequested(false), goalRot(0.0f, 0.0f, 0.0f, 1.0f), _woffset(0.0f), holdDist(0.0f),
      orbitAngle(0.0f), _lPushingDir(0.0f, -1.0f, 0.0f), alignPos(0.0f), holdOfs(60.0f), _wVelocity(0.0f),
      angularVel(0.0f), correctionOffset(0.0f), correctionStartRot(0.0f, 0.0f, 0.0f, 1.0f), correctionDone(0.0f),
      correctionTimer(0.0f), correctionTime(0.0f), interpRot(false), responseOffset(0.0f), pushStartedSent(false),
      stickYaw(0.0f), stickWasActive(false), yawWrapped(false), groundNormal(0.0f, 0.0f, 1.0f), manager(nullptr)
{
}

ePushPhysics::~ePushPhysics() = default;

int ePushPhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumEvent("pushableObjectDetached", nullptr);
            e->enumMsg("link", nullptr);
            e->enumMsg("detachFromObject", nullptr);
            e->enumAutoFProp3("holdOfs", E_OFFSETOF(ePushPhysics, holdOfs), 60.0f);
            e->enumAutoFProp3("correctionTime", E_OFFSETOF(ePushPhysics, correctionTime), 0.0f);
            e->enumAutoBProp3("interpRot", E_OFFSETOF(ePushPhysics, interpRot), false);
            enumMethod<&ePushPhysics::getLocalAngularVel>(e, "getLocalAngularVel", &_TypeInfo);
            enumMethod<&ePushPhysics::getLocalLinearVel>(e, "getLocalLinearVel", &_TypeInfo);
            enumMethod<&ePushPhysics::canDetachByJumping>(e, "canDetachByJumping", &_TypeInfo);
        }
        return eWalkingPhysics::handler(self, msg);
    }
    if (!self)
        return eWalkingPhysics::handler(self, msg);
    ePushPhysics* p = asPush(self);
    // "link" takes the object that acceptPushable stored earlier, and still goes on to the base
    // class afterwards.
    if (msg->equals("link"))
    {
        if (p->pushable)
            p->pushable->linkedToPhysics(p);
        return eWalkingPhysics::handler(self, msg);
    }
    if (msg->equals("detachFromObject"))
    {
        p->detachPushable();
        return 1;
    }
    return eWalkingPhysics::handler(self, msg);
}

// The manager is told about this gadget here, and end withdraws it only if the manager still
// points to this one, so a successor is not cut off.
void ePushPhysics::begin(Actor* a, State* s)
{
    eWalkingPhysics::begin(a, s);
    manager = a ? static_cast<ePowerUpManager*>(a->findGadget(&ePowerUpManager::_TypeInfo)) : nullptr;
    if (!manager)
        error("need ePowerUpManager...");
    manager->setPushPhysics(this);
}

void ePushPhysics::end(Actor* a, State* s)
{
    if (pushable && pushable->linked)
        detachPushable();
    pushable = nullptr;
    // The manager may have ended first: it is looked up again, not trusted.
    ePowerUpManager* m = a ? static_cast<ePowerUpManager*>(a->findGadget(&ePowerUpManager::_TypeInfo)) : nullptr;
    if (m && m->pushPhysics == this)
        m->setPushPhysics(nullptr);
    manager = nullptr;
    eWalkingPhysics::end(a, s);
}

void ePushPhysics::enter(State* s)
{
    eWalkingPhysics::enter(s);
    // A request left from before the state was entered must not release a new object.
    detachRequested = false;
}

void ePushPhysics::restart()
{
    eWalkingPhysics::restart();
    pushable = nullptr;
    detachRequested = pushStartedSent = stickWasActive = yawWrapped = false;
    stickYaw = 0.0f;
}

void ePushPhysics::collisionResponse()
{
    eNode* before = query.ignoreNode;
    if (pushable && pushable->linked)
        query.ignoreNode = pushable->actor;
    ePhysics::collisionResponse();
    query.ignoreNode = before;
}

// padResponse goes on using the object after a request, so the release waits until here, where
// nothing more in the push step reads it.
void ePushPhysics::sendEvents()
{
    eWalkingPhysics::sendEvents();
    if (detachRequested)
        detachPushable();
}

// pushable is set before the tests because they read it. A refused object stays there unlinked,
// and padResponse then walks as usual. checkHeroAlignment fills alignPos, so the offset to the
// hold point can be taken only after it.
bool ePushPhysics::acceptPushable(Gadget* object)
{
    if (!object || !object->instanceOf(&ePushableObject::_TypeInfo) || !actor)
        return false;
    pushable = static_cast<ePushableObject*>(object);
    if (!canPushObject(0.5f) || !pushable->checkHeroAlignment(actor, this))
        return false;
    correctionOffset = alignPos - actor->localSRP.position;
    correctionOffset.z = 0.0f;
    correctionStartRot = actor->localSRP.rotation;
    // A timer of 0 makes padResponse start with the walk onto the hold point.
    correctionTimer = 0.0f;
    correctionDone = ePoint3(0.0f);
    _wVelocity = ePoint3(0.0f);
    return true;
}

bool ePushPhysics::canPushObject(float cosLimit)
{
    if (!pushable || !pushable->actor || !actor)
        return false;
    const ePoint3 d = pushable->actor->worldSRP.position - actor->worldSRP.position;
    const ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    // The difference of two angles can wrap: 175 and -175 degrees give 350, which is really 10.
    // Hence differences from 330 up pass like those up to 30.
    const float off = std::fabs(std::atan2(f.y, f.x) * kDegrees - std::atan2(d.y, d.x) * kDegrees);
    if (off > 30.0f && off < 330.0f)
        return false;
    if (std::fabs(d.z) > 50.0f)
        return false;
    const int n = pushable->_numHandles;
    if (n <= 0)
    {
        pushable->side2Chosen = false;
        _lPushingDir = ePoint3(0.0f, -1.0f, 0.0f);
        return true;
    }
    // Handles 1 and 2 lie on the object's y axis, 3 and 4 on its x axis. The y axis is tried
    // first, and the first match wins.
    return checkAxis(1, n >= 1, n >= 2, cosLimit) || checkAxis(0, n >= 3, n >= 4, cosLimit);
}

// Tests one axis for facing and for the sideways place of the hero. sideA takes a hero facing
// against the axis, sideB one facing along it; the limit of 0.5 passed by acceptPushable allows 60
// degrees either way. _lPushingDir and goalRot are written before the sideways test, so they
// change even if that fails.
bool ePushPhysics::checkAxis(int axis, bool sideA, bool sideB, float cosLimit)
{
    if (!sideA && !sideB)
        return false;
    const eQuat r = pushable->actor->worldSRP.rotation;
    const ePoint3 local = axis == 0 ? ePoint3(1.0f, 0.0f, 0.0f) : ePoint3(0.0f, 1.0f, 0.0f);
    const ePoint3 a = r * local;
    const ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    const float k = a % f;
    if (!((sideB && k > cosLimit) || (sideA && -k > cosLimit)))
        return false;
    _lPushingDir = k > 0.0f ? local : -local;
    goalRot = yawQuatOf(k > 0.0f ? -a : a);
    const ePoint3 side = axis == 0 ? ePoint3(0.0f, 1.0f, 0.0f) : ePoint3(1.0f, 0.0f, 0.0f);
    // The sideways distance picks the grip: with offsets of -40 and 40 and a limit of 15, a hero
    // at 30 misses the first by 70 and takes the second.
    const float l = (actor->worldSRP.position - pushable->actor->worldSRP.position) % (r * side);
    if (std::fabs(l - pushable->sideOffset1) <= pushable->sideLimit)
        pushable->side2Chosen = false;
    else if (std::fabs(l - pushable->sideOffset2) <= pushable->sideLimit)
        pushable->side2Chosen = true;
    else
        return false;
    return true;
}

// Derives the whole grip from the goal rotation. With handles that is the object's own rotation,
// replacing the one checkAxis chose, so w is the push axis in the world; without them w is the way
// to the object. The contact point passed in is not used.
void ePushPhysics::setRotationAndContactPt(const eQuat& rot, const ePoint3&)
{
    if (!pushable || !pushable->actor || !actor)
        return;
    goalRot = pushable->_numHandles > 0 ? pushable->actor->worldSRP.rotation : rot;
    const ePoint3 w = goalRot * _lPushingDir;
    const ePoint3 s = rotateZ(w, 0.5f * E_PI);
    // With the defaults the hero holds the object at 100 + 60 + 0 = 160 from its centre.
    holdDist = pushable->cylinderR + holdOfs + pushable->holdOfs;
    const float lateral = pushable->side2Chosen ? pushable->sideOffset2 : pushable->sideOffset1;
    _woffset = w * holdDist + s * lateral;
    alignPos = pushable->actor->worldSRP.position - _woffset;
    // With no sideways offset, -_woffset equals holdDist times (sin, cos) of this angle;
    // walkRoundObject rebuilds the offset from it in the same form.
    orbitAngle = 0.5f * E_PI - computeAngleX1Y0(-_woffset);
    // The object keeps its own height: _woffset is level, and the height difference travels in
    // responseOffset.z.
    responseOffset = ePoint3(0.0f, 0.0f, pushable->actor->worldSRP.position.z - actor->worldSRP.position.z);
    pushStartedSent = false;
}

// Both sides let go of each other before "pushableObjectDetached" goes out, so its receivers find
// the hero free. A second call finds no object and does nothing.
void ePushPhysics::detachPushable()
{
    if (!pushable)
        return;
    query.ignoreNode = nullptr;
    pushable->unlinkedFromPhysics();
    pushable->pushPhysics = nullptr;
    pushable = nullptr;
    detachRequested = stickWasActive = yawWrapped = false;
    if (actor)
        sendv(actor, "pushableObjectDetached");
}

// Smooths the stick heading by a sixteenth of the difference per unit of ds; the first sample
// after an idle stick is taken as it is. Near the half turn the angle is unwrapped: from 3.0 to
// -3.0 the target becomes 3.28, so the heading goes on to about 3.02 instead of swinging back
// through 0.
float ePushPhysics::filterStickYaw(float y, bool active, float ds)
{
    const float p = stickYaw;
    float result;
    const bool opposite = (y < 0.0f) != (p < 0.0f);
    if (opposite && std::fabs(y) > 0.5f * E_PI && std::fabs(p) > 0.5f * E_PI)
    {
        yawWrapped = true;
        if (stickWasActive)
        {
            const float moved = y < 0.0f ? y + 2.0f * E_PI : y - 2.0f * E_PI;
            result = p + (moved - p) * 0.0625f * ds;
        }
        else
            result = y;
    }
    else if (!stickWasActive)
        result = y;
    else
    {
        float q = p;
        // An unwrapped heading may lie beyond pi. When the stick leaves that region, the old value
        // is brought back by a full turn so that the blend takes the short way.
        if (yawWrapped && (q < 0.0f) != (y < 0.0f))
            q = q < 0.0f ? q + 2.0f * E_PI : q - 2.0f * E_PI;
        yawWrapped = false;
        result = q + (y - q) * 0.0625f * ds;
    }
    (void)active;
    stickYaw = result;
    return result;
}

// Runs one step of a held object: ground, walk onto the hold point, stick, turning, forces, world
// response, and then either both hero and object move or neither does. Without a linked object it
// is the ordinary walk.
ePoint3 ePushPhysics::padResponse()
{
    ePushableObject* o = pushable.get();
    if (!o || !o->linked || !o->actor)
        return eWalkingPhysics::padResponse();
    const float ds = sceneStep();
    const float dt = step();
    Actor* obj = o->actor;

    groundUnderObject(obj);
    angularVel = 0.0f;
    // With a correctionTime of 0 the test still holds once, and that one step takes the hero all
    // the way to the hold point.
    if (correctionTimer <= correctionTime)
        return walkOntoHoldPoint(ds);

    // The stick and its filtered heading.
    newSRP.rotation = startSRP.rotation;
    ePoint3 stickDir;
    float len;
    eQuat so;
    readPushStick(stickDir, len, so);
    const bool active = len > 0.0f;
    const float heading = filterStickYaw(computeYaw(so), active, ds);

    if (o->_autoContinue && startAutoContinuedPush(o, active, stickDir, len))
    {
        newSRP.position = startSRP.position;
        setActorVelocity(ePoint3(0.0f));
        return ePoint3(0.0f);
    }

    // The strength is worked out after startAutoContinuedPush, which may have raised len to 1.
    const float s = 1.5f * len;
    ePoint3 orbit(0.0f);
    if (o->canRotate && !o->wallResponse && active)
        orbit = walkRoundObject(heading, ds);
    // Stored only after filterStickYaw has used the value of the previous step.
    stickWasActive = active;

    applyPushForce(o, stickDir, s, active, ds);
    if (o->_numHandles > 0)
        keepToHandleAxis(o);
    applyPushFriction(ds);
    if (egetKeyToggleCount(0x5C) % 13 == 2)
        plotPush();

    // The step and the animation's pace.
    ePoint3 d = orbit + _wVelocity * ds;
    // The turning counts as speed, in degrees and doubled, so that the legs move while circling
    // too. Standing gives a rate of 0.5, a speed of 5 gives 1.0, and turning at the full 2 degrees
    // gives 0.9.
    const float turn = 2.0f * angularVel * kDegrees;
    actor->anim.setRate(0.5f + 0.1f * std::sqrt(_wVelocity.norm() + turn * turn), 0.0f);

    o->showArrow(active, heading - computeYaw(obj->worldSRP.rotation));
    if (o->_takeEndPtFromAnim)
        stopAtAnimationEndPoint(o, d);

    // Hero and object targets, and the world's response.
    const ePoint3 heroTarget = startSRP.position + d;
    const ePoint3 objectTarget = heroTarget + _woffset;
    const bool moving = d.length() > 0.0f;
    // The sideways correction is found anew at each step, while the height is carried over from
    // the last one, so the object follows the ground under it.
    responseOffset.x = responseOffset.y = 0.0f;
    Actor* other = nullptr;
    // In a game for two the other player is left out of the object's collision, so that player
    // does not block or shift it.
    if (theMPGame.numViewports >= 2)
        other = theMPGame.getPlayer(0) != actor ? theMPGame.getPlayer(0) : theMPGame.getPlayer(1);
    ePoint3 corrected = objectTarget + responseOffset;
    const ePoint3 R = o->computeResponse(corrected, other, ds, _wVelocity);
    responseOffset = corrected - objectTarget;
    const eQuat objRot = tiltTowardResponse(o, R);

    if (!acceptsPushMove(o, objectTarget, d))
    {
        dprintf(" reject end\n");
        newSRP.position = startSRP.position;
        setActorVelocity(ePoint3(0.0f));
        o->setPushing(false);
        return ePoint3(0.0f);
    }
    newSRP.position = heroTarget;
    setActorVelocity(dt > 0.0f ? d / dt : ePoint3(0.0f));
    // At the end of an animated push the object is put exactly on the end point, so rounding along
    // the way leaves no gap.
    if (o->endPtReached && o->_takeEndPtFromAnim)
        o->setPosRot(o->endPt, obj->localSRP.rotation);
    else
        o->setPosRot(objectTarget + responseOffset, objRot);
    o->setPushing(moving);
    return d;
}

// The ground under the object (straight up where there is none).
void ePushPhysics::groundUnderObject(Actor* obj)
{
    int ct, gt;
    ePoint3 cp, cn, gp, gn;
    history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, obj->worldSRP.position, nullptr, nullptr);
    groundNormal = gt == eHistory::TYPE_NONE ? ePoint3(0.0f, 0.0f, 1.0f) : (gn.z < 0.0f ? -gn : gn);
}

// The walk onto the hold point after linking: eased offset and rotation.
ePoint3 ePushPhysics::walkOntoHoldPoint(float ds)
{
    // The timer advances before the share is taken, so the last step reaches a share of exactly 1
    // and leaves no remainder of the offset.
    correctionTimer += ds;
    const float k = correctionTimer < correctionTime ? ease(correctionTimer / correctionTime, 0.0f, 1.0f) : 1.0f;
    if (interpRot)
    {
        eQuat r;
        r.slerp(correctionStartRot, goalRot, k);
        newSRP.rotation = r;
    }
    else
        newSRP.rotation = goalRot;
    const ePoint3 applied = correctionOffset * k;
    // Only the growth of the eased offset is applied, because the hero already stands where the
    // last step left him. With an offset of 40, going from a share of 0.25 to 0.5 moves him 10.
    const ePoint3 d = applied - correctionDone;
    correctionDone = applied;
    newSRP.position = startSRP.position + d;
    setActorVelocity(ds > 0.0f ? d / ds : ePoint3(0.0f));
    return d;
}

// The stick's direction in the world, its length (full unless analog) and
// its orientation.
void ePushPhysics::readPushStick(ePoint3& stickDir, float& len, eQuat& so)
{
    ePoint3 stick = pad->getLeftStick();
    len = pad->getLeftLength();
    // With useAnalog off, the slightest tilt counts as a full push; a stick at rest keeps its
    // length of 0 and stays inactive.
    if (!useAnalog && len > 0.0f)
    {
        stick = unitOf(stick);
        len = 1.0f;
    }
    so = pad->getOrientation(stick);
    const float sn = std::sqrt(so.norm());
    if (sn > 0.0f)
        so = so / sn;
    stickDir = so * ePoint3(0.0f, -1.0f, 0.0f);
}

// A push that carries on by itself: the first stick push along the pushing
// direction sends "pushStarted" (true when that message took the step);
// from then on the push runs at full strength along that direction.
bool ePushPhysics::startAutoContinuedPush(ePushableObject* o, bool active, ePoint3& stickDir, float& len)
{
    Actor* obj = o->actor;
    if (o->_numHandles == 0)
    {
        dprintf("WARNING: canPushInAnyDirection(): _numHandles=0 && _autoContinue=true: NOT SUPPORTED. TODO: "
                "_lPushingDir = ???? _woffset.normalize() or sth like this.\n");
        // For a unit quaternion the conjugate is the inverse; it brings the way to the object into
        // the object's own space, where _lPushingDir is kept.
        const eQuat inv(-obj->worldSRP.rotation.x, -obj->worldSRP.rotation.y, -obj->worldSRP.rotation.z,
                        obj->worldSRP.rotation.w);
        _lPushingDir = inv * unitOf(_woffset);
    }
    const ePoint3 pushDir = obj->worldSRP.rotation * _lPushingDir;
    // Sent once per grip, since setRotationAndContactPt clears the flag. A result of -1 is taken
    // as no answer, and the push then goes on in the same step.
    if (!pushStartedSent && active && !o->disableMoving && (stickDir % pushDir) > 0.0f)
    {
        pushStartedSent = true;
        if (o->sendv(obj, "pushStarted") != -1)
            return true;
    }
    if (pushStartedSent)
    {
        stickDir = pushDir;
        len = 1.0f;
    }
    return false;
}

// The walk round a rotatable object toward the stick's heading, at most 2
// degrees a frame; returns the hero's move.
ePoint3 ePushPhysics::walkRoundObject(float heading, float ds)
{
    const float limit = 0.034906585f * ds;
    // The normalised difference makes the hero take the shorter way round. Standing 90 degrees off
    // a steady heading, he closes it in 45 frames of 2 degrees.
    float a = normalizeAngle(heading - orbitAngle);
    a = a < -limit ? -limit : (a > limit ? limit : a);
    angularVel = ds > 0.0f ? a / ds : 0.0f;
    orbitAngle = normalizeAngle(orbitAngle + a);
    const ePoint3 next(-holdDist * std::sin(orbitAngle), -holdDist * std::cos(orbitAngle), _woffset.z);
    // The hero moves by the old offset less the new one, so his new position plus the new offset
    // is the same object position as before: circling alone does not shift the object.
    const ePoint3 orbit = _woffset - next;
    _woffset = next;
    newSRP.rotation = yawQuatOf(-next);
    return orbit;
}

// The force on the object: the stick's push and the slope's pull; a
// rotatable object is pushed only toward it, and pulling away lets go.
void ePushPhysics::applyPushForce(ePushableObject* o, const ePoint3& stickDir, float s, bool active, float ds)
{
    const ePoint3 n = groundNormal;
    const ePoint3 down(0.0f, 0.0f, -1.0f);
    // The slope's pull along the ground is zero on level ground, where the normal points straight
    // up.
    const ePoint3 slope = (down - n * (down % n)) * n.z;
    const ePoint3 t = unitOf(cross(cross(n, _wVelocity), n));
    // Only the height of the motion's direction along the ground is used, so the stick's push
    // follows the slope up or down.
    const ePoint3 u(stickDir.x, stickDir.y, t.z);
    ePoint3 force(0.0f);
    if (!o->canRotate)
        force = u * (active ? s : 0.0f) + slope;
    else if (active)
    {
        // k compares the stick with the way to the object. Above 0 it scales the push, below -0.9,
        // within about 26 degrees of straight back, it asks to let go, and in between it gives no
        // force.
        const float k = stickDir % unitOf(_woffset);
        if (k > 0.0f)
            force = u * (k * s) + slope;
        else if (k < -0.9f)
            detachRequested = true;
    }
    _wVelocity += force * ds;
}

// An object with handles moves along the handle axis only, and only the
// ways it allows.
void ePushPhysics::keepToHandleAxis(ePushableObject* o)
{
    const ePoint3 axis = o->actor->worldSRP.rotation * _lPushingDir;
    // c is positive for pushing and negative for dragging, and the sideways part is lost: along
    // (0, -1, 0) a velocity of (2, -3, 0) becomes (0, -3, 0). Values under 0.1 are dropped first,
    // so a slight drift does not count as a refused direction.
    float c = _wVelocity % axis;
    if (std::fabs(c) < 0.1f)
        c = 0.0f;
    if ((c < 0.0f && !o->canDrag) || (c > 0.0f && !o->canPush))
    {
        detachRequested = true;
        c = 0.0f;
    }
    // This follows the direction test, so even an object that may not move can be let go by
    // pulling or pushing the refused way.
    if (o->disableMoving)
        c = 0.0f;
    _wVelocity = axis * c;
}

// Friction, which stops the object but never turns it round.
void ePushPhysics::applyPushFriction(float ds)
{
    if (_wVelocity.norm() > 0.0f)
    {
        const ePoint3 before = _wVelocity;
        // Friction is at least 1, and a full stick pushes with 1.5, so on level ground the speed
        // evens out near 10, where 1 + 0.05 * 10 is 1.5. A half-tilted analog stick gives 0.75 and
        // cannot start the object there.
        const ePoint3 F = unitOf(_wVelocity) * -(1.0f + 0.05f * _wVelocity.length());
        _wVelocity += F * ds;
        if ((_wVelocity % before) < 0.0f)
        {
            _wVelocity = ePoint3(0.0f);
            if (!_FrictionReported)
            {
                _FrictionReported = true;
                dprintf("ONCE: PushPhysics: wFrictionForce integration - velocity sign changed.\n");
            }
        }
    }
    // norm is the squared length, so this stops speeds below 0.1.
    if (_wVelocity.norm() < 0.01f)
        _wVelocity = ePoint3(0.0f);
}

// The debug plots of the push.
void ePushPhysics::plotPush() const
{
    g_application.userYName = "5.f * length2D(_wVelocity) + 30.f";
    g_application.userYData = 5.0f * length2D(_wVelocity) + 30.0f;
    g_application.userBName = "80.f - 20.f * (_wVelocity.norm() == 0.f)";
    g_application.userBData = 80.0f - 20.0f * (_wVelocity.norm() == 0.0f ? 1.0f : 0.0f);
    g_application.userGName = "50.f * animRate";
    g_application.userGData = 50.0f * animRate;
}

// An object running along its animation stops at its end point.
void ePushPhysics::stopAtAnimationEndPoint(ePushableObject* o, ePoint3& d)
{
    const ePoint3 next = startSRP.position + _woffset;
    const float remaining = o->getDistFromInitialPosToEndPt() - o->getDistFromInitialPosTo(next);
    // With 300 to the end point in all and the object at 296, a step of 6 is cut to 4, and
    // padResponse then snaps the object to the end point.
    if (remaining > 0.0f && d.length() > remaining)
    {
        d = unitOf(d) * remaining;
        o->endPtReached = true;
    }
}

// The object leans toward the world's response (back upright without one),
// unless walls answer it or its animation carries it.
eQuat ePushPhysics::tiltTowardResponse(ePushableObject* o, const ePoint3& R) const
{
    eQuat objRot = o->actor->localSRP.rotation;
    if (!o->wallResponse && !o->_takeEndPtFromAnim)
    {
        eQuat goal = o->initialRot;
        if (R.norm() > 0.0f)
        {
            // computeResponse adds cylinderR to R.z, which keeps the lean small: a sideways push
            // of 20 against 100 leans about 11 degrees. The absolute height in the second angle
            // keeps that lean within a quarter turn.
            const float ay = -std::atan2(R.x, R.z), ax = std::atan2(R.y, std::fabs(R.z));
            const eQuat qy(0.0f, std::sin(0.5f * ay), 0.0f, std::cos(0.5f * ay));
            const eQuat qx(std::sin(0.5f * ax), 0.0f, 0.0f, std::cos(0.5f * ax));
            goal = o->initialRot * qy * qx;
        }
        eQuat r;
        // A tenth of the remaining way per step, so the object sways into the lean and back
        // instead of snapping.
        r.slerp(objRot, goal, 0.1f);
        objRot = r;
    }
    return objRot;
}

// The world test: a move into the world is refused whole, unless the object
// already stands in it and a long step further frees it.
bool ePushPhysics::acceptsPushMove(ePushableObject* o, const ePoint3& objectTarget, const ePoint3& d)
{
    if (!o->checkWorldCollision(objectTarget, responseOffset, actor))
        return true;
    // If the present place is free, the move is what leads into the world, and it is refused. If
    // it is blocked too, refusing each move would hold the object there for good.
    if (!o->checkWorldCollision(o->actor->worldSRP.position, responseOffset, actor))
        return false;
    dprintf(" ok 2\n");
    // The look ahead covers 20 times the move: a step of 1 is accepted if the place 20 further on
    // is free.
    if (o->checkWorldCollision(objectTarget + d * 20.0f, responseOffset, actor))
        return false;
    dprintf(" ok 3\n");
    return true;
}

// ---------------------------------------------------------------------------
// What the power-up manager asks of the push physics.

void installPushPhysics()
{
    // The manager reaches the push physics through this hook, so the hook has to be installed
    // before a manager offers an object.
    ePowerUpManager::_AcceptPushable = &acceptsPushable;
}
