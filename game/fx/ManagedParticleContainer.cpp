/*
 * Keeps two parallel arrays, where transform i is the parent of emitter i, and walks both with one
 * index. create has to fill them first; until then restartAndPlay returns at once. The two free
 * functions do the cloning and the switching off without needing a container.
 */
#include "game/fx/ManagedParticleContainer.h"

#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"

E_TYPE_IMPL(eManagedParticleContainer, eRefCounter, 0x9031111, TYPE_CLASS, nullptr, nullptr, 0)

void eDisablePooledNode(eNode* node)
{
    node->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

void eFillEmitterPool(eParticleEmiter* e, int count, eArray<eRef<eParticleEmiter>>& out)
{
    auto add = [&](eParticleEmiter* p) {
        beginScene(p);
        compileScene(p);
        p->flags |= eNode::NO_COMMIT;
        out.add(eRef<eParticleEmiter>(p));
    };
    for (int i = 0; i < count - 1; ++i)
    {
        eCloner cloner;
        eObject* c = cloner.cloneObject(e);
        // A clone that is not an emitter is dropped, so out can end up shorter than count; create
        // therefore loops over emitters.length().
        if (c && c->instanceOf(&eParticleEmiter::_TypeInfo))
            add(static_cast<eParticleEmiter*>(c));
        else
            delete c;
    }
    // The original goes in last, so beginScene and compileScene touch it only after every clone
    // has been taken from it.
    add(e);
}

eManagedParticleContainer::eManagedParticleContainer() : nextIndex(0), parent(nullptr) {}

eManagedParticleContainer::~eManagedParticleContainer() = default;

void eManagedParticleContainer::create(eString name, int count, eGroup* group)
{
    // The archive loader stops on a missing file with its own words; this
    // pool names what it was looking for.
    if (!theFactory.find(name, &loadArchive) && !eFS::fileExists(name.c_str()))
        errorf(" Particle %s not found !", name.c_str());
    eRef<eRefCounter> file = theFactory.clone(name, &loadArchive);
    if (!file || !file->instanceOf(&eParticleEmiter::_TypeInfo))
        errorf(" Particle %s not found !", name.c_str());
    if (count < 1)
        errorf("Particle pool of %s: %d copies asked, at least one is needed.", name.c_str(), count);
    eFillEmitterPool(static_cast<eParticleEmiter*>(file.get()), count, emitters);
    parent = group;
    for (int i = 0; i < emitters.length(); ++i)
    {
        eTransform* t = new eTransform();
        t->setName(eString("$pmt"));
        t->attachChild(emitters[i].get(), -1);
        transforms.add(eRef<eTransform>(t));
        // Without a group the transforms are held by the array alone.
        if (parent)
            parent->attachChild(t, -1);
    }
    nextIndex = 0;
}

void eManagedParticleContainer::restartAndPlay(ePoint3 position)
{
    if (transforms.isEmpty())
        return;
    eTransform* t = transforms[nextIndex].get();
    t->setPos(position);
    t->setScl(0.15f);
    t->setEnable(true);
    emitters[nextIndex]->restartThenPlay();
    // The wrap uses the number of transforms, which the early return guarantees is not zero.
    nextIndex = (nextIndex + 1) % transforms.length();
}

void eManagedParticleContainer::disableAll()
{
    // Only the transforms are switched off. nextIndex stays, so the next shot goes on round the
    // ring.
    for (eRef<eTransform>& t : transforms)
        eDisablePooledNode(t.get());
}
