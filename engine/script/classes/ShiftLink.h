// Shift-target tables: a shift instruction names an entry of its state's
// table, (target, common ancestor). The compiler's linking pass adds the
// entries of the shifts it resolves and copies the tables of a template
// state into each state declared as a copy of it, translating the indices
// of the template's own states to the copy's.
#pragma once

#include "engine/core/Array.h"

class Script;
class State;

// The entry (target, ancestor) of s's table, appended when absent.
int addShiftTarget(State* s, int target, int ancestor);
// The deepest state that is a or encloses it and is b or encloses it.
State* findCommonParent(Script* script, State* a, State* b);
// Numbers the states below tmpl in depth-first pre-order from next on.
void createStateRemapR(eArray<short>& remap, State& tmpl, int& next);
// Appends the entries of tmpl's tables beyond those copy has, translated
// through remap (-1: kept), with the ancestors computed for the copy.
void copyAndRemapShiftTargetsR(Script* script, State& copy, State& tmpl, const eArray<short>& remap);
// The copying step for a state copy declared inside owner: builds the
// translation (tmpl's owner to owner, tmpl to copy, tmpl's sub-states to
// copy's) and copies the tables.
void linkTemplateShifts(Script* script, State* owner, State* copy, State* tmpl);
