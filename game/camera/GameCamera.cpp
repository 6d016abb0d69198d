/*
 * Runs the player's view as a ring of blend entries, each naming a follow controller or a placed
 * camera, with an optional target to look at. Messages and setFollowCtrl add entries; stepObserver
 * takes up a pending controller change, reads the sticks, evaluates and mixes the entries from
 * oldest to newest in one to three sub-steps, then lays the shakes on the result. Camera zones are
 * kept in a stack whose top is passed to the follow controller. preRestart empties the queue,
 * zones and controllers, and restart then takes up what was requested since. Messages not handled
 * here go on to the follow target.
 */
#include "game/camera/GameCamera.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/app/MiscINI.h"
#include "engine/core/Archive.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/String2.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "game/camera/CameraFilters.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/PathCamCtrl.h"
#include "game/shell/GameApplication.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/script/actor/Actor.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/egeo.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

E_TYPE_IMPL(eGameCamera, eCamera, 0x0CA4E7A2, TYPE_CLASS, &eGameCamera::handler, nullptr, 0)

int eGameCamera::_InstanceCount = 0;
// Fallbacks until begin() reads the INI. The planes reach the camera in preRestart, so a changed
// value has no effect before the next restart.
float eGameCamera::_MiscIniNearPlane = 16.0f;
float eGameCamera::_MiscIniFarPlane = 110000.0f;
float eGameCamera::_CmdLineFarPlane = 0.0f;
const char* const eGameCamera::STEERING_IMPOSSIBLE_ICON_NAME = "$CameraSteeringImpossibleIcon";

namespace
{
eGameCamera* asGameCamera(eObserver* o)
{
    return o && o->instanceOf(&eGameCamera::_TypeInfo) ? static_cast<eGameCamera*>(o) : nullptr;
}

// What getCtrl answers: an address that is no controller and is never
// dereferenced.
alignas(16) const unsigned char kCtrlMarker[16] = {};

// Blend length in the units of dt, the same as blendClock. It serves the way back to the follow
// controller, and a blend to a camera while no follow target can supply its own time.
constexpr float kBlendBackTime = 45.0f;
constexpr float kRadToDeg = 57.29578f;

// A zero vector comes back unchanged instead of being divided by zero; the roll computation in
// updateOriginCtrl relies on this for a vertical view.
ePoint3 normalizedOrZero(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

// The ctrl field is an untyped identity. For a camera entry it holds that camera's own controller,
// which is another type, so the cast is valid only where camera is null.
eCameraCtrl2* controllerOf(const eGameCamera::BlendQueueEntry& e)
{
    // A controller entry's identity is the eCameraCtrl2 it was made with.
    return e.camera ? nullptr : static_cast<eCameraCtrl2*>(const_cast<void*>(e.ctrl));
}

} // namespace

// The game application makes its players' cameras here and drives them.
void installGameCameras()
{
    eGameApplication::Hooks& h = eGameApplication::_Hooks;
    h.newGameCamera = [](const eString& name) -> eObserver* { return new eGameCamera(name); };
    h.setActivePad = [](eObserver* o, int pad) {
        if (eGameCamera* c = asGameCamera(o))
            c->setActivePad(pad);
    };
    h.forceDebugCamera = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->forceDebugCamera();
    };
    h.forceGameCamera = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->forceGameCamera();
    };
    h.updateMouseExclusive = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->updateMouseExclusive();
    };
    h.postQuickSaveLoad = [](eObserver* o) {
        if (eGameCamera* c = asGameCamera(o))
            c->postQuickSaveLoad();
    };
}

// Made by class id, a game camera is named "Observer".
eGameCamera::eGameCamera() : eGameCamera(eString("Observer")) {}

// The queue starts empty, so stepObserver leaves the view alone until a follow controller or a
// camera has been queued.
eGameCamera::eGameCamera(const eString& name)
    : activePad(1), ignoreCuts(false), blendCount(0), blendHead(0), blendClock(0.0f), followCtrl(nullptr),
      pendingFollowCtrl(nullptr), followCtrlChangePending(false), pendingBlend(false), followTarget(nullptr),
      cutOnZoneChange(false), subSteps(0)
{
    setName(name);
    ++_InstanceCount;
    defaultShakeCtrl = loadShakingCameraOffsetCtrl("shaking_camera_offset.ar");
    activeShakeCtrl = defaultShakeCtrl.get();
}

eGameCamera::~eGameCamera()
{
    removeSteeringImpossibleIcon();
    clearZones();
    --_InstanceCount;
}

void eGameCamera::serialize(eArchive& ar)
{
    // With the debug key '*' at three (mod 4) the camera is kept as a plain
    // observer, so that a level saved from the debug camera loads anywhere.
    if ((egetKeyToggleCount('*') & 3) == 3)
        eObserver::serialize(ar);
    else
        eCamera::serialize(ar);
}

// The answer is non-null even while nothing is queued, so it says nothing about whether a
// controller exists. Look at followCtrl and the blend queue for that.
eCameraCtrl* eGameCamera::getCtrl()
{
    return reinterpret_cast<eCameraCtrl*>(const_cast<unsigned char*>(kCtrlMarker));
}

// With two or more entries the answer is true even if none of them is a camera, as in a blend
// between two follow controllers. Use getSlaveCamera to ask about the newest entry alone.
bool eGameCamera::hasSlaveCamera() const
{
    if (blendCount == 0)
        return false;
    if (blendCount == 1)
        return blendQueue[blendHead % QUEUE_SIZE].camera != nullptr;
    return true;
}

eTransform* eGameCamera::getFollowTarget() const
{
    if (blendCount == 0 || !followTarget)
        return nullptr;
    return followTarget->getActor();
}

// ---------------------------------------------------------------------------
// Controllers

void eGameCamera::setFollowCtrl(eCameraCtrl2* ctrl, bool enqueue, bool force)
{
    // The request is only noted here; checkFollowCtrlChange carries it out. It is compared with a
    // waiting request first, so that asking for B and then again for the running A within one
    // frame ends on A. The last request wins, together with its enqueue flag, and force lets the
    // running controller be applied anew.
    eCameraCtrl2* current = followCtrlChangePending ? pendingFollowCtrl : followCtrl;
    if (ctrl == current && !force)
        return;
    pendingFollowCtrl = ctrl;
    followCtrlChangePending = true;
    pendingBlend = enqueue;
}

