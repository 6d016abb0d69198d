// theStaticPool: what exists once for the whole program and every script
// reaches by name. The global gadgets (managers, the language table, the key
// and random gadgets) are registered by the package registrations under their
// instance names, at most one per class; the global node slots each name a
// place, owned by the registering object, that holds a node (the players'
// actors, the menu actors). The compiler enters both into the global scope of
// every compilation and compiles a use into an index; the interpreter reads
// the pool by that index (a node slot gives whatever node its place holds at
// that moment).
//
// The pool also drives the global gadgets through a level's life (begin,
// restart, end) and compiles the scripts of the global actor slots before a
// level's own scripts, so that their classes are known as types.
#pragma once

class eNode;
class eString;
class ExtType;
class Gadget;
struct eTypeInfo;

class StaticPool
{
public:
    enum
    {
        MAX_GADGETS = 32,
        MAX_NODES = 16
    };

    struct NodeSlot
    {
        const char* name;   // not copied: the registering code keeps it alive
        const eTypeInfo* type;
        eNode** target;     // the registering object's place of the current node
        const char* script; // an Actor slot: its actor's script, without ".def"
        ExtType* resolvedType; // the compiler's type; null until resolved
    };

    // Appends a global gadget. Fatal when the object, its name or its exact
    // class is already registered, and beyond MAX_GADGETS.
    void registerGadget(Gadget* g);
    // The package registrations' form: gives g its instance name, then
    // registers it; returns its index.
    int registerGadget(const char* name, Gadget* g);
    // Appends a node slot. Fatal when a gadget has the name (node names are
    // not compared with each other) and beyond MAX_NODES.
    void registerNode(const char* name, const eTypeInfo* type, const char* script, eNode** target);

    // Indices, or -1. By class, only that exact class matches.
    int findGadget(Gadget* g) const;
    int findGadget(const eTypeInfo* type) const;
    int findGadget(const eString& name) const;
    int findGadget(const char* name) const;
    Gadget* getGadget(int index) const { return (index >= 0 && index < gadgetCount) ? gadgets[index] : nullptr; }
    int numGadgets() const { return gadgetCount; }

    // The first slot of that name, or -1.
    int findNode(const char* name) const;
    // The node the slot's place holds now (null outside the slots in use).
    eNode* getNode(int slot) const;
    int numNodes() const { return nodeCount; }
    const NodeSlot& getNodeSlot(int slot) const { return nodes[slot]; }

    // The global gadgets' session, in registration order: begin after a
    // level has loaded, restart with the scene, end when it is freed.
    void begin();
    void restart();
    void end();

    // Compiles the scripts of the Actor slots in one batch (their types are
    // resolved between the batch's two phases) and the compiler's pending
    // dependencies; before a level's scripts.
    void loadExtTypes();
    void postAddExternalFn();
    static void staticPostAddExternalFn();
    // Every slot forgets its type (the compiler's types are being freed).
    void unlinkExtTypes();

    // For tests: forget the registrations.
    void clearNodes() { nodeCount = 0; }
    void clearGadgets() { gadgetCount = 0; }

private:
    Gadget* gadgets[MAX_GADGETS] = {};
    int gadgetCount = 0;
    NodeSlot nodes[MAX_NODES] = {};
    int nodeCount = 0;
};

extern StaticPool theStaticPool;
