#include "game/camera/Camera.h"

#include "app/Application.h"
#include "app/Startup.h"
#include "core/Archive.h"
#include "core/Cloner.h"
#include "core/EnumMsg.h"
#include "core/FloatPair.h"
#include "core/Msg.h"
#include "scene/AnimServices.h"

#include <cmath>

E_TYPE_IMPL(eCamera, eObserver, 0x0CA4E7A1, TYPE_CLASS, &eCamera::handler, nullptr, 0)

int eCamera::_InstanceCount = 0;

namespace
{
constexpr float kDefaultFovX = 1.3089969f; // 75 degrees

// What an observer taking over a camera's view reads of it.
bool cameraView(eRefCounter* o, float& fovY, ePoint3& position, ePoint3& direction)
{
    if (!o->instanceOf(&eCamera::_TypeInfo))
        return false;
    eCamera* c = static_cast<eCamera*>(o);
    fovY = c->getCurrentFovY();
    position = c->localSRP.position;
    if (c->target)
        direction = (c->target->worldSRP.position - position).normalize();
    else
        direction = c->dir;
    return true;
}
} // namespace

void installCameraView()
{
    eObserver::_Hooks.cameraView = &cameraView;
}

eCamera::eCamera()
    : lookAtHero(true), fovX(kDefaultFovX), roll(0.0f), lookAtHeight(80.0f), optimalDistance(600.0f),
      reservedParam(0.0f), maxPathSpeed(200.0f), constrainFovX(false)
{
    ++_InstanceCount;
}

eCamera::eCamera(eCamera& source, eCloner& cloner)
    : eObserver(source, cloner), lookAtHero(source.lookAtHero), fovXCtrl(source.fovXCtrl), fovX(source.fovX),
      rollCtrl(source.rollCtrl), roll(0.0f), lookAtHeight(source.lookAtHeight),
      optimalDistance(source.optimalDistance), reservedParam(source.reservedParam),
      maxPathSpeed(source.maxPathSpeed), constrainFovX(source.constrainFovX)
{
    ++_InstanceCount;
    target = static_cast<eTransform*>(cloner.cloneObject(source.target.get()));
}

eCamera::~eCamera()
{
    --_InstanceCount;
    rollCtrl = nullptr;
    fovXCtrl = nullptr;
    target = nullptr;
}

eObject* eCamera::clone(eCloner& cloner)
{
    return new eCamera(*this, cloner);
}

void eCamera::serialize(eArchive& ar)
{
    eObserver::serialize(ar);
    ar << target << fovXCtrl << optimalDistance << maxPathSpeed << lookAtHeight << reservedParam << lookAtHero;
    if (ar.getVersion() >= 145)
    {
        ar << rollCtrl << fovX;
    }
    else if (ar.isLoading())
    {
        rollCtrl = nullptr;
        fovX = kDefaultFovX;
    }
}

float eCamera::getCurrentFovY() const
{
    return computeFovYFromFovX(fovX, constrainFovX ? g_startup.aspectRatio : 1.3333334f);
}

// ---------------------------------------------------------------------------
// Messages

namespace
{
// Camera changes that name this camera: the game camera is told which one.
const char* const kCameraCuts[] = {"blend_to_camera",          "blend_to_camera_bidir_search",
                                   "blend_to_camera_fwd_search", "blend_to_camera_bkw_search",
                                   "cut_to_camera",            "cut_to_camera_bidir_search",
                                   "cut_to_camera_fwd_search", "cut_to_camera_bkw_search"};

void declareCamera(eEnumMsg* em)
{
    static const char* const plain[] = {"cut_to_game_camera",
                                        "blend_to_game_camera",
                                        "cut_to_camera_bidir_search",
                                        "blend_to_camera_bidir_search",
                                        "cut_to_camera_fwd_search",
                                        "blend_to_camera_fwd_search",
                                        "cut_to_camera_bkw_search",
                                        "blend_to_camera_bkw_search",
                                        "cut_to_camera",
                                        "blend_to_camera"};
    for (const char* m : plain)
        em->enumMsg(m, nullptr);
    em->enumMsg("setSideMoveLimits", &eFloatPair::_TypeInfo);
    em->enumMsg("setTarget", &eTransform::_TypeInfo);
    const eTypeInfo* cls = &eCamera::_TypeInfo;
    enumMethod<&eCamera::setConstrainFovX>(em, "setConstrainFovX", cls);
    enumMethod<&eCamera::setConstrainFovY>(em, "setConstrainFovY", cls);
    enumMethod<&eCamera::setLookAtHero>(em, "setLookAtHero", cls);
    enumMethod<&eCamera::isLookAtHero>(em, "isLookAtHero", cls);
}
} // namespace

int eCamera::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareCamera(static_cast<eEnumMsg*>(msg));
        return eObserver::handler(self, msg);
    }
    if (!self)
        return eObserver::handler(self, msg);
    eCamera* cam = static_cast<eCamera*>(self);
    if (cam->ctrl)
    {
        int r = cam->ctrl->vhandler(msg);
        if (r != -1)
            return r;
    }
    // The application's observer (the game camera) carries out the camera
    // changes; a camera that is itself that observer handles them below.
    eRefCounter* gameCam = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (gameCam && gameCam != cam)
    {
        for (const char* name : kCameraCuts)
            if (msg->equals(name))
            {
                eRefMsg cut(name, cam);
                return cam->send(gameCam, &cut);
            }
        if (msg->equals("cut_to_game_camera") || msg->equals("blend_to_game_camera"))
            return cam->send(gameCam, msg);
    }
    if (msg->equals("setTarget"))
    {
        cam->lookAtHero = false;
        eRefCounter* t = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
        cam->target = t && t->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(t) : nullptr;
        return 1;
    }
    return eObserver::handler(self, msg);
}
