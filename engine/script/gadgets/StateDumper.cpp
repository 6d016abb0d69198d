/*
 * Routes the state machine's enter and leave hooks to two empty functions once installStateDumper
 * has run, and passes messages for StateDumper straight to eObject::handler.
 */
#include "engine/script/gadgets/StateDumper.h"

#include "engine/script/classes/State.h"

E_TYPE_IMPL(StateDumper, Gadget, 0x7EA1234, TYPE_CLASS, eObject::handler, nullptr, 0)

int StateDumper::vhandler(eMsg* msg)
{
    return eObject::handler(this, msg);
}

void StateDumper_notifyEnterState(ScriptInstance*, State*) {}
void StateDumper_notifyLeaveState(ScriptInstance*, State*) {}

// The state machine reaches the dumper through its hooks.
void installStateDumper()
{
    State::_Hooks.enterState = StateDumper_notifyEnterState;
    State::_Hooks.leaveState = StateDumper_notifyLeaveState;
}
