/*
 * Moves thrown stones by writing a new local placement to the stone's actor on each update while
 * its flying flag is set. Listeners added in begin store what later messages bring, such as the
 * thrower, and "start" turns those values into a path, so they have to arrive before it. update
 * then advances the path, tests a sphere against the surroundings and, on a hit, clears flying and
 * raises "worldCollision" on the actor. eMenhir aims from the thrower's facing and follows an arc,
 * while eMenhirSP draws its drop point at random and drives an electric arc beside the stone.
 */
#include "game/combat/mp/Menhir.h"

#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/fx/OneShaft.h"
#include "game/fx/ParticleEmiter.h"
#include "game/camera/GameCamera.h"
#include "game/combat/thrown/EggTarget.h"
#include "engine/render/Material.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eMenhir, Gadget, 0xFAA11883, TYPE_CLASS, eMenhir::handler, nullptr, 0)
E_TYPE_IMPL(eMenhirSP, Gadget, 0xFAA11284, TYPE_CLASS, eMenhirSP::handler, nullptr, 0)

const float eMenhir::kSweepRadius = 41.0f;
// With a radius of 41 and a step of 40, each test centre lies inside the sphere before it, so a
// sweep leaves no gap between two tests.
const float eMenhir::kSweepStep = 40.0f;

namespace
{
const float kPi = 3.14159265f;
// Collision groups a flying stone passes through.
const unsigned int kPassGroups = 0xC0;

// Radians as whole 1/65536 turns, truncated towards zero and saturated by
// the engine's own conversion before the integer could wrap.
int turnUnits(float radians)
{
    return eFloatToInt(radians * E_RAD_TO_ANGLE);
}

eQuat about(const ePoint3& axis, int units)
{
    return eQuat(eAxisAngle(axis, units, true));
}

eQuat normalised(const eQuat& q)
{
    // norm() is used as the squared length here. A zero quaternion has no direction and is
    // returned unchanged instead of being divided by zero.
    const float n = std::sqrt(q.norm());
    return n > 0.0f ? eQuat(q.x / n, q.y / n, q.z / n, q.w / n) : q;
}

eRefCounter* paramOf(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}

Actor* actorParam(eMsg* msg)
{
    eRefCounter* v = paramOf(msg);
    return v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr;
}

eTransform* hurtCylinderOf(Actor* stone, eExtraRotMultiCtrl** ctrl)
{
    eNode* n = stone ? stone->findNode(eString("+wybuch")) : nullptr;
    if (!n || !n->instanceOf(&eTransform::_TypeInfo))
        errorf("Cannot find xfrom +wybuch");
    eTransform* t = static_cast<eTransform*>(n);
    // The transform pointer goes in by address, so the value returned below is the one that holds
    // after this call.
    attachMultiRotController(&t, ctrl);
    if (*ctrl)
    {
        (*ctrl)->postRotate = false;
        (*ctrl)->fixedStep = false;
        (*ctrl)->interpolationFactor = 1.0f;
    }
    return t;
}

// The cylinder stands upright in the world whatever the stone's rotation.
void uprightHurtCylinder(eTransform* cylinder, eExtraRotMultiCtrl* ctrl)
{
    if (!cylinder || !ctrl)
        return;
    eTransform* parent = cylinder->getParentTransform();
    // The parent's inverse rotation cancels the parent's own, which leaves the cylinder unturned
    // in the world. It fits only the rotation of this moment, and update() does not repeat it, so
    // a stone that turns on needs the message again.
    ctrl->setRot(parent ? parent->worldSRP.rotation.inverse() : eQuat::identityQuat);
}

// One sphere test against everything round the stone's box.
bool sphereHits(Actor* stone, Actor* thrower, const ePoint3& centre, float radius)
{
    eALBox* box = stone ? stone->getALBox() : nullptr;
    if (!box)
        return false;
    eSphereIsectAction q(radius, centre);
    // The stone may start close to its thrower, and without this the first test could end the
    // flight on him.
    q.ignoreNode = thrower;
    q.setNoCollideMask(kPassGroups);
    q.visitAll = 1;
    q.setNotifier(stone);
    q.iterateColliders(box);
    return q.isCollision();
}

void raiseOn(Gadget* g, const char* name)
{
    if (!g->actor)
        return;
    eMsg m{eString(name)};
    g->send(g->actor, &m);
}

template <class G>
G* gadgetOf(eObject* o)
{
    // The casts are unchecked. They hold because the listeners and handlers here are tied to the
    // gadget class they name as G.
    return static_cast<G*>(static_cast<Gadget*>(o));
}

int onMenhirAimTo(eObject* o, eMsg* msg)
{
    eRefCounter* v = paramOf(msg);
    gadgetOf<eMenhir>(o)->aimTarget =
        v && v->instanceOf(&eEggTarget::_TypeInfo) ? static_cast<eEggTarget*>(v)->actor : nullptr;
    return -1;
}

int onMenhirEagle(eObject* o, eMsg* msg)
{
    // A message without an actor clears the thrower, and eMenhir::start() then lets the stone fall
    // where it stands.
    gadgetOf<eMenhir>(o)->thrower = actorParam(msg);
    return -1;
}

int onMenhirPosition(eObject* o, eMsg* msg)
{
    eRefCounter* v = paramOf(msg);
    // Copies the position of this moment, so a transform that moves later does not shift the
    // start. Another kind of parameter leaves the old start in place.
    if (v && v->instanceOf(&eTransform::_TypeInfo))
        gadgetOf<eMenhir>(o)->flightStart = static_cast<eTransform*>(v)->worldSRP.position;
    return -1;
}

int onMenhirPowerL(eObject* o, eMsg* msg)
{
    float v = 0.0f;
    if (eGetMessageNumber(msg, v))
    {
        gadgetOf<eMenhir>(o)->throwDistance = v;
        informationf("eMenhir::power  %f", double(v));
    }
    return -1;
}

int onMenhirSPEagle(eObject* o, eMsg* msg)
{
    gadgetOf<eMenhirSP>(o)->thrower = actorParam(msg);
    return -1;
}
} // namespace

