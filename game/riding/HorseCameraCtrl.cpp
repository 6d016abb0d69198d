/*
 * Carries the riding camera's eye on a damped spring behind the horse and aims it at a point
 * shifted sideways into turns. Each update turns the horse's heading into a smoothed yaw, feeds
 * the yaw error to the side offset, then moves springPos towards a goal shortened by a traced ray.
 * A static or first-person eye may replace the spring's result, and springPos is overwritten with
 * it so the spring resumes from there. applyLookAtPoint later shifts the look-at point, clips the
 * eye against paddock and obstacles, and writes the camera. begin must have gathered horse, rider
 * and meshes first.
 */
#include "game/riding/HorseCameraCtrl.h"

#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/EulerAngles.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "game/camera/GameCamera.h"
#include "game/physics/SphereResponse.h"
#include "game/riding/ode_horse.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/anim/Animate.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/models/Anim.h"
#include "engine/script/classes/State.h"

#include <cmath>
#include <cstddef>
#include <strings.h>

E_TYPE_IMPL(eHorseCameraCtrl, eFollowCameraCtrl, 0x7120613, TYPE_CLASS, &eHorseCameraCtrl::handler, nullptr, 0)

namespace
{
constexpr float kDegToRad = 0.01745329238474369f;
constexpr float kTenDegrees = 0.17453292f;

// Normalises a copy. The success flag of ePoint3_unify is dropped here, so a caller that may pass
// a vector without a direction has to test the result itself, as clipToObstacles does with its
// length.
ePoint3 unitOrSame(const ePoint3& v)
{
    ePoint3 u = v;
    ePoint3_unify(u);
    return u;
}

// The goal ray's hit filter: the nearest hit in world space and the actor
// it belongs to.
class eMagicWandTracer : public eClosestDistanceTracer
{
public:
    eMagicWandTracer() : eClosestDistanceTracer(0xB0) {}
    // Each accepted hit overwrites the one before, so after the trace the fields describe the last
    // accepted hit. The point arrives in the collider's own space and is taken to the world by
    // objectTransform.
    int hitAccepted(const ePoint3& p, eGeometry* g, int, ePlane&) override
    {
        hitPoint = objectTransform * p;
        // Cleared for each hit: without this, a nearer hit on plain scenery would keep the actor
        // of a farther one and could be ignored on its account.
        hitActor = nullptr;
        any = true;
        for (eNode* n = g; n; n = n->getParent())
            if (n->instanceOf(&Actor::_TypeInfo))
            {
                hitActor = static_cast<Actor*>(n);
                break;
            }
        return 0;
    }
    ePoint3 hitPoint{0.0f};
    Actor* hitActor = nullptr;
    // Tells a trace without hits from a hit at the origin, which hitPoint alone could not.
    bool any = false;
};

// Walks the tree depth first, parents before children, and appends to out without clearing it. n
// has to be the length of prefix, so "+camera_obstacle" with 16 also matches "+camera_obstacle02".
// The comparison is case-sensitive.
void collectMeshes(eNode* node, const char* prefix, size_t n, eArray<eNode*>& out)
{
    if (!node)
        return;
    if (node->instanceOf(&eTriMesh::_TypeInfo) && std::strncmp(node->getName().c_str(), prefix, n) == 0)
        out.add(node);
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        for (int i = 0; i < g->numChildren(); ++i)
            collectMeshes(g->getIthChild(i), prefix, n, out);
    }
}

// True while the actor's animation plays the track of that name.
bool isPlaying(Actor* actor, const char* name)
{
    if (!actor)
        return false;
    const int index = findGadgetIndex(actor, &Anim::_TypeInfo);
    if (index < 0)
        return false;
    const int track = static_cast<Anim*>(actor->gadgets[index].get())->currentTrack;
    eAnimate* clock = actor->getAnimate();
    // The track index comes from the Anim gadget but is used on the actor's clock, so it is
    // checked against that clock's own count; a negative index means no track.
    if (!clock || track < 0 || track >= clock->numTracks())
        return false;
    return clock->tracks[track]->name == name;
}

constexpr float kRadToDeg = 57.29578f;

