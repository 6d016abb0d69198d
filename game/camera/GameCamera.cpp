#include "game/camera/GameCamera.h"

#include "app/Application.h"
#include "app/InputManager.h"
#include "core/Archive.h"
#include "core/KeyToggles.h"
#include "core/Log.h"
#include "core/MathFuncs.h"
#include "core/Msg.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/PathCamCtrl.h"
#include "game/shell/GameApplication.h"
#include "script/actor/Actor.h"
#include "scene/MPGame.h"

#include <cmath>

E_TYPE_IMPL(eGameCamera, eCamera, 0x0CA4E7A2, TYPE_CLASS, &eGameCamera::handler, nullptr, 0)

int eGameCamera::_InstanceCount = 0;

namespace
{
eGameCamera* asGameCamera(eObserver* o)
{
    return o && o->instanceOf(&eGameCamera::_TypeInfo) ? static_cast<eGameCamera*>(o) : nullptr;
}

// What getCtrl answers: an address that is no controller and is never
// dereferenced.
alignas(16) const unsigned char kCtrlMarker[16] = {};

constexpr float kBlendBackTime = 45.0f;
constexpr float kRadToDeg = 57.29578f;

ePoint3 normalizedOrZero(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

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

eGameCamera::eGameCamera(const eString& name)
    : activePad(1), ignoreCuts(false), blendCount(0), blendHead(0), blendClock(0.0f), followCtrl(nullptr),
      pendingFollowCtrl(nullptr), followCtrlChangePending(false), pendingBlend(false), followTarget(nullptr),
      cutOnZoneChange(false), subSteps(0)
{
    setName(name);
    ++_InstanceCount;
}

eGameCamera::~eGameCamera()
{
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

eCameraCtrl* eGameCamera::getCtrl()
{
    return reinterpret_cast<eCameraCtrl*>(const_cast<unsigned char*>(kCtrlMarker));
}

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
    const bool hadTarget = followTarget != nullptr;
    if (!followCtrl)
    {
        followTarget = nullptr;
        return;
    }
    // Camera zones come with the camera's messages: no zone is active yet.
    followCtrl->setCameraZonePacket(nullptr, nullptr);
    eObject* t = followCtrl->queryInterface(&eCameraTarget::_TypeInfo);
    followTarget = t && t->instanceOf(&eCameraTarget::_TypeInfo) ? static_cast<eCameraTarget*>(t) : nullptr;

    const bool blendWanted = pendingBlend && blendCount > 0 && blendClock > 0.0f && hadTarget && followTarget &&
                             followTarget->canBlendOnChange;
    bool ok = false;
    if (blendWanted)
    {
        bool shown = false;
        for (int i = 0; i < blendCount; ++i)
            shown = shown || entry(i).target == followTarget;
        if (!shown)
            followCtrl->resetTarget();
        ok = followCtrl->makeBlend();
    }
    else
        followCtrl->makeCut();
    if (blendCount > 0)
    {
        eCamera* newest = entry(blendCount - 1).camera;
        if (newest && newest->ctrl && newest->ctrl->instanceOf(&ePathCamCtrl::_TypeInfo))
            static_cast<ePathCamCtrl*>(newest->ctrl.get())
                ->setCameraTarget(followTarget ? followTarget->getLookAtTarget() : nullptr);
    }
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
    BlendQueueEntry& e = blendQueue[pos];
    e.ctrl = ctrl;
    e.target = target;
    e.camera = camera;
    e.startTime = start;
    e.duration = duration;
    e.weight = duration > 0.0f ? 0.0f : 1.0f;
}

void eGameCamera::addCameraBlend(eCameraTarget* target, eCamera* camera, float start, float duration)
{
    addBlend(nullptr, target, camera, start, duration);
    entry(blendCount - 1).ctrl = camera->ctrl.get();
}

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
    if (followTarget)
        followTarget->resetSamples();
    if (camera)
    {
        resetSlaveCameraPathCtrl(camera, search);
        addCameraBlend(camera->lookAtHero ? followTarget : nullptr, camera, blendClock, 0.0f);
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
    if (duration > 0.0f)
    {
        const float e = clock - startTime;
        weight = e > duration ? 1.0f : e / duration;
    }
}

bool eGameCamera::BlendQueueEntry::updateOriginCtrl(eGameCamera* observer, float s, float clock)
{
    if (camera)
    {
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
            e.target->preEval(s, fraction);
            e.lookAt = e.target->getLookAtPt();
            if (e.camera)
                e.lookAt.z += e.camera->lookAtHeight;
        }
        if (!origin)
        {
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
        if (!isOrtho())
            setPersp(fov * kRadToDeg);
        const BlendQueueEntry& newest = entry(blendCount - 1);
        if (newest.target)
        {
            if (followTarget)
                followTarget->applyLookAtPoint(this, lookAt, roll);
        }
        else
            setDirRoll(normalizedOrZero(lookAt - eye), roll);
    }
    blendClock += s;
    if (handBack)
        blendTo(nullptr, PATH_SEARCH_NONE);
}

// ---------------------------------------------------------------------------
// The frame

bool eGameCamera::stepObserver(float dt, float)
{
    checkFollowCtrlChange();
    if (blendCount == 0)
        return false;
    updateSteering(dt);
    int n = 1;
    if (followTarget && followTarget->isLowPassFilterEnabled())
    {
        n = int(std::ceil(150.0f * dt / 30.0f));
        n = n < 1 ? 1 : (n > 3 ? 3 : n);
    }
    subSteps = n;
    const float s = dt / float(n);
    preUpdateBlendQueue();
    for (int i = 1; i <= n; ++i)
    {
        updateBlendQueue(s, float(i) / float(n));
        cutOnZoneChange = false;
    }
    updateShakers(dt);
    postUpdateBlendQueue();
    return false;
}

void eGameCamera::updateSteering(float) {}

void eGameCamera::updateShakers(float) {}

void eGameCamera::preRestart()
{
    blendClock = 0.0f;
    cutOnZoneChange = true;
    secondTargets.empty();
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
    checkFollowCtrlChange();
    if (blendCount > 0)
    {
        preUpdateBlendQueue();
        updateBlendQueue(0.0f, 1.0f);
        postUpdateBlendQueue();
    }
}

// ---------------------------------------------------------------------------
// Orientation

void eGameCamera::setDirRoll(const ePoint3& d, float r)
{
    const float yawRad = std::atan2(d.x, d.y);
    const float pitchRad = std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.z)));
    yaw = yawRad * kRadToDeg;
    pitch = -pitchRad * kRadToDeg;
    const eQuat qp = buildQuat(1.0f, 0.0f, 0.0f, -pitchRad);
    const eQuat qy = buildQuat(0.0f, 0.0f, 1.0f, yawRad);
    const eQuat qr = buildQuat(0.0f, 1.0f, 0.0f, r);
    const eQuat q = qr * qp * qy;
    right = q * ePoint3(1.0f, 0.0f, 0.0f);
    up = q * ePoint3(0.0f, 0.0f, 1.0f);
    dir = d;
    localSRP.rotation = q * buildQuat(right, -1.5707964f);
    flags &= ~unsigned(Z_BILLBOARD_VALID | FULL_BILLBOARD_VALID);
    dirtySphBound();
}