eQuat computeFollowRotation(const ePoint3& d)
{
    // For d = (0, -1, 0) the yaw is pi + pi, a whole turn, and the pitch below is 1.5 pi - pi / 2
    // = pi, a half turn about the x axis.
    const eQuat q1 = about(ePoint3(0.0f, 0.0f, 1.0f), turnUnits(kPi + std::atan2(d.x, d.y)));
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    // A nearly vertical d has no usable heading to pitch about, so the yaw alone is returned.
    if (h <= 0.0001f)
        return q1;
    const float pitch = 1.5f * kPi + std::atan2(-h, d.z);
    const ePoint3 axis = (q1 * ePoint3(1.0f, 0.0f, 0.0f)).normalize();
    return q1 * about(axis, turnUnits(pitch));
}

// --- eMenhir ---

eMenhir::eMenhir()
    : flying(false), flightTarget(0.0f), flightStart(0.0f), flightDirection(0.0f), travelled(0.0f), arcHeight(0.0f),
      fallSpeed(0.0f), throwDistance(0.0f), thrower(nullptr), aimTarget(nullptr), hurtCylinderCtrl(nullptr),
      hurtCylinder(nullptr)
{
}

eMenhir::~eMenhir() = default;

int eMenhir::handler(eObject* o, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("start", nullptr);
            e->enumEvent("worldCollision", nullptr);
            e->enumMsg("shakeTheCamera", nullptr);
            e->enumEvent("forceShakeTheCamera", nullptr);
            e->enumMsg("setHurtCylinderRotation", nullptr);
        }
        return eObject::handler(o, msg);
    }
    eMenhir* g = o ? gadgetOf<eMenhir>(o) : nullptr;
    if (g && msg->equals("start"))
    {
        g->start();
        return 1;
    }
    if (g && msg->equals("shakeTheCamera"))
    {
        g->shakeTheCamera();
        return 1;
    }
    if (g && msg->equals("setHurtCylinderRotation"))
    {
        g->setHurtCylinderRotation();
        return 1;
    }
    return eObject::handler(o, msg);
}

void eMenhir::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor)
        return;
    // These four may come in any order, since each listener writes a field of its own. update()
    // goes on reading flightStart and thrower, so a new "position" during a flight would move the
    // arc under the stone.
    actor->addListener(this, &onMenhirAimTo, "aim_to", &eEggTarget::_TypeInfo);
    actor->addListener(this, &onMenhirEagle, "eagle", &Actor::_TypeInfo);
    actor->addListener(this, &onMenhirPosition, "position", &eTransform::_TypeInfo);
    actor->addListener(this, &onMenhirPowerL, "powerL", &eFloat::_TypeInfo);
    hurtCylinder = hurtCylinderOf(actor, &hurtCylinderCtrl);
}