// The world transform a mesh's local box lives in.
eSRP meshFrame(eNode* mesh)
{
    eTransform* t = mesh->getParentTransform();
    return t ? t->worldSRP : eSRP(eCtorIDENTITY);
}

// One row for each eFloatValue member that the constructor, the handler and restart treat alike. A
// new blendable field needs a row here to get its default, its message handling and its restart.
struct BlendableSlot
{
    const char* name;
    size_t offset;
    float dflt;
};
const BlendableSlot kBlendables[] = {
    {"sideOffsetExtra", offsetof(eHorseCameraCtrl, sideOffsetExtra), 0.0f},
    {"targetDistExtra", offsetof(eHorseCameraCtrl, targetDistExtra), 0.0f},
    {"targetDist", offsetof(eHorseCameraCtrl, targetDist), 1600.0f},
    {"pitch", offsetof(eHorseCameraCtrl, pitch), 0.0f},
};

// The cast is unchecked: offset must come from kBlendables, where each entry is the offset of an
// eFloatValue member.
eFloatValue& slot(eHorseCameraCtrl* c, size_t offset)
{
    return *reinterpret_cast<eFloatValue*>(reinterpret_cast<char*>(c) + offset);
}
} // namespace

// The paddock box starts inverted on x (min 1, max 0), so no position lies inside it and
// clipToAABox leaves the eye alone until begin finds a marker. The plain defaults here are
// repeated in the handler's enumeration and have to stay equal to those.
eHorseCameraCtrl::eHorseCameraCtrl()
    : ratio(0.5f), rollFactor(0.0f), sideOffsetMultiplier(20.0f), zoom(1.0f), yawOffsetDegress(0.0f),
      ratioHeadSpineDeviationAngle(0.6f), dumpCam(0.45f), springCam(0.05f), normalDistance(800.0f),
      sideCoeff(30.0f), relPosZ(250.0f), trgOffssetZ(100.0f), trgOffssetY(200.0f), canBlendTo(false),
      yawOffset(0.0f), yawOutput(0.0f), yawPrevOutput(0.0f), Kd(0.0f), sideOffset(0.0f), sideOffsetVelocity(0.0f),
      cameraReturnRatio(0.6f), debugPrevDesired(0.0f), debugPrevOutput(0.0f), canUseCameraPaddockBox(true),
      paddockBox(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f)), horse(nullptr), canUseSplineSlopePitch(false),
      springVel(0.0f), springPos(0.0f), riderActor(nullptr), riderHead(nullptr), isFPPCam(false),
      obstacleHit(false), obstacleClearance(1000.0f)
{
    for (const BlendableSlot& b : kBlendables)
        slot(this, b.offset).set(b.dflt);
}

eHorseCameraCtrl::~eHorseCameraCtrl() = default;

int eHorseCameraCtrl::handler(eObject* self, eMsg* msg)
{
    eHorseCameraCtrl* c = static_cast<eHorseCameraCtrl*>(self);
    // Enumeration describes fields by their offsets and uses a temporary eFloatValue for each
    // blendable, so this branch reads nothing through c; the null test on c follows only for the
    // other messages.
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
#define F_OFF(field) int(offsetof(eHorseCameraCtrl, field))
        e->enumAutoFProp3("ratioHeadSpineDeviationAngle", F_OFF(ratioHeadSpineDeviationAngle), 0.6f);
        e->enumAutoFProp3("yawOffsetDegress", F_OFF(yawOffsetDegress), 0.0f);
        e->enumAutoFProp3("ratio", F_OFF(ratio), 0.5f);
        e->enumAutoFProp3("cameraReturnRatio", F_OFF(cameraReturnRatio), 0.6f);
        e->enumAutoFProp3("Kd", F_OFF(Kd), 0.0f);
        e->enumAutoFProp3("rollFactor", F_OFF(rollFactor), 0.0f);
        e->enumAutoFProp3("sideOffsetMultiplier", F_OFF(sideOffsetMultiplier), 20.0f);
        e->enumAutoBProp3("canUseSplineSlopePitch", F_OFF(canUseSplineSlopePitch), false);
        e->enumAutoFProp3("zoom", F_OFF(zoom), 1.0f);
        e->enumAutoBProp3("canUseCameraPaddockBox", F_OFF(canUseCameraPaddockBox), true);
        e->enumAutoBProp3("canBlendTo", F_OFF(canBlendTo), false);
        e->enumAutoFProp3("yawOffset", F_OFF(yawOffset), 0.0f);
        e->enumAutoFProp3("dumpCam", F_OFF(dumpCam), 0.45f);
        e->enumAutoFProp3("springCam", F_OFF(springCam), 0.05f);
        e->enumAutoFProp3("normalDistance", F_OFF(normalDistance), 800.0f);
        e->enumAutoFProp3("sideCoeff", F_OFF(sideCoeff), 30.0f);
        e->enumAutoFProp3("relPosZ", F_OFF(relPosZ), 250.0f);
        e->enumAutoFProp3("trgOffssetZ", F_OFF(trgOffssetZ), 100.0f);
        e->enumAutoFProp3("trgOffssetY", F_OFF(trgOffssetY), 200.0f);
        e->enumAutoBProp3("isFPPCam", F_OFF(isFPPCam), false);
#undef F_OFF
        for (const BlendableSlot& b : kBlendables)
            eFloatValue().handler(self, int(b.offset), b.name, msg, b.dflt);
        return eFollowCameraCtrl::handler(self, msg);
    }
    // Each blendable gets a chance at the message before the base class. A result of 1 means it
    // was consumed and ends the search.
    if (c)
        for (const BlendableSlot& b : kBlendables)
            if (slot(c, b.offset).handler(self, int(b.offset), b.name, msg, b.dflt) == 1)
                return 1;
    return eFollowCameraCtrl::handler(self, msg);
}

