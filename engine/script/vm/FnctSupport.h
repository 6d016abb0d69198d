// The interpreter's heavier steps, kept beside it: status and send, the
// lookups behind calls, `super`, `owner`, shifts and the state checks, the
// run-time type test of `cast`, and the release of finished activations.
// All of them work on an actor's data stack through a stack pointer they
// take and return.
#pragma once

#include "engine/script/vm/Cell.h"

class ScriptInstance;
class ExtType;
class Fnct;
class Script;
class State;
class eObject;
struct NativeMemberFnct;

Cell* execPstT(ScriptInstance* actor, Script* script, Cell* sp, unsigned char opcode, unsigned short name, State* state,
               Fnct* fn);
Fnct* getStdFnOrFnct(Script* script, State* state, int index);
State* findLastCodeUser(Script* script, State* state, Fnct* fn, int index);
State* findStateForFnct(ScriptInstance* actor, State* state, Fnct* fn);
bool stateIsTheOrSuperStateOf(State* s, State* active, Script* script);
bool checkIfFnctIsAccessible(ScriptInstance* actor, State* state, Fnct* fn);
bool isObjectInstanceOfExtType(eObject* obj, ExtType* type);
// sp points above fn's locals; releases the locals, the arguments and,
// when asked, the actor cell below them; returns the lowest cell released.
Cell* unrefArgsRefs(Cell* sp, Fnct* fn, bool withActorCell);
Cell* unrefNativeMemberArgs(Cell* sp, const NativeMemberFnct& f);
// Writes the zero of a type at sp (the empty text, the unit quaternion,
// zero cells) and returns the cell behind it.
Cell* pushZeroResult(Cell* sp, int type);
// Releases one value of the type code whose first cell is c.
void releaseTyped(const Cell& c, int type);

// Network replication of sent messages, installed by the network code.
struct ScriptReplicationHooks
{
    bool (*isRecording)() = nullptr;
    void (*record)(ScriptInstance* actor, eObject* target, int name, eObject* value) = nullptr;
};
extern ScriptReplicationHooks theScriptReplicationHooks;