void eMenhir::restart()
{
    flying = false;
}

void eMenhir::setHurtCylinderRotation()
{
    uprightHurtCylinder(hurtCylinder, hurtCylinderCtrl);
}

void eMenhir::shakeTheCamera()
{
    if (!actor)
        return;
    // Two indexes are in play: c, the local client, picks the camera, and a, the avatar of that
    // client, picks the player whose distance counts.
    const int c = eApplication::_NetHooks.localClientIndex ? eApplication::_NetHooks.localClientIndex() : -1;
    if (c < 0 || c >= theMPGame.numViewports || c >= eMPGame::MAX_VIEWPORTS)
        return;
    // The avatar byte comes from the network: only a slot that holds a
    // player counts; 0xFF (no player) and anything past the slots do nothing.
    const int a = eMPGame::_Hooks.playerAvatar ? eMPGame::_Hooks.playerAvatar(c) : 0xFF;
    if (a < 0 || a >= 8 || a >= theMPGame.numViewports || a >= eMPGame::MAX_VIEWPORTS)
        return;
    Actor* player = theMPGame.getPlayer(a);
    if (!player)
        return;
    const float d = (player->worldSRP.position - actor->worldSRP.position).length() / 1500.0f;
    // At a distance of 750 d is 0.5 and the shake 0.5. The negated test also returns when d is not
    // a number.
    if (!(d < 0.9f))
        return;
    eObserver* o = theMPGame.getObserver(c);
    if (o && o->instanceOf(&eGameCamera::_TypeInfo))
        static_cast<eGameCamera*>(o)->shake(1.0f - d, nullptr);
}

// The flight belongs to the machine that decides the match: the network
// server, or the only machine of a local game. A network client only shows
// the stone where the server puts it.
static bool decidesTheFlight()
{
    return !theMPGame.isMPClient();
}

void eMenhir::start()
{
    if (actor && decidesTheFlight())
    {
        // The path is worked out in world coordinates but written to localSRP, so the actor must
        // not inherit its parent's placement.
        actor->enableSRPInheritance(false);
        const eQuat R = about(ePoint3(1.0f, 0.0f, 0.0f), -0x4000);
        const eQuat throwerRot = thrower ? thrower->worldSRP.rotation : eQuat::identityQuat;
        actor->localSRP.rotation = R * throwerRot;
        actor->localSRP.position = flightStart;
        if (thrower)
        {
            const ePoint3 f = throwerRot * ePoint3(0.0f, -1.0f, 0.0f);
            flightTarget = thrower->worldSRP.position + f * throwDistance;
        }
        else
            flightTarget = flightStart; // no thrower to aim from: it falls where it stands
        travelled = 0.0f;
        ePoint3 v = flightTarget - flightStart;
        // Distance and direction are horizontal; update() adds the height difference separately. A
        // throw over 1000 gets an arc height of 68 + 200 = 268.
        v.z = 0.0f;
        arcHeight = 68.0f + v.length() / 5.0f;
        flightDirection = v.normalize();
    }
    // Set on a network client too, where update() returns before it touches the placement.
    flying = true;
}

