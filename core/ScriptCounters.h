// Counters of the script layer, raised where it works and read and cleared
// by the application's statistics plots: states entered, property lookups of
// gadgets, exact message-name tests of the handlers, and name comparisons
// that ignore case.
#pragma once

extern int State_enter_Count;
extern int State_findProp_Count;
extern int _streq_Count;
extern int _strneq_Count;
