/*
 * Copies the world position and rotation of one transform to another after the application's
 * update. begin resolves both names to nodes and registers the gadget for the post-update
 * callback, which then does the copying for as long as the copying flag is set. The registered
 * flag pairs each registration with one removal, whether end or the destructor comes first.
 */
#include "game/gadgets/attach/CopyXform.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/physics/HeroParent.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/NodeRefLinker.h"

#include <cstddef>

E_TYPE_IMPL(eCopyXform, Gadget, 0x7cc6f18, TYPE_CLASS, eCopyXform::handler, nullptr, 0)

namespace
{
// Returns null for a missing root, an empty path or a node that is not a transform; postUpdate
// then does nothing.
eTransform* resolve(eNode* root, Actor* a, const eString& key, const eString& path)
{
    if (!root || path.length() == 0)
        return nullptr;
    eNode* n = NodeRefLinker::link(root, a, key, path, &eTransform::_TypeInfo, nullptr, false, nullptr);
    return n && n->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(n) : nullptr;
}
} // namespace

eCopyXform::eCopyXform() : copying(false), registered(false) {}

eCopyXform::~eCopyXform()
{
    // Covers a gadget destroyed without end, which would leave the application calling a dead
    // object. After end the flag is false and this is skipped.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int eCopyXform::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("sourceName", E_OFFSETOF(eCopyXform, sourceName), "");
        e->enumAutoSProp3("targetName", E_OFFSETOF(eCopyXform, targetName), "");
        enumMethod<&eCopyXform::start>(e, "start", &_TypeInfo);
        enumMethod<&eCopyXform::stop>(e, "stop", &_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

void eCopyXform::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eNode* root = eScene::current();
    // When the actor has an eHeroParent gadget with a child, names are looked up under that child
    // instead of the current scene. The child is read only here, so a later change of child
    // doesn't move the lookup until the next begin.
    if (a)
        if (Gadget* g = a->findGadget(&eHeroParent::_TypeInfo))
            if (Actor* child = static_cast<eHeroParent*>(g)->getChild())
                root = child;
    source = resolve(root, a, name + ".sourceName", sourceName);
    target = resolve(root, a, name + ".targetName", targetName);
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
}

void eCopyXform::end(Actor* a, State* s)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, s);
}

void eCopyXform::restart()
{
    Gadget::restart();
    start();
}

void eCopyXform::postUpdate()
{
    eTransform* from = source.get();
    eTransform* to = target.get();
    if (!from || !to || !copying)
        return;
    // Only position and rotation are written, so the target keeps its own scale.
    to->worldSRP.position = from->worldSRP.position;
    to->worldSRP.rotation = from->worldSRP.rotation;
}
