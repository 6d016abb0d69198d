// eOde_horse: the start-up (gadgets, bones, the body with its geoms and
// rays), the pose copy after each physics step, the ground fit, the
// restarts, the script setters of the pose, the water test and the end.
#include "game/riding/ode_horse.h"
#include "game/riding/ForeTop.h"
#include "game/riding/HorseAccessControl.h"
#include "game/riding/Tail.h"
#include "game/riding/SplineSearch.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "game/input/Accelerometer.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

#include <bit>
#include <cstdio>

namespace
{
// 108.00001: the head capsule's length, kept to its exact bits.
const float kHeadLength = std::bit_cast<float>(0x42d80001u);
constexpr int kHoofCount = 4;
const char* const kHoofNodes[kHoofCount] = {"LeftFinger_end", "RightFinger_end", "LeftToe_end", "RightToe_end"};
// Water surfaces the vertical trace reports.
constexpr int kWaterTypes[2] = {0x30000009, 0x1000000a};

void setGeomRot(dxGeom* g, const eQuat& q)
{
    // ODE reads a quaternion with w first. Negating w alone gives the conjugate up to an overall
    // sign, and that sign leaves a rotation unchanged, so ODE turns the geom the opposite way to
    // what the same four numbers would mean to it. The identity (w = 1) becomes (-1, 0, 0, 0),
    // which is still no turn.
    const dQuaternion dq = {-q.w, q.x, q.y, q.z};
    dGeomSetQuaternion(g, dq);
}

// The type filter makes the cast valid: a node of that name that is no Actor is not found. The
// result is null without a current scene, so users of the ball, messenger and hero pointers must
// test them.
Actor* sceneActor(const char* name)
{
    eScene* scene = eScene::current();
    return scene ? static_cast<Actor*>(findNodeByNameAndType(scene, eString(name), &Actor::_TypeInfo)) : nullptr;
}

bool isWater(int type)
{
    return type == kWaterTypes[0] || type == kWaterTypes[1];
}
} // namespace

// ---------------------------------------------------------------------------
// Start-up

void eOde_horse::setCategoryAndCollideBits(dxGeom* geom, unsigned int bits)
{
    // ODE tests a pair when the category of one geom is in the collide mask of the other. A
    // horse's geoms share one category and leave it out of their mask, so they pass through each
    // other but still meet other horses. Index 1 with bits 2 gives shift 2, category 8 and mask
    // 0xFFFFFFF7. Index -1, which end() leaves behind, gives shift 62 and so category 0.
    const unsigned int shift = unsigned(2 * playerIndex) % 64u;
    const unsigned long category = shift >= 32 ? 0ul : (unsigned long)(bits << shift) & 0xFFFFFFFFul;
    dGeomSetCategoryBits(geom, category);
    dGeomSetCollideBits(geom, ~category & 0xFFFFFFFFul);
}

eNode* eOde_horse::findChild(eString name, bool dropController, const eTypeInfo* type)
{
    // The search starts at this horse's actor and not at the scene, so horses with the same bone
    // names find their own nodes. Callers cast the result, which relies on the type they pass
    // here.
    eNode* n = actor ? findNodeByNameAndType(actor, name, type) : nullptr;
    if (!n)
        error("xform '%s' not found.", name.c_str());
    if (dropController && n->instanceOf(&eTransform::_TypeInfo))
        static_cast<eTransform*>(n)->setSRPCtrl(nullptr);
    return n;
}

void installRiddenHorseLimit()
{
    // Every player of a level whose hero rides a horse brings a horse of
    // its own, and a scene holds no more than MAX_HORSES of them.
    eGameApplication::_Hooks.heroesThatFit = [](Actor* hero) {
        return hero->findGadget(&eOde_horse::_TypeInfo) ? int(eOde_horse::MAX_HORSES) : 0;
    };
}

