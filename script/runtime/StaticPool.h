// theStaticPool: the global slots that every script reaches by name: the
// global gadgets (managers such as the language table) and the global node
// slots, each naming a cell that holds a node (the players'
// actors, the menu actors); a script's use of the name reads whatever node the
// cell holds at that moment.
#pragma once

class eNode;
class Gadget;
struct eTypeInfo;

class StaticPool
{
public:
    enum
    {
        MAX_NODES = 16,
        MAX_GADGETS = 64
    };

    struct NodeSlot
    {
        const char* name;
        const eTypeInfo* type;
        const char* owner;
        eNode** cell;
    };

    // Fatal for a name already registered and beyond MAX_NODES slots.
    void registerNode(const char* name, const eTypeInfo* type, const char* owner, eNode** cell);
    // The slot index of the name, or -1.
    int findNode(const char* name) const;
    // The node the slot's cell holds now (null outside the slots in use).
    eNode* getNode(int slot) const;
    int numNodes() const { return nodeCount; }
    const NodeSlot& getNodeSlot(int slot) const { return nodes[slot]; }
    // Forgets every node slot (the game registers them again).
    void clearNodes() { nodeCount = 0; }

    // Global gadget slots: managers every script reaches by name. The pool
    // does not own them. Fatal for a name already registered and beyond
    // MAX_GADGETS slots.
    int registerGadget(const char* name, Gadget* g);
    int findGadget(const char* name) const;
    Gadget* getGadget(int slot) const { return (slot >= 0 && slot < gadgetCount) ? gadgets[slot].gadget : nullptr; }
    int numGadgets() const { return gadgetCount; }
    void clearGadgets() { gadgetCount = 0; }

private:
    NodeSlot nodes[MAX_NODES] = {};
    int nodeCount = 0;
    struct GadgetSlot
    {
        const char* name;
        Gadget* gadget;
    };
    GadgetSlot gadgets[MAX_GADGETS] = {};
    int gadgetCount = 0;
};

extern StaticPool theStaticPool;
