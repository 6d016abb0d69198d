/*
 * Fills the application's hook table with scene-graph operations, so the application can drive a
 * scene through callbacks. One function installs the scene's loading, update and physics hooks,
 * the other the drawing, camera and observer hooks; both write to the same static
 * eApplication::_SceneHooks, in separate fields. Pivots get their observer through a similar
 * callback.
 */
#include "app/SceneHooks.h"

#include "app/Application.h"
#include "collision/OdeWorld.h"
#include "core/DebugShapes.h"
#include "render/DrawContext.h"
#include "scene/Environment.h"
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
    // Reads the application and its observer on every call, so a replaced observer is picked up
    // without installing again.
    ePivot::_CurrentObserver = []() -> eRefCounter* {
        return eApplication::_Current ? eApplication::_Current->observer.get() : nullptr;
    };
}

void eScene_registerWithApplication()
{
    eApplication::SceneHooks& h = eApplication::_SceneHooks;
    h.sceneType = &eScene::_TypeInfo;
    h.newScene = []() { return new eScene(); };
    // "levels\\empty" is no archive: one environment named "global_env".
    h.newEmptyLevelScene = []() {
        eScene* s = new eScene();
        eEnvironment* env = new eEnvironment(eString("UntitledEnvironment"));
        env->setName(eString("global_env"));
        s->attachChild(env, -1);
        return s;
    };
    // The window closes: the level's textures leave the graphics processor.
    h.unloadMaterials = [](eScene* s) { unloadMaterials(s); };
    h.update = [](eScene* s, float dt, float t) { s->update(dt, t); };
    h.restart = [](eScene* s) { s->restart(nullptr); };
    h.setAnimDelta = [](eScene* s, float d) { s->anim.setDelta(d); };
    // Copies three components into the caller's array, which needs room for three floats.
    h.backgroundColor = [](eScene* s, float rgb[3]) {
        for (int i = 0; i < 3; ++i)
            rgb[i] = s->backgroundColor[i];
    };
    h.resetVisMask = []() { theVisMask = 0xFFFFFFFF; };
    // The load-time passes: the post-load fix-ups, proxies with the
    // no-collision bits they bring, and compilation.
    h.postLoadActions = [](eScene* s) { postLoadActions(s); };
    h.uploadProxies = [](eScene* s, unsigned int mask, bool heroes) {
        eProxy::uploadProxies(s, mask, heroes);
        // Runs after the upload so that nodes brought in by the proxies are there to be flagged.
        setupNoCollisionFlags(s);
    };
    h.compileScene = [](eScene* s) {
        eXRefManager::compileMgr();
        compileScene(s);
    };
    // The physics world steps once per simulation sub-step, before the scene.
    h.physicsStep = &invokeOdeWorldStep;
}

namespace
{
// The camera nodes levels place: "defaultCamera..." of the game's camera
// class.
eObject* findDefaultCamera(eScene* s)
{
    // Looked up by name on the first call and then kept, null included.
    static const eTypeInfo* cameraType = eTypeInfo::getTypeInfoByName("eCamera");
    if (!cameraType || !s)
        return nullptr;
    // Stops at the first match in traversal order. The name is tested by prefix, so
    // defaultCamera01 also counts, and found stays null when nothing matches.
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
    s->traverse(finder);
    return finder.found;
}

// The old observer is taken out of the tree before the new one goes in, so the two are not in the
// scene together. Without a scene the new one is returned unattached.
eObserver* newObserver(eScene* scene, eObserver* old)
{
    if (old)
        old->detach();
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
    h.defaultObserver = [](eObserver* obs) {
        if (obs)
        {
            obs->setPersp(75.0f);
            obs->setRange(16.0f, 220000.0f);
            // From 1536 back and 768 up, the origin lies about 26.6 degrees below the horizontal,
            // so a pitch of 30 aims slightly short of it.
            obs->localSRP.position = ePoint3(0.0f, -1536.0f, 768.0f);
            obs->setPitchYaw(30.0f, 0.0f);
        }
    };
    h.draw = [](eDrawContext* dc, eScene* s, eObserver*) {
        if (s)
            theMPGame.draw(dc, s);
    };
    h.trashStart = []() { theTrash.start(); };
    h.trashEmpty = []() { theTrash.empty(); };
}