void eOde_horse::begin(Actor* a, State* s)
{
    ePhysicable::begin(a, s);
    bodyHeight = 100.0f;
    history = static_cast<eHistory*>(findGadget(s, &eHistory::_TypeInfo));
    if (!history)
        error("Need eHistory...");

    // Each live horse owns a player index of its own: its sensor ids
    // (index x 16 + slot) must stay below the physics world's 80 per-horse
    // ids, and no two horses may share them.
    int index = 0;
    // Takes the lowest free bit: with horses 0 and 2 alive the mask is 5 and the new horse gets
    // index 1. end() clears the bit, so an index comes back into use after its horse has gone.
    while (index < MAX_HORSES && (_playerIndexesInUse & (1u << index)))
        ++index;
    if (index >= MAX_HORSES)
        error("eOde_horse: at most %i ridden horses fit a scene", int(MAX_HORSES));
    playerIndex = index;
    _playerIndexesInUse |= 1u << index;

    pad = static_cast<ePadGadget*>(findGadget(s, &ePadGadget::_TypeInfo));
    // A horse whose state declares access control takes its stick through
    // it; without one it reads its own pad.
    accessControl = static_cast<eHorseAccessControl*>(findGadget(s, &eHorseAccessControl::_TypeInfo));

    eScene* scene = eScene::current();
    // The node named "spline" decides how the course is ridden: with it the obstacles are ordered
    // by their time along the curve, without it they keep the scene's order and the hero's horse
    // jumps them freely.
    spline = scene ? static_cast<eBezierSplineNode*>(
                         findNodeByNameAndType(scene, eString("spline"), &eBezierSplineNode::_TypeInfo))
                   : nullptr;
    accelerometer = static_cast<eAccelerometer*>(findGadget(s, &eAccelerometer::_TypeInfo));

    // The nodes found here are not kept. The loop serves to report a rig without one of the hoof
    // nodes at start-up.
    for (const char* hoof : kHoofNodes)
        findChild(eString(hoof), false, &eTransform::_TypeInfo);
    tailBone = static_cast<eTransform*>(findChild(eString("tail01"), false, &eTransform::_TypeInfo));

    struct PivotSpec
    {
        const char* bone;
        const char* missing;
        eTransform* eOde_horse::*pivot;
        eQuat eOde_horse::*rest;
    };
    // The second string is the name to print, which for the shoulders differs from the bone's. The
    // member pointers let one loop fill a pivot and its rest rotation together. restartAttributes
    // puts the rests back from two lists of its own, so a pivot added here needs an entry in both
    // of those.
    static const PivotSpec kPivots[] = {
        {"Neck", "Neck", &eOde_horse::neckPivot, &eOde_horse::neckRest},
        {"Neck1", "Neck1", &eOde_horse::neck1Pivot, &eOde_horse::neck1Rest},
        {"Neck2", "Neck2", &eOde_horse::neck2Pivot, &eOde_horse::neck2Rest},
        {"Spine2", "Spine2", &eOde_horse::spine2Pivot, &eOde_horse::spine2Rest},
        {"Spine", "Spine", &eOde_horse::spinePivot, &eOde_horse::spineRest},
        {"Spine1", "Spine1", &eOde_horse::spine1Pivot, &eOde_horse::spine1Rest},
        {"LeftHip", "LeftHip", &eOde_horse::leftHipPivot, &eOde_horse::leftHipRest},
        {"RightHip", "RightHip", &eOde_horse::rightHipPivot, &eOde_horse::rightHipRest},
        {"RightShoulder", "Right_Clavicle", &eOde_horse::rightShoulderPivot, &eOde_horse::rightShoulderRest},
        {"LeftShoulder", "Left_Clavicle", &eOde_horse::leftShoulderPivot, &eOde_horse::leftShoulderRest}};
    for (const PivotSpec& p : kPivots)
    {
        eNode* bone = findNode(a, eString(p.bone));
        if (!bone)
            error("%s", p.missing);
        // The new transform sits above the bone, so the code can bend the joint through the pivot
        // without touching the bone's own rotation. The rest is read straight after the insertion,
        // before anything has turned the pivot.
        eTransform* pivot = insertTransformBefore(bone);
        this->*p.pivot = pivot;
        this->*p.rest = pivot ? pivot->localSRP.rotation : eQuat::identityQuat;
    }
    // Must follow the loop, as it is built on the Neck1 pivot. Neck1 then hangs under two pivots,
    // and turning neckBasePivot carries neck1Pivot along with it.
    neckBasePivot = neck1Pivot ? insertTransformBefore(neck1Pivot) : nullptr;
    neckBaseRest = neckBasePivot ? neckBasePivot->localSRP.rotation : eQuat::identityQuat;

    freeJumping = spline == nullptr;
    const bool hero = isHero();
    if (hero)
    {
        // empty() clears an array here, while isEmpty() is the test. Without the clearing a second
        // begin would add the same foals again.
        _tableFoals.empty();
        if (scene)
        {
            eArray<eNode*> found;
            collectNodesByNameStartsWith(found, scene, eString("c_foal_crossed"), &Actor::_TypeInfo);
            collectNodesByNameStartsWith(found, scene, eString("horseTame"), &Actor::_TypeInfo);
            for (int i = 0; i < found.length(); ++i)
            {
                // createBodies gives foal i the entry foalGeoms[i], so the table is held to the
                // limit that its loop uses.
                if (_tableFoals.length() >= MAX_FOALS)
                {
                    warn("eOde_horse: only %i foals fit; '%s' and the rest are left out", int(MAX_FOALS),
                         found[i]->getName().c_str());
                    break;
                }
                _tableFoals.add(static_cast<Actor*>(found[i]));
            }
        }
        // Marks this horse as the one whose end() empties the obstacle list. The list must be
        // complete and sorted before createBodies and findGroundPointsForZones walk it, because
        // the geoms are filed by obstacle index.
        ownsCourse = true;
        setupCourse();
    }
    ballActor = sceneActor("g_ball01");
    messengerActor = sceneActor("T_messanger01");
    // Stays null on the hero's own horse. pureJumpDrive picks the late jump speed by this pointer.
    heroActor = hero ? nullptr : sceneActor("$hero");
    tail = static_cast<eTail*>(findGadget(s, &eTail::_TypeInfo));
    foreTop = static_cast<eForeTop*>(findGadget(s, &eForeTop::_TypeInfo));

    // Depends on the steps above: playerIndex gives the sensor ids and categories, ballActor and
    // neckPivot decide on and place the kick geom, and the foal table and obstacle list supply the
    // static geoms.
    createBodies(theOdeWorld.world, theOdeWorld.space, theOdeWorld.staticSpace);

    drawProxy = new eDrawProxy(this, false, false);
    if (eNode* env = findGlobalEnvIfPresentOrGetScene(); env && env->instanceOf(&eGroup::_TypeInfo))
        static_cast<eGroup*>(env)->attachChild(drawProxy.get(), -1);

    findGroundPointsForZones();

    if (eALBox* box = a->getALBox())
        box->setPos(a->worldSRP.position);
    if (eApplication::_Current)
        eApplication::_Current->addPostUpdateCallback(this);

    // Settles freeJumping, which so far says just that there is no spline. The hero's horse ends
    // with true if there are obstacles and no spline, and with false if there is a spline or
    // nothing to jump. Any other horse gets true, whatever the level holds, so leaveObstacle does
    // nothing for it and enterJump does not advance its nextObstacle.
    if (freeJumping && _obstacleInfos.isEmpty())
        freeJumping = false;
    if (!hero)
        freeJumping = true;
}