void eGameCamera::setDirUpRightOrient(const ePoint3& d, const ePoint3& u, const ePoint3& r, const eQuat&)
{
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

int eGameCamera::handler(eObject* self, eMsg* msg)
{
    if (!self || msg->equals("enum"))
        return eCamera::handler(self, msg);
    eGameCamera* c = static_cast<eGameCamera*>(self);
    static const struct
    {
        const char* name;
        bool blend;
        ePathSearchType search;
    } kChanges[] = {{"cut_to_camera", false, PATH_SEARCH_NONE},
                    {"blend_to_camera", true, PATH_SEARCH_NONE},
                    {"cut_to_camera_bidir_search", false, PATH_SEARCH_BIDIR},
                    {"blend_to_camera_bidir_search", true, PATH_SEARCH_BIDIR},
                    {"cut_to_camera_fwd_search", false, PATH_SEARCH_FWD},
                    {"blend_to_camera_fwd_search", true, PATH_SEARCH_FWD},
                    {"cut_to_camera_bkw_search", false, PATH_SEARCH_BKW},
                    {"blend_to_camera_bkw_search", true, PATH_SEARCH_BKW}};
    for (const auto& k : kChanges)
        if (msg->equals(k.name))
        {
            // A camera without a controller of its own (a level's default
            // camera) is not queued: the observer takes over its view once.
            eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
            if (v && v->instanceOf(&eCamera::_TypeInfo) && !static_cast<eCamera*>(v)->ctrl)
                return eCamera::handler(self, msg);
            return k.blend ? c->blendToCamera(msg, k.search) : c->cutToCamera(msg, k.search);
        }
    if (msg->equals("cut_to_game_camera"))
    {
        c->cutTo(nullptr, PATH_SEARCH_NONE);
        return 1;
    }
    if (msg->equals("blend_to_game_camera"))
    {
        c->blendTo(nullptr, PATH_SEARCH_NONE);
        return 1;
    }
    return eCamera::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Pads and the debug camera

void eGameCamera::setActivePad(int player)
{
    const bool match = theMPGame.activeViewport >= 0;
    const int local = eApplication::_NetHooks.localClientIndex ? eApplication::_NetHooks.localClientIndex() : -1;
    const bool server = eApplication::_NetHooks.isMPServer && eApplication::_NetHooks.isMPServer();
    ignoreCuts = match && player != local;
    activePad = match && !server ? 1 : player + 1;
}

void eGameCamera::forceDebugCamera()
{
    esetKeyToggleCount('*', 1);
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
    if (followCtrl)
        cutTo(nullptr, PATH_SEARCH_NONE);
}