void eGameCamera::checkFollowCtrlChange()
{
    if (!followCtrlChangePending)
        return;
    followCtrl = pendingFollowCtrl;
    pendingFollowCtrl = nullptr;
    followCtrlChangePending = false;
    // Read before followTarget is replaced below: a blend needs a target on the old side as well
    // as on the new one.
    const bool hadTarget = followTarget != nullptr;
    if (!followCtrl)
    {
        // Entries already in the queue stay there; only the current controller and target are
        // given up.
        followTarget = nullptr;
        return;
    }
    // Camera zones come with the camera's messages: no zone is active yet.
    followCtrl->setCameraZonePacket(nullptr, nullptr);
    // The controller is asked for its target side because the two are separate interfaces. A
    // controller without one leaves followTarget null, which rules out a blend and gives a cut.
    eObject* t = followCtrl->queryInterface(&eCameraTarget::_TypeInfo);
    followTarget = t && t->instanceOf(&eCameraTarget::_TypeInfo) ? static_cast<eCameraTarget*>(t) : nullptr;

    // A blend needs something in the queue to start from and a clock that has moved since
    // preRestart set it to zero. The first controller after a restart therefore cuts.
    const bool blendWanted = pendingBlend && blendCount > 0 && blendClock > 0.0f && hadTarget && followTarget &&
                             followTarget->canBlendOnChange;
    bool ok = false;
    if (blendWanted)
    {
        bool shown = false;
        for (int i = 0; i < blendCount; ++i)
            shown = shown || entry(i).target == followTarget;
        // Only targets held by an entry are updated by the queue. One that no entry holds may
        // carry old state, so it is reset before the blend begins.
        if (!shown)
            followCtrl->resetTarget();
        ok = followCtrl->makeBlend();
    }
    else
        followCtrl->makeCut();
    if (blendCount > 0)
    {
        // A path camera that is being shown follows the look-at target, so it must be given the
        // new one or it would keep tracking the previous target.
        eCamera* newest = entry(blendCount - 1).camera;
        if (newest && newest->ctrl && newest->ctrl->instanceOf(&ePathCamCtrl::_TypeInfo))
            static_cast<ePathCamCtrl*>(newest->ctrl.get())
                ->setCameraTarget(followTarget ? followTarget->getLookAtTarget() : nullptr);
    }
    // Without enqueue the controller becomes current but gets no entry, so a placed camera on
    // screen stays there. A makeBlend that returns false leaves ok false, and the zero duration
    // turns the change into a cut.
    if (pendingBlend)
    {
        if (ok)
            addBlend(followCtrl, followTarget, nullptr, blendClock, followTarget->slaveCameraBlendTime);
        else
            addBlend(followCtrl, followTarget, nullptr, blendClock, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// The queue

void eGameCamera::addBlend(eCameraCtrl2* ctrl, eCameraTarget* target, eCamera* camera, float start, float duration)
{
    // A positive duration appends behind the newest entry; with the head at slot 2 and three live
    // entries the new one goes to slot 5, wrapped at QUEUE_SIZE. Any other duration is a cut: the
    // whole queue is replaced by this one entry at slot 0.
    int pos;
    if (duration > 0.0f)
    {
        // A full ring gives up its oldest entry rather than overwrite a live one.
        if (blendCount >= QUEUE_SIZE)
        {
            blendHead = (blendHead + 1) % QUEUE_SIZE;
            --blendCount;
        }
        pos = (blendHead + blendCount) % QUEUE_SIZE;
        ++blendCount;
    }
    else
    {
        blendHead = 0;
        blendCount = 1;
        pos = 0;
    }
    // Eye, look-at, field of view and roll still hold what the slot had before. updateBlendQueue
    // fills them before it mixes them.
    BlendQueueEntry& e = blendQueue[pos];
    e.ctrl = ctrl;
    e.target = target;
    e.camera = camera;
    e.startTime = start;
    e.duration = duration;
    // recomputeWeight skips entries without a duration, so the 1 set here for a cut is final.
    e.weight = duration > 0.0f ? 0.0f : 1.0f;
}

void eGameCamera::addCameraBlend(eCameraTarget* target, eCamera* camera, float start, float duration)
{
    addBlend(nullptr, target, camera, start, duration);
    // addBlend takes follow controllers only, so the camera's controller is written in afterwards.
    // It must be set: updateBlendQueue compares this field to find entries that share a
    // controller. The camera must not be null.
    entry(blendCount - 1).ctrl = camera->ctrl.get();
}

// Looks at the newest entry only. While the view blends back to the follow controller the answer
// is already null, though the camera's entry is still being mixed in.
eCamera* eGameCamera::getSlaveCamera() const
{
    if (blendCount == 0)
        return nullptr;
    return blendQueue[(blendHead + blendCount - 1) % QUEUE_SIZE].camera;
}

void eGameCamera::resetSlaveCameraPathCtrl(eCamera* camera, ePathSearchType search)
{
    if (!camera->ctrl || !camera->ctrl->instanceOf(&ePathCamCtrl::_TypeInfo))
        return;
    // A waiting controller change is carried out first, so that the path gets the new follow
    // target. This can itself add an entry, which is why callers run this function before they
    // queue the camera and before they read followTarget.
    checkFollowCtrlChange();
    ePathCamCtrl* pc = static_cast<ePathCamCtrl*>(camera->ctrl.get());
    pc->setCameraTarget(followTarget ? followTarget->getLookAtTarget() : nullptr);
    pc->reset2(this, search);
}

void eGameCamera::cutTo(eCamera* camera, ePathSearchType search)
{
    if (ignoreCuts)
        return;
    if (camera && !camera->ctrl)
    {
        warningf("eGameCamera::cutTo(): camera '%s' has no controller", camera->getName().c_str());
        return;
    }
    if (!camera && !followCtrl)
    {
        warningf("eGameCamera::cutTo(): no follow controller to cut back to");
        return;
    }
    // A cut makes the view jump, so the target's samples are reset; blendTo leaves them alone.
    if (followTarget)
        followTarget->resetSamples();
    if (camera)
    {
        resetSlaveCameraPathCtrl(camera, search);
        // Only a camera with lookAtHero gets the follow target. Without it the entry aims at the
        // camera's own target node, or along the view direction if it has none.
        addCameraBlend(camera->lookAtHero ? followTarget : nullptr, camera, blendClock, 0.0f);
        // Lets the follow controller drop what belongs to its own view; eFollowCameraCtrl resets
        // its subjective view on this call. Blending to a camera sends no such notice.
        if (followCtrl)
            followCtrl->notifyCutToOtherCamera(camera);
        return;
    }
    followCtrl->makeCut();
    addBlend(followCtrl, followTarget, nullptr, blendClock, 0.0f);
}

void eGameCamera::blendTo(eCamera* camera, ePathSearchType search)
{
    if (ignoreCuts)
        return;
    if (camera)
    {
        // Asking again for the camera that is already newest does nothing, so a repeated message
        // cannot restart a running blend.
        if (camera == getSlaveCamera())
            return;
        if (!camera->ctrl)
        {
            warningf("eGameCamera::blendTo(): camera '%s' has no controller", camera->getName().c_str());
            return;
        }
        resetSlaveCameraPathCtrl(camera, search);
        const float duration = followTarget ? followTarget->slaveCameraBlendTime : kBlendBackTime;
        addCameraBlend(camera->lookAtHero ? followTarget : nullptr, camera, blendClock, duration);
        return;
    }
    if (!followCtrl)
    {
        warningf("eGameCamera::blendTo(): no follow controller to blend back to");
        return;
    }
    // The way back may start while the follow view is still in the queue. What is still shown is
    // up to date and must not be reset, so resetTarget and makeBlend run only for a target or a
    // controller that no entry holds.
    bool targetShown = false, ctrlShown = false;
    for (int i = 0; i < blendCount; ++i)
    {
        const BlendQueueEntry& e = entry(i);
        targetShown = targetShown || e.target == followTarget;
        ctrlShown = ctrlShown || (!e.camera && e.ctrl == followCtrl);
    }
    if (!targetShown)
        followCtrl->resetTarget();
    if (!ctrlShown)
        followCtrl->makeBlend();
    addBlend(followCtrl, followTarget, nullptr, blendClock, kBlendBackTime);
}

int eGameCamera::cutToCamera(eMsg* msg, ePathSearchType search)
{
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
    // A message that carries no camera passes null on, and null means a return to the follow
    // controller.
    cutTo(v && v->instanceOf(&eCamera::_TypeInfo) ? static_cast<eCamera*>(v) : nullptr, search);
    return 1;
}

int eGameCamera::blendToCamera(eMsg* msg, ePathSearchType search)
{
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
    blendTo(v && v->instanceOf(&eCamera::_TypeInfo) ? static_cast<eCamera*>(v) : nullptr, search);
    return 1;
}

void eGameCamera::registerDeflector(eCameraDeflector* d)
{
    if (deflectors.find(d) < 0)
        deflectors.add(d);
}

void eGameCamera::unregisterDeflector(eCameraDeflector* d)
{
    const int i = deflectors.find(d);
    if (i >= 0)
        deflectors.cutByIndex(i);
}

void eGameCamera::preUpdateBlendQueue()
{
    // Runs once per frame around all the sub-steps, whereas preEval runs in each of them. The call
    // goes out per entry, so a target held by two entries gets it twice.
    for (int i = 0; i < blendCount; ++i)
        if (eCameraTarget* t = entry(i).target)
            t->preUpdate();
}

void eGameCamera::postUpdateBlendQueue()
{
    for (int i = 0; i < blendCount; ++i)
        if (eCameraTarget* t = entry(i).target)
            t->postUpdate();
}

void eGameCamera::BlendQueueEntry::recomputeWeight(float clock)
{
    // Linear progress, capped at 1: with a start of 100 and a duration of 45, a clock of 122.5
    // gives 0.5. The easing is applied later, when the entries are mixed.
    if (duration > 0.0f)
    {
        const float e = clock - startTime;
        weight = e > duration ? 1.0f : e / duration;
    }
}

// Evaluates the entry's controller and stores its eye, field of view and roll, plus a look-at
// point if the entry has no target. True means that a path camera looking at the target is ready
// to hand the view back.
bool eGameCamera::BlendQueueEntry::updateOriginCtrl(eGameCamera* observer, float s, float clock)
{
    if (camera)
    {
        // The camera's controller writes its result into the observer itself, so localSRP serves
        // as scratch space here. The eye must be copied out before another entry is evaluated;
        // updateBlendQueue stores the mixed eye there at the end.
        if (camera->ctrl)
            camera->ctrl->eval(observer, s, clock);
        eye = observer->localSRP.position;
        roll = camera->roll;
        fovY = camera->getCurrentFovY();
        if (target && camera->ctrl && camera->ctrl->instanceOf(&ePathCamCtrl::_TypeInfo) &&
            static_cast<ePathCamCtrl*>(camera->ctrl.get())->canDetach())
            return true;
    }
    else if (eCameraCtrl2* c = controllerOf(*this))
    {
        c->eval(s);
        eye = c->getFinalEye();
        fovY = c->getFovYAngle();
        roll = c->getRollAngle();
    }
    if (!target)
    {
        if (camera && camera->target)
            lookAt = camera->target->worldSRP.position;
        else
        {
            const float distance = camera ? camera->optimalDistance : observer->optimalDistance;
            lookAt = eye + normalizedOrZero(observer->dir) * distance;
            if (camera)
            {
                // The node's own tilt about the view direction.
                const ePoint3 v = lookAt - eye;
                // r is the level right vector and u0 the up vector of a view without roll. The
                // angle of the node's own up vector from u0 towards r is taken off the roll: u
                // equal to u0 changes nothing, u equal to r takes off a quarter turn. For an
                // exactly vertical view r and u0 are zero and so is the angle.
                const ePoint3 r = normalizedOrZero(cross(v, ePoint3(0.0f, 0.0f, 1.0f)));
                const ePoint3 u0 = normalizedOrZero(cross(r, v));
                const ePoint3 u = camera->worldSRP.rotation * ePoint3(0.0f, 1.0f, 0.0f);
                roll -= std::atan2(u % r, u % u0);
            }
        }
    }
    return false;
}

void eGameCamera::updateBlendQueue(float s, float fraction)
{
    // The newest fully blended entry wins: older ones are dropped.
    if (blendCount > 1)
    {
        // Entry 0 is the base of the mix and its weight is not looked at. With weights 1 and 0.4
        // behind it, newest becomes 1, the head moves on by one, and the fully blended entry
        // becomes the new base of a queue of two.
        int newest = 0;
        for (int i = 1; i < blendCount; ++i)
        {
            BlendQueueEntry& e = entry(i);
            e.recomputeWeight(blendClock);
            if (e.weight == 1.0f)
                newest = i;
        }
        if (newest > 0)
        {
            blendHead = (blendHead + newest) % QUEUE_SIZE;
            blendCount -= newest;
        }
    }

    ePoint3 eye(0.0f), lookAt(0.0f);
    float fov = 0.0f, roll = 0.0f;
    bool handBack = false;
    for (int i = 0; i < blendCount; ++i)
    {
        BlendQueueEntry& e = entry(i);
        BlendQueueEntry* origin = nullptr;
        BlendQueueEntry* lookAtSource = nullptr;
        for (int j = 0; j < i && !(origin && lookAtSource); ++j)
        {
            BlendQueueEntry& o = entry(j);
            // An earlier entry with the same controller has already been evaluated in this
            // sub-step. Its result is copied below, because a second eval would advance the
            // controller twice.
            if (!origin && o.ctrl == e.ctrl)
                origin = &o;
            if (!lookAtSource)
            {
                const bool match = e.target ? (o.ctrl == e.ctrl && !o.target)
                                            : (!o.target && e.camera && o.camera && e.camera->target &&
                                               e.camera->target == o.camera->target);
                if (match)
                    lookAtSource = &o;
            }
        }
        if (!lookAtSource && e.target)
        {
            // The target is evaluated before the entry's controller, so the controller works from
            // this sub-step's target.
            e.target->preEval(s, fraction);
            e.lookAt = e.target->getLookAtPt();
            if (e.camera)
                e.lookAt.z += e.camera->lookAtHeight;
        }
        if (!origin)
        {
            // Only the newest entry may hand the view back; an older path camera is already being
            // blended away from. The blend itself waits until after the loop, since it changes the
            // queue that is being walked.
            if (e.updateOriginCtrl(this, s, blendClock) && i == blendCount - 1)
                handBack = true;
        }
        else
        {
            e.eye = origin->eye;
            e.fovY = origin->fovY;
            e.roll = origin->roll;
            if (!e.target && !lookAtSource)
                e.lookAt = origin->lookAt;
        }
        if (lookAtSource)
            e.lookAt = lookAtSource->lookAt;
        if (i == 0)
        {
            eye = e.eye;
            lookAt = e.lookAt;
            fov = e.fovY;
            roll = e.roll;
        }
        else
        {
            // Each newer entry pulls the running result towards itself by its eased weight. Eyes
            // at 0 and 10 with an eased weight of 0.5 give 5; a third at 20 with 0.25 then gives
            // 8.75.
            const float w = ease(e.weight, 0.5f, 0.5f);
            roll += w * (e.roll - roll);
            fov += w * (e.fovY - fov);
            lookAt += (e.lookAt - lookAt) * w;
            eye += (e.eye - eye) * w;
        }
    }

    if (blendCount > 0)
    {
        localSRP.position = eye;
        // The entries carry the field of view in radians, while setPersp is given degrees.
        if (!isOrtho())
            setPersp(fov * kRadToDeg);
        const BlendQueueEntry& newest = entry(blendCount - 1);
        // The newest entry decides how the view is turned. If it has a target, the follow target
        // applies the look-at point in its own way, such as through a filter; otherwise the
        // direction is set straight from the mixed points.
        if (newest.target)
        {
            if (followTarget)
                followTarget->applyLookAtPoint(this, lookAt, roll);
        }
        else
            setDirRoll(normalizedOrZero(lookAt - eye), roll);
    }
    // The clock moves on only after the mix, so an entry queued before this step is first seen
    // with weight 0 and the blend starts without a jump. The hand-back below takes its start time
    // from the advanced clock for the same reason.
    blendClock += s;
    if (handBack)
        blendTo(nullptr, PATH_SEARCH_NONE);
}

// ---------------------------------------------------------------------------
// The frame

bool eGameCamera::stepObserver(float dt, float)
{
    // Comes before the test for an empty queue, because the change may add the first entry.
    checkFollowCtrlChange();
    if (blendCount == 0)
        return false;
    updateSteering(dt);
    int n = 1;
    if (followTarget && followTarget->isLowPassFilterEnabled())
    {
        // This is five steps per unit of dt, rounded up and held between 1 and 3: a dt of 0.1
        // gives 1, 0.3 gives 2, and 1 would give 5 but is held at 3. Targets without the low-pass
        // filter get a single step.
        n = int(std::ceil(150.0f * dt / 30.0f));
        n = n < 1 ? 1 : (n > 3 ? 3 : n);
    }
    subSteps = n;
    const float s = dt / float(n);
    preUpdateBlendQueue();
    for (int i = 1; i <= n; ++i)
    {
        updateBlendQueue(s, float(i) / float(n));
        // Zones entered between a restart and the first step cut the view; from here on a zone
        // change leaves the transition to the follow controller.
        cutOnZoneChange = false;
    }
    // Shakes are added once, to the finished eye. They do not pile up from frame to frame, because
    // updateBlendQueue sets the position afresh.
    updateShakers(dt);
    postUpdateBlendQueue();
    return false;
}

void eGameCamera::preRestart()
{
    // The near plane from the level; the far one from "-fp=" when that lies
    // beyond it, else from the level.
    setRange(_MiscIniNearPlane, _CmdLineFarPlane > _MiscIniNearPlane ? _CmdLineFarPlane : _MiscIniFarPlane);
    clearZones();
    iconTime = iconTarget = 0.0f;
    springShakeDir = ePoint3(0.0f);
    springShakeVel = springShakePos = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // A time beyond the duration marks the slot as idle: updateShakers passes over it and
        // shake() may take it.
        shakeTime[i] = 2.0f * shakeDuration;
        shakeAmplitude[i] = 1.0f;
    }
    blendClock = 0.0f;
    cutOnZoneChange = true;
    secondTargets.empty();
    // Controllers have to register again after this. A request made before it is dropped, and one
    // made between here and restart() is taken up there.
    followCtrl = nullptr;
    pendingFollowCtrl = nullptr;
    followCtrlChangePending = false;
    followTarget = nullptr;
    blendCount = 0;
    blendHead = 0;
}

void eGameCamera::restart(eAnimate* clock)
{
    eCamera::restart(clock);
    steeringIconEnabled = true;
    resetSteering();
    activeShakeCtrl = defaultShakeCtrl.get();
    checkFollowCtrlChange();
    if (blendCount > 0)
    {
        preUpdateBlendQueue();
        // A step of no length puts the camera in place before the first frame. It leaves the clock
        // at zero, so a controller change that follows directly still cuts.
        updateBlendQueue(0.0f, 1.0f);
        postUpdateBlendQueue();
    }
}

// ---------------------------------------------------------------------------
// Orientation

void eGameCamera::setDirRoll(const ePoint3& d, float r)
{
    // d must have unit length, as its z is used directly as the sine of the pitch. A view along +y
    // has yaw 0, one along +x has yaw 90, and looking straight down gives a pitch of +90.
    const float yawRad = std::atan2(d.x, d.y);
    // Rounding can push z slightly past 1, where asin would return NaN and spoil the whole
    // rotation.
    const float pitchRad = std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.z)));
    yaw = yawRad * kRadToDeg;
    pitch = -pitchRad * kRadToDeg;
    const eQuat qp = buildQuat(1.0f, 0.0f, 0.0f, -pitchRad);
    const eQuat qy = buildQuat(0.0f, 0.0f, 1.0f, yawRad);
    const eQuat qr = buildQuat(0.0f, 1.0f, 0.0f, r);
    const eQuat q = qr * qp * qy;
    // The view's axes are taken before the extra quarter turn about right, which goes into the
    // node's rotation alone.
    right = q * ePoint3(1.0f, 0.0f, 0.0f);
    up = q * ePoint3(0.0f, 0.0f, 1.0f);
    dir = d;
    localSRP.rotation = q * buildQuat(right, -1.5707964f);
    // Cached billboard orientations depend on the view and must be rebuilt after any turn, as must
    // the bounding sphere.
    flags &= ~unsigned(Z_BILLBOARD_VALID | FULL_BILLBOARD_VALID);
    dirtySphBound();
}