dxBody* eOde_horse::createBodies(dxWorld* world, dxSpace* space, dxSpace* staticSpace)
{
    eOdeWorld& w = theOdeWorld;
    // A sensor id is this base plus a slot: the front ray in slot 3 has id 3 on horse 0 and id 35
    // on horse 2. findObstacle forms the same sum to look up second contacts.
    const unsigned int sensorBase = unsigned(playerIndex) * SENSOR_SLOTS;
    horseSpace = dSimpleSpaceCreate(space);

    body = dBodyCreate(world);
    // World gravity does not act on this body, so what pulls it down has to come from forces the
    // code adds. With auto-disable on, ODE would put a horse that stands still to sleep.
    dBodySetGravityMode(body, 0);
    dBodySetAutoDisableFlag(body, 0);
    // The moments of a solid box of 300 by 300 by 100 with mass 100, by m(a² + b²) / 12: about
    // 833333 about x and y, and 1500000 about z. The box is for the inertia alone and is larger
    // than the collision geoms.
    const float i11 = 100.0f * (100.0f * 100.0f + 300.0f * 300.0f) / 12.0f;
    const float i33 = 100.0f * (300.0f * 300.0f + 300.0f * 300.0f) / 12.0f;
    dMass mass;
    dMassSetParameters(&mass, 100.0, centerOfMass.x, centerOfMass.y, centerOfMass.z, i11, i11, i33, 0.0, 0.0, 0.0);
    dBodySetMass(body, &mass);
    inertia[0] = i33;
    inertia[1] = i11;
    inertia[2] = i11;

    // A geom in a transform that owns it and reports it in contacts. ODE
    // marks its transform geoms deprecated in favour of a geom's offset from
    // its body, but an offset geom is itself the one its contacts name: the
    // horse's sensors and the physics world's body records ("geomBoxTrans")
    // are keyed by the transform, so the transforms stay.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    auto inTransform = [&](dxSpace* sp, dxGeom* inner, const ePoint3& at, dxGeom*& transform) {
        // ODE wants the inner geom to be in no space of its own, hence the null space when the
        // callers create it. The cleanup flag makes the transform destroy the inner geom along
        // with itself, so the inner one must not be destroyed separately. The transform comes back
        // through the reference, the inner geom as the result.
        transform = dCreateGeomTransform(sp);
        dGeomTransformSetCleanup(transform, 1);
        dGeomTransformSetInfo(transform, 1);
        dGeomTransformSetGeom(transform, inner);
        dGeomSetPosition(inner, at.x, at.y, at.z);
        return inner;
    };
