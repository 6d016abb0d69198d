// eNodeContainer: a fixed list of scene nodes for an actor's script, chosen
// by name prefix (any case) and node kind when the gadget begins and sorted
// by name. The script sends a named message to all of them, to one chosen
// by index, to a random half (drawn from the shared generator, so runs with
// the game's seed repeat) or to those with a given name.
//
// The list does not own its nodes and does not follow later changes of the
// scene. Each entry is held as a weak handle through the object table: a
// node freed after begin still counts in the list's length and index, but
// reads as null and receives nothing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"

class eNode;

class eNodeContainer : public Gadget
{
    E_TYPE(eNodeContainer)
    E_HANDLER(eNodeContainer)
public:
    // Kinds of node to collect (bits of `flags`); 0 takes every kind.
    enum
    {
        FLAG_NODE = 0,
        FLAG_ACTOR = 8,
        FLAG_TRANSFORM = 1,
        FLAG_GROUP = 2,
        FLAG_TRIMESH = 4,
        FLAG_SPLINE = 16
    };

    eNodeContainer();
    ~eNodeContainer() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;

    void setObjectIndex(int index);
    int length() { return nodes.length(); }
    // Null for an index out of range (negative ones included) and for a
    // node freed since begin.
    eNode* at(int index);
    void forwardMsg(const eString& msg);
    void forwardMsgToAll(const eString& msg);
    void forwardMsgToRnd(const eString& msg);
    void forwardMsgToActor(const eString& msg, const eString& nodeName);

    // One collected node: the pointer and its slot in the object table.
    struct Entry
    {
        eNode* node;
        unsigned int slot;
    };
    eArray<Entry> nodes;
    int objectIndex; // for the next forwardMsg; -1 when none is chosen
    eString prefix;
    int flags;
    bool localSearch;
    bool dumpEnabled;
    bool allowEmpty;

private:
    void sendTo(int index, const eString& msg);
};

extern unsigned int eNodeContainer_ClassID;
