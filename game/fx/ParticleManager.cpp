/*
 * Builds a pool of emitter copies once and hands them out in turn. begin loads the emitter named
 * by particleName, fills the pool and, with attachToSceneRoot, prepares nodes under a shared scene
 * group; handler turns an attachTo message into a call that places and restarts the copy at
 * nextIndex. With managerUpdate the copies hang directly under that group, without it each gets a
 * transform of its own. Both flags have to keep their values after begin, because attachTo and
 * restart rely on the nodes it set up.
 */
#include "game/fx/ParticleManager.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/System.h"
#include "game/fx/ManagedParticleContainer.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/Replicator.h"

E_TYPE_IMPL(eParticleManager, eInstanceContainer, 0x3b8b1f8c, TYPE_CLASS, &eParticleManager::handler, nullptr, 0)

namespace
{

const char* const kRootGroupName = "ParticleManagerTransforms";

// The placement a node stands at: its own world transform, or that of the
// transform above it.
eTransform* placementOf(eGroup* g)
{
    if (g->instanceOf(&eTransform::_TypeInfo))
        return static_cast<eTransform*>(g);
    return g->getParentTransform();
}

} // namespace

eParticleManager::eParticleManager()
    : maxNumParticles(3), nextIndex(0), begun(false), attachToSceneRoot(false), offsetX(0.0f), offsetY(0.0f),
      offsetZ(0.0f), scale(1.0f), ignoreRotation(false), managerUpdate(false)
{
}

eParticleManager::~eParticleManager() = default;

eObject* eParticleManager::clone(eCloner&)
{
    // Copies share the one pool.
    return this;
}

void eParticleManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Since clone hands out this same object, begin can be called more than once; the flag keeps
    // the pool, the transforms and the memory figure from being built again.
    if (begun)
        return;
    const int memoryBefore = eSystem::getUsedMemory();
    // A missing file is reported in this gadget's words, not the loader's.
    eRef<eRefCounter> file;
    if (theFactory.find(particleName, &loadArchive) || eFS::fileExists(particleName.c_str()))
        file = theFactory.clone(particleName, &loadArchive);
    if (!file || !file->instanceOf(&eParticleEmiter::_TypeInfo))
        error("Particle manager support only eParticleEmiter class. %s is not such class ! ", particleName.c_str());
    // The pool is indexed and cycled by its size: an empty one cannot fire.
    if (maxNumParticles < 1)
        error("maxNumParticles is %d: a particle pool needs at least one copy.", maxNumParticles);
    eFillEmitterPool(static_cast<eParticleEmiter*>(file.get()), maxNumParticles, emitters);
    nextIndex = 0;
    begun = true;

    if (attachToSceneRoot)
    {
        eScene* scene = eScene::current();
        eNode* found = nullptr;
        // The search stops at the first child with this name, so managers that begin later share
        // the group an earlier one made. If that child is not a group, a new one is created;
        // without a scene, rootGroup alone holds it.
        for (int i = 0; scene && i < scene->numChildren(); ++i)
            if (scene->getIthChild(i)->getName() == eString(kRootGroupName))
            {
                found = scene->getIthChild(i);
                break;
            }
        if (found && found->instanceOf(&eGroup::_TypeInfo))
            rootGroup = static_cast<eGroup*>(found);
        else
        {
            rootGroup = new eGroup();
            rootGroup->setName(eString(kRootGroupName));
            if (scene)
                scene->attachChild(rootGroup.get(), -1);
        }
        for (int i = 0; i < emitters.length(); ++i)
        {
            if (managerUpdate)
                rootGroup->attachChild(emitters[i].get(), -1);
            else
            {
                // One transform per copy, added in pool order: attachTo pairs
                // transforms[nextIndex] with emitters[nextIndex].
                eTransform* t = new eTransform();
                t->setName(eString("$pmt"));
                transforms.add(eRef<eTransform>(t));
                rootGroup->attachChild(t, -1);
            }
        }
    }
    setUsedMemory(eSystem::getUsedMemory() - memoryBefore);
}

