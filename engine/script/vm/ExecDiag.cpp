/*
 * Turns raw interpreter cells into readable diagnostic text. dumpExecCtx picks whose stack to
 * show, formatDataStack splits it around the frame base, and the cells go either to a typed
 * formatter, where the function declares them, or to an untyped one that infers a meaning from the
 * bits. The result is cut or padded to a fixed width and printed as one line. The formatters only
 * read the cells and take no references, so a dump leaves the counts it reports unchanged.
 */
#include "engine/script/vm/ExecDiag.h"

#include "engine/core/Log.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"

#include <cmath>
#include <cstring>

namespace
{
int refCountOf(const void* p)
{
    // The value -1 stands for a null reference, which keeps it apart from a real count of zero.
    return p ? static_cast<const eRefCounter*>(p)->getRefCount() : -1;
}
} // namespace

eString getFnctName(Fnct* fn)
{
    return fn ? fn->getDisplayName() : eString("<none>");
}

eString getStateName(ScriptInstance* actor, State* state)
{
    if (!state)
        return "";
    return state->getFullName(actor ? actor->script.get() : nullptr);
}

// The invkSt line names the state passed in, the one whose code is running, while newSt is read
// from the actor at this moment. Both script and actor may be null and then print as empty names.
void extShiftPanic(State* state, ScriptInstance* actor, Fnct* fn, const char* tag)
{
    Script* script = actor ? actor->script.get() : nullptr;
    dcolorRed();
    dprintf("<shift> inside <%s>\n   script: %s\n    actor: %s\n   invkSt: %s\n    newSt: %s\n     fnct: '%s'\n\n",
            tag, script ? script->getName().c_str() : "", actor ? actor->getFullName().c_str() : "",
            getStateName(actor, state).c_str(), getStateName(actor, actor ? actor->getCurrentState() : nullptr).c_str(),
            getFnctName(fn).c_str());
    dcolorNormal();
}

eString shortenString(eString s, int n)
{
    int len = s.length();
    if (len <= n)
        return s + eString(' ', n - len);
    // The three dots count towards n. With n = 165 the head is (165 - 3) / 2 = 81 and the tail 165
    // - 81 - 3 = 81, so the result is 165 characters again.
    int head = (n - 3) / 2;
    int tail = n - head - 3;
    return s.left(head) + "..." + s.right(tail);
}

// Searches the fields in declaration order and answers with the first match, so an object held by
// several fields shows under the earliest one. A plain reference yields the field name, an element
// of a reference array yields name[index], and an empty string means no match.
eString findRefFieldByValue(ScriptInstance* actor, const Cell& value)
{
    if (!actor || !actor->script || !value.p)
        return "";
    Script* script = actor->script;
    for (const FieldDesc& f : script->fields)
    {
        int code = f.type ? f.type->_type : T_VOID;
        if (!isRefableType(code) || f.firstCell >= actor->fields.length())
            continue;
        const Cell& c = actor->fields[f.firstCell];
        eString name = f.name >= 0 && f.name < Script::_stringPool.length() ? Script::_stringPool[f.name] : eString();
        if (code == T_REF && c.p == value.p)
            return name;
        if (code == T_ARRAY && c.p)
        {
            TArray* arr = static_cast<TArray*>(c.p);
            // Array fields are typed only as T_ARRAY, so the object itself has to tell whether its
            // elements are references before they are compared as pointers.
            if (arr->instanceOf(&TRefArray::_TypeInfo))
                for (int j = 0; j < arr->count; ++j)
                    if (arr->data[j].p == value.p)
                    {
                        eString s;
                        s.printf("%s[%i]", name.c_str(), j);
                        return s;
                    }
        }
    }
    return "";
}

eString formatSingleDataStackItem(const Cell* cell, ScriptInstance* actor)
{
    eString s;
    eString field = findRefFieldByValue(actor, *cell);
    if (!field.isEmpty())
        s.printf("%s(rc=%i) ", field.c_str(), refCountOf(cell->p));
    else if (actor && cell->p == actor)
        s.printf("me(rc=%i) ", actor->getRefCount());
    else
    {
        float f = cell->f;
        // Zero goes to the integer branch because its bits are the same either way, and the
        // 2147483648 bound keeps the conversion to int defined.
        if (f != 0.0f && std::isfinite(f) && std::floor(f) == f && std::fabs(f) < 2147483648.0f)
            s.printf("%i. ", int(f));
        else
            s.printf("%i ", cell->i);
    }
    return s;
}