#pragma GCC diagnostic pop
    auto tag = [&](dxGeom* g, unsigned int slot, unsigned int material) {
        eOdeWorld::setSensorID(g, sensorBase + slot);
        eOdeWorld::setMaterialBits(g, material);
    };

    // Heights are written from the ground and shifted into the body's frame, whose origin stands
    // bodyHeight above it: 126 - 100 puts the centre 26 over the body. With a height of 150 the
    // box spans 51 to 201 over the ground, which leaves the legs' space free.
    boxGeom = inTransform(horseSpace, dCreateBox(nullptr, 84.0, 235.0, 150.0), ePoint3(0.0f, 12.0f, 126.0f - bodyHeight),
                          boxGeomTransform);
    w.addBody(body, boxGeomTransform, eString("geomBoxTrans"), true);
    tag(boxGeom, 1, MAT_HORSE);
    tag(boxGeomTransform, 1, MAT_HORSE);
    setCategoryAndCollideBits(boxGeom, 2);
    setCategoryAndCollideBits(boxGeomTransform, 2);

    // An ODE capsule lies along its local z, so this one stands upright, 108 ahead of the body's
    // centre, as the horse faces -y. With the rounded ends it spans 147 ± (54 + 42), that is 51 to
    // 243 over the ground.
    headGeom = inTransform(horseSpace, dCreateCapsule(nullptr, 42.0, kHeadLength),
                           ePoint3(0.0f, -108.0f, 147.0f - bodyHeight), headGeomTransform);
    w.addBody(body, headGeomTransform, eString("tGeomCylHead"), true);
    tag(headGeom, 1, MAT_HORSE);
    tag(headGeomTransform, 1, MAT_HORSE);
    setCategoryAndCollideBits(headGeom, 2);
    setCategoryAndCollideBits(headGeomTransform, 2);

    if (ballActor)
    {
        // Made just for scenes with the ball. Although it lives in the static space it is tied to
        // the body and moves with it. It starts as a ghost, and restart() makes it one again.
        kickGeom = inTransform(staticSpace, dCreateCapsule(nullptr, 50.0, 60.0), ePoint3(0.0f), kickGeomTransform);
        w.addBody(body, kickGeomTransform, eString("kickGeomOwn"), true);
        tag(kickGeom, 2, MAT_GHOST);
        tag(kickGeomTransform, 2, MAT_GHOST);
        setCategoryAndCollideBits(kickGeomTransform, 2);
        // At first beside the neck, across it.
        if (neckPivot && actor)
        {
            // The neck's pose is brought into the actor's frame, then lowered by bodyHeight to
            // reach the body's frame, in which a geom inside a transform is placed. Using localSRP
            // against a world pose takes the actor's parent frame to be the world.
            const eSRP local = actor->localSRP;
            const eSRP neck = eOdeWorld::computeWorldSRP(neckPivot);
            const eQuat inv = local.rotation.inverse();
            const eQuat rel = inv * neck.rotation;
            const ePoint3 relPos = inv * (neck.position - local.position);
            const ePoint3 at = relPos + rel * ePoint3(25.0f, 0.0f, 0.0f);
            dGeomSetPosition(kickGeom, at.x, at.y, at.z - bodyHeight);
            setGeomRot(kickGeom, buildQuat(0.0f, 1.0f, 0.0f, 1.5707964f) * rel);
        }
    }

    if (isHero())
        for (int i = 0; i < _tableFoals.length() && i < MAX_FOALS; ++i)
        {
            foalGeoms[i] = dCreateCapsule(staticSpace, 100.0, 200.0);
            char name[32];
            std::snprintf(name, sizeof name, "geomFoal[%i]", i);
            w.addBody(nullptr, foalGeoms[i], eString(name), true);
            // With category 0 and a full collide mask the foals meet geoms that have a category,
            // such as the horses', but not one another.
            setCategoryAndCollideBits(foalGeoms[i], 0);
            eOdeWorld::setMaterialBits(foalGeoms[i], MAT_FOAL);
        }

    for (int i = 0; i < _obstacleInfos.length(); ++i)
    {
        // The extra obstacles stay in the list but get no box. findObstacle matches the look-ahead
        // ray by box, so it passes over them.
        if (i >= MAX_OBSTACLES)
        {
            warn("eOde_horse: only %i obstacles fit; the rest have no posts", int(MAX_OBSTACLES));
            break;
        }
        addObstacleGeoms(i);
    }

    struct RaySpec
    {
        dxGeom* eOde_horse::*geom;
        const char* name;
        unsigned int slot;
    };
    // Slots 3 and 4 must agree with kFront and kAhead in the course code, which reads these two
    // rays by number.
    static const RaySpec kRays[] = {{&eOde_horse::rayFront, "rayFront", 3},
                                    {&eOde_horse::rayAhead, "rayAhead", 4},
                                    {&eOde_horse::rayFore, "rayFore", 5},
                                    {&eOde_horse::rayHind, "rayHind", 7}};
    for (const RaySpec& r : kRays)
    {
        dxGeom* g = dCreateRay(horseSpace, 300.0);
        this->*r.geom = g;
        w.addBody(body, g, eString(r.name), true);
        eOdeWorld::setSensorID(g, sensorBase + r.slot);
        setCategoryAndCollideBits(g, 2);
    }

    if (isHero())
    {
        // A ghost box around the hero's horse, from 50 below the body's centre to 150 above it, so
        // 50 to 250 over the ground.
        avatarGeom = inTransform(horseSpace, dCreateBox(nullptr, 250.0, 250.0, 200.0), ePoint3(0.0f, 0.0f, 50.0f),
                                 avatarGeomTransformSlot);
        w.addBody(body, avatarGeomTransformSlot, eString("avatarGeom"), true);
        eOdeWorld::setSensorID(avatarGeomTransformSlot, sensorBase + 9);
        eOdeWorld::setMaterialBits(avatarGeomTransformSlot, MAT_GHOST);
        eOdeWorld::setMaterialBits(avatarGeom, MAT_GHOST);
        setCategoryAndCollideBits(avatarGeom, 2);
        setCategoryAndCollideBits(avatarGeomTransformSlot, 2);

        avatarRay = dCreateRay(horseSpace, 300.0);
        w.addBody(body, avatarRay, eString("avatarRay"), true);
        eOdeWorld::setSensorID(avatarRay, sensorBase + 8);
        setCategoryAndCollideBits(avatarRay, 2);
    }
    return body;
}

