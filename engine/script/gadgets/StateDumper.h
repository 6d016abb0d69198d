// StateDumper: the gadget class that stands for reporting an actor's state
// changes, and the two notifications the state machine makes for actors whose
// state changes are being reported. The notifications write nothing: turning
// the report on never changes what the actor does.
#pragma once

#include "engine/core/Gadget.h"

class ScriptInstance;
class State;

class StateDumper : public Gadget
{
    E_TYPE(StateDumper)
public:
    int vhandler(eMsg* msg) override;
};

extern unsigned int StateDumper_ClassID;

void StateDumper_notifyEnterState(ScriptInstance* actor, State* state);
void StateDumper_notifyLeaveState(ScriptInstance* actor, State* state);
