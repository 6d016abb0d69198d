// theStaticPool: the global slots that every script reaches by name. Here:
// the global node slots, each naming a cell that holds a node (the players'
// actors, the menu actors); a script's use of the name reads whatever node the
// cell holds at that moment.
#pragma once

class eNode;
struct eTypeInfo;

class StaticPool
{
public:
    enum
    {
        MAX_NODES = 16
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

private:
    NodeSlot nodes[MAX_NODES] = {};
    int nodeCount = 0;
};

extern StaticPool theStaticPool;