void eMenhir::update(eAnimate* clock)
{
    if (!flying || !actor || !decidesTheFlight())
        return;
    eScene* scene = eScene::current();
    const float h = scene ? scene->getAnimate()->getDelta() : 0.0f;
    const ePoint3 C = actor->worldSRP.position;

    // 1.-2. Progress along the arc, eased in and out.
    ePoint3 flat = flightStart - flightTarget;
    flat.z = 0.0f;
    const float D = flat.length();
    // A flight of 1024 moves 50 a time unit and takes about 20.5 units, one of 2048 moves 75 and
    // takes about 27.3, so longer throws are faster but still last longer.
    const float step = h * (25.0f + 25.0f * D / 1024.0f);
    travelled += step;
    float p;
    if (D > 0.0f)
    {
        // The cubic makes p run fastest at both ends and slowest in the middle: its slope against
        // u is 1.8 at 0 and 1 but 0.6 at a half. For u = 0.25, e is 0.4375 and p is 0.325; 0, 0.5
        // and 1 map to themselves.
        const float u = travelled / D;
        const float w = 2.0f * u - 1.0f;
        const float e = (w * w * w + 1.0f) / 2.0f;
        p = 0.4f * e + 0.6f * u;
    }
    else
        p = INFINITY; // a target straight below the start: no arc, it falls

    ePoint3 next;
    if (p <= 1.0f)
    {
        // 3. The arc.
        const ePoint3 xy = flightStart + flightDirection * (D * p);
        float rise = flightTarget.z - flightStart.z;
        // With a target 800 below the start only 512 is taken, so the arc ends 288 above the
        // target and the fall covers the rest.
        rise = rise < -512.0f ? -512.0f : (rise > 512.0f ? 512.0f : rise);
        next = ePoint3(xy.x, xy.y, flightStart.z + arcHeight * std::sin(kPi * p) + rise * p);
        // Keeps the arc's latest descent per unit of step, so the fall goes on at the slope where
        // the arc stopped. A step of zero would divide by zero.
        if (step > 0.0f)
            fallSpeed = (C.z - next.z) / step;
    }
    else
    {
        // 4. The fall: slower ahead, faster down.
        next = C + flightDirection * step - ePoint3(0.0f, 0.0f, fallSpeed * step);
        // Applied once an update and never normalised again, so after 23 updates of falling about
        // half of the forward speed is left.
        flightDirection = flightDirection * 0.97f;
        fallSpeed += 0.05f * (clock ? clock->getDelta() : 0.0f);
    }

    // 5. Along the motion.
    const eQuat rot = normalised(computeFollowRotation((next - C).normalize()));

    // 6. The sweep: steps of 40 from where it was; the first that hits ends
    // the flight there.
    const ePoint3 seg = next - C;
    const float L = seg.length();
    if (L > 0.0f)
    {
        const ePoint3 dir = seg / L;
        float done = 0.0f;
        while (done < L)
        {
            // The last step is cut to the end of the motion: a length of 100 is tested at 40, 80
            // and 100.
            done = done + kSweepStep < L ? done + kSweepStep : L;
            const ePoint3 centre = C + dir * done;
            if (sphereHits(actor, thrower, centre, kSweepRadius))
            {
                // The stone is left at the first centre that touched something, not at the far end
                // of this update's motion.
                raiseOn(this, "worldCollision");
                flying = false;
                next = centre;
                break;
            }
        }
    }
    // Handlers of "worldCollision" run from inside the sweep and may have cleared actor since the
    // test at the top.
    if (!actor)
        return;
    // 7.
    actor->localSRP.rotation = rot;
    actor->localSRP.position = next;
    actor->dirtySphBound();
}

// --- eMenhirSP ---

eMenhirSP::eMenhirSP()
    : flying(false), flightTarget(0.0f), fallJitter(0.0f), flightTime(0.0f), thrower(nullptr), arcSource(nullptr),
      hurtCylinderCtrl(nullptr), hurtCylinder(nullptr)
{
}

eMenhirSP::~eMenhirSP()
{
    electricArcs.empty();
    arcGroup = nullptr;
}

int eMenhirSP::handler(eObject* o, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("start", nullptr);
            e->enumMsg("setHurtCylinderRotation", nullptr);
            e->enumEvent("worldCollision", nullptr);
        }
        return eObject::handler(o, msg);
    }
    eMenhirSP* g = o ? gadgetOf<eMenhirSP>(o) : nullptr;
    if (g && msg->equals("start"))
    {
        g->start();
        return 1;
    }
    if (g && msg->equals("setHurtCylinderRotation"))
    {
        g->setHurtCylinderRotation();
        return 1;
    }
    return eObject::handler(o, msg);
}