void eGameCamera::setDirUpRightOrient(const ePoint3& d, const ePoint3& u, const ePoint3& r, const eQuat&)
{
    // Unlike setDirRoll, this accepts a direction of any length: z is divided by it, and a zero
    // vector gives pitch 0. The direction is stored as given, r is stored negated, and the
    // quaternion argument is not used.
    const float l = d.length();
    const float yawDeg = std::atan2(d.x, d.y) * kRadToDeg;
    const float pitchDeg = -std::asin(l > 0.0f ? std::fmax(-1.0f, std::fmin(1.0f, d.z / l)) : 0.0f) * kRadToDeg;
    yaw = yawDeg;
    pitch = pitchDeg;
    dir = d;
    up = u;
    right = -r;
    const eQuat qp = eObserver_axisRotation(ePoint3(1.0f, 0.0f, 0.0f), pitchDeg);
    const eQuat qy = eObserver_axisRotation(ePoint3(0.0f, 0.0f, 1.0f), yawDeg);
    const eQuat qx(eAxisAngle(r.normalize(), -16384, true));
    localSRP.rotation = qp * qy * qx;
    flags &= ~unsigned(Z_BILLBOARD_VALID | FULL_BILLBOARD_VALID);
    dirtySphBound();
}

// ---------------------------------------------------------------------------
// Messages

