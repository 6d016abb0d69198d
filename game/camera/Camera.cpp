#include "game/camera/Camera.h"

#include "app/Startup.h"
#include "core/Archive.h"
#include "core/Cloner.h"
#include "scene/AnimServices.h"

#include <cmath>

E_TYPE_IMPL(eCamera, eObserver, 0x0CA4E7A1, TYPE_CLASS, &eObserver::handler, nullptr, 0)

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

[[maybe_unused]] const bool installed = (eObserver::_Hooks.cameraView = &cameraView, true);
} // namespace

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
    return computeFovYFromFovX(fovX, constrainFovX ? ASPECT_RATIO : 1.3333334f);
}
