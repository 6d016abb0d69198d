/*
 * Builds a sorted list of scene nodes at begin and passes script messages on to them. A traversal
 * fills the list with node pointers and their object-table slots, and at() checks the slot before
 * it hands a node out, so the forwarding methods all reach nodes through it. A script picks one
 * target with setObjectIndex and then uses the choice up with forwardMsg. The handler takes the
 * text messages itself and offers the other operations as callable methods. The thrower chooser
 * reads the same list through two hooks.
 */
#include "game/gadgets/spawn/NodeContainer.h"

#include "game/combat/smashing/ThrowerChooser.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "engine/core/String2.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

E_TYPE_IMPL(eNodeContainer, Gadget, 0x20061204, TYPE_CLASS, eNodeContainer::handler, nullptr, 0)

namespace
{
// Collects the nodes of a subtree that match the kind bits and the
// (lower-case) prefix; every child is visited, collected or not.
class CollectNodes : public eTraverseAction
{
public:
    CollectNodes(eArray<eNodeContainer::Entry>& out, int kinds, const eString& prefix)
        : out(out), kinds(kinds), prefix(prefix)
    {
    }
    int action(eNode* node) override
    {
        if (kindMatches(node) && prefixMatches(node))
        {
            // Registered before the entry is made, because the entry stores the table index that
            // at() later compares with the pointer.
            registerObjectInTheObjects(node);
            out.add(eNodeContainer::Entry{node, node->getObjectIndex()});
        }
        return CONTINUE;
    }

private:
    bool kindMatches(eNode* node) const
    {
        if (kinds == 0)
            return true;
        // The bits are alternatives: flags 9 (1 and 8) takes transforms and actors alike. The
        // default 31 sets every bit, yet still leaves out a node that is none of these types,
        // which 0 would take.
        return ((kinds & eNodeContainer::FLAG_TRANSFORM) && node->instanceOf(&eTransform::_TypeInfo)) ||
               ((kinds & eNodeContainer::FLAG_GROUP) && node->instanceOf(&eGroup::_TypeInfo)) ||
               ((kinds & eNodeContainer::FLAG_TRIMESH) && node->instanceOf(&eTriMesh::_TypeInfo)) ||
               ((kinds & eNodeContainer::FLAG_ACTOR) && node->instanceOf(&Actor::_TypeInfo)) ||
               ((kinds & eNodeContainer::FLAG_SPLINE) && node->instanceOf(&eBezierSplineNode::_TypeInfo));
    }
    bool prefixMatches(eNode* node) const
    {
        const int n = prefix.length();
        if (n == 0)
            return true;
        const eString& name = node->name;
        // Keeps the loop below from reading past the end of a short name.
        if (name.length() < n)
            return false;
        const char* s = name.c_str();
        const char* p = prefix.c_str();
        for (int i = 0; i < n; ++i)
        {
            // The name alone is lowered, so the prefix must arrive in lower case: "nav" matches
            // "NAV_01", but "Nav" would match nothing.
            char c = s[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != p[i])
                return false;
        }
        return true;
    }

    eArray<eNodeContainer::Entry>& out;
    int kinds;
    // Refers to the gadget's own string, so a collector must not outlive it; begin() keeps its
    // collector on the stack.
    const eString& prefix;
};

// The returned pointer belongs to text and is good only while that string lives unchanged.
const char* messageText(eMsg* msg, eString& text)
{
    text = eString();
    eGetMessageText(msg, text);
    return text.c_str();
}
} // namespace

// A new container has index 0 chosen, so forwardMsg works at once on the first node; after
// restart() an index must be set first.
eNodeContainer::eNodeContainer()
    : objectIndex(0), flags(31), localSearch(true), dumpEnabled(false), allowEmpty(false)
{
}

eNodeContainer::~eNodeContainer() = default;

int eNodeContainer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumIConst("FLAG_NODE", FLAG_NODE);
            e->enumIConst("FLAG_ACTOR", FLAG_ACTOR);
            e->enumIConst("FLAG_TRANSFORM", FLAG_TRANSFORM);
            e->enumIConst("FLAG_GROUP", FLAG_GROUP);
            e->enumIConst("FLAG_TRIMESH", FLAG_TRIMESH);
            e->enumIConst("FLAG_SPLINE", FLAG_SPLINE);
            e->enumAutoBProp3("allowEmpty", E_OFFSETOF(eNodeContainer, allowEmpty), false);
            e->enumAutoBProp3("dumpEnabled", E_OFFSETOF(eNodeContainer, dumpEnabled), false);
            e->enumMsg("forwardMsgToAll", &eString2::_TypeInfo);
            e->enumMsg("forwardMsg", &eString2::_TypeInfo);
            e->enumMsg("forwardMsgToRnd", &eString2::_TypeInfo);
            e->enumAutoSProp3("prefix", E_OFFSETOF(eNodeContainer, prefix), "");
            e->enumAutoIProp3("flags", E_OFFSETOF(eNodeContainer, flags), 31);
            e->enumAutoBProp3("localSearch", E_OFFSETOF(eNodeContainer, localSearch), true);
            enumMethod<&eNodeContainer::setObjectIndex>(e, "setObjectIndex", &_TypeInfo);
            enumMethod<&eNodeContainer::length>(e, "length", &_TypeInfo);
            enumMethod<&eNodeContainer::at>(e, "at", &_TypeInfo);
            enumMethod<&eNodeContainer::forwardMsgToActor>(e, "forwardMsgToActor", &_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    // Enumeration is answered above without an object; the messages below act on one.
    if (self)
    {
        eNodeContainer* g = static_cast<eNodeContainer*>(static_cast<Gadget*>(self));
        eString text;
        if (msg->equals("forwardMsgToAll"))
        {
            messageText(msg, text);
            g->forwardMsgToAll(text);
            return 1;
        }
        if (msg->equals("forwardMsg"))
        {
            messageText(msg, text);
            g->forwardMsg(text);
            return 1;
        }
        if (msg->equals("forwardMsgToRnd"))
        {
            messageText(msg, text);
            g->forwardMsgToRnd(text);
            return 1;
        }
    }
    return Gadget::handler(self, msg);
}

