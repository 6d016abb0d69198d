// Watching the interpreter step by step: the tools that hold the translated
// form to the plain decoder (and count the instructions a program runs).
#pragma once

#include "engine/script/vm/Cell.h"

class ScriptInstance;
class Fnct;
class State;
struct ShiftInfo2;

class ExecObserver
{
public:
    virtual ~ExecObserver() = default;
    // Called before each step: an instruction of the plain decoder, a record
    // of the translated form (a fused record steps over several
    // instructions). offset is the bytecode offset the step starts at; the
    // data stack runs from stackBegin to sp.
    virtual void step(Fnct* fn, int offset, ScriptInstance* actor, const Cell* stackBegin, const Cell* sp) = 0;
};

// Fnct::exec (translated) or Fnct::execPlain, reporting each step.
int execObserved(ExecObserver& observer, bool translated, ShiftInfo2& shift, Fnct* fn, ScriptInstance* actor,
                 State* state, bool resume, int startOffset);