void eOde_horse::setupNoga()
{
    // kickGeom exists only if createBodies found the ball, so this does nothing in other scenes.
    // The new place is worked out from the neck's pose at the moment of the call and then stays
    // fixed to the body: later neck movement does not carry the capsule along.
    if (!ballActor || !kickGeom || !neckPivot || !actor)
        return;
    const eSRP local = actor->localSRP;
    const eSRP neck = eOdeWorld::computeWorldSRP(neckPivot);
    const eQuat inv = local.rotation.inverse();
    const eQuat rel = inv * neck.rotation;
    const ePoint3 at = inv * (neck.position - local.position) + rel * ePoint3(150.0f, 60.0f, 0.0f);
    dGeomSetPosition(kickGeom, at.x, at.y, at.z - bodyHeight);
    setGeomRot(kickGeom, buildQuat(0.0f, 0.0f, 1.0f, 1.5707964f) * rel);
}

// ---------------------------------------------------------------------------
// The pose

void eOde_horse::copyPositionFromOdeToMorlakin(float, eOdeWorldBase* world)
{
    // During a cutscene, or while the horse is inactive, the actor's pose is left to whoever sets
    // it. The world test drops calls made for another physics world.
    if (!isActive || cutsceneActive || world != &theOdeWorld || !body || !actor)
        return;
    const eQuat r = getRot();
    actor->localSRP.rotation = r;
    // The offset is turned with the body, so the actor's origin lies bodyHeight below the body
    // along the horse's own up axis. A level body at z = 100 puts the actor at z = 0.
    actor->localSRP.position = getPos() + r * ePoint3(0.0f, 0.0f, -bodyHeight);
    actor->dirtySphBound();
}

float eOde_horse::traceHeight(const ePoint3& p, float keep, float* secondZ)
{
    int ct = eHistory::TYPE_NONE, gt = eHistory::TYPE_NONE;
    ePoint3 cp, cn, gp, gn;
    history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, p, nullptr, nullptr);
    if (secondZ)
        *secondZ = gp.z;
    // Nothing above or below: the point keeps its height rather than drop
    // to the end of the trace.
    if (ct == eHistory::TYPE_NONE && gt == eHistory::TYPE_NONE)
        return keep;
    // cp counts only when it has type 0 and the second result is empty; otherwise the second
    // result gives the height.
    if (ct == 0 && gt == eHistory::TYPE_NONE)
        return cp.z;
    return gp.z;
}

void eOde_horse::groundFit(ePoint3& p, eQuat& r)
{
    if (eALBox* box = actor ? actor->getALBox() : nullptr)
        box->setPos(p);
    p.z = traceHeight(p, p.z);
    // The probes stand 80 ahead and 100 behind, both raised by 100 so that their traces start
    // above a slope. A probe that finds nothing keeps that raised height.
    ePoint3 front = p + r * ePoint3(0.0f, -80.0f, 100.0f);
    ePoint3 back = p + r * ePoint3(0.0f, 100.0f, 100.0f);
    front.z = traceHeight(front, front.z);
    back.z = traceHeight(back, back.z);
    // The horse is set between the two ground points. As the probes reach 80 and 100 from p, the
    // middle lies 10 behind it.
    p = (front + back) * 0.5f;
    ePoint3 axes[3];
    // The local y axis runs from front to back, since the horse faces -y. Crossing it with world
    // up gives a level x axis, so the fit pitches the horse and never rolls it. With the front 20
    // higher than the back over a base of 180, the nose rises by about 6 degrees.
    axes[1] = (back - front).normalize();
    axes[0] = cross(axes[1], ePoint3(0.0f, 0.0f, 1.0f)).normalize();
    axes[2] = cross(axes[0], axes[1]).normalize();
    eQuat_eCoords(r, axes);
}

