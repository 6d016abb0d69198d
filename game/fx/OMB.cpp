/*
 * Rearranges the actor's node tree at begin so that one group holds the live model as child 0 and
 * its frozen clones as children 1 to steps - 1, then turns recorded world poses into a fading
 * trail. postUpdate first places the copies from the ring of poses and only then records the
 * current pose, so the newest copy stands one recorded frame behind the model. The counters shown
 * and recorded drive the ring and are reset together whenever the trail breaks. A null root means
 * begin built nothing, and clear, restart, postUpdate and end then leave the tree alone.
 */
#include "game/fx/OMB.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eOMB, Gadget, 0xffeef789, TYPE_CLASS, &eOMB::handler, nullptr, 0)

namespace
{

// These are compared with a node type's UID in postUpdate, to find the nodes that may be set not
// to inherit their parent's placement.
const unsigned int kActorUID = 0x7ea0000;
const unsigned int kPivotUID = 0xaa3456;

// Makes the copies' opaque materials blend, so that they can fade; the
// model's own materials are not touched, since every changed one is a clone.
class Converter : public eTraverseAction
{
public:
    explicit Converter(bool clearAlphaTest) : clearAlphaTest(clearAlphaTest) {}

    int action(eNode* node) override
    {
        if (!node->instanceOf(&eGeometry::_TypeInfo))
            return CONTINUE;
        eGeometry* g = static_cast<eGeometry*>(node);
        eMaterial* m = g->getMaterial();
        if (!m || m->getTranspMode() != eMaterial::TM_OPAQUE)
            return CONTINUE;
        // A fresh cloner for each geometry gives each its own material, even where two shared one.
        // Materials that are not opaque were skipped above and keep both their mode and their
        // alpha-test flag.
        eCloner cloner;
        eRef<eMaterial> copy = static_cast<eMaterial*>(cloner.cloneObject(m));
        copy->setTranspMode(eMaterial::TM_BLEND);
        if (clearAlphaTest)
            copy->flags &= ~eMaterial::ALPHA_TEST;
        g->setMaterial(copy.get());
        return CONTINUE;
    }

private:
    bool clearAlphaTest;
};

} // namespace

eOMB::eOMB()
    : numSteps(10), useScale(false), slaveMode(false), steps(0), shown(0), recorded(0), root(nullptr),
      geometry(nullptr), master(nullptr), space(nullptr)
{
    alpha.set(1.0f);
}

eOMB::~eOMB()
{
    // The pointer is not counted, so it is compared with the current application before it is
    // used. A callback left registered would be called on a destroyed object.
    if (registeredWith && registeredWith == eApplication::_Current)
        registeredWith->removePostUpdateCallback(this);
}

int eOMB::handler(eObject* self, eMsg* msg)
{
    const int alphaAt = E_OFFSETOF(eOMB, alpha);
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoIProp3("numSteps", E_OFFSETOF(eOMB, numSteps), 10);
            e->enumAutoBProp3("useScale", E_OFFSETOF(eOMB, useScale), false);
            e->enumAutoBProp3("slaveMode", E_OFFSETOF(eOMB, slaveMode), false);
            e->enumAutoSProp3("rootNode", E_OFFSETOF(eOMB, rootNode), "");
            e->enumMsg("clear", nullptr);
            // Declaring reads nothing of the value, and the class is also
            // enumerated without an object: a scratch value declares.
            eFloatValue declaring;
            declaring.handler(self, alphaAt, "masterAlpha", msg, 1.0f);
        }
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eOMB* o = static_cast<eOMB*>(self);
    if (msg->equals("clear"))
    {
        o->clear();
        return 1;
    }
    // The alpha value sees the message before the base class does; -1 means that it did not handle
    // it.
    const int r = o->alpha.handler(self, alphaAt, "masterAlpha", msg, 1.0f);
    if (r != -1)
        return r;
    return eObject::handler(self, msg);
}

