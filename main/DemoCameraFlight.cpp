#include "main/DemoCameraFlight.h"

#include "engine/app/Application.h"
#include "engine/core/Ref.h"
#include "game/camera/Camera.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"

namespace
{
constexpr float kDegPerRad = 57.29578f;

class eCameraFollower : public ePostUpdateCallback
{
public:
    explicit eCameraFollower(eCamera* c) : camera(c), last(c->worldSRP.position) {}

    void postUpdate() override
    {
        eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
        // The game's own camera, when a level has one, is no free observer.
        if (!o || o == camera.get() || o->instanceOf(&eCamera::_TypeInfo))
            return;
        const ePoint3 at = camera->worldSRP.position;
        if (!moving && (at - last).norm() == 0.0f)
            return;
        moving = true;
        last = at;
        ePoint3 dir = camera->dir;
        if (eTransform* t = camera->getTarget())
        {
            const ePoint3 to = t->worldSRP.position - at;
            // A target at the camera's own place gives no direction: the
            // camera's own one stays.
            if (to.length() > 1e-3f)
                dir = to.normalize();
        }
        o->setPersp(camera->getCurrentFovY() * kDegPerRad);
        o->localSRP.position = at;
        o->setDir(dir);
    }

private:
    eRef<eCamera> camera;
    ePoint3 last;
    bool moving = false; // once it has moved, it is followed every frame
};

eCameraFollower* g_follower = nullptr;
} // namespace

void startDemoCameraFlight(eScene* scene)
{
    endDemoCameraFlight();
    eNode* n = scene ? findNodeByNameStartsWith(scene, eString("defaultCamera"), &eCamera::_TypeInfo) : nullptr;
    if (!n || !eApplication::_Current)
        return;
    g_follower = new eCameraFollower(static_cast<eCamera*>(n));
    eApplication::_Current->addPostUpdateCallback(g_follower);
}

void endDemoCameraFlight()
{
    if (!g_follower)
        return;
    if (eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(g_follower);
    delete g_follower;
    g_follower = nullptr;
}