void eOde_horse::resetPositions()
{
    if (!actor || !history || !body)
        return;
    ePoint3 p = actor->localSRP.position;
    eQuat r = actor->localSRP.rotation;
    groundFit(p, r);
    actor->localSRP.position = p;
    // The world pose is written as well, so that code reading it before the next scene update
    // already sees the new place.
    actor->worldSRP.position = p;
    actor->localSRP.rotation = r;
    actor->worldSRP.rotation = r;
    eOdeWorld::setBodyPos(body, p + ePoint3(0.0f, 0.0f, bodyHeight));
    eOdeWorld::setBodyRot(body, r);
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
    actor->dirtySphBound();
    if (theGlobalSettings.isDebugHorse())
    {
        dcolorYellow();
        dprintf("resstPosition \n");
        dcolorNormal();
    }
    setRaysGround();
}

void eOde_horse::restart()
{
    setVibration(false);
    if (neckPivot)
        neckPivot->localSRP.rotation = neckRest;
    if (spine2Pivot)
        spine2Pivot->localSRP.rotation = spine2Rest;

    // These lists overlap with restartAttributes, which restartAfterRespawn calls without coming
    // through here. State that must also be cleared on a respawn belongs there; state cleared only
    // here survives one.
    jumpArmed = jumpInFlight = obstacleAhead = movingBack = jumpZone = braking = horseContact = false;
    obstacleLeft = obstacleRight = wallAhead = easyMode = expertMode = koniecSent = turnSpringOn = false;
    spineBendOn = plot = rotate = rotatingRight = rotatePlot = canRotateLeft = canRotateRight = false;
    inTakeoffZone = kindMotionAtSpline = onMotionSpline = atEndSpline = fault = loadsStarted = false;
    canJumpNow = avatarInFollowZone = heightHoldOn = jumpOpinion = backContact = opponent = false;
    competitionStarted = wrongWay = timeStopSent = rightSwing = leftSwing = inWater = false;
    prevVelocity = ePoint3(0.0f);
    turnRate = headYawRate = headYaw = turnAngle = turnSter = brakeSterVel = brakeSter = speedTarget = 0.0f;
    courseEndTimer = spineAngleRate = spineAngle = spineDeviationRate = spineDeviation = turnInput = 0.0f;
    motionSplineTime = splineTime = angleHit = wrongWayTimer = handForce = 0.0f;
    nextObstacle = numRightJumps = penaltyPoints = 0;
    sinceHorseContact = 100.0f;
    frameCounter = 100.0f;
    obstacleDistance = 500.0f;
    vibrationTime = -100.0f;
    maxVelocityFactor = fitJumpFactor = 1.0f;
    isPlane = obstaclesCounted = true;

    // One result record per obstacle of the course, whatever size it had.
    if (obstacleResults.length() != _obstacleInfos.length())
    {
        obstacleResults.empty();
        for (int i = 0; i < _obstacleInfos.length(); ++i)
            obstacleResults.add(eObstacleResult());
    }
    for (int i = 0; i < obstacleResults.length(); ++i)
        obstacleResults[i] = eObstacleResult();
    for (int i = 0; i < _obstacleInfos.length(); ++i)
        _obstacleInfos[i].passed = false;

    eresetKeyToggleCount(0x62);
    if (kickGeomTransform)
        eOdeWorld::setMaterialBits(kickGeomTransform, MAT_GHOST);

    if (spline && actor)
    {
        const ePoint3 at = actor->localSRP.position;
        // Takes the spline time from the place where the actor stands, so a horse restarted part
        // of the way round does not get time 0. It runs before resetPositions and uses the
        // position as the script left it.
        splineTime = cyclicSplinePlaneIntegrate(0.0f, at, spline->getWSDeriv(0.0f).normalize(), 1e-6f);
        splinePoint = spline->getWSPoint(splineTime);
        splineTangent = spline->getWSDeriv(splineTime).normalize();
    }
    else
    {
        splinePoint = ePoint3(0.0f);
        splineTangent = ePoint3(0.0f);
    }
    resetPositions();
    restartAttributes();
    touchedObstacle = -1;
}

