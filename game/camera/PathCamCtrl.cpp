#include "game/camera/PathCamCtrl.h"

#include "core/Archive.h"
#include "game/camera/Camera.h"
#include "scene/Spline.h"

E_TYPE_IMPL(ePathCamCtrl, eCameraCtrl, 0x12455671, TYPE_CLASS, nullptr, nullptr, 0)

ePathCamCtrl::ePathCamCtrl()
    : master(nullptr), cameraTarget(nullptr), actPathPos(0.0f), eyeMode(0), distanceMode(0), use3D(false), detachAtEnd(false),
      startPos(0.0f), height(180.0f), pastStart(false), pastEnd(false)
{
}

ePathCamCtrl::ePathCamCtrl(eCamera* m) : ePathCamCtrl()
{
    master = m;
    if (m)
        startPos = m->localSRP.position;
}

ePathCamCtrl::~ePathCamCtrl()
{
    path = nullptr;
}

void ePathCamCtrl::serialize(eArchive& ar)
{
    eCameraCtrl::serialize(ar);
    eRef<eRefCounter> unused;
    ar.serializeObject(master);
    ar.noteUncounted(this, master);
    ar << unused << actPathPos << eyeMode << path << distanceMode << use3D << detachAtEnd;
    ar << startPos.x << startPos.y << startPos.z;
    if (ar.getVersion() >= 124)
        ar << height << pastStart << pastEnd;
    else if (ar.isLoading())
    {
        height = 180.0f;
        pastStart = false;
        pastEnd = false;
    }
}

void ePathCamCtrl::eval(eObserver* obs, float, float)
{
    eCamera* m = master;
    if (!obs || !m)
        return;
    // The spline ride comes with the path cameras; until then a camera on a
    // spline is shown from its own place too.
    const eSRP w = m->worldSRP;
    obs->localSRP.position = w.position;
    ePoint3 d;
    if (m->target)
        d = (m->target->worldSRP.position - w.position).normalize();
    else
        d = w.rotation * ePoint3(0.0f, 0.0f, -1.0f);
    obs->setDir(d);
}

void ePathCamCtrl::reset2(eObserver*, ePathSearchType)
{
    if (!cameraTarget)
        return;
    actPathPos = 0.0f;
}

bool ePathCamCtrl::canDetach()
{
    if (!master || !master->srpCtrl)
        return false;
    return detachAtEnd && actPathPos > 0.99f;
}