void eOMB::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    root = nullptr;
    geometry = nullptr;
    steps = numSteps;
    // One step or fewer leaves no copy to make. Returning with root null also keeps postUpdate
    // from dividing by a ring size, steps - 1, of zero.
    if (steps <= 1)
        return;
    if (steps > MAX_STEPS)
        error("_numSteps out of range [1..%i]", int(MAX_STEPS));

    if (!rootNode.isEmpty())
    {
        if (eNode* g = findNodeByNameStartsWith(a, rootNode, &eGroup::_TypeInfo))
            root = static_cast<eGroup*>(g);
        else if (eNode* n = findNodeByNameStartsWith(a, rootNode, &eGeometry::_TypeInfo))
        {
            geometry = static_cast<eGeometry*>(n);
            eGroup* parent = geometry->getParent();
            // The code below copies the children of a group, so a lone geometry gets a plain group
            // put in at its own index, and becomes that group's only child.
            eGroup* dummy = new eGroup();
            dummy->setName(eString("#omb_dummy_root"));
            if (parent)
                parent->attachChild(dummy, parent->indexOfChild(geometry));
            dummy->attachChild(geometry, -1);
            root = dummy;
        }
        else
            error("%s not found.", rootNode.c_str());
    }
    else
    {
        root = a;
        // When an environment is the only child, the work goes one level down, so the environment
        // node itself is neither moved nor cloned.
        if (a->numChildren() == 1 && a->getIthChild(0)->instanceOf(&eEnvironment::_TypeInfo))
            root = static_cast<eGroup*>(a->getIthChild(0));
    }

    eRef<eTransform> original = new eTransform();
    original->setName(eString("#original"));
    // Child 0 is taken each time because attaching it elsewhere removes it from root. This empties
    // root and keeps the children's order.
    while (root->numChildren() > 0)
        original->attachChild(root->getIthChild(0), -1);

    eRef<eTransform> masterCopy;
    {
        eCloner cloner;
        masterCopy = static_cast<eTransform*>(cloner.cloneObject(original.get()));
    }
    // Visibility, collision and materials are settled on this one clone, so that each copy made
    // from it starts out that way. It is never attached to the tree itself.
    masterCopy->setVisible(false);
    turnCollisionOff(masterCopy.get(), false, false);
    Converter convert(true);
    masterCopy->traverse(convert);
    for (int i = 1; i < steps; ++i)
    {
        eCloner cloner;
        eRef<eNode> copy = static_cast<eNode*>(cloner.cloneObject(masterCopy.get()));
        char name[32];
        std::snprintf(name, sizeof name, "#copy#%i", i);
        copy->setName(eString(name));
        root->attachChild(copy.get(), -1);
    }
    // Putting the model in at index 0 after the copies were appended makes child index i the same
    // as copy number i. hideCopies, postUpdate and end all rely on that.
    root->attachChild(original.get(), 0);
    shown = recorded = 0;

    // A plain group has no placement of its own, so the nearest transform above it serves instead.
    space = root->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(root) : root->getParentTransform();

    master = a;
    if (slaveMode)
        for (eTransform* t = a->getParentTransform(); t; t = t->getParentTransform())
            if (t->instanceOf(&Actor::_TypeInfo))
            {
                master = static_cast<Actor*>(t);
                break;
            }

    if (eApplication::_Current && !registeredWith)
    {
        registeredWith = eApplication::_Current;
        registeredWith->addPostUpdateCallback(this);
    }
}

// Callers must have checked root. Counting from 1 leaves the live model visible. The old poses
// stay in the array, but with both counters at zero none is read before it is written again.
void eOMB::hideCopies()
{
    shown = recorded = 0;
    for (int i = 1; i < steps; ++i)
        if (eNode* c = root->getIthChild(i))
            c->setVisible(false);
}

void eOMB::clear()
{
    if (root)
        hideCopies();
}

void eOMB::restart()
{
    if (root)
        hideCopies();
    eScene* scene = eScene::current();
    alpha.restart(scene ? scene->getAnimate() : nullptr);
}

