/*
 * Prints a script as indented, brace-delimited text by walking its state tree depth first.
 * dumpScript makes a dumper for one call, dumps the script itself as the outermost state and then
 * its field table. dumpState recurses into the sub-states and keeps the states being printed on a
 * shared stack, from which getFullName builds the qualified name, so pushes and pops must stay
 * paired.
 */
#include "engine/script/classes/ScriptDumper.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/When.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <ostream>

namespace
{
void blanks(std::ostream& os, int n)
{
    for (int i = 0; i < n; ++i)
        os << ' ';
}

// An index outside the pool yields an empty string, so a record without a valid name still prints
// its line.
const char* poolText(int i)
{
    return (i >= 0 && i < Script::_stringPool.length()) ? Script::_stringPool[i].c_str() : "";
}

const char* className(const eTypeInfo* t)
{
    return t && t->name ? t->name : "?";
}
} // namespace

// The result depends on the dump in progress: with script A and its sub-state B on the stack it is
// "A::B", and with an empty stack it is empty.
eString ScriptDumper::getFullName()
{
    eString s;
    for (int i = 0; i < stack.length(); ++i)
    {
        if (i)
            s += "::";
        s += stack[i]->name;
    }
    return s;
}

eString ScriptDumper::getFieldDesc(char kind, Property* prop)
{
    // A linked property keeps a cell number in value, and it must equal a field's first cell: for
    // a field at cells 4 to 6, 4 matches and 5 gives the empty result.
    int cell = int(prop->value);
    for (const FieldDesc& f : script->fields)
        if (f.firstCell == cell)
        {
            char buf[256];
            std::snprintf(buf, sizeof buf, "field %c#%i (%s)", kind, cell, poolText(f.name));
            return buf;
        }
    return eString();
}

void ScriptDumper::dumpProp(Property* prop, int indent)
{
    blanks(os, indent);
    os << "prop ";
    if (prop->isMisc())
        os << "misc";
    else
        os << "[gadget #" << prop->getGadgetIdx() << "]";
    if (prop->memberOffset != Property::OFFSET_UNSET)
        os << " [ao: " << prop->memberOffset << "]";
    os << "." << prop->getKey(script).c_str() << " = ";
    // Indexed by PropertyType. A zero means the kind has no field letter, so such a property
    // prints its value below even when it is linked to a field.
    static const char fieldKinds[] = {0, 'b', 'f', 'i', 0, 0, 0, 'c'};
    PropertyType kind = prop->getKind();
    if (prop->isFieldLinked() && fieldKinds[kind])
    {
        os << getFieldDesc(fieldKinds[kind], prop).c_str() << "\n";
        return;
    }
    char buf[64];
    switch (kind)
    {
    case PTYPE_FLOAT:
    {
        float f;
        // value holds the float's bits, so they are copied rather than converted: 0x3F800000
        // prints as 1.00, where a numeric cast would give 1065353216.
        std::memcpy(&f, &prop->value, 4);
        std::snprintf(buf, sizeof buf, "%6.2f", double(f));
        os << buf;
        break;
    }
    case PTYPE_STRING:
        os << prop->getStringValue(script).c_str();
        break;
    case PTYPE_GADGET:
        os << "gadget #" << int(prop->value);
        break;
    case PTYPE_NODE:
        os << "node #" << int(prop->value);
        break;
    case PTYPE_COLOR:
        os << prop->value;
        break;
    default: // bool and int
        os << int(prop->value);
        break;
    }
    os << "\n";
}

void ScriptDumper::dumpCode(const char* label, const char* name, Fnct* fn, State* state, int indent)
{
    if (!fn)
        return;
    blanks(os, indent);
    os << label;
    if (name && *name)
        os << " " << name;
    os << "\n";
    fn->dump(script, state, os, indent + 4, false);
}

