/*
 * Resolves a parent group when the state begins, finds or builds one node according to the
 * script's properties, and attaches it there until the state ends. The parent is settled first, so
 * nothing is loaded when there is nowhere to put it. Each branch only fills a local reference; the
 * member is set and the node attached in one place at the end, and that member is what the end of
 * the state detaches.
 */
#include "game/gadgets/spawn/AddNode.h"

#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/script/classes/State.h"

E_TYPE_IMPL(eAddNode, Gadget, 0x465719, TYPE_CLASS, eAddNode::handler, nullptr, 0)

namespace
{
// A mesh of the effects folder is shown at this scale.
const float kMeshScale = 2.5f;

Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}
} // namespace

// Returns a plain pointer that holds no reference, so the caller must keep its loaded handle until
// the node is attached or referenced elsewhere. The cast is valid only because error does not
// return for null or for another type.
eNode* spawnedNodeOf(Gadget* g, eRefCounter* loaded, const eString& name)
{
    if (!loaded || !loaded->instanceOf(&eNode::_TypeInfo))
        g->error("there must be a scene node inside '%s'", name.c_str());
    return static_cast<eNode*>(loaded);
}

eAddNode::eAddNode() : type(PARTICLE), createXformForParticle(false) {}

eAddNode::~eAddNode() = default;

int eAddNode::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // The three names have no field behind them; begin asks the state for their values each
        // time.
        e->enumAutoSProp3("nodeName", ENUM_PROP_QUERIED, "");
        e->enumAutoSProp3("arName", ENUM_PROP_QUERIED, "");
        e->enumAutoSProp3("sceneNodeName", ENUM_PROP_QUERIED, "");
        e->enumAutoBProp3("createXformForParticle", E_OFFSETOF(eAddNode, createXformForParticle), false);
        e->enumIConst("PARTICLE", PARTICLE);
        e->enumIConst("TRANSFORM", TRANSFORM);
        e->enumIConst("TRIMESH", TRIMESH);
        e->enumIConst("SCENE", SCENE);
        e->enumAutoIProp3("type", E_OFFSETOF(eAddNode, type), PARTICLE);
        enumMethod<&eAddNode::getTarget>(e, "getTarget", &_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eAddNode::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    _target = nullptr;
    const eString nodeName = s ? s->getStringProp(this, "nodeName", eString()) : eString();
    const eString sceneNodeName = s ? s->getStringProp(this, "sceneNodeName", eString()) : eString();
    const eString arName = s ? s->getStringProp(this, "arName", eString()) : eString();

    eGroup* parent = nullptr;
    if (nodeName.length() == 0)
        parent = a;
    else if (nodeName == "$hero")
        parent = currentHero();
    else if (a)
        parent = static_cast<eGroup*>(findNodeByNameAndType(a, nodeName, &eGroup::_TypeInfo));
    if (!parent)
        error("No eGroup was found: '%s'.", nodeName.c_str());

    eRef<eNode> target;
    // A scene node reference takes precedence over type, which is then not looked at.
    if (sceneNodeName.length() > 0)
    {
        target = NodeRefLinker::link(eScene::current(), a, name + ".sceneNodeName", sceneNodeName,
                                     &eNode::_TypeInfo, nullptr, false, nullptr);
        if (!target)
            return; // the linker reported it
        if (target->instanceOf(&eTransform::_TypeInfo))
        {
            eTransform* t = static_cast<eTransform*>(target.get());
            t->localSRP = eSRP(eCtorIDENTITY);
            // Keeps its own size under the actor.
            const float s0 = a ? a->worldSRP.scale : 1.0f;
            // For an actor of world scale 2 this gives 0.5, and 2 times 0.5 is 1 again. A scale of
            // 0 has no inverse, so 1 is used.
            t->localSRP.scale = s0 != 0.0f ? 1.0f / s0 : 1.0f;
        }
        target->flags |= eNode::UPDATABLE;
    }
    else if (type == TRANSFORM)
    {
        target = new eTransform(arName, nullptr);
    }
    else if (type == TRIMESH)
    {
        eRef<eRefCounter> loaded = theFactory.clone(arName, &loadFxObjectProxy);
        eNode* mesh = spawnedNodeOf(this, loaded.get(), arName);
        eTransform* t = new eTransform();
        target = t;
        t->localSRP.scale = kMeshScale;
        t->attachChild(mesh, -1);
        // Done after the mesh is attached, so that the mesh is part of the subtree being handled.
        turnCollisionOff(t, false, false);
    }
    else if (type == PARTICLE && arName.length() > 0)
    {
        // An arName of "smoke" loads "particle/smoke"; an empty one never gets here and ends in
        // the error below.
        const eString path = eString("particle/") + arName;
        eRef<eRefCounter> loaded = theFactory.clone(path, &loadArchive);
        eNode* system = spawnedNodeOf(this, loaded.get(), path);
        if (createXformForParticle)
        {
            eTransform* t = new eTransform(eString("prtXFORM"), nullptr);
            target = t;
            t->attachChild(system, -1);
        }
        else
            target = system;
    }
    else if (type == SCENE)
    {
        eRef<eRefCounter> loaded = theFactory.clone(arName, &loadObjectProxy);
        eRef<eNode> scene(spawnedNodeOf(this, loaded.get(), arName));
        eNode* same = parent->getChild(scene->name);
        // Name and class must both match for the parent's child to be reused. The fresh copy is
        // then released when the local references go, and end detaches the reused child just as it
        // would a new one.
        target = same && same->getType() == scene->getType() ? same : scene.get();
        if (target->instanceOf(&eGroup::_TypeInfo))
            eProxy::uploadProxies(static_cast<eGroup*>(target.get()), 0xFFFFFFFFu, true);
    }
    else
        error("arName or type not initialized correctly.");
    _target = target;
    parent->attachChild(_target.get(), -1);
}

void eAddNode::end(Actor* a, State* s)
{
    // Dropping the reference alone would leave the node in the scene, because its parent still
    // holds it. The parent check covers a node that was already taken out, or one that was never
    // attached.
    if (_target && _target->getParent())
        _target->detach();
    _target = nullptr;
    Gadget::end(a, s);
}
