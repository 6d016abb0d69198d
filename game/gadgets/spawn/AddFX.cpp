/*
 * Loads a set of effect actors up front and hands out a disabled one each time an effect is asked
 * for. A play request finds a disabled copy, resets it, attaches it to the root or to a node, then
 * enables and places it. That order matters, because the reset also detaches and disables the
 * copy. The enabled flag is the only record of whether a copy is in use, and the pool's references
 * keep a detached copy alive.
 */
#include "game/gadgets/spawn/AddFX.h"

#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/System.h"
#include "game/fx/FootPrints.h"
#include "game/physics/BasePhysics.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/NodeRefLinker.h"

E_TYPE_IMPL(eAddFX, eInstanceContainer, 0x465720, TYPE_CLASS, eAddFX::handler, nullptr, 0)

const char* const eAddFX::ROOT_GROUP_NAME = "eAddFX_ROOT_GROUP_NAME";

namespace
{
// The node flag the pivot's animation controller reads as "move relative to
// the current placement".
const unsigned int kRelativeAnim = 0x20000;

Actor* asActor(eObject* o)
{
    return o && o->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(o) : nullptr;
}

// The effect slots of the modules below: the gadget they hold is a pool.
void playThroughPool(Gadget* g, const eSRP& at)
{
    if (g && g->instanceOf(&eAddFX::_TypeInfo))
        static_cast<eAddFX*>(g)->attachAndPlayAt(at);
}
} // namespace

void installAddFX()
{
    eFootPrints::_Hooks.attachAndPlayAt = &playThroughPool;
    eBasePhysics::_Hooks.playFX = &playThroughPool;
}

eAddFX::eAddFX()
    : numCopies(1), _root(nullptr), applyPlaySRP(true), ignoreScale(false)
{
}

eAddFX::~eAddFX() = default;

eObject* eAddFX::clone(eCloner&)
{
    return this;
}

eString eAddFX::getInstanceDescription() const
{
    return fxArName + " using " + scriptName;
}

int eAddFX::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // These defaults repeat the constructor's values, so a change to one has to be made in
            // the other too.
            e->enumAutoIProp3("numCopies", E_OFFSETOF(eAddFX, numCopies), 1);
            e->enumAutoSProp3("fxArName", E_OFFSETOF(eAddFX, fxArName), "");
            e->enumAutoSProp3("rootName", E_OFFSETOF(eAddFX, rootName), "");
            e->enumAutoSProp3("nodeName", E_OFFSETOF(eAddFX, nodeName), "");
            e->enumAutoBProp3("applyPlaySRP", E_OFFSETOF(eAddFX, applyPlaySRP), true);
            e->enumAutoBProp3("ignoreScale", E_OFFSETOF(eAddFX, ignoreScale), false);
            e->enumAutoSProp3("scriptName", E_OFFSETOF(eAddFX, scriptName), "");
            enumMethod<&eAddFX::attachAndPlayAtNode>(e, "attachAndPlayAtNode", &_TypeInfo);
            enumMethod<&eAddFX::playAtNode>(e, "playAtNode", &_TypeInfo);
            enumMethod<&eAddFX::playAtGround>(e, "playAtGround", &_TypeInfo);
            enumMethod<&eAddFX::reparentToNode>(e, "reparentToNode", &_TypeInfo);
            enumMethod<&eAddFX::disableTarget>(e, "disableTarget", &_TypeInfo);
            enumMethod<&eAddFX::finishTarget>(e, "finishTarget", &_TypeInfo);
            enumMethod<&eAddFX::isActive>(e, "isActive", &_TypeInfo);
        }
        return eInstanceContainer::handler(self, msg);
    }
    return eInstanceContainer::handler(self, msg);
}

void eAddFX::begin(Actor* a, State* s)
{
    // A root that is already set means the pool has been built, so a repeated begin loads no
    // second set.
    if (_root)
        return;
    eInstanceContainer::begin(a, s);
    eScene* scene = eScene::current();
    if (rootName.length() == 0)
    {
        if (!scene)
            return;
        eNode* found = scene->getChild(eString(ROOT_GROUP_NAME));
        if (found && found->instanceOf(&eGroup::_TypeInfo))
            _root = static_cast<eGroup*>(found);
        else
        {
            eEnvironment* env = new eEnvironment(eString(ROOT_GROUP_NAME));
            scene->attachChild(env, -1);
            _root = env;
        }
    }
    else
    {
        eNode* found = NodeRefLinker::link(scene, a, name + ".rootName", rootName, &eGroup::_TypeInfo, nullptr,
                                           false, nullptr);
        if (found && found->instanceOf(&eGroup::_TypeInfo))
            _root = static_cast<eGroup*>(found);
        else if (NodeRefLinker::_LinkMode == 0)
            error("no group '%s' was found", rootName.c_str());
    }
    if (!_root)
        return;
    const int before = eSystem::getUsedMemory();
    for (int i = 0; i < numCopies; ++i)
    {
        eRef<Actor> c;
        if (fxArName.length() > 0)
        {
            eRef<eRefCounter> loaded = theFactory.clone(fxArName, &loadFxObjectProxy);
            Actor* actorCopy = asActor(loaded.get());
            if (!actorCopy)
                error("there must be Actor inside '%s'", fxArName.c_str());
            // c takes its own reference before loaded goes out of scope, which keeps the actor
            // alive. The lines from here on count on error not returning.
            c = actorCopy;
            if (scriptName.length() > 0)
                c->scriptPath = scriptName;
        }
        else
            c = new Actor();
        if (nodeName.length() > 0)
            c->setName(nodeName);
        _root->attachChild(c.get(), -1);
        eProxy::uploadProxies(c.get(), 0xFFFFFFFFu, true);
        removeALBoxes(c.get(), false);
        c->begin();
        c->flags |= kRelativeAnim;
        c->flags &= ~unsigned(eNode::ENABLED_ON_RESTART);
        // Switched off after begin, so the copy ends up parked whatever its begin did; an enabled
        // copy would look busy to allocEffect.
        c->setEnable(false);
        c->flags |= eNode::UPDATABLE;
        _instances.add(c);
    }
    setUsedMemory(eSystem::getUsedMemory() - before);
}