namespace
{
void declareGameCamera(eEnumMsg* e)
{
    // Declared three times because the argument picks the kind of shake: nothing or a number runs
    // the curve, a triple starts the spring in that direction.
    e->enumMsg("shake", nullptr);
    e->enumMsg("shake", &eFloat::_TypeInfo);
    e->enumMsg("shake", &eFloatTriple::_TypeInfo);
    e->enumMsg("enterCameraZone", &eCameraZonePacket::_TypeInfo);
    e->enumMsg("leaveCameraZone", nullptr);
    e->enumMsg("disableHintZone", nullptr);
    e->enumMsg("setDefaultNear", nullptr);
    e->enumMsg("setNear", &eFloat::_TypeInfo);
    e->enumMsg("cut_to_camera", &eCamera::_TypeInfo);
    e->enumMsg("disableSteeringImpossibleIcon", nullptr);
    e->enumMsg("enableSteeringImpossibleIcon", nullptr);
    enumMethod<&eGameCamera::getSlaveCamera>(e, "getSlaveCamera", &eGameCamera::_TypeInfo);
}

eRefCounter* valueOf(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
}

// The sender identifies a camera zone, so the leave message must come from the same node as the
// enter message.
eNode* senderNode(eMsg* msg)
{
    return msg->sender && msg->sender->instanceOf(&eNode::_TypeInfo) ? static_cast<eNode*>(msg->sender) : nullptr;
}
} // namespace