void eOde_horse::restartAttributes()
{
    eTransform* const pivots[] = {neckPivot,    neck1Pivot,    neck2Pivot,        spine2Pivot,        spinePivot,
                                  spine1Pivot,  leftHipPivot,  rightHipPivot,     leftShoulderPivot, rightShoulderPivot,
                                  neckBasePivot};
    const eQuat rests[] = {neckRest,  neck1Rest,   neck2Rest,        spine2Rest,        spineRest,   spine1Rest,
                           leftHipRest, rightHipRest, leftShoulderRest, rightShoulderRest, neckBaseRest};
    // The two arrays above are matched by index, so their order and the count of 11 must change
    // together.
    for (int i = 0; i < 11; ++i)
        if (pivots[i])
            pivots[i]->localSRP.rotation = rests[i];
    neckNodRate = neckNod = 0.0f;
    // A respawn keeps what is missing from these lists: nextObstacle, numRightJumps,
    // penaltyPoints, obstacleResults, competitionStarted and the easy and expert modes. The run
    // goes on with its score.
    jumpArmed = jumpInFlight = obstacleAhead = movingBack = jumpZone = braking = horseContact = false;
    obstacleLeft = obstacleRight = koniecSent = turnSpringOn = spineBendOn = plot = rotate = false;
    rotatingRight = rotatePlot = canRotateLeft = canRotateRight = wallAhead = inTakeoffZone = false;
    timeStopSent = fault = canJumpNow = heightHoldOn = wrongWay = rightSwing = leftSwing = inWater = false;
    prevVelocity = ePoint3(0.0f);
    turnRate = headYawRate = headYaw = turnAngle = turnSter = brakeSterVel = brakeSter = speedTarget = 0.0f;
    spineAngleRate = spineAngle = spineDeviationRate = spineDeviation = turnInput = courseEndTimer = 0.0f;
    angleHit = wrongWayTimer = handForce = 0.0f;
    sinceHorseContact = 100.0f;
    obstacleDistance = 500.0f;
    frameCounter = 100.0f;
    vibrationTime = -100.0f;
    obstaclesCounted = true;
    for (int i = 0; i < _obstacleInfos.length(); ++i)
        _obstacleInfos[i].passed = false;
}

void eOde_horse::restartAfterRespawn()
{
    if (!spline || !actor || !history || !body)
        return;
    const int count = _obstacleInfos.length();
    float t = 0.0f;
    auto landingPlane = [&](int i) {
        const eObstacleInfo& o = _obstacleInfos[i];
        const eSRP& w = o.actor ? o.actor->worldSRP : eSRP(eCtorIDENTITY);
        // Local -y is the side on which a horse lands on an ordered course. With a postRadius of
        // 30 the point lies 430 past the obstacle's centre.
        const ePoint3 p = w.position + w.rotation * ePoint3(0.0f, -o.postRadius - 400.0f, 0.0f);
        return cyclicSplinePlaneIntegrate(o.splineTime, p, spline->getWSDeriv(o.splineTime).normalize(), 1e-6f);
    };
    if (nextObstacle >= 0 && nextObstacle < count)
    {
        const eObstacleInfo& o = _obstacleInfos[nextObstacle];
        const ePoint3 at = o.actor ? o.actor->worldSRP.position : ePoint3(0.0f);
        // Normally the horse comes back where the spline meets a sphere of 3000 around the
        // obstacle still to be jumped, which leaves it a full run-up. nextObstacle itself is not
        // changed.
        t = cyclicSplineSphere3DIntegrate(o.splineTime, at, 3000.0f, 1e-6f);
        if (nextObstacle > 0)
        {
            const eObstacleInfo& prev = _obstacleInfos[nextObstacle - 1];
            const float length = spline->getWSDeriv(0.0f).length();
            // The derivative's length at 0 stands for the spline's length per unit of time, which
            // assumes an even pace along the curve. Times 0.25 and 0.30 with a length of 50000 lie
            // 2500 apart: under 3200, so the horse starts behind the previous obstacle instead.
            // The second test does the same when the sphere point would fall before that obstacle.
            if ((o.splineTime - prev.splineTime) * length < 3200.0f || prev.splineTime > t)
                t = landingPlane(nextObstacle - 1);
        }
    }
    else if (count > 0)
    {
        // No obstacle left: past the last one, on its landing side.
        t = landingPlane(count - 1);
    }
    splineTime = t;
    splineTangent = spline->getWSDeriv(t).normalize();
    splinePoint = spline->getWSPoint(t);
    ePoint3 p = splinePoint;
    eQuat r = buildFullQuatFromHeadingVec3D(splineTangent);
    groundFit(p, r);
    actor->localSRP.position = p;
    actor->localSRP.rotation = r;
    // The body stands bodyHeight over the fitted ground point, as every
    // other placement puts it: left at the ground point it starts half
    // under the ground and the contacts throw the horse over.
    eOdeWorld::setBodyPos(body, p + ePoint3(0.0f, 0.0f, bodyHeight));
    eOdeWorld::setBodyRot(body, r);
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
    actor->dirtySphBound();
    // The ground rays aimed from the new place, as after every other
    // placement: left where the horse was, they pitch it over.
    setRaysGround();
    restartAttributes();
    jumpOpinion = false;
    touchedObstacle = -1;
}