void eAddFX::end(Actor* a, State* s)
{
    _instances.empty();
    eInstanceContainer::end(a, s);
}

void eAddFX::launch()
{
    for (int i = 0; i < _instances.length(); ++i)
        restartTarget(_instances[i].get());
}

// Brings a copy back to its start and leaves it detached and disabled. Callers attach and enable
// it only after this, or the reset would undo their work.
void eAddFX::restartTarget(Actor* c)
{
    if (!c)
        return;
    if (c->getParent())
        c->detach();
    c->restart(c->getAnimate());
    launchScene(c);
    c->setEnable(false);
}

// Searches in pool order and reserves nothing: until the returned copy is enabled, a second call
// returns the same one. With three copies and only the first enabled, the result is the second.
Actor* eAddFX::allocEffect()
{
    for (int i = 0; i < _instances.length(); ++i)
        if (Actor* c = _instances[i].get(); c && !c->isEnabled())
            return c;
    return nullptr;
}

void eAddFX::attachAndPlayAt(Actor* c, const eSRP& srp)
{
    c->setEnable(true);
    if (!applyPlaySRP)
        return;
    c->localSRP = srp;
    // Only the scale is dropped: a srp of scale 2 plays at scale 1 but keeps its position and
    // rotation. Both placements have to agree on it.
    if (ignoreScale)
        c->localSRP.scale = 1.0f;
    c->dirtySphBound();
    c->worldSRP = srp;
    if (ignoreScale)
        c->worldSRP.scale = 1.0f;
    c->dirtySphBound();
}

void eAddFX::attachAndPlayAt(const eSRP& srp)
{
    Actor* c = allocEffect();
    if (!c || !_root)
        return;
    restartTarget(c);
    _root->attachChild(c, -1);
    attachAndPlayAt(c, srp);
}

Actor* eAddFX::playAtNode(eTransform* t)
{
    if (!t || !_root)
        return nullptr;
    Actor* c = allocEffect();
    if (c)
    {
        restartTarget(c);
        _root->attachChild(c, -1);
        // The node's world placement is copied once, so the effect stays where the node was and
        // does not follow it.
        attachAndPlayAt(c, t->worldSRP);
    }
    return c;
}

Actor* eAddFX::attachAndPlayAtNode(eTransform* t)
{
    if (!t)
        return nullptr;
    Actor* c = allocEffect();
    if (c)
    {
        restartTarget(c);
        t->attachChild(c, -1);
        // The copy is a child of t, so an identity placement puts it at the node's origin. This
        // path needs no _root.
        attachAndPlayAt(c, eSRP(eCtorIDENTITY));
    }
    return c;
}

Actor* eAddFX::playAtGround(eTransform* t, eNode* boxOwner)
{
    if (!t || !boxOwner || !_root)
        return nullptr;
    Actor* c = allocEffect();
    if (c)
    {
        restartTarget(c);
        // Only the position comes from the node, as the starting value for the floor search; the
        // effect gets no rotation and scale 1.
        ePoint3 f = t->getPos();
        eGroundTest::findFloor(f, t->getPos(), 32.0f, boxOwner, 0x40);
        _root->attachChild(c, -1);
        attachAndPlayAt(c, eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), f, 1.0f));
    }
    return c;
}

void eAddFX::reparentToNode(eTransform* t, Actor* c)
{
    // A copy without a parent, such as one that disableTarget took out, is not put back into the
    // scene by this.
    if (t && c && c->getParent() && c->getParent() != t)
        t->attachChild(c, -1);
}

void eAddFX::disableTarget(Actor* c)
{
    if (!c)
        return;
    c->setEnable(false);
    if (c->getParent())
        c->detach();
}

void eAddFX::finishTarget(Actor* c)
{
    // The copy is not disabled here, so it counts as busy until something switches it off.
    if (c)
        sendv(c, "finish");
}

bool eAddFX::isActive(Actor* c)
{
    // The answer is about the copy, not about one play of it: after the copy has been reused, an
    // older pointer to it reads as active too.
    return c && c->isEnabled();
}
