#include "app/SceneHooks.h"

#include "app/Application.h"
#include "core/DebugShapes.h"
#include "render/DrawContext.h"
#include "scene/MPGame.h"
#include "scene/NodeUtil.h"
#include "scene/Proxy.h"
#include "scene/ScenePasses.h"
#include "scene/XRef.h"
#include "scene/Observer.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/Traverse.h"

// Pivots limit their updates by the distance from the observer shown.
void installPivotObserver()
{
    ePivot::_CurrentObserver = []() -> eRefCounter* {
        return eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    };
}

void eScene_registerWithApplication()
{
    eApplication::SceneHooks& h = eApplication::_SceneHooks;
    h.sceneType = &eScene::_TypeInfo;
    h.newScene = []() -> eRefCounter* { return new eScene(); };
    h.update = [](eRefCounter* s, float dt, float t) { static_cast<eScene*>(s)->update(dt, t); };
    h.restart = [](eRefCounter* s) { static_cast<eScene*>(s)->restart(nullptr); };
    h.setAnimDelta = [](eRefCounter* s, float d) { static_cast<eScene*>(s)->anim.setDelta(d); };
    h.backgroundColor = [](eRefCounter* s, float rgb[3]) {
        const eScene* scene = static_cast<eScene*>(s);
        for (int i = 0; i < 3; ++i)
            rgb[i] = scene->backgroundColor[i];
    };
    h.resetVisMask = []() { theVisMask = 0xFFFFFFFF; };
    // The load-time passes: the post-load fix-ups, proxies with the
    // no-collision bits they bring, and compilation.
    h.postLoadActions = [](eRefCounter* s) { postLoadActions(static_cast<eScene*>(s)); };
    h.uploadProxies = [](eRefCounter* s, unsigned int mask, bool heroes) {
        eProxy::uploadProxies(static_cast<eScene*>(s), mask, heroes);
        setupNoCollisionFlags(static_cast<eScene*>(s));
    };
    h.compileScene = [](eRefCounter* s) {
        eXRefManager::compileMgr();
        compileScene(static_cast<eScene*>(s));
    };
}

namespace
{
eObserver* asObserver(eRefCounter* o)
{
    return o && o->instanceOf(&eObserver::_TypeInfo) ? static_cast<eObserver*>(o) : nullptr;
}

// The camera nodes levels place: "defaultCamera..." of the game's camera
// class.
eObject* findDefaultCamera(eRefCounter* s)
{
    static const eTypeInfo* cameraType = eTypeInfo::getTypeInfoByName("eCamera");
    if (!cameraType || !s || !s->instanceOf(&eScene::_TypeInfo))
        return nullptr;
    struct Finder : eTraverseAction
    {
        const eTypeInfo* type;
        eNode* found = nullptr;
        int action(eNode* n) override
        {
            if (n->instanceOf(type) && n->getName().startsWith("defaultCamera"))
            {
                found = n;
                return STOP;
            }
            return CONTINUE;
        }
    } finder;
    finder.type = cameraType;
    static_cast<eScene*>(s)->traverse(finder);
    return finder.found;
}

eRefCounter* newObserver(eRefCounter* s, eRefCounter* old)
{
    eScene* scene = s && s->instanceOf(&eScene::_TypeInfo) ? static_cast<eScene*>(s) : nullptr;
    if (eObserver* o = asObserver(old))
        o->detach();
    eObserver* o = new eObserver(eString("$observer"), ePoint3(0.0f), 0.0f, 0.0f);
    o->setName(eString("$observer"));
    if (scene)
        scene->attachChild(o, -1);
    return o;
}
} // namespace

void eMPGame_registerWithApplication()
{
    eApplication::SceneHooks& h = eApplication::_SceneHooks;
    h.findDefaultCamera = &findDefaultCamera;
    h.newObserver = &newObserver;
    h.defaultObserver = [](eRefCounter* o) {
        if (eObserver* obs = asObserver(o))
        {
            obs->setPersp(75.0f);
            obs->setRange(16.0f, 220000.0f);
            obs->localSRP.position = ePoint3(0.0f, -1536.0f, 768.0f);
            obs->setPitchYaw(30.0f, 0.0f);
        }
    };
    h.draw = [](eDrawContext* dc, eRefCounter* s, eRefCounter*) {
        if (s && s->instanceOf(&eScene::_TypeInfo))
            theMPGame.draw(dc, static_cast<eScene*>(s));
    };
    h.trashStart = []() { theTrash.start(); };
    h.trashEmpty = []() { theTrash.empty(); };
}