// ---------------------------------------------------------------------------
// The horse, or the actor standing in for it

ePoint3 eHorseCameraCtrl::horsePos() const
{
    // A horse gadget without a physics body counts as no horse. The four accessors share this
    // test, so position, rotation, velocity and height come from the same source within a step.
    if (horse && horse->body)
        return horse->getPos();
    return actor ? actor->worldSRP.position : ePoint3(0.0f);
}

eQuat eHorseCameraCtrl::horseRot() const
{
    if (horse && horse->body)
        return horse->getRot();
    return actor ? actor->worldSRP.rotation : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}

ePoint3 eHorseCameraCtrl::horseVelocity() const
{
    return horse && horse->body ? horse->getVelocity() : ePoint3(0.0f);
}

float eHorseCameraCtrl::horseBodyHeight() const
{
    return horse && horse->body ? horse->bodyHeight : 0.0f;
}

// ---------------------------------------------------------------------------
// Life

eNode* eHorseCameraCtrl::findChild(Actor* a, const eString& name, bool dropController, const eTypeInfo* type)
{
    // A null actor is treated like a missing node and ends in the error. The code below the check
    // relies on error not returning, since it dereferences n.
    eNode* n = a ? a->findNode(name) : nullptr;
    if (!n || (type && !n->instanceOf(type)))
        error("xform '%s' not found.", name.c_str());
    if (dropController && n->instanceOf(&eTransform::_TypeInfo))
        static_cast<eTransform*>(n)->setSRPCtrl(nullptr);
    return n;
}

