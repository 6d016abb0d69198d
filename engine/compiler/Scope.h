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
};
