// A readable, brace-structured text of a compiled script: its state tree with
// each state's modifiers, gadgets, nodes, properties, code, functions, shift
// targets and handlers, then the field table. A debugging aid.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

#include <iosfwd>

class Fnct;
class Property;
class Script;
class State;

class ScriptDumper
{
public:
    ScriptDumper(Script* script, std::ostream& os) : script(script), os(os) {}

    void dumpState(State* state, int indent);
    void dumpFields(Script* script);
    void dumpProp(Property* prop, int indent);
    // The label line and the function's listing; nothing for a null one.
    void dumpCode(const char* label, const char* name, Fnct* fn, State* state, int indent);
    // "field b#3 (name)" for a property reading the field of that first
    // cell; empty when the script has no such field.
    eString getFieldDesc(char kind, Property* prop);
    // The states being dumped, outermost first, joined by "::".
    eString getFullName();

private:
    Script* script;
    std::ostream& os;
    eArray<State*> stack;
};

void dumpScript(Script* script, std::ostream& os);
