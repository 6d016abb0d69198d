/*
 * Implements searches, collectors and subtree switches as small visitors that a node's traverse
 * calls back. Two bases fix what a match does, either stopping the walk or appending to a list,
 * and templates add the test, so one test can serve both. The extended action also reaches gadgets
 * of script actors through function hooks, which keeps this code independent of the script
 * runtime. The upward queries use no visitor and follow parent links instead.
 */
#include "engine/scene/Traverse.h"

#include "engine/core/FS.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"

E_TYPE_IMPL(eTraverseMsg, eMsg, 0x077A4E75, TYPE_CLASS, &eObject::handler, nullptr, 0)

eTraverseAction2::Hooks eTraverseAction2::_Hooks;

const eTypeInfo* eActorType()
{
    // The result of the first lookup is kept for good, null included, so script actors must be
    // registered before any traversal asks for them.
    static const eTypeInfo* t = eTypeInfo::getTypeInfoByName("Actor");
    return t;
}

// ---------------------------------------------------------------------------
// Actions over actors' states

int eTraverseAction2::action(eNode* node)
{
    const eTypeInfo* actor = eActorType();
    if (!actor || !node->instanceOf(actor) || !_Hooks.rootState || !_Hooks.traverseStates)
        return CONTINUE;
    // Actor is only a declared name here, so the compiler cannot adjust the pointer. The cast
    // relies on the node part lying at the very start of the actor.
    Actor* a = reinterpret_cast<Actor*>(node);
    State* root = _Hooks.rootState(a);
    if (!root)
        return CONTINUE;
    // A gadget may apply this same action to nodes it holds, and one of those may be another
    // actor. Restoring the outer actor afterwards keeps the remaining states paired with the right
    // gadgets.
    Actor* remembered = currentActor;
    currentActor = a;
    _Hooks.traverseStates(root, *this);
    currentActor = remembered;
    return CONTINUE;
}

void eTraverseAction2::action(State* s)
{
    if (!_Hooks.stateGadget || !_Hooks.stateGadgetCount || !currentActor)
        return;
    // Goes from the state up through those it inherits from. Without the inherited hook the loop
    // ends after the state itself.
    for (State* st = s; st; st = _Hooks.inherited ? _Hooks.inherited(st) : nullptr)
    {
        const int n = _Hooks.stateGadgetCount(st);
        // The same message object is sent to every gadget; it carries the pointer to this action,
        // which the gadget calls on its own nodes.
        for (int i = 0; i < n; ++i)
            if (eObject* gadget = _Hooks.stateGadget(currentActor, st, i))
                msg.send(gadget, &msg);
    }
}

// ---------------------------------------------------------------------------
// Searches

namespace {

struct FindFirst : eTraverseAction
{
    eNode* found = nullptr;
    virtual bool matches(eNode* node) = 0;
    int action(eNode* node) override
    {
        if (!matches(node))
            return CONTINUE;
        found = node;
        return STOP;
    }
    // The result is not reset between runs, so use a fresh object for each search. A null root
    // gives null.
    eNode* run(eNode* root)
    {
        if (root)
            root->traverse(*this);
        return found;
    }
};

struct Collect : eTraverseAction
{
    // Refers to the caller's array, so matches are added behind whatever it already holds.
    eArray<eNode*>& out;
    explicit Collect(eArray<eNode*>& o) : out(o) {}
    virtual bool matches(eNode* node) = 0;
    int action(eNode* node) override
    {
        if (matches(node))
            out.add(node);
        return CONTINUE;
    }
    void run(eNode* root)
    {
        if (root)
            root->traverse(*this);
    }
};

template <class Base>
struct ByName : Base
{
    using Base::Base;
    eString name;
    bool matches(eNode* node) override { return node->name == name; }
};

template <class Base>
struct ByPrefix : Base
{
    using Base::Base;
    eString prefix;
    const eTypeInfo* type = nullptr;
    // The type must be set before the walk; the functions below replace a null one with eNode,
    // which lets any node through.
    bool matches(eNode* node) override { return node->instanceOf(type) && node->name.istartsWith(prefix); }
};

template <class Base>
struct ByNameAndType : Base
{
    using Base::Base;
    eString name;
    const eTypeInfo* type = nullptr;
    bool matches(eNode* node) override { return type && node->instanceOf(type) && node->name == name; }
};

struct ByType : FindFirst
{
    const eTypeInfo* type = nullptr;
    bool matches(eNode* node) override { return node->getType()->isSpecializationOf(type); }
};

struct ByScript : Collect
{
    using Collect::Collect;
    eString path;
    const eTypeInfo* actor = nullptr;
    // Only the script's path is standardized here. The path to compare with must already be in the
    // same lower-case form, which the collector sees to once before the walk.
    bool matches(eNode* node) override
    {
        if (!actor || !node->instanceOf(actor) || !eTraverseAction2::_Hooks.scriptName)
            return false;
        eString script = eTraverseAction2::_Hooks.scriptName(reinterpret_cast<Actor*>(node));
        return eFS::standardizeFilePath(script, eFS::LCO_LOWER).startsWith(path);
    }
};

struct SetEnable : eTraverseAction
{
    bool on;
    explicit SetEnable(bool o) : on(o) {}
    int action(eNode* node) override
    {
        // The verdict is CONTINUE even when switching off, so nodes below a disabled one are still
        // reached.
        node->setEnable(on);
        return CONTINUE;
    }
};

struct SetVisible : eTraverseAction
{
    bool on;
    explicit SetVisible(bool o) : on(o) {}
    int action(eNode* node) override
    {
        node->setVisible(on);
        return CONTINUE;
    }
};

} // namespace

