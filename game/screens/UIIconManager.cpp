/*
 * Keeps two lists of counted icon entries and answers which icon under the pointer is nearest. An
 * icon must be registered first: updateIcon and selectIcon look it up in the registered list and
 * do nothing when it is not there. Selecting copies the registered entry onto the stack, and
 * amITop then judges by the stack alone.
 */
#include "game/screens/UIIconManager.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/screens/UIIconHandler.h"
#include "engine/scene/Node.h"

E_TYPE_IMPL(eUIIconManager, Gadget, 0xA35AEF44, TYPE_CLASS, eUIIconManager::handler, nullptr, 0)

eUIIconManager theUIIconManager;

namespace
{
int find(const eArray<eUIIconManager::eIcon>& list, eUIIconHandler* h)
{
    for (int i = 0; i < list.count; ++i)
        if (list[i].handler.get() == h)
            return i;
    return -1;
}
} // namespace

eUIIconManager::eUIIconManager()
{
    setName("theUIIconManager");
}

eUIIconManager::~eUIIconManager() = default;

int eUIIconManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        enumMethod<&eUIIconManager::clearStack>(static_cast<eEnumMsg*>(msg), "clearStack", &_TypeInfo);
        return eObject::handler(self, msg);
    }
    return eObject::handler(self, msg);
}

void eUIIconManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
}

void eUIIconManager::end(Actor* a, State* s)
{
    Gadget::end(a, s);
}

void eUIIconManager::update(eAnimate*)
{
}

void eUIIconManager::restart()
{
    clearStack();
}

// A null or an icon already listed is ignored, so drawing the same icon again adds no second
// entry.
void eUIIconManager::registerIcon(eUIIconHandler* h)
{
    if (!h || find(registered, h) >= 0)
        return;
    eIcon icon;
    icon.handler = h;
    registered.add(icon);
}

void eUIIconManager::unregisterIcon(eUIIconHandler* h)
{
    const int i = find(registered, h);
    if (i >= 0)
        registered.cutByIndex(i);
}

// Only the registered entry changes. A copy already on the stack keeps its depth until the icon is
// deselected and selected again.
void eUIIconManager::updateIcon(eUIIconHandler* h, float depth)
{
    const int i = find(registered, h);
    if (i >= 0)
        registered[i].depth = depth;
}

void eUIIconManager::selectIcon(eUIIconHandler* h, bool selected)
{
    const int i = find(registered, h);
    if (i < 0)
        return;
    registered[i].selected = selected;
    const int onStack = find(stack, h);
    if (selected && onStack < 0)
        stack.add(registered[i]);
    else if (!selected && onStack >= 0)
        stack.cutByIndex(onStack);
}

// An empty stack lets the asker pass. Otherwise the smallest depth wins, and the strict comparison
// keeps the earlier of equals: depths 5, 3, 3 give index 1.
bool eUIIconManager::amITop(eUIIconHandler* h)
{
    if (stack.count == 0)
        return true;
    int top = 0;
    for (int i = 1; i < stack.count; ++i)
        if (stack[i].depth < stack[top].depth)
            top = i;
    eUIIconHandler* winner = stack[top].handler.get();
    if (winner == h)
        return true;
    eNode* node = winner && winner->getActor() && Gadget::_Hooks.actorNode
                      ? Gadget::_Hooks.actorNode(winner->getActor())
                      : nullptr;
    dprintf("eUIIconManager::amITop  ---- top icon is: %s\n", node ? node->getName().c_str() : "");
    return false;
}

void eUIIconManager::clearStack()
{
    stack.empty();
    registered.empty();
}
