/*
 * Implements the placed camera node and the projection of world points onto the UI plane. Each
 * update refreshes roll and horizontal field of view from their controllers, and an observer
 * taking over the view reads the result through a hook set by installCameraView. Messages pass
 * from the attached controller to the application's observer and then to the node itself. Both
 * projections share toClip, so their answers depend on the current draw context and the last
 * projection matrix.
 */
#include "game/camera/Camera.h"

#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/anim/Ctrl.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/scene/AnimServices.h"
#include "engine/script/gadgets/MathHelpers.h"

#include <algorithm>

#include <cmath>

E_TYPE_IMPL(eCamera, eObserver, 0x0CA4E7A1, TYPE_CLASS, &eCamera::handler, nullptr, 0)

int eCamera::_InstanceCount = 0;

namespace
{
constexpr float kDefaultFovX = 1.3089969f; // 75 degrees

// What an observer taking over a camera's view reads of it.
bool cameraView(eObserver* o, float& fovY, ePoint3& position, ePoint3& direction)
{
    // The out values are written only for an eCamera; for another observer they keep what the
    // caller put in them.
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

namespace
{
// The scripts' "convert3DPointInto2DScreenSpace": the normalised place of a
// point on the screen, when it is on it.
bool projectToScreen(const ePoint3& p, float& sx, float& sy)
{
    // Before any frame is drawn there is no camera to see the point.
    if (!eDrawContext::_Current)
        return false;
    ePoint3 q = p;
    if (!convert3DPointInto2DScreenSpace(q, 1.0f))
        return false;
    sx = q.x / (ORTHO_W * 0.5f) - 1.0f;
    sy = 1.0f - q.y / (ORTHO_H * 0.5f);
    return true;
}
} // namespace

void installCameraView()
{
    eObserver::_Hooks.cameraView = &cameraView;
    eMathHelpers::_ProjectToScreen = &projectToScreen;
}

namespace
{
// The point through the frame's view and the last projection built, both
// applied as row-vector transforms: clip coordinates (x, y, z, w).
void toClip(const ePoint3& p, float c[4])
{
    float v[4] = {p.x, p.y, p.z, 1.0f};
    // Without a current draw context the point is taken as already in view space and only the
    // projection applies.
    if (eDrawContext::_Current)
    {
        const float* m = eDrawContext::_Current->modelview.getView().matrix.m;
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        for (int r = 0; r < 4; ++r)
            v[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
    const float* pm = g_observer._ProjectionMatrix;
    for (int r = 0; r < 4; ++r)
        c[r] = pm[r] * v[0] + pm[4 + r] * v[1] + pm[8 + r] * v[2] + pm[12 + r] * v[3];
}
} // namespace

bool convert3DPointInto2DScreenSpace(ePoint3& p, float margin)
{
    float c[4];
    toClip(p, c);
    // Drops points behind the eye or nearer than one unit before the division. The negated
    // comparison rejects a NaN as well, as do the margin tests.
    if (!(c[3] >= 1.0f))
        return false;
    const float nx = c[0] / c[3], ny = c[1] / c[3];
    if (!(std::fabs(nx) <= margin) || !(std::fabs(ny) <= margin))
        return false;
    // p changes only here, after the tests have passed. An nx and ny of 0.5 land at 0.75 ORTHO_W
    // and 0.25 ORTHO_H; ny is subtracted because the plane's y runs down.
    p = ePoint3(ORTHO_W * 0.5f * (1.0f + nx), ORTHO_H * 0.5f * (1.0f - ny), 0.0f);
    return true;
}

bool convert3DPointInto2DScreenSpaceFrontBack(ePoint3& p, float margin)
{
    float c[4];
    toClip(p, c);
    // t runs from 0 at a w of 1 to 1 at a w of 100. At 50.5 it is 0.5, so nx is halfway between
    // c[0] / 100 and c[0] / 50.5, and ny halfway between -1 and its projected value.
    const float w1 = std::clamp(c[3], 1.0f, 100.0f);
    const float t = (w1 - 1.0f) / 99.0f;
    // Keeps the divisor at 1 or more, so points at or behind the eye neither divide by zero nor
    // swap sides.
    const float w2 = c[3] > 1.0f ? c[3] : 1.0f;
    const float nx = c[0] / 100.0f + t * (c[0] / w2 - c[0] / 100.0f);
    const float ny = -1.0f + t * (c[1] / w2 + 1.0f);
    // p is written even when this is false. Where t is 0, ny is exactly -1, so a margin below 1
    // answers false.
    const bool onScreen = std::fabs(nx) <= margin && std::fabs(ny) <= margin;
    p = ePoint3(ORTHO_W * 0.5f * (1.0f + nx), ORTHO_H * 0.5f * (1.0f - ny), c[2] / w2);
    return onScreen;
}


eCamera::eCamera()
    : lookAtHero(true), fovX(kDefaultFovX), roll(0.0f), lookAtHeight(80.0f), optimalDistance(600.0f),
      reservedParam(0.0f), maxPathSpeed(200.0f), constrainFovX(false)
{
    ++_InstanceCount;
}

// The controllers are taken from the source directly, while the target goes through the cloner.
// roll starts at 0 instead of the source's value and waits for update or restart to evaluate
// rollCtrl.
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
    // The order of this chain is the stored format for reading and writing alike; moving a field
    // breaks existing data.
    ar << target << fovXCtrl << optimalDistance << maxPathSpeed << lookAtHeight << reservedParam << lookAtHero;
    // Archives below version 145 hold neither rollCtrl nor fovX, so loading one sets both, leaving
    // no earlier value in the object.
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

void eCamera::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eObserver::update(clock, dt, time, parentWorld, parentMoved);
    // A missing controller leaves the value as it stands, so a fovX set directly survives; restart
    // differs in putting roll back to 0.
    if (rollCtrl)
        roll = rollCtrl->getValue(clock);
    if (fovXCtrl)
        fovX = fovXCtrl->getValue(clock);
}

void eCamera::restart(eAnimate* clock)
{
    eTransform::restart(clock);
    roll = rollCtrl ? rollCtrl->getValue(clock) : 0.0f;
    if (fovXCtrl)
        fovX = fovXCtrl->getValue(clock);
}

void eCamera::setLookAtTarget(ePivot* p)
{
    if (ctrl)
        ctrl->setTarget(p);
}

float eCamera::getCurrentFovY() const
{
    // The default 75 degrees gives about 59.8 degrees at 4:3; constrained on a 16:9 display it
    // gives about 46.7.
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
    // Comes before the null test because declaring messages needs no instance; the base handler
    // then gets the message too.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareCamera(static_cast<eEnumMsg*>(msg));
        return eObserver::handler(self, msg);
    }
    if (!self)
        return eObserver::handler(self, msg);
    eCamera* cam = static_cast<eCamera*>(self);
    // The controller has first refusal on every message except enum: any answer but -1 ends the
    // handling here, even for setTarget.
    if (cam->ctrl)
    {
        int r = cam->ctrl->vhandler(msg);
        if (r != -1)
            return r;
    }
    // The application's observer (the game camera) carries out the camera
    // changes; a camera that is itself that observer handles them below.
    eRefCounter* gameCam = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    // Excluding cam keeps a camera that is the application's observer from sending the message
    // back to itself without end.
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
        // Any setTarget that gets this far switches lookAtHero off, including one whose value is
        // missing or is not an eTransform; those clear the target.
        cam->lookAtHero = false;
        eRefCounter* t = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
        cam->target = t && t->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(t) : nullptr;
        return 1;
    }
    return eObserver::handler(self, msg);
}