void eMenhirSP::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor)
        return;
    actor->addListener(this, &onMenhirSPEagle, "eagle", &Actor::_TypeInfo);

    eScene* scene = eScene::current();
    // Looked up by name so that several stones share one group; the first to find none creates it.
    eNode* found = scene ? scene->findNode(eString("shaftsGroup")) : nullptr;
    if (found && found->instanceOf(&eGroup::_TypeInfo))
        arcGroup = static_cast<eGroup*>(found);
    else
    {
        arcGroup = new eGroup(eString("shaftsGroup"), nullptr);
        if (scene)
            arcGroup->attachTo(scene, -1);
    }
    eRef<eParticleEmiter> emitter =
        eParticleEmiter::load(eString("particle//fx//fx_menhir_show.ar"), &eParticleEmiter::_TypeInfo);
    eRef<eMaterial> material = eOneShaft::makeMaterial(eString("bullets//Menhir//electricityCombo.bmp"), true);
    // Emptied first so that the new arc lands at index 0, the element the other methods use.
    electricArcs.empty();
    eRef<eOneShaft> arc = new eOneShaft();
    electricArcs.add(arc);
    arc->create(material.get(), emitter.get(), 10, arcGroup.get());
    arc->setWidth(60.0f);
    arc->setRadius(70.0f);
    arc->invertAxis(true);
    arc->setBlendFactor(0.5f);
    arc->setTimeScale(2.0f);
    arcSource = nullptr;

    hurtCylinder = hurtCylinderOf(actor, &hurtCylinderCtrl);
}

void eMenhirSP::setHurtCylinderRotation()
{
    uprightHurtCylinder(hurtCylinder, hurtCylinderCtrl);
}

namespace
{
Actor* secondPlayer()
{
    return theMPGame.numViewports > 1 ? theMPGame.getPlayer(1) : nullptr;
}
} // namespace

void eMenhirSP::restart()
{
    flying = false;
    if (Actor* second = secondPlayer())
    {
        // The bone is looked up only while arcSource is null, which begin() sees to.
        if (!arcSource)
        {
            eNode* torso = second->findNode(eString("Torse"));
            if (!torso || !torso->instanceOf(&eTransform::_TypeInfo))
                errorf(" NO bone Torse in OBRUNT");
            arcSource = static_cast<eTransform*>(torso);
        }
    }
    else
        arcSource = actor;
    if (electricArcs.length() > 0 && electricArcs[0])
        electricArcs[0]->restart();
}

void eMenhirSP::start()
{
    flying = true;
    // The draws keep their order so that a run repeats.
    const float r1 = eRnd::ranf();
    const float r2 = eRnd::ranf();
    const float r3 = eRnd::ranf();
    const float r4 = eRnd::ranf();
    const ePoint3 base = thrower ? thrower->worldSRP.position : (actor ? actor->worldSRP.position : ePoint3(0.0f));
    // r2 = 0.75 shifts the point by 250 along x, and r1 = 0.5 leaves y alone.
    flightTarget = base + ePoint3(1000.0f * (r2 - 0.5f), 1000.0f * (r1 - 0.5f), 800.0f);
    fallJitter = ePoint3(r4 - 0.5f, r3 - 0.5f, 0.0f);
    flightTime = 0.0f;
    if (secondPlayer())
    {
        const float r5 = eRnd::ranf();
        if (electricArcs.length() > 0 && electricArcs[0])
        {
            eOneShaft* arc = electricArcs[0].get();
            // arcSource is filled in by restart(), so a restart has to come between begin() and
            // the first start().
            arc->setStartPoint(arcSource);
            arc->setEndPoint(flightTarget);
            arc->setTimeOut(10.0f + 5.0f * r5);
            arc->setParticleScl(1.0f);
        }
    }
}

void eMenhirSP::update(eAnimate* clock)
{
    if (!flying || !actor)
        return;
    const float h = clock ? clock->getDelta() : 0.0f;
    if (electricArcs.length() > 0 && electricArcs[0])
        electricArcs[0]->update(h);
    // The stone hangs for 5 time units, then sinks at an even 38 a unit: at a flightTime of 7, s
    // is 2 and it is 76 lower.
    const float s = flightTime > 5.0f ? flightTime - 5.0f : 0.0f;
    const ePoint3 offset(fallJitter.x * s, fallJitter.y * s, fallJitter.z * s - 38.0f * s);
    const ePoint3 next = flightTarget + offset;
    flightTime += h;
    const eQuat rot = computeFollowRotation(offset.normalize());
    // Only the new position is tested, without a sweep. At about 38 a time unit the gap between
    // tests stays under the radius of 50 while h is below about 1.3. On a hit the stone keeps its
    // previous placement.
    if (sphereHits(actor, thrower, next, 50.0f))
    {
        flying = false;
        raiseOn(this, "worldCollision");
        return;
    }
    actor->localSRP.position = next;
    actor->localSRP.rotation = rot;
    actor->dirtySphBound();
}
