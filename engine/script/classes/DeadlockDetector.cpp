/*
 * Walks the state tree twice with one visitor. With checking off, processCode reports the shifts
 * it finds to shift, which marks their targets in reached; with checking on, action looks for a
 * way into each state's children. The first walk must finish before the second, since a shift in
 * one state may target a child of another.
 */
#include "engine/script/classes/DeadlockDetector.h"

#include "engine/core/Log.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <cstring>

int DeadlockDetector::shift(ShiftInfo2& info, unsigned char)
{
    if (info.target < MAX_STATES)
        reached[info.target] = 1;
    return 0;
}

void DeadlockDetector::action(State* state)
{
    if (!checking)
    {
        state->processCode(*this);
        return;
    }
    int n = state->children.length();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i)
    {
        State* child = state->children[i];
        // One child that is default or reached is enough; the remaining children are not looked
        // at.
        if (child->modifiers & State::MOD_DEFAULT)
            return;
        if (child->index >= 0 && child->index < MAX_STATES && reached[child->index])
            return;
    }
    errorf("Possible deadlock in state '%s'.\nFile: %s\n\nUse <default> modifier or <shift> keyword to resolve "
           "problem.",
           state->getFullName(script).c_str(), script->getName().c_str());
}

void DeadlockDetector::collectAndCheck(Script* s)
{
    script = s;
    // Marks are kept by state index, so 1024 states still fit and 1025 are refused.
    if (s->states.length() > MAX_STATES)
        errorf("%s: too many states (%i, max %i).", s->getName().c_str(), s->states.length(), int(MAX_STATES));
    std::memset(reached, 0, sizeof reached);
    checking = false;
    s->traverse(*this);
    checking = true;
    s->traverse(*this);
}

void detectDeadlocks(Script* script)
{
    if (!script)
        return;
    DeadlockDetector d;
    d.collectAndCheck(script);
}