int eGameCamera::handler(eObject* self, eMsg* msg)
{
    // Handled before the test for a null self, since it sets a class-wide value and needs no
    // camera: "-fp=90000" stores 90000. Text that is no number yields 0, which preRestart passes
    // over while the near plane is positive.
    if (msg->equals("parseOption"))
    {
        eString option;
        if (eGetMessageText(msg, option) && option.length() >= 4 && std::strncmp(option.c_str(), "-fp=", 4) == 0)
        {
            _CmdLineFarPlane = float(std::strtod(option.c_str() + 4, nullptr));
            return 1;
        }
        return eCamera::handler(self, msg);
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareGameCamera(static_cast<eEnumMsg*>(msg));
        return eCamera::handler(self, msg);
    }
    if (!self)
        return eCamera::handler(self, msg);
    eGameCamera* c = static_cast<eGameCamera*>(self);
    static const struct
    {
        const char* name;
        bool blend;
        ePathSearchType search;
    } kChanges[] = {{"blend_to_camera", true, PATH_SEARCH_NONE},
                    {"blend_to_camera_bidir_search", true, PATH_SEARCH_BIDIR},
                    {"blend_to_camera_fwd_search", true, PATH_SEARCH_FWD},
                    {"blend_to_camera_bkw_search", true, PATH_SEARCH_BKW},
                    {"cut_to_camera", false, PATH_SEARCH_NONE},
                    {"cut_to_camera_bidir_search", false, PATH_SEARCH_BIDIR},
                    {"cut_to_camera_fwd_search", false, PATH_SEARCH_FWD},
                    {"cut_to_camera_bkw_search", false, PATH_SEARCH_BKW}};
    for (const auto& k : kChanges)
        if (msg->equals(k.name))
        {
            // A camera without a controller of its own (a level's default
            // camera) is not queued: the observer takes over its view once.
            eRefCounter* v = valueOf(msg);
            if (v && v->instanceOf(&eCamera::_TypeInfo) && !static_cast<eCamera*>(v)->ctrl)
                return eCamera::handler(self, msg);
            return k.blend ? c->blendToCamera(msg, k.search) : c->cutToCamera(msg, k.search);
        }
    if (msg->equals("cut_to_game_camera"))
    {
        // The cut also ends a running blend between follow controllers. The blend message below
        // acts only if a placed camera is the newest entry.
        if (c->getSlaveCamera() || c->blendCount > 1)
            c->cutTo(nullptr, PATH_SEARCH_NONE);
        return 1;
    }
    if (msg->equals("blend_to_game_camera"))
    {
        if (c->getSlaveCamera())
            c->blendTo(nullptr, PATH_SEARCH_NONE);
        return 1;
    }
    if (msg->equals("look_at") || msg->equals("look_at_nothing") || msg->equals("look_at_zun"))
    {
        dprintf("eGameCamera::setLookAtTarget(): deprecated.\n");
        return 1;
    }
    if (msg->equals("enterCameraZone"))
    {
        eRefCounter* v = valueOf(msg);
        // A zone without its packet cannot tell the camera anything.
        if (v && v->instanceOf(&eCameraZonePacket::_TypeInfo))
            c->enterHint(static_cast<eCameraZonePacket*>(v), senderNode(msg));
        return 1;
    }
    if (msg->equals("leaveCameraZone"))
    {
        c->leaveHint(senderNode(msg));
        return 1;
    }
    if (msg->equals("shake"))
    {
        float a = 1.0f;
        eRefCounter* v = valueOf(msg);
        if (v && v->instanceOf(&eFloatTriple::_TypeInfo))
        {
            const eFloatTriple* t = static_cast<eFloatTriple*>(v);
            c->startSpringShake(ePoint3(t->x, t->y, t->z));
            return 1;
        }
        eGetMessageNumber(msg, a);
        c->shake(a, c->activeShakeCtrl);
        return 1;
    }
    if (msg->equals("disableHintZone"))
        return c->disableHintZone();
    if (msg->equals("set2ndTarget"))
    {
        eRefCounter* v = valueOf(msg);
        if (v && v->instanceOf(&eSecondCameraTarget::_TypeInfo))
            c->addSecondTarget(static_cast<eSecondCameraTarget*>(v));
        return 1;
    }
    if (msg->equals("setDefaultNear"))
    {
        c->setNearPlane(16.0f);
        return 1;
    }
    if (msg->equals("setNear"))
    {
        float n = 0.0f;
        if (eGetMessageNumber(msg, n))
            c->setNearPlane(n);
        return 1;
    }
    if (msg->equals("disableSteeringImpossibleIcon"))
    {
        c->steeringIconEnabled = false;
        // The flag only stops the icon from being raised again. Timer and alpha are cleared too,
        // or an icon already on screen would finish its fade.
        c->iconTime = c->iconTarget = 0.0f;
        if (c->steeringIcon)
            c->steeringIcon->setAlpha(0.0f);
        return 1;
    }
    if (msg->equals("enableSteeringImpossibleIcon"))
    {
        c->steeringIconEnabled = true;
        return 1;
    }
    // The rest is the follow camera's; what it does not know stays the
    // camera node's.
    if (c->followCtrl && c->followTarget)
    {
        // An answer of -1 means that the follow target does not know the message; any other answer
        // is final and the camera node does not see it.
        const int r = c->send(c->followTarget, msg);
        if (r != -1)
            return r;
    }
    return eCamera::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Camera zones

void eGameCamera::enterHint(eCameraZonePacket* packet, eNode* zone)
{
    // The stack entry keeps a plain pointer, so it takes a reference of its own here. leaveHint
    // and clearZones each release it when they remove the entry.
    if (packet)
        packet->addRef();
    zoneStack.add(ZoneEntry{packet, zone});
    zonesChanged();
}

void eGameCamera::leaveHint(eNode* zone)
{
    if (zoneStack.isEmpty())
        return;
    // Zones may be left in any order. With A below B, leaving A keeps B on top. A zone entered
    // twice has two entries, and a leave removes the lower one.
    int found = -1;
    for (int i = 0; i < zoneStack.length() && found < 0; ++i)
        if (zoneStack[i].zone == zone)
            found = i;
    // A leave without a matching enter means that the stack no longer reflects the zones, so all
    // of it is dropped and the follow controller is told that it has no zone.
    if (found < 0)
    {
        dprintf("[MC%d]::leaveHint(): Unable to pop. clearing everyting.\n", activePad);
        clearZones();
    }
    else
    {
        if (zoneStack[found].packet)
            zoneStack[found].packet->release();
        zoneStack.cutByIndex(found);
    }
    zonesChanged();
}

int eGameCamera::disableHintZone()
{
    if (zoneStack.isEmpty())
        return 1;
    // Held across the leave: the stack's reference to the zone goes with it.
    eRef<eNode> zone(zoneStack[zoneStack.length() - 1].zone);
    leaveHint(zone.get());
    if (zone)
    {
        eMsg disable("disable");
        send(zone.get(), &disable);
    }
    return 1;
}

// Does not tell the follow controller; a caller that keeps the controller must call zonesChanged
// afterwards, as leaveHint does.
void eGameCamera::clearZones()
{
    for (int i = 0; i < zoneStack.length(); ++i)
        if (zoneStack[i].packet)
            zoneStack[i].packet->release();
    zoneStack.empty();
}

void eGameCamera::zonesChanged()
{
    // The stack is kept even while there is no controller. One that arrives later starts without a
    // zone and gets the top entry with the next enter or leave.
    if (!followCtrl)
        return;
    if (zoneStack.isEmpty())
    {
        followCtrl->setCameraZonePacket(nullptr, nullptr);
        return;
    }
    const ZoneEntry& top = zoneStack[zoneStack.length() - 1];
    followCtrl->setCameraZonePacket(top.packet, top.zone ? top.zone->getParentTransform() : nullptr);
    if (cutOnZoneChange)
        followCtrl->makeCut();
}

void eGameCamera::addSecondTarget(eSecondCameraTarget* t)
{
    if (secondTargets.find(t) < 0)
        secondTargets.add(t);
}

void eGameCamera::removeSecondTarget(eSecondCameraTarget* t)
{
    const int i = secondTargets.find(t);
    if (i >= 0)
        secondTargets.cutByIndex(i);
}

// ---------------------------------------------------------------------------
// Near and far planes

void eGameCamera::begin()
{
    eCamera::begin();
    createSteeringImpossibleIcon();
    _MiscIniNearPlane = float(std::strtod(theMiscINI.getProp("nearPlane", "16"), nullptr));
    _MiscIniFarPlane = float(std::strtod(theMiscINI.getProp("farPlane", "110000"), nullptr));
}

void eGameCamera::end()
{
    removeSteeringImpossibleIcon();
    eCamera::end();
}

void eGameCamera::setNearPlane(float n)
{
    // The far plane stays as it is. preRestart sets both planes again, so a near plane set by
    // message lasts until then.
    setRange(n, farDist);
    dprintf("me->depthNear = %g\n", double(n));
}

// ---------------------------------------------------------------------------
// Shakes

eRef<eCtrl<ePoint3>> eGameCamera::loadShakingCameraOffsetCtrl(const char* file)
{
    static const char* const kDummy = "+Dummy01";
    // The disc's name of the effect object, as the loader forms it: a disc
    // without the file runs without the default shake rather than stopping.
    eString base = eString("fx/") + file;
    // Setting bit 0x20 lowers ASCII letters, so ".AR" is cut off as well.
    // "shaking_camera_offset.ar" becomes "fx/shaking_camera_offset", and without the hook the path
    // ends in "\_build\_output_wii.ar".
    const int n = base.length();
    if (n >= 3 && base[n - 3] == '.' && (base[n - 2] | 0x20) == 'a' && (base[n - 1] | 0x20) == 'r')
        base = base.left(n - 3);
    const eString onDisc =
        eProxy::_Hooks.outputARName ? eProxy::_Hooks.outputARName(base) : base + "\\_build\\_output_wii.ar";
    if (!eFS::fileExists(onDisc.c_str()))
    {
        warningf("%s: not found; the camera's default shake is off.", file);
        return nullptr;
    }
    eRef<eRefCounter> loaded = theFactory.clone(eString(file), &loadFxObjectProxy);
    // From here on the file exists, and a wrong layout is an error rather than a missing extra.
    // The code after each errorf uses the pointer just tested, so it relies on errorf not
    // returning.
    eNode* root = loaded && loaded->instanceOf(&eNode::_TypeInfo) ? static_cast<eNode*>(loaded.get()) : nullptr;
    if (!root)
        errorf("%s: dummy '%s' not found.", file, kDummy);
    eNode* dummy = root->getName() == kDummy ? root : nullptr;
    if (!dummy && root->instanceOf(&eGroup::_TypeInfo))
        dummy = static_cast<eGroup*>(root)->findNode(eString(kDummy));
    if (!dummy)
        errorf("%s: dummy '%s' not found.", file, kDummy);
    if (!dummy->instanceOf(&eTransform::_TypeInfo))
        errorf("%s: dummy '%s' must be eTransform.", file, kDummy);
    eCtrl<eSRP>* xform = static_cast<eTransform*>(dummy)->getSRPCtrl();
    if (!xform || !xform->instanceOf(&eSRPCombineCtrl::_TypeInfo))
        errorf("%s: xform of dummy '%s' hasn't eSRPCombineCtrl.", file, kDummy);
    // The counted result keeps the curve alive after the loaded object, held only by this
    // function's reference, is let go.
    return static_cast<eSRPCombineCtrl*>(xform)->positionCtrl;
}

void eGameCamera::setActiveShakeCtrl(eCtrl<ePoint3>* ctrl)
{
    activeShakeCtrl = ctrl ? ctrl : defaultShakeCtrl.get();
}

void eGameCamera::shake(float amplitude, eCtrl<ePoint3>* ctrl)
{
    // Up to three shakes overlap, each with its own time, amplitude and curve. While all three
    // slots are busy a further shake is dropped.
    for (int i = 0; i < 3; ++i)
        if (shakeTime[i] >= shakeDuration)
        {
            shakeTime[i] = 0.0f;
            shakeAmplitude[i] = amplitude;
            // No curve given: the default one (a slot without a curve would
            // not move the eye at all).
            shakeCtrl[i] = ctrl ? ctrl : defaultShakeCtrl.get();
            return;
        }
}

void eGameCamera::startSpringShake(const ePoint3& d)
{
    // The spring is let go at rest from position 1, so the first offsets are the largest. There is
    // one spring, and a new shake replaces one that is still swinging.
    springShakeDir = d * 5.0f;
    springShakeVel = 0.0f;
    springShakePos = 1.0f;
}

void eGameCamera::updateShakers(float dt)
{
    const eQuat& q = localSRP.rotation;
    for (int i = 0; i < 3; ++i)
        if (shakeTime[i] <= shakeDuration)
        {
            // The curve's offset is in the camera's own axes and is turned into the parent's space
            // by the view rotation.
            if (shakeCtrl[i])
                localSRP.position += q * (shakeCtrl[i]->getValue(shakeTime[i]) * shakeAmplitude[i]);
            shakeTime[i] += dt;
        }
    if (std::fabs(springShakeVel) > 0.0001f || std::fabs(springShakePos) > 0.0001f)
    {
        // A damped spring: the new velocity is used for the position at once. From 1 at rest, a dt
        // of 1 gives velocity -0.5 and position 0.5, and the next step brings it to -0.025. It
        // stops once both values are within 0.0001 of zero.
        springShakeVel += dt * (-0.5f * springShakePos - 0.45f * springShakeVel);
        springShakePos += springShakeVel * dt;
        localSRP.position -= q * (springShakeDir * springShakePos);
    }
}

// ---------------------------------------------------------------------------
// Steering

void eGameCamera::resetSteering()
{
    steerX = steerY = steerZoom = steerXVel = 0.0f;
    for (int i = 0; i < 4; ++i)
        steerYSamples[i] = steerZoomSamples[i] = 0.0f;
}

void eGameCamera::updateSteering(float dt)
{
    // The input manager's active pad is shared state. It is switched to this camera's pad for the
    // readings and set back to 0 at the end, so this function must not return early.
    eInputManager::setActivePad(activePad);
    eCameraTarget* t = followTarget;
    const bool subjective = t && t->isInSubjectiveView();
    const float lx = eInputManager::getLX(), ly = eInputManager::getLY();
    const float rx = eInputManager::getRX(), ry = eInputManager::getRY();

    for (int i = 0; i < 3; ++i)
    {
        steerYSamples[i] = steerYSamples[i + 1];
        steerZoomSamples[i] = steerZoomSamples[i + 1];
    }
    // In the subjective view the left stick looks around and the right one zooms; otherwise the
    // right stick steers and zoom stays 0. Slot 3 holds the newest sample.
    steerYSamples[3] = subjective ? 3.0f * applyDeadZone(ly, 0.4f) : -applyDeadZone(ry, 0.4f);
    steerZoomSamples[3] = subjective ? -applyDeadZone(ry, 0.4f) : 0.0f;
    const float x = subjective ? -applyDeadZone(-lx, 0.4f) : -applyDeadZone(rx, 0.4f);

    if (x != 0.0f)
        steerXVel += dt * (0.001f * x - 0.055f * steerXVel);
    else if (dt > 1.01f)
    {
        // Released, the velocity dies away at 0.95 per unit of time. For a dt of 2, one step would
        // multiply it by -0.9 and swing the view back; two half steps multiply it by 0.05 each.
        const float h = dt * 0.5f;
        steerXVel -= h * 0.95f * steerXVel;
        steerXVel -= h * 0.95f * steerXVel;
    }
    else
        steerXVel -= dt * 0.95f * steerXVel;

    float s = steerX / 38.0f;
    // The output trails the velocity and settles at velocity / 0.4. A held x of 1 therefore ends
    // at a steerX of about 1.73.
    s += dt * (steerXVel - 0.4f * s);
    steerX = 38.0f * s;
    // The decay by itself only gets close to zero, while the tests below and in the icon logic
    // compare with exactly 0.
    if (std::fabs(steerX) < 0.000001f)
        steerX = 0.0f;

    steerY = steerZoom = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        // The weights 0.1 to 0.4 add up to 1 and favour the newest sample. A stick that jumps from
        // 0 to 1 reads 0.4, 0.7, 0.9 and 1 over four frames.
        steerY += 0.1f * float(i + 1) * steerYSamples[i];
        steerZoom += 0.1f * float(i + 1) * steerZoomSamples[i];
    }
    if (steerX != 0.0f || steerY != 0.0f || steerZoom != 0.0f)
        eim_preventPowerSaving();

    if (steeringIconEnabled && (steerX != 0.0f || steerY != 0.0f))
    {
        bool show = false;
        if (t)
        {
            bool own = false;
            if (blendCount > 0)
            {
                const BlendQueueEntry& newest = entry(blendCount - 1);
                // True when the newest entry is the follow controller's own view of this target
                // and not a placed camera; the target's answers about steering can depend on it.
                own = !newest.camera && newest.target == t;
            }
            if (t->canShowIcon(own))
                show = (!t->canSteerX(own) && steerX != 0.0f) || (!t->canSteerY(own) && steerY != 0.0f);
            else
            {
                resetSteering();
                show = t->canShowIconIfSteeringDisabled;
            }
        }
        else
            resetSteering();
        if (show)
            iconTarget = 30.0f;
    }

    float alpha = 0.0f;
    // The sign of iconTarget is the phase. While it is positive the time rises to 30, with full
    // alpha from 15 on; then the sign flips and the time runs back to 0. At 7.5 alpha is sin(45
    // degrees), about 0.71. Raising the icon again during the fade goes on from the current time,
    // so alpha does not jump.
    if (iconTarget > 0.0f)
    {
        iconTime = std::fmin(iconTime + dt, iconTarget);
        alpha = iconTime < 15.0f ? std::sin(1.5707964f * iconTime / 15.0f) : 1.0f;
        if (iconTime >= iconTarget)
            iconTarget = -iconTarget;
    }
    else if (iconTarget < 0.0f)
    {
        iconTime = std::fmax(iconTime - dt, 0.0f);
        alpha = iconTime < 15.0f ? std::sin(1.5707964f * iconTime / 15.0f) : 1.0f;
    }
    if (steeringIcon)
        steeringIcon->setAlpha(alpha);
    eInputManager::setActivePad(0);
}

