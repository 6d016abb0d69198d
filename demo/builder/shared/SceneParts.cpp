/*
 * Builds the nodes a level needs and hangs them in the caller's scene graph. Each function
 * allocates its node, fills in name and local place, and returns it linked to the parent or
 * environment it was given, so a caller can go on to adjust it. World places are either copied
 * from the local ones, which is right only under a parent that adds no transform of its own, or
 * left alone.
 */
#include "shared/SceneParts.h"

#include "engine/core/String.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"

eProxy* addHeroStart(eGroup* world, const ePoint3& at)
{
    eProxy* start = new eProxy();
    start->setName("zun01");
    start->setCategory(eProxy::CAT_HERO);
    start->setPos(at);
    // Copied after setPos, so that the world place holds the new position.
    start->worldSRP = start->localSRP;
    world->attachChild(start, -1);
    return start;
}

eCamera* addDefaultCamera(eGroup* world, float fovX, const ePoint3& position, const ePoint3& target)
{
    eCamera* camera = new eCamera();
    camera->setName(eString("defaultCamera01"));
    camera->fovX = fovX;
    camera->localSRP.position = position;
    // The target must differ from the position, since a zero difference has no direction to
    // normalise.
    camera->setDir((target - camera->localSRP.position).normalize());
    camera->attachTo(world, -1);
    return camera;
}

eDirectionalLight* addDirectionalLight(eEnvironment* lit, const char* name, const ePoint3& direction,
                                       const ePoint4& diffuse)
{
    eDirectionalLight* light = new eDirectionalLight(eString(name), lit);
    light->direction = direction;
    light->diffuse = diffuse;
    light->ambient = ePoint4(0, 0, 0, 0);
    lit->addLight(light);
    return light;
}

eProxy* addObjectProxy(eGroup* parent, const char* name, const char* script, const ePoint3& at, eWorldPlace place)
{
    eProxy* proxy = new eProxy();
    proxy->setName(name);
    proxy->setTargetName(script);
    proxy->setCategory(eProxy::CAT_OBJECT);
    proxy->setPos(at);
    // The copy ignores the parent: under a parent at x = 10, a proxy at x = 5 would get world x =
    // 5, not 15. Use Later there.
    if (place == eWorldPlace::FromLocal)
        proxy->worldSRP = proxy->localSRP;
    parent->attachChild(proxy, -1);
    return proxy;
}

eProxy* addGeoProxy(eGroup* parent, const char* name, const char* target, const ePoint3& at)
{
    eProxy* p = new eProxy();
    p->setName(name);
    p->setTargetName(target);
    p->setCategory(eProxy::CAT_GEOPROXY);
    p->setPos(at);
    parent->attachChild(p, -1);
    return p;
}

eCamera* placedCamera(eGroup* parent, const char* name, const ePoint3& at, const ePoint3& lookAt, float fovX,
                      bool onPath)
{
    eCamera* c = new eCamera();
    c->setName(eString(name));
    c->fovX = fovX;
    c->localSRP.position = at;
    c->setDir((lookAt - at).normalize());
    c->worldSRP = c->localSRP;
    if (onPath)
        c->attachCtrl(new ePathCamCtrl(c));
    c->attachTo(parent, -1);
    return c;
}

eTransform* addBone(eGroup* parent, const char* name, const ePoint3& at)
{
    eTransform* t = new eTransform(eString(name), parent);
    // The parent goes to the constructor, so no attachChild follows as it does for the proxies.
    t->localSRP = eSRP(eQuat::identityQuat, at, 1.0f);
    t->worldSRP = t->localSRP;
    return t;
}