void ScriptDumper::dumpState(State* state, int n)
{
    // Pushed before anything is printed, because the header line already asks for the full name,
    // and kept until the sub-states are done so that their names start with it.
    stack.add(state);
    const int body = n + 4;

    blanks(os, n);
    if (state->modifiers & State::MOD_DEFAULT)
        os << "default ";
    if (state->modifiers & State::MOD_TERMINAL)
        os << "terminal ";
    // The script is itself the root state of its tree, which is how the outermost block gets the
    // word actor.
    os << egreen << (state == script ? "actor" : "state") << " " << ewhite << state->name.c_str() << enormal;
    os << " level=" << int(state->depth) << ", index=" << state->index;
    if (!state->animName.isEmpty())
        os << "( \"" << state->animName.c_str() << "\" / " << state->animTrack << " )";
    os << " // -- " << getFullName().c_str();
    if (!state->children.isEmpty())
        os << ", " << state->children.length() << " child(ren)";
    os << "\n";
    blanks(os, n);
    os << "{\n";

    // Declarations: the state's own, then those of each state it overrides.
    int gadgetTotal = 0, nodeTotal = 0;
    // Counted over the whole chain first, so the heading can give the total and is left out when
    // neither the state nor a base declares anything.
    for (State* s = state; s; s = s->getInherited())
    {
        gadgetTotal += s->gadgets.length();
        nodeTotal += s->nodes.length();
    }
    if (gadgetTotal)
    {
        blanks(os, body);
        os << "/* " << gadgetTotal << " gadget(s) */\n";
        // The number runs on through the chain and is the dump's own, not the declaration's index:
        // two own gadgets and three inherited ones print as #1, #2 and #3 to #5. A base without
        // gadgets still gets its inherited line.
        int k = 1;
        for (State* s = state; s; s = s->getInherited())
        {
            if (s != state)
            {
                blanks(os, body);
                os << "// -- inherited from " << s->name.c_str() << "\n";
            }
            for (const GadgetDesc& g : s->gadgets)
            {
                blanks(os, body);
                os << "#" << k++ << ": [" << className(g.type) << "]: " << g.name.c_str() << "\n";
            }
        }
    }
    if (nodeTotal)
    {
        blanks(os, body);
        os << "/* " << nodeTotal << " node(s) */\n";
        int k = 1;
        for (State* s = state; s; s = s->getInherited())
        {
            if (s != state)
            {
                blanks(os, body);
                os << "// -- inherited from " << s->name.c_str() << "\n";
            }
            for (NodeDesc* d : s->nodes)
            {
                blanks(os, body);
                os << "#" << k++ << ": [" << className(d->type) << "]: " << d->name.c_str() << " (id = " << d->index
                   << ")\n";
            }
        }
    }

    if (!state->properties.isEmpty())
    {
        blanks(os, body);
        os << "/* " << state->properties.length() << " properties */\n";
        for (Property* p : state->properties)
            dumpProp(p, body);
    }

    static const struct
    {
        int slot;
        const char* label;
    } blocks[] = {{FN_ENTER, "enter"},
                  {FN_UPDATE, "update"},
                  {FN_LEAVE, "leave"},
                  {FN_BEGIN_SESSION, "beginSession"},
                  {FN_END_SESSION, "endSession"},
                  {FN_RESTART_SESSION, "restartSession"},
                  {FN_STATECODE, "inline"}};
    for (const auto& b : blocks)
        dumpCode(b.label, "", state->standardFunctions[b.slot], state, body);

    if (!state->functionSlots.isEmpty())
    {
        blanks(os, body);
        os << "fn = ";
        for (int i = 0; i < state->functionSlots.length(); ++i)
            os << (i ? ", " : "") << state->functionSlots[i];
        os << "\n";
        State* owner = state->getOwner(script);
        for (int i = 0; i < state->functionSlots.length(); ++i)
        {
            int slot = state->functionSlots[i];
            // An unfilled position still prints a marker, so the entries below line up with the
            // numbers in the fn line.
            Fnct* fn = slot == State::NO_FUNCTION ? nullptr : script->getFunction(slot);
            if (!fn)
            {
                blanks(os, body);
                os << "<FN_INNER_MARKER>\n";
                continue;
            }
            // The header is printed for each filled slot, the listing just where the owner differs
            // at the same position: with owner slots 4, 7 and own slots 4, 9, function 4 gets a
            // header and 9 a header and its code.
            fn->dumpHeader(os, body);
            // A slot the owner maps to the same function was listed there.
            if (!(owner && i < owner->functionSlots.length() && owner->functionSlots[i] == slot))
                fn->dump(script, state, os, body + 4, false);
        }
    }

    if (!state->shiftTargets.isEmpty())
    {
        blanks(os, body);
        os << "shiftTargets = ";
        for (int i = 0; i < state->shiftTargets.length(); ++i)
            os << (i ? ", " : "") << state->shiftTargets[i].target << "/cp=" << state->shiftTargets[i].using_;
        os << "\n";
    }

    if (!state->whens.isEmpty())
    {
        blanks(os, body);
        os << "/* " << state->whens.length() << " whens */\n";
        for (When* w : state->whens)
        {
            blanks(os, body);
            os << className(w->getType()) << "." << poolText(w->message) << "\n";
            dumpCode("when", "", w->body, state, body);
        }
    }

    for (State* child : state->children)
        dumpState(child, body);

    blanks(os, n);
    os << "}\n";
    stack.pop();
}

void ScriptDumper::dumpFields(Script* s)
{
    os << "Script has " << s->fields.length() << " field(s)\n";
    os << "           " << s->initialCells.length() << " initial(s)\n";
    for (int i = 0; i < s->fields.length(); ++i)
    {
        const FieldDesc& f = s->fields[i];
        eString type = f.type ? f.type->toString() : eString("?");
        // The number is the position in the field table, whereas getFieldDesc prints the first
        // cell, so the two can differ for one field.
        os << "field#" << i << ": " << std::setw(10) << type.c_str() << " " << poolText(f.name) << "\n";
    }
}

void dumpScript(Script* script, std::ostream& os)
{
    if (!script)
        return;
    ScriptDumper d(script, os);
    d.dumpState(script, 0);
    d.dumpFields(script);
}