eNode* findNode(eNode* root, eString name)
{
    ByName<FindFirst> a;
    a.name = name;
    return a.run(root);
}

eNode* findNode(eNode* root, const eTypeInfo* type)
{
    ByType a;
    a.type = type;
    return a.run(root);
}

eNode* findNodeByNameStartsWith(eNode* root, eString prefix, const eTypeInfo* type)
{
    ByPrefix<FindFirst> a;
    a.prefix = prefix;
    a.type = type ? type : &eNode::_TypeInfo;
    return a.run(root);
}

eNode* findNodeByNameAndType(eNode* root, eString name, const eTypeInfo* type)
{
    ByNameAndType<FindFirst> a;
    a.name = name;
    a.type = type;
    return a.run(root);
}

void collectNodesByNameStartsWith(eArray<eNode*>& out, eNode* root, eString prefix, const eTypeInfo* type)
{
    ByPrefix<Collect> a(out);
    a.prefix = prefix;
    a.type = type ? type : &eNode::_TypeInfo;
    a.run(root);
}

void collectNodesByNameAndType(eArray<eNode*>& out, eNode* root, eString name, const eTypeInfo* type)
{
    ByNameAndType<Collect> a(out);
    a.name = name;
    // Here a null type means any node, whereas findNodeByNameAndType passes null on and finds
    // nothing.
    a.type = type ? type : &eNode::_TypeInfo;
    a.run(root);
}

void collectNodesByScriptStartsWith(eArray<eNode*>& out, eNode* root, eString path)
{
    ByScript a(out);
    a.path = eFS::standardizeFilePath(path, eFS::LCO_LOWER);
    a.actor = eActorType();
    a.run(root);
}

void hierarchicalSetEnable(eNode* root, bool enable)
{
    SetEnable a(enable);
    // Unlike the searches, the two switches do not test the root, so callers must pass a node.
    root->traverse(a);
}

void hierarchicalSetVisible(eNode* root, bool visible)
{
    SetVisible a(visible);
    root->traverse(a);
}

// ---------------------------------------------------------------------------
// Upward queries

eNode* findParentWithALbox(eNode* node)
{
    for (eNode* n = node; n; n = n->parent)
        if (n->alBox)
            return n;
    return nullptr;
}

namespace {

eSRP composeWorld(eTransform* t, eAnimate* anim, bool sample)
{
    static const unsigned int actorId = 0x07EA0000;
    eSRP result(eCtorIDENTITY);
    for (eTransform* node = t; node; node = node->getParentTransform())
    {
        // With sampling, the controller's value stands in for the stored local transform, which is
        // itself left unchanged.
        eSRP local = sample && node->srpCtrl ? node->srpCtrl->getValue(anim) : node->localSRP;
        result = result + local;
        unsigned int uid = node->getType()->UID;
        // The test comes after the node's own placement has been added, so a node that does not
        // inherit still counts and only its ancestors are left out. With no rotation or scaling, a
        // child at x = 1 under such a pivot at x = 5 in a parent at x = 100 gives 6, not 106. The
        // class id is compared exactly, so classes derived from a pivot or actor do not end the
        // walk.
        if ((uid == actorId || uid == ePivot_ClassID) && !(node->flags & ePivot::SRP_INHERITANCE))
            break;
    }
    return result;
}

} // namespace

eSRP computeWorldSRP(eTransform* t)
{
    return composeWorld(t, nullptr, false);
}

eSRP sampleAndComputeWorldSRP(eTransform* t, eAnimate* anim)
{
    return composeWorld(t, anim, true);
}

eNode* findGlobalEnvIfPresentOrGetScene()
{
    eScene* scene = eScene::current();
    if (!scene)
        return nullptr;
    static const eTypeInfo* env = eTypeInfo::getTypeInfoByName("eEnvironment");
    // Only direct children of the scene are examined; an environment deeper in the tree is not
    // found.
    if (env)
        for (int i = 0; i < scene->numChildren(); ++i)
        {
            eNode* c = scene->getIthChild(i);
            if (c->instanceOf(env) && c->name == "global_env")
                return c;
        }
    return scene;
}

eNode* getSceneGlobalAmbSoundEmiter(eNode* root)
{
    if (eNode* found = findNode(root, eString("&SceneAmbSndEmtr")))
        return found;
    static const eTypeInfo* amb = eTypeInfo::getTypeInfoByName("eSndEmiterAmb");
    eScene* scene = eScene::current();
    // Null is also returned when there is no current scene to attach a new emitter to.
    if (!amb || !amb->factory || !scene)
        return nullptr;
    eObject* made = amb->factory();
    // The factory returns a plain object, so its type is checked before the downcast, and an
    // object that is no node is deleted here because nobody else owns it.
    if (!made || !made->instanceOf(&eNode::_TypeInfo))
    {
        delete made;
        return nullptr;
    }
    eNode* emitter = static_cast<eNode*>(made);
    emitter->name = "&SceneAmbSndEmtr";
    scene->attachChild(emitter, 0);
    return emitter;
}