void eParticleManager::attachTo(eGroup* g, Actor* a)
{
    if (emitters.isEmpty() || !g)
        return;
    eParticleEmiter* e = emitters[nextIndex].get();
    const ePoint3 offset(offsetX, offsetY, offsetZ);
    if (attachToSceneRoot)
    {
        eTransform* at = placementOf(g);
        if (managerUpdate)
        {
            e->setExtraLinkedXfromAndActor(at, a, offset);
            e->setEnable(true);
        }
        else if (nextIndex < transforms.length())
        {
            const eSRP w = at ? computeWorldSRP(at) : eSRP(eCtorIDENTITY);
            eTransform* t = transforms[nextIndex].get();
            t->setEnable(true);
            // The placement is read once, at firing, so later movement of the node does not reach
            // this transform. The offset turns with the node even when ignoreRotation is set, but
            // the node's own scale is left out: at (10, 0, 0) without rotation, an offset of (0,
            // 2, 0) gives (10, 2, 0).
            t->setPos(w.position + w.rotation * offset);
            t->setScl(scale);
            t->setRot(ignoreRotation ? eQuat(0.0f, 0.0f, 0.0f, 1.0f) : w.rotation);
            t->attachChild(e, -1);
        }
    }
    else
    {
        if (managerUpdate)
            error("_managerUpdate can be used only with attachToSceenRoot == true \n");
        g->attachChild(e, -1);
    }
    e->setPaused(false);
    // The copy restarts even if its last shot is still playing: with 3 copies the shots use 0, 1,
    // 2, 0, so the fourth takes over the first one's copy. The modulus below cannot divide by zero
    // because an empty pool returned at the top.
    e->restartThenPlay();
    nextIndex = (nextIndex + 1) % emitters.length();
}

// Takes the copies out of play but keeps the pool. Transforms or emitters are disabled, and
// attachTo enables them again; emitters fired straight under a node are detached, and the
// references in the pool keep them alive. nextIndex stays, so the cycle goes on where it stood.
void eParticleManager::restart()
{
    Gadget::restart();
    if (attachToSceneRoot && !managerUpdate)
    {
        for (eRef<eTransform>& t : transforms)
            eDisablePooledNode(t.get());
        return;
    }
    for (eRef<eParticleEmiter>& e : emitters)
    {
        if (managerUpdate)
            eDisablePooledNode(e.get());
        else if (eGroup* p = e->getParent())
            p->detachChild(e.get());
    }
}

int eParticleManager::handler(eObject* self, eMsg* msg)
{
    // Enumeration comes before the test of self because it uses only member offsets and needs no
    // object. The defaults repeat the constructor's and have to change with them.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("attachTo", &eGroup::_TypeInfo);
            e->enumMsg("killAll", nullptr);
            e->enumAutoIProp3("maxNumParticles", E_OFFSETOF(eParticleManager, maxNumParticles), 3);
            e->enumAutoSProp3("particleName", E_OFFSETOF(eParticleManager, particleName), "");
            e->enumAutoBProp3("attachToSceneRoot", E_OFFSETOF(eParticleManager, attachToSceneRoot), false);
            e->enumAutoBProp3("ignoreRotation", E_OFFSETOF(eParticleManager, ignoreRotation), false);
            e->enumAutoBProp3("managerUpdate", E_OFFSETOF(eParticleManager, managerUpdate), false);
            e->enumAutoFProp3("offset.x", E_OFFSETOF(eParticleManager, offsetX), 0.0f);
            e->enumAutoFProp3("offset.y", E_OFFSETOF(eParticleManager, offsetY), 0.0f);
            e->enumAutoFProp3("offset.z", E_OFFSETOF(eParticleManager, offsetZ), 0.0f);
            e->enumAutoFProp3("scale", E_OFFSETOF(eParticleManager, scale), 1.0f);
        }
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eParticleManager* m = static_cast<eParticleManager*>(self);
    if (msg->equals("attachTo"))
    {
        Actor* mine = m->getActor();
        // A message for the local player's own actor is consumed without firing unless it comes
        // through the replicator. The hook may be unset, and then this test does not apply.
        if (mine && Actor::_IsLocalPlayerActor && Actor::_IsLocalPlayerActor(mine) && !eReplicator::_FromReplicator)
            return 1;
        // A parameter that is missing or not a group gives a null g, and attachTo then fires
        // nothing and leaves nextIndex alone.
        eRefCounter* p = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        eGroup* g = p && p->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(p) : nullptr;
        eObject* sender = msg->sender;
        Actor* a = sender && sender->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(sender) : nullptr;
        m->attachTo(g, a);
        return 1;
    }
    if (msg->equals("traverse"))
    {
        // Actions reach the copies wherever they hang.
        eTraverseAction* action =
            msg->instanceOf(&eTraverseMsg::_TypeInfo) ? static_cast<eTraverseMsg*>(msg)->action : nullptr;
        if (action)
            for (eRef<eParticleEmiter>& e : m->emitters)
                e->traverse(*action);
        return 1;
    }
    // Unlike attachTo and traverse, this message still goes on to eObject's handler. The copies
    // stay in the pool.
    if (msg->equals("killAll"))
        for (eRef<eParticleEmiter>& e : m->emitters)
            e->finishEmit();
    return eObject::handler(self, msg);
}