void eHorseCameraCtrl::begin(Actor* a, State* s)
{
    eFollowCameraCtrl::begin(a, s);
    // The target is always the horse (isTracePointUsed): there is no trace
    // mode to switch to, and trying would warn on every step.
    _keepTracePointMode = true;
    Gadget* h = s ? findGadget(s, &eOde_horse::_TypeInfo) : nullptr;
    horse = static_cast<eOde_horse*>(h);
    // Reset to the inverted box, so that a paddock from an earlier begin does not linger when this
    // scene has no marker.
    paddockBox = eBox3(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
    eScene* scene = eScene::current();
    // The flag is read here and again in applyLookAtPoint. Switching it on after begin has no
    // effect on its own, because no meshes were gathered.
    if (canUseCameraPaddockBox && scene)
    {
        eArray<eNode*> found;
        collectMeshes(scene, "+camera_paddock", 15, found);
        if (found.count > 0)
        {
            eTriMesh* mesh = static_cast<eTriMesh*>(found[0]);
            mesh->refreshBoxBound();
            // The world box is copied before the detach: meshFrame needs the parent transform,
            // which the mesh loses once it leaves the tree. Obstacle meshes stay in the scene and
            // are measured anew at each clip.
            paddockBox = meshFrame(mesh) * mesh->getBoxBound();
            // The marker is only a volume: it is never drawn or collided.
            mesh->detach();
        }
        collectMeshes(scene, "+camera_obstacle", 16, obstacleMeshes);
    }
    riderActor = nullptr;
    riderHead = nullptr;
    if (scene)
    {
        eNode* rider = scene->findNode(eString("$child-1"));
        if (rider && rider->instanceOf(&Actor::_TypeInfo))
        {
            // riderHead is set only together with riderActor. Without a rider both stay null and
            // isFPPCam then leaves the eye to the spring or the static shot.
            riderActor = static_cast<Actor*>(rider);
            riderHead = static_cast<eTransform*>(findChild(riderActor, eString("E_B_head"), false,
                                                           &eTransform::_TypeInfo));
        }
    }
}

void eHorseCameraCtrl::restart()
{
    const float yaw = actor ? computeYaw(actor->worldSRP.rotation) : 0.0f;
    // All yaw memories start at the actor's present heading, so the first step sees no false turn
    // rate and the camera does not swing in from an old yaw.
    yawOutput = yawPrevOutput = debugPrevDesired = debugPrevOutput = yaw;
    sideOffset = sideOffsetVelocity = 0.0f;
    eAnimate* clock = nullptr;
    if (eScene* scene = eScene::current())
        clock = scene->getAnimate();
    for (const BlendableSlot& b : kBlendables)
        slot(this, b.offset).restart(clock);
    eFollowCameraCtrl::restart();
}

bool eHorseCameraCtrl::makeBlend()
{
    eFollowCameraCtrl::makeBlend();
    return true;
}

// ---------------------------------------------------------------------------
// Look-at and roll

ePoint3 eHorseCameraCtrl::getLookAtPt()
{
    ePoint3 p = eCameraTarget::getLookAtPt();
    // Applies only while the camera sits behind the horse, within one degree of yaw offset. With
    // the defaults the point moves up to 200 ahead and 100 down; the height of the rotated vector
    // is left out, so a rearing horse shortens the lead but does not lift the point by it.
    if (std::fabs(yawOffsetDegress) < 1.0f)
    {
        // The horse looks along its local -y: the point moves ahead of it.
        ePoint3 ahead = horseRot() * ePoint3(0.0f, -trgOffssetY, 0.0f);
        p.x += ahead.x;
        p.y += ahead.y;
        p.z -= trgOffssetZ;
    }
    return p;
}

float eHorseCameraCtrl::getRollAngle()
{
    if (!actor)
        return 0.0f;
    eEulerAngles e(0x61);
    e.fromMatrix(eMatrix4(actor->worldSRP.rotation));
    // With the default rollFactor of 0 the horizon stays level whatever the horse does.
    return rollFactor * e.x;
}

// ---------------------------------------------------------------------------
// The step

void eHorseCameraCtrl::updateSideOffset(float e, float dt)
{
    // A damped spring driven by the yaw error. The clamp to ten degrees limits the push: at full
    // error the offset settles near 1.5 * 0.1745 / 0.018 = 14.5, well within the final limit of
    // 50. The damping of 0.68 is above the critical 0.27, so the offset returns without swinging
    // past.
    e = std::fmax(-kTenDegrees, std::fmin(kTenDegrees, e));
    const float a = 1.5f * e - 0.018f * sideOffset - 0.68f * sideOffsetVelocity;
    sideOffsetVelocity += a * dt;
    sideOffset += sideOffsetVelocity * dt;
    sideOffset = std::fmax(-50.0f, std::fmin(50.0f, sideOffset));
}

void eHorseCameraCtrl::update(float dt)
{
    _wasUpdated = true;
    _dt = dt;
    const float P = computePInterpFactor(cameraReturnRatio, dt);
    const float spine = horse ? horse->spineDeviation : 0.0f;
    const float heading = actor ? computeYaw(actor->worldSRP.rotation) : 0.0f;
    // Part of the spine's bend is taken off the heading, so a bending neck turns the camera less.
    // With a heading of 10 degrees, a bend of 5 and the ratio 0.6, the desired yaw is 7 degrees.
    const float desired = normalizeAngle(heading - ratioHeadSpineDeviationAngle * spine);
    // Differences of angles are normalised so that the yaw takes the short way round: from 179 to
    // -179 degrees is a step of 2, not of -358.
    const float error = normalizeAngle(desired - yawOutput);
    // The game camera's restart evaluates with dt 0: no rate then.
    const float derivative = dt > 0.0f ? normalizeAngle(yawOutput - yawPrevOutput) / dt : 0.0f;
    const float next = yawOutput + P * error + Kd * derivative;
    yawPrevOutput = yawOutput;
    yawOutput = normalizeAngle(next);
    // Uses the error from before this step's correction, so the side shift responds to the whole
    // remaining turn.
    updateSideOffset(error, dt);
    // The plot shows for one key count in thirteen: on after the first toggle, off after the
    // second, on again at the fourteenth.
    if ((unsigned char)egetKeyToggleCount(0x5C) % 13 == 1)
    {
        // The yaw controller on the debug plot: the desired and output yaw,
        // the two terms and the two rates.
        const float outputVel = dt > 0.0f ? (next - debugPrevOutput) / dt : 0.0f;
        const float desiredVel = dt > 0.0f ? (desired - debugPrevDesired) / dt : 0.0f;
        g_application.userWName = "rad2deg(desired) / 10.f + 70.1f";
        g_application.userWData = desired * kRadToDeg / 10.0f + 70.1f;
        g_application.userRName = "rad2deg(output) / 10.f + 70.f";
        g_application.userRData = next * kRadToDeg / 10.0f + 70.0f;
        g_application.userYName = "rad2deg(Kd*derivative) / 1 + 30.1f";
        g_application.userYData = Kd * derivative * kRadToDeg + 30.1f;
        g_application.userGName = "rad2deg(Kp*error) / 1 + 30.f";
        g_application.userGData = P * error * kRadToDeg + 30.0f;
        g_application.userBName = "rad2deg(outputVel) * 3.f + 10.f";
        g_application.userBData = outputVel * kRadToDeg * 3.0f + 10.0f;
        g_application.userPName = "rad2deg(desiredVel) * 3.f + 12.f";
        g_application.userPData = desiredVel * kRadToDeg * 3.0f + 12.0f;
    }
    // Kept up to date while the plot is hidden too, so that its rates do not spike when it is
    // switched on.
    debugPrevDesired = desired;
    debugPrevOutput = next;

    // The spring runs even when a static or first-person eye replaces its result below, which
    // keeps obstacleHit and obstacleClearance current.
    computSpringCamPos(dt);
    ePoint3 eye = springPos;
    if (std::fabs(yawOffsetDegress) > 1.0f)
        eye = getStaticCameraEye();
    springPos = eye;
    if (isFPPCam && riderHead)
    {
        const eSRP head = riderHeadSRP();
        eye = head.position + head.rotation * ePoint3(20.0f, -20.0f, 0.0f);
        springPos = eye;
        // The head carries the eye here, so leftover spring speed would throw the camera off once
        // the first-person view ends.
        springVel = ePoint3(0.0f);
    }
    setEye(eye);
    updateFov();
}

// Requires riderHead to be set; callers test it first.
eSRP eHorseCameraCtrl::riderHeadSRP()
{
    // The head where the rider's animation has it now, not where the last
    // scene update left it.
    if (riderActor)
        return sampleAndComputeWorldSRP(riderHead, riderActor->getAnimate());
    return riderHead->worldSRP;
}

bool eHorseCameraCtrl::isIgnoredActorName(const char* name)
{
    static const char* const kIgnored[] = {"gp_Aloe", "horseTame", "c_foal_crossed"};
    // Matches prefixes without regard to case, so numbered instances such as "horseTame_02" are
    // covered by one entry.
    for (const char* p : kIgnored)
        if (strncasecmp(name, p, std::strlen(p)) == 0)
            return true;
    return false;
}

bool eHorseCameraCtrl::traceGoal(const ePoint3& from, const ePoint3& to, ePoint3& hit)
{
    // The goal is stored up front, so hit holds a usable point even when the result is false.
    hit = to;
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return false;
    eMagicWandTracer tracer;
    tracer.perform(box, from, to);
    if (!tracer.any)
        return false;
    // Only the nearest hit is judged: an ignored actor in front makes the whole way count as open.
    if (tracer.hitActor && isIgnoredActorName(tracer.hitActor->getName().c_str()))
        return false;
    hit = tracer.hitPoint;
    return true;
}

// Finds the goal T behind the horse, shortens it where the ray from S is blocked, then integrates
// the spring towards it. The state left in obstacleHit and obstacleClearance carries over to the
// next step, so this should run once per step.
void eHorseCameraCtrl::computSpringCamPos(float dt)
{
    const ePoint3 v = horseVelocity() / 30.0f;
    const eQuat rot = horseRot();
    // With the default normalDistance of 800 the goal lies 360 behind the horse. While canBlendTo
    // is set it lies to one side instead, on the negative x side for "dismountRight".
    const float r = 0.45f * normalDistance;
    ePoint3 g = rot * ePoint3(0.0f, r, 0.0f);
    if (canBlendTo)
        g = rot * ePoint3(isPlaying(actor, "dismountRight") ? -r : r, 0.0f, 0.0f);
    // Flattened so that a horse pitching on a slope or over a jump does not swing the goal up or
    // down.
    g.z = 0.0f;
    const eSRP own = actor ? actor->localSRP : eSRP(eCtorIDENTITY);
    const ePoint3 B = own * ePoint3(0.0f, -200.0f, 190.0f);
    ePoint3 T = horsePos() + g + ePoint3(0.0f, 0.0f, relPosZ - horseBodyHeight());
    const ePoint3 d = unitOrSame(T - B);
    // The ray starts 250 along the line from B, a point tied to the actor, to the goal. Clearances
    // are measured from S.
    const ePoint3 S = B + d * 250.0f;
    // After a blocked step the ray goes only to 10 short of the remembered clearance, not to the
    // full goal.
    if (obstacleHit)
        T = S + d * (obstacleClearance - 10.0f);

    ePoint3 hit;
    const bool counted = traceGoal(S, T, hit);
    float m;
    if (counted && (hit - T).length() > 0.0f)
    {
        obstacleHit = true;
        T = hit;
        // m divides the time step of the spring: a blocked eye moves at a third of the normal
        // pace, and one under canBlendTo at half, whichever case was chosen above.
        m = 3.0f;
        obstacleClearance = std::fmin(obstacleClearance, (hit - S).length());
    }
    else
    {
        obstacleHit = false;
        m = 1.0f;
        if (obstacleClearance < (T - S).length())
        {
            // After an obstruction the goal slides back out, 10 short of
            // where the way was last seen clear.
            obstacleClearance += 20.0f * dt;
            T = S + unitOrSame(T - B) * (obstacleClearance - 10.0f);
        }
    }
    if (canBlendTo)
        m = 2.0f;

    const ePoint3 X = _eye - T;
    const ePoint3 n = unitOrSame(X);
    const float l = length2D(X);
    // The pull points along the full line to the goal but grows with the horizontal distance only:
    // 100 away gives 3 * 0.05 * 100 = 15. The damping term uses the speed relative to the horse
    // along that line, so keeping pace with it is not damped there.
    const ePoint3 F = n * (-3.0f * springCam * l) - n * (dumpCam * ((springVel - v) % n));
    springVel += (F - springVel * 0.4f) * (dt / m);
    const float speed = springVel.length();
    // Caps the speed but keeps the direction, so a distant goal cannot fling the eye.
    if (speed > 55.0f)
        springVel = springVel * (55.0f / speed);
    springPos += springVel * (dt / m);
}

float eHorseCameraCtrl::calculateSplineSlopePitch()
{
    if (!horse || !canUseSplineSlopePitch || !actor)
        return 0.0f;
    const ePoint3 t = unitOrSame(horse->splineTangent);
    ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    f.z = 0.0f;
    f = unitOrSame(f);
    const ePoint3 h = unitOrSame(ePoint3(t.x, t.y, 0.0f));
    // The product of slope and facing gives the sign: on a tangent with t.z 0.5 a horse facing
    // along it yields -30 degrees, one facing against it +30. The clamp keeps rounding from
    // leaving the domain of asin.
    const float s = std::fmax(-1.0f, std::fmin(1.0f, t.z * (h % f)));
    return -std::asin(s);
}

ePoint3 eHorseCameraCtrl::getStaticCameraEye()
{
    const float elevation = pitch.computeValue() * kDegToRad + calculateSplineSlopePitch();
    // A zoom of 0 counts as 1 to avoid dividing by it. A zoom of 2 halves the default distance of
    // 1600 to 800.
    const float z = zoom != 0.0f ? zoom : 1.0f;
    const float distance = (targetDist.computeValue() + targetDistExtra.computeValue()) / z;
    ePoint3 offset(0.0f, distance * std::cos(elevation), distance * std::sin(elevation));
    const float yaw = computeYaw(horseRot()) + yawOffsetDegress * kDegToRad;
    rotateZ(offset, offset, yaw);
    const ePoint3 la = getLookAtPt();
    ePoint3 eye = la + offset;
    // The eye never drops below the look-at point, even if pitch and slope together give a
    // negative elevation.
    if (eye.z < la.z)
        eye.z = la.z;
    return eye;
}

ePoint3 eHorseCameraCtrl::computeSphereResponse(bool removeVelocity)
{
    // One query object is shared by all calls and controllers, so every setting is written again
    // before use and calls must not overlap.
    static eSphereResponseIA query;
    query.initialize(30.0f, springPos);
    query.setNotifier(nullptr);
    query.setNoCollideMask(0xB0);
    query._direction = unitOrSame(springVel);
    query._materials.setIfCheckMaterial(0x30000009, true);
    query._materials.setIfCheckMaterial(0x1000000A, true);
    if (eALBox* box = actor ? actor->getALBox() : nullptr)
        query.iterateColliders(box);
    query.computeResponse();
    const ePoint3 R = query.getResponse();
    if (removeVelocity)
    {
        ePoint3 u = R;
        // Removes the whole speed along the push, in either sense, and leaves the sliding part.
        if (ePoint3_unify(u))
            springVel -= u * (springVel % u);
    }
    return R;
}

// Places the eye at once, without the spring's travel: at the spring's own goal when the yaw
// offset is under one degree, otherwise on an orbit around the look-at point. Speed and
// obstruction memory are cleared so that nothing from the old place pulls on the new one.
void eHorseCameraCtrl::resetCameraPosition()
{
    const ePoint3 la = getLookAtPt();
    sideOffset = sideOffsetVelocity = 0.0f;
    yawOutput = actor ? computeYaw(actor->worldSRP.rotation) : 0.0f;
    const float angle = pitch.computeValue() * kDegToRad + calculateSplineSlopePitch();
    const float r = 0.45f * normalDistance;
    ePoint3 o1(0.0f, r * std::cos(angle), r * std::sin(angle));
    rotateZ(o1, o1, yawOutput + yawOffsetDegress * kDegToRad);
    const ePoint3 eye1 = la + o1;
    ePoint3 back = horseRot() * ePoint3(0.0f, r, 0.0f);
    back.z = 0.0f;
    const ePoint3 eye2 = horsePos() + back + ePoint3(0.0f, 0.0f, relPosZ - horseBodyHeight());
    const ePoint3 eye = std::fabs(yawOffsetDegress) < 1.0f ? eye2 : eye1;
    setEye(eye);
    springPos = eye;
    springVel = ePoint3(0.0f);
    obstacleHit = false;
    obstacleClearance = 1000.0f;
    if (!actor)
        return;
    const ePoint3 start = actor->localSRP.position + actor->localSRP.rotation * ePoint3(0.0f, 0.0f, 200.0f);
    ePoint3 hit;
    if (traceGoal(start, eye, hit) && (hit - eye).length() > 0.0f)
    {
        springPos = hit;
        // The sphere is tested at springPos, so the hit point has to be stored there before the
        // push is computed.
        springPos += computeSphereResponse(false);
        setEye(springPos);
        obstacleClearance = (hit - start).length();
    }
}

// ---------------------------------------------------------------------------
// Placing the camera

void eHorseCameraCtrl::clipToPlane(ePoint3& eye, const ePoint3& lookAt, const ePoint3& N, float D)
{
    // The plane is N % p + D = 0, with % as the dot product. The eye moves only when the look-at
    // point is on the positive side and the eye on the negative one. With dl 300 and de -100 it
    // ends 0.75 of the way out, on the plane. The margin of 1 also keeps the divisor from nearing
    // zero.
    const float dl = N % lookAt + D, de = N % eye + D;
    if (dl * de < 0.0f && dl - de > 1.0f)
        eye = lookAt + (eye - lookAt) * (dl / (dl - de));
}

void eHorseCameraCtrl::clipToAABox(ePoint3& eye, const ePoint3& lookAt, const eBox3& box)
{
    if (box.isEmpty() || !actor)
        return;
    // The walls apply only while the actor stands inside them in x and y; height is not tested.
    // Each call starts from the eye the previous one left, so a corner is handled by two clips.
    const ePoint3 a = actor->worldSRP.position;
    if (a.x < box.min.x || a.x > box.max.x || a.y < box.min.y || a.y > box.max.y)
        return;
    // Each wall's normal points into the box.
    clipToPlane(eye, lookAt, ePoint3(0.0f, 1.0f, 0.0f), -box.min.y);
    clipToPlane(eye, lookAt, ePoint3(0.0f, -1.0f, 0.0f), box.max.y);
    clipToPlane(eye, lookAt, ePoint3(1.0f, 0.0f, 0.0f), -box.min.x);
    clipToPlane(eye, lookAt, ePoint3(-1.0f, 0.0f, 0.0f), box.max.x);
}

void eHorseCameraCtrl::clipToObstacles(ePoint3& eye, const ePoint3& lookAt, eTriMesh* mesh)
{
    if (!mesh || !actor)
        return;
    mesh->refreshBoxBound();
    const eBox3& b = mesh->getBoxBound();
    if (b.isEmpty())
        return;
    const eSRP M = meshFrame(mesh);
    const ePoint3 c = M * ((b.min + b.max) * 0.5f);
    // The clipping plane is vertical and faces the actor, with its normal running level from the
    // mesh's centre to the actor.
    ePoint3 n = actor->worldSRP.position - c;
    n.z = 0.0f;
    n = unitOrSame(n);
    const ePoint3 a = M.inverse() * actor->worldSRP.position;
    // Picks the box corner by the signs of the actor's local position: at (-50, 120) it is min.x
    // with max.y. The plane passes through this corner, so the eye stays on the actor's side of
    // it.
    const ePoint3 k(a.x < 0.0f ? b.min.x : b.max.x, a.y < 0.0f ? b.min.y : b.max.y, 200.0f);
    const ePoint3 p = M * k;
    // An actor right above the centre gives no level direction, and n stays far below unit length;
    // the obstacle is then skipped.
    if (n.norm() > 0.5f)
        clipToPlane(eye, lookAt, n, -(n % p));
}

void eHorseCameraCtrl::applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll)
{
    if (!camera)
        return;
    ePoint3 eye = camera->localSRP.position;
    if (!eisKeyToggled(0x69))
    {
        ePoint3 w = eye - lookAt;
        w.z = 0.0f;
        // Level and at right angles to the line of sight, so the shift changes neither the height
        // nor, by itself, the eye.
        const ePoint3 side = unitOrSame(ePoint3(w.y, -w.x, 0.0f));
        // A 4:3 screen gets three quarters of the widescreen shift.
        const float s = (g_startup.aspectRatio / 1.7777778f) * (-1.85f * sideOffsetMultiplier * sideOffset) +
                        sideOffsetExtra.computeValue();
        if (isFPPCam)
        {
            if (riderHead)
                lookAt += riderHeadSRP().rotation * ePoint3(20.0f, -900.0f, 0.0f);
        }
        else
            lookAt += side * s;
    }
    // Clipping comes after the shift, since the eye is pulled towards the point that is really
    // looked at, and before the direction is computed from the final eye.
    if (canUseCameraPaddockBox)
    {
        clipToAABox(eye, lookAt, paddockBox);
        for (int i = 0; i < obstacleMeshes.count; ++i)
            clipToObstacles(eye, lookAt, static_cast<eTriMesh*>(obstacleMeshes[i]));
    }
    camera->localSRP.position = eye;
    camera->setDirRoll(unitOrSame(lookAt - eye), roll);
    _wasUpdated = false;
}
