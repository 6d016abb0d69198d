// Counters of the script layer, raised where it works and read and cleared
// by the application's statistics plots: states entered, property lookups of
// gadgets, exact message-name tests of the handlers, and name comparisons
// that ignore case.
#pragma once

struct ScriptCountersState
{
    int stateEnters = 0;
    int propLookups = 0;
    int nameTests = 0;
    int caseFreeNameTests = 0;
};
extern ScriptCountersState g_scriptCounters;
