/*
 * Gives scripts two node operations through one global object: the handler publishes both methods
 * when asked by "enum", then detach empties an array of references and takes its nodes out of
 * their parents, while setUpdatable acts on a single node.
 */
#include "game/tools/NodeActions.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/script/vm/ScriptArray.h"

E_TYPE_IMPL(eNodeActions, Gadget, 0x5f336dc, TYPE_CLASS, eNodeActions::handler, nullptr, 0)

eNodeActions theNodeActions;

eNodeActions::eNodeActions() { setName("theNodeActions"); }

int eNodeActions::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eNodeActions::detach>(e, "detach", &_TypeInfo);
        enumMethod<&eNodeActions::setUpdatable>(e, "setUpdatable", &_TypeInfo);
    }
    // Also reached after the "enum" branch, so the base class still gives its own answer.
    return Gadget::_TypeInfo.handler(self, msg);
}

void eNodeActions::detach(eRefCounter* objects)
{
    if (!objects || !objects->instanceOf(&TRefArray::_TypeInfo))
        return;
    TRefArray* a = static_cast<TRefArray*>(objects);
    // Cells are only nulled inside the loop; the length is left alone until empty(), which keeps
    // the index valid.
    for (int i = 0; i < a->length(); ++i)
    {
        eRefCounter* o = a->get(i);
        if (!o)
            continue;
        // Out of the array, held while its parent and the array let go:
        // either may have had the last reference.
        eRef<eRefCounter> keep(o);
        setPtr(a->cells()[i], nullptr);
        if (o->instanceOf(&eNode::_TypeInfo))
            static_cast<eNode*>(o)->detach();
        unRefObject(o);
    }
    a->empty();
}

void eNodeActions::setUpdatable(eNode* node, bool on)
{
    if (node)
        node->setUpdatable(on);
}