void eNodeContainer::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // Lowered in place, so the script's own spelling is gone afterwards. This has to come before
    // the traversal, which compares against lower-case letters.
    prefix.makeLower();
    // A second begin rebuilds the list instead of adding to it.
    nodes.empty();
    eNode* root = localSearch ? static_cast<eNode*>(a) : static_cast<eNode*>(eScene::current());
    if (root)
    {
        CollectNodes collect(nodes, flags, prefix);
        root->traverse(collect);
    }
    // Byte-wise by name, as they are written; equal names keep the
    // traversal's order, so every run lists them alike.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Entry& x, const Entry& y) {
        // Names are compared as text, not by number: "nav10" comes before "nav2". Script indexes
        // follow this order.
        return std::strcmp(x.node->name.c_str(), y.node->name.c_str()) < 0;
    });
    if (dumpEnabled)
    {
        // The cast through unsigned int keeps a negative flags value from being extended to 64
        // bits of ones.
        dprintf("DUMP RESULTS (flags=0x%016llx, prefix=\"%s\")\n", (unsigned long long)(unsigned int)flags,
                prefix.c_str());
        for (int i = 0; i < nodes.length(); ++i)
            dprintf("%i. %s\t%s\n", i, nodes[i].node->name.c_str(), nodes[i].node->getType()->getName());
    }
    if (nodes.length() == 0 && !allowEmpty)
    {
        // The hook is optional; without it, or without an actor, the warning shows an empty script
        // name.
        const eString script = (a && _Hooks.scriptName) ? _Hooks.scriptName(a) : eString();
        cerrorf("WARNING: no nodes found (prefix='%s', name=%s, script=%s )", prefix.c_str(), name.c_str(),
                script.c_str());
    }
}

void eNodeContainer::restart()
{
    Gadget::restart();
    // The nodes stay listed; just the choice for forwardMsg is dropped.
    objectIndex = -1;
}

eNode* eNodeContainer::at(int index)
{
    // The unsigned comparison also turns away negative indexes: -1 becomes 4294967295, beyond any
    // length.
    if (unsigned(index) >= unsigned(nodes.length()))
        return nullptr;
    const Entry& e = nodes[index];
    const int slot = int(e.slot);
    // The stored pointer may be stale, so it is compared with the table and not followed. An entry
    // whose slot holds something else reads as null.
    return slot < theObjects.length() && theObjects[slot] == e.node ? e.node : nullptr;
}

void eNodeContainer::sendTo(int index, const eString& msg)
{
    if (eNode* n = at(index))
    {
        // Each receiver gets a message of its own, so what one does to it cannot reach the next.
        eMsg m(msg);
        send(n, &m);
    }
}

void eNodeContainer::setObjectIndex(int index)
{
    // Checked against the present list, so an index can be chosen only after begin() has filled
    // it.
    if (index < 0 || index >= nodes.length())
        error("Invalid child index specified");
    objectIndex = index;
}

void eNodeContainer::forwardMsg(const eString& msg)
{
    if (objectIndex < 0)
        error("Invalid child index (did you forget to call setChildIndex()...?)");
    const int i = objectIndex;
    // Cleared before sending, so an index that the receiver chooses while handling the message is
    // kept.
    objectIndex = -1;
    sendTo(i, msg);
}

void eNodeContainer::forwardMsgToAll(const eString& msg)
{
    // Every entry is looked up just before its send, so a node freed by an earlier receiver is
    // skipped.
    for (int i = 0; i < nodes.length(); ++i)
        sendTo(i, msg);
}

void eNodeContainer::forwardMsgToRnd(const eString& msg)
{
    for (int i = 0; i < nodes.length(); ++i)
    {
        // The new seed over 2^32, in double so that no seed rounds up to 1.
        const double r = double(eRnd::next()) / 4294967296.0;
        if (r < 0.5)
            sendTo(i, msg);
    }
}

void eNodeContainer::forwardMsgToActor(const eString& msg, const eString& nodeName)
{
    // The whole name must match, case included, unlike the prefix. Nodes that share the name all
    // receive the message.
    for (int i = 0; i < nodes.length(); ++i)
        if (eNode* n = at(i); n && n->name == nodeName)
            sendTo(i, msg);
    objectIndex = -1;
}

// The thrower chooser (game/combat) reads its navigation points from a
// node container.
void installThrowerChooserNodes()
{
    // The -1 tells a null or different gadget from an empty container, whose length is 0.
    eThrowerChooser::_Hooks.containerLength = [](Gadget* g) {
        return g && g->instanceOf(&eNodeContainer::_TypeInfo) ? static_cast<eNodeContainer*>(g)->length() : -1;
    };
    eThrowerChooser::_Hooks.containerNode = [](Gadget* g, int i) -> eNode* {
        return g && g->instanceOf(&eNodeContainer::_TypeInfo) ? static_cast<eNodeContainer*>(g)->at(i) : nullptr;
    };
}
