// What the interpreter prints when something goes wrong or a script asks
// for it: the one-line dump of a data stack with its cells decoded, the
// panic text for code running in a state its actor has left, and the
// display names every interpreter message uses.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/script/vm/Cell.h"

class ScriptInstance;
class ExtType;
class Fnct;
class State;

eString getFnctName(Fnct* fn);
eString getStateName(ScriptInstance* actor, State* state);
void extShiftPanic(State* state, ScriptInstance* actor, Fnct* fn, const char* tag);
void dumpExecCtx(ScriptInstance* actor, State* state, Fnct* fn, const unsigned char* pc, const unsigned char* end,
                 ScriptInstance* owner, const Cell* base, const Cell* sp, ScriptInstance* running, State* runningState,
                 Fnct* runningFn, bool);
eString formatDataStack(const Cell* start, const Cell* base, const Cell* sp, ScriptInstance* actor, Fnct* fn);
eString formatSingleDataStackItem(const Cell* cell, ScriptInstance* actor);
eString formatDataStackItemsUsingExtTypes(const Cell*& p, const Cell* base, const Cell* sp, ScriptInstance* actor,
                                          const eArray<ExtType*>& types);
eString findRefFieldByValue(ScriptInstance* actor, const Cell& value);
eString shortenString(eString s, int n);