void eOde_horse::checkDirtyMove()
{
    if (pad)
        theOdeWorld.enabled = true;
}

void eOde_horse::setPosP(const ePoint3& p)
{
    if (!actor || !history || !body)
        return;
    // The trace starts 100 above the wanted point, so a point slightly under the ground still
    // finds it. If there is nothing to stand on, p.z is used as it is.
    const ePoint3 from = p + ePoint3(0.0f, 0.0f, 100.0f);
    float second = from.z;
    const float h = traceHeight(from, p.z, &second);
    dcolorBlue();
    dprintf("%s             %f\n", actor->getName().c_str(), p.z + 100.0f - second);
    dcolorNormal();
    eOdeWorld::setBodyPos(body, ePoint3(p.x, p.y, h + bodyHeight));
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    actor->localSRP.position = ePoint3(p.x, p.y, h);
    actor->worldSRP.position = ePoint3(p.x, p.y, h);
    actor->dirtySphBound();
    setRaysGround();
    // A height hold from the old place would otherwise go on acting on the horse at the new one.
    heightHoldOn = false;
    restartTailAndForelock();
}

void eOde_horse::setRotQ(const eQuat& q)
{
    if (!actor || !body)
        return;
    eOdeWorld::setBodyRot(body, q);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
    actor->localSRP.rotation = q;
    restartTailAndForelock();
    setRaysGround();
    // Fits the horse to the ground again, so q lasts only as a heading: its pitch and roll are
    // replaced by those of the slope. Without a history the call returns at once and q stands as
    // given.
    resetPositions();
}

void eOde_horse::findWater()
{
    if (!actor || !history)
        return;
    // The flag is off for the length of the trace and the box is moved to the actor's local
    // position. Both are put back at the end, so an early return added in between would leave them
    // wrong.
    history->traceFlag = false;
    eALBox* box = actor->getALBox();
    if (box)
        box->setPos(actor->localSRP.position);
    int ct = eHistory::TYPE_NONE, gt = eHistory::TYPE_NONE;
    ePoint3 cp, cn, gp, gn;
    history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, actor->localSRP.position, nullptr, nullptr);
    if (ct == 0 && gt == eHistory::TYPE_NONE)
    {
        gp = cp;
        gt = ct;
    }
    ePoint3 water = actor->localSRP.position;
    bool found = false;
    if (isWater(ct))
    {
        water = cp;
        found = true;
    }
    if (isWater(gt))
    {
        water = gp;
        found = true;
    }
    // Without water this is the actor's own height, not an old surface. If both results are water,
    // the second one wins.
    history->waterHeight = water.z;
    // The messages go out on a change, not on each call. restart() clears inWater without a
    // message, so a horse restarted in water sends "intoWater" again.
    if (found && !inWater)
    {
        inWater = true;
        sendv(actor, "intoWater");
    }
    else if (!found && inWater)
    {
        inWater = false;
        sendv(actor, "outWater");
    }
    if (box)
        box->setPos(actor->worldSRP.position);
    history->traceFlag = true;
}

void eOde_horse::end(Actor* a, State* s)
{
    if (eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    ePhysicable::end(a, s);
    // Frees the index for a later horse. The -1 set afterwards keeps a second end() from clearing
    // a bit that may by then belong to another horse.
    if (playerIndex >= 0)
        _playerIndexesInUse &= ~(1u << playerIndex);
    playerIndex = -1;
    // Only the horse that built the course empties it: the other horses
    // still ride on it.
    if (ownsCourse)
    {
        for (int i = 0; i < _obstacleInfos.length(); ++i)
            _obstacleInfos[i].bars.empty();
        _obstacleInfos.empty();
        _tableFoals.empty();
        ownsCourse = false;
    }
}

// ---------------------------------------------------------------------------
// Calls into the spline and prop code. The props come with those parts of
// the riding; until then their call leaves the horse as it is.

void eOde_horse::restartTailAndForelock()
{
    if (tail)
        tail->tailRestart();
    if (foreTop)
        foreTop->restartForeTop();
}

float eOde_horse::cyclicSplinePlaneIntegrate(float start, const ePoint3& point, const ePoint3&, float eps)
{
    // The search starts at this value and writes its result back into it. The leading :: on the
    // call is needed: the member has the same name and would otherwise hide the free function.
    float t = start;
    eSpline3D* c = spline ? spline->getSpline() : nullptr;
    ::cyclicSplinePlaneIntegrate(t, spline, point, eps, c && c->isLooped(), 0);
    return t;
}

float eOde_horse::cyclicSplineSphere3DIntegrate(float start, const ePoint3& centre, float radius, float eps)
{
    float t = start;
    eSpline3D* c = spline ? spline->getSpline() : nullptr;
    ::cyclicSplineSphere3DIntegrate(t, spline, centre, radius, eps, c && c->isLooped(), 0);
    return t;
}
