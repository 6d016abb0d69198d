// The deadlock check run on every compiled script: a state with sub-states
// must be able to get an active one, so at least one of them is entered by
// default or is the target of some shift in the script's code. Only the
// lifecycle blocks (enter, update, leave, state code) and the "when"
// handlers are searched for shifts; ordinary functions are not.
#pragma once

#include "engine/script/vm/CodeAction2.h"
#include "engine/scene/Traverse.h"

class Script;

class DeadlockDetector : public StateAction, public CodeAction2
{
public:
    enum
    {
        MAX_STATES = 1024
    };

    void action(State* state) override;
    int shift(ShiftInfo2& info, unsigned char op) override;
    // Collects every shift target of the script, then checks every state;
    // both failures are fatal.
    void collectAndCheck(Script* script);

private:
    bool checking = false;
    unsigned char reached[MAX_STATES] = {};
    Script* script = nullptr;
};

// Runs the deadlock check on a compiled script.
void detectDeadlocks(Script* script);