// ---------------------------------------------------------------------------
// The steering-impossible icon

void eGameCamera::createSteeringImpossibleIcon()
{
    if (steeringIcon)
        return;
    // The 2-D overlay hangs under the scene or, here, is kept by the UI
    // manager; either carries the name.
    eScene* scene = eScene::current();
    eNode* ortho = scene ? scene->getChild(eString("OrthoNode")) : nullptr;
    if (!ortho && theUIManager.getOrtho() && theUIManager.getOrtho()->getName() == "OrthoNode")
        ortho = theUIManager.getOrtho();
    if (!ortho || !ortho->instanceOf(&eGroup::_TypeInfo))
        errorf("no ortho 2D");
    eGroup* overlay = static_cast<eGroup*>(ortho);
    eNode* envNode = overlay->getChild(eString("UI Enviroment"));
    // The node name must match the overlay's spelling exactly; if it is absent, the icon hangs
    // directly under the overlay.
    eGroup* env = envNode && envNode->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(envNode) : overlay;

    // A disc without the picture shows a plain quad rather than stopping.
    eRef<eBitmap> bitmap;
    if (eFS::fileExists("misc/camera.tga") || eFS::fileExists("misc/camera.ebt"))
        bitmap = theFactory_getBitmap(eString("misc/camera.tga"));
    else
        warningf("misc/camera.tga: not found; the steering icon has no picture.");
    eMaterial* material = bitmap ? new eMaterial(new eTexture(bitmap.get())) : new eMaterial();
    material->flags = (material->flags | 1u | 2u) & ~4u;
    egeo::Plane* plane = new egeo::Plane(eString(STEERING_IMPOSSIBLE_ICON_NAME), nullptr, material, 32.0f, 32.0f,
                                         true, 1, AXIS_Z);
    steeringIcon = plane;
    plane->setALBox(nullptr);
    plane->stripify();
    plane->deindex();
    env->attachChild(plane, -1);
    if (eGeoSet* g = plane->getGeoSet())
    {
        // The quad's points are moved, not its node, which puts the icon at half the overlay's
        // width and 30 units along y.
        if (e3fXArray* pts = g->getPointArray())
            for (int i = 0; i < g->getNumVerts() && i < pts->count; ++i)
                (*pts)[i] += ePoint3(ORTHO_W * 0.5f, 30.0f, 0.0f);
        if (eColorArray* colors = g->getColorArray())
            for (int i = 0; i < colors->count; ++i)
                (*colors)[i] = eRGBAColor{255, 255, 255, 255};
    }
    // Drawn last: the environment moves to the end of the overlay.
    if (env != overlay)
    {
        // Detaching takes away the overlay's hold on the node, so this reference keeps it alive
        // until it is attached again.
        eRef<eNode> keep(env);
        env->detach();
        overlay->attachChild(env, -1);
    }
    // Hidden at first; updateSteering sets the alpha from then on.
    plane->setAlpha(0.0f);
}

