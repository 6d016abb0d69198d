// Scope: one level of name visibility for the semantic passes: the gadgets,
// nodes and fields visible at a state level, in the order they were added.
#pragma once

#include "engine/core/Object.h"

struct InstanceInfo;
class State;

class Scope : public eRefCounter
{
    E_TYPE(Scope)
public:
    Scope() = default;
    ~Scope() override;

    // Takes over info; returns its slot.
    int addInstance(InstanceInfo* info);
    // The first instance of that name, or null.
    InstanceInfo* findInstanceByName(const char* name) const;

    eArray<InstanceInfo*> instances;
    State* state = nullptr; // null for the global scope

private:
    // Names to the first instance of each (position + 1; 0 an empty slot),
    // by open addressing over a power-of-two table kept under half full: a
    // state's scope sees every gadget and field of its script, and the checks
    // look a name up for nearly every identifier they meet.
    eArray<int> m_byName;
    void indexInstance(int position);
};