// Moves the caller's p past the values it prints, which lets the argument and local lists be
// formatted one after the other. A vector cut off by sp prints only the cells present, yet p still
// advances by its full width, so callers must test p < sp and not p != sp.
eString formatDataStackItemsUsingExtTypes(const Cell*& p, const Cell*, const Cell* sp, ScriptInstance*,
                                          const eArray<ExtType*>& types)
{
    eString s;
    for (int i = 0; i < types.length() && p < sp; ++i)
    {
        int code = types[i] ? types[i]->_type : T_VOID;
        if (i)
            s += ", ";
        s += (code >= 0 && code < T_COUNT) ? _TypeDescription[code] : "?";
        s += "=";
        int w = typeWidth(code);
        eString v;
        if (w > 1)
        {
            s += "[";
            for (int c = 0; c < w && p + c < sp; ++c)
            {
                v.printf(c ? ",%.2f" : "%.2f", double(p[c].f));
                s += v;
            }
            s += "]";
        }
        else if (code >= T_BOOL && code <= T_INT)
        {
            v.printf("%i", p->i);
            s += v;
        }
        else if (code == T_FLOAT)
        {
            v.printf("%.2f", double(p->f));
            s += v;
        }
        else if (isObjectType(code))
        {
            if (p->p)
                v.printf("0x%08X(rc=%i)", unsigned(uintptr_t(p->p)), refCountOf(p->p));
            else
                v = "<null>";
            s += v;
        }
        else if (code == T_STR || code == T_WSTR)
        {
            if (!p->p)
                v = "<null>";
            else if (code == T_STR)
            {
                // A text cell points at the counted buffer and not at a string object, so the
                // characters and the count are read from the buffer directly.
                auto* b = static_cast<eString::StringBuffer*>(p->p);
                v.printf("\"%s\"(rc=%i)", b->chars(), b->refCount);
            }
            else
            {
                auto* b = static_cast<eStringW::StringBuffer*>(p->p);
                eStringW w16;
                w16.create(b->chars(), b->length);
                v.printf("\"%s\"(rc=%i)", w16.toString().c_str(), b->refCount);
            }
            s += v;
        }
        p += w;
    }
    return s;
}

eString formatDataStack(const Cell* start, const Cell* base, const Cell* sp, ScriptInstance* actor, Fnct* fn)
{
    eString s;
    int argCells = fn ? fn->computeNumArgsCells() : 0;
    const Cell* p = start;
    // Arguments lie just below base and locals start at it. With base at cell 10 and 3 argument
    // cells, cells 0 to 6 print untyped before the bar, 7 to 9 as arguments and 10 onwards as
    // locals, followed by the untyped temporaries. Without a base everything up to sp counts as
    // lying before the frame.
    const Cell* argsStart = base ? base - argCells : sp;
    for (; p < argsStart && p < sp; ++p)
        s += formatSingleDataStackItem(p, actor);
    s += "| ";
    if (fn && !fn->args.isEmpty())
    {
        s += "A={";
        s += formatDataStackItemsUsingExtTypes(p, base, sp, actor, fn->args);
        s += "}  ";
    }
    if (fn && !fn->locals.isEmpty())
    {
        s += "L={";
        s += formatDataStackItemsUsingExtTypes(p, base, sp, actor, fn->locals);
        s += "}  ";
    }
    for (; p < sp; ++p)
        s += formatSingleDataStackItem(p, actor);
    return s;
}

void dumpExecCtx(ScriptInstance* actor, State*, Fnct* fn, const unsigned char*, const unsigned char*,
                 ScriptInstance* owner, const Cell* base, const Cell* sp, ScriptInstance*, State*, Fnct*, bool)
{
    // Checks that the description table still lines up with the opcode enum, since a shifted table
    // would mislabel instructions in every listing.
    if (std::strcmp(_OpcodeDescription[E_OP_STATUS], "status-v") != 0)
        dprintf("_OpcodeDescription[E_OP_STATUS+0] = %s\n", _OpcodeDescription[E_OP_STATUS]);
    // The owner's stack takes precedence over the actor's. With neither, the dump starts at base.
    ScriptInstance* a = owner ? owner : actor;
    const Cell* start = a ? a->dataStackBegin() : base;
    eString text = shortenString(formatDataStack(start, base, sp, a, fn), 165);
    dprintf("%s%s\n", eString(' ', 30).c_str(), text.c_str());
}