void eGameCamera::removeSteeringImpossibleIcon()
{
    // end() and the destructor both come here, and the second call finds nothing to do.
    if (!steeringIcon)
        return;
    steeringIcon->detach();
    steeringIcon = nullptr;
}

// ---------------------------------------------------------------------------
// Pads and the debug camera

void eGameCamera::setActivePad(int player)
{
    const bool match = theMPGame.activeViewport >= 0;
    const int local = eApplication::_NetHooks.localClientIndex ? eApplication::_NetHooks.localClientIndex() : -1;
    const bool server = eApplication::_NetHooks.isMPServer && eApplication::_NetHooks.isMPServer();
    // In a match the cuts and blends of players other than the local one are ignored; with no hook
    // the local index is -1, so that covers every player from 0 up. A match client reads pad 1
    // whoever the player is. Elsewhere, and on the server, player 2 reads pad 3.
    ignoreCuts = match && player != local;
    activePad = match && !server ? 1 : player + 1;
}

void eGameCamera::forceDebugCamera()
{
    esetKeyToggleCount('*', 1);
    // The mouse mode is worked out from the key's toggle state, so it must be refreshed after the
    // count is set.
    updateMouseExclusive();
}

void eGameCamera::forceGameCamera()
{
    esetKeyToggleCount('*', 0);
    updateMouseExclusive();
}

void eGameCamera::updateMouseExclusive()
{
    eInputManager::setMouseExclusive(!eisKeyToggled('*'));
}

void eGameCamera::postQuickSaveLoad()
{
    // Throws away any blend or placed camera left in the queue and starts again from the follow
    // controller. The test avoids the warning that cutTo gives when there is none.
    if (followCtrl)
        cutTo(nullptr, PATH_SEARCH_NONE);
}
