// Every command-line option the host and the engine accept, in one table.
//
// The help text (--help), the host's recognition of its own options, the
// accepted values that bad-value messages name, the desktop options that
// start-up replaces, and the test that holds every handler's options to the
// list all read this table. The engine's classes still take their options
// through the "parseOption" broadcast; the table only describes them.
#pragma once

#include <cstdio>

enum optFlags
{
    OPT_HOST = 1,   // read by a host layer before start-up
    OPT_PREFIX = 2, // the name is a prefix: "-k" takes "-kx" and "-kx=3"
    OPT_EATEN = 4,  // a desktop option start-up replaces by "-fluffy": no effect here
};

struct optInfo
{
    const char* name;     // as typed; a name ending in '=' takes the value after it
    const char* value;    // the value's form ("DIR", "N"), "" for a switch
    const char* accepted; // accepted values separated by '|'; null: any of the form
    const char* def;      // the default, "" when there is nothing to say
    const char* help;     // one line
    const char* owner;    // the layer or class that reads it
    unsigned flags;
    const char* sample;   // a valid use of the option, for the tests
};

// The table and its length.
const optInfo* optTable(int* count);
// The entry an argument matches (without regard to case), or null. An exact
// name wins over a prefix.
const optInfo* optFind(const char* arg);
// The accepted values of the named option as "a, b, c", or "" when the table
// lists none.
const char* optAccepted(const char* name);
// True when an argument asks for the help: "--help" or "-h" exactly.
bool optIsHelp(const char* arg);
// Prints the table grouped by owner.
void optPrintHelp(FILE* out, const char* program);