void eOMB::postUpdate()
{
    if (!root)
        return;
    const float a = alpha.computeValue();
    eNode* originalNode = root->getIthChild(0);
    if (!originalNode || !originalNode->instanceOf(&eTransform::_TypeInfo))
        return;
    eTransform* original = static_cast<eTransform*>(originalNode);
    original->setAlpha(a);

    const bool runs = actor && actor->isVisible() && actor->isEnabled() && a > 0.0f &&
                      !(master && master->throwerIndex == -2);
    // Dropping the trail also forgets its poses, so an actor that is shown again elsewhere does
    // not drag copies from its former place.
    if (!runs)
    {
        if (shown > 0)
            hideCopies();
        return;
    }

    const int n = shown, m = steps - 1;
    const eSRP placement = space ? space->getSRP() : eSRP(eCtorIDENTITY);
    for (int i = 1; i <= n; ++i)
    {
        eNode* c = root->getIthChild(i);
        if (!c || !c->instanceOf(&eTransform::_TypeInfo))
            continue;
        eTransform* copy = static_cast<eTransform*>(c);
        // Copy 1 gets the oldest pose in use and copy n the newest. With 10 steps m is 9; after 12
        // recordings n is 9, so copy 1 reads slot 3 % 9 = 3 and copy 9 reads slot 11 % 9 = 2.
        const int k = (i + recorded - n - 1) % m;
        copy->setVisible(true);
        eSRP pose = poses[k];
        const float f = float(i) / float(n + 1);
        // The fourth root keeps the shrinking mild: in a full trail of 9 copies the oldest has f =
        // 0.1 and scale factor 0.56, the newest f = 0.9 and factor 0.97.
        if (useScale)
            pose.scale *= std::sqrt(std::sqrt(f));
        copy->localSRP = pose - placement;
        copy->dirtySphBound();
        copy->setAlpha(a * f);
    }

    // Once the ring is full this slot holds the oldest pose, which copy 1 has just used, so
    // recording has to come after placing.
    eSRP& slot = poses[recorded % m];
    if (shown > 0)
        slot = original->getSRP();
    else
    {
        // The new tree has not been through an update yet: compose the world
        // placement from the local ones up to the first pivot that does not
        // inherit its parent's, or the actor.
        eSRP pose = original->localSRP;
        eTransform* p = original;
        for (;;)
        {
            const unsigned int uid = p->getType()->UID;
            if ((uid == kActorUID || uid == kPivotUID) && !(p->flags & ePivot::SRP_INHERITANCE))
                break;
            p = p->getParentTransform();
            if (!p)
                break;
            // The actor's world placement already includes everything above it, so the climb must
            // stop here.
            if (p == actor)
            {
                pose = pose + actor->getSRP();
                break;
            }
            pose = pose + p->localSRP;
        }
        slot = pose;
    }
    ++recorded;
    if (shown < m)
        ++shown;
}

void eOMB::end(Actor* a, State* s)
{
    if (root)
    {
        if (registeredWith && registeredWith == eApplication::_Current)
            registeredWith->removePostUpdateCallback(this);
        registeredWith = nullptr;
        // Going from the highest index down keeps the indices of the copies still to be detached
        // valid.
        for (int i = steps - 1; i >= 1; --i)
            if (eNode* c = root->getIthChild(i))
                root->detachChild(c);
        eRef<eNode> original = root->getIthChild(0);
        if (original && original->instanceOf(&eGroup::_TypeInfo))
        {
            eGroup* g = static_cast<eGroup*>(original.get());
            // The children are appended behind "#original" in their old order; detaching it
            // afterwards leaves root with the list it had before begin.
            while (g->numChildren() > 0)
                root->attachChild(g->getIthChild(0), -1);
            root->detachChild(g);
        }
        if (geometry)
        {
            // The reference keeps the dummy alive while its parent lets go of it. The geometry is
            // inserted at the dummy's index first, which restores its place among its siblings.
            eRef<eGroup> dummy = root;
            if (eGroup* parent = dummy->getParent())
            {
                parent->attachChild(geometry, parent->indexOfChild(dummy.get()));
                parent->detachChild(dummy.get());
            }
            geometry = nullptr;
        }
        root = nullptr;
        space = nullptr;
    }
    Gadget::end(a, s);
}
