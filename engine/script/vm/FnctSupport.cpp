/*
 * Carries out the interpreter steps that take more than a few cell moves, and releases the cells a
 * finished call leaves behind. Functions that move cells take the stack pointer and return the new
 * one, which the caller must store before it touches the stack again. Release goes by declared
 * type, because a cell does not say what it holds. The lookups walk two chains from a state:
 * inherited states and owner states. Status and send share one path, which unpacks the value, then
 * the target under it, and drops the stack's references last.
 */
#include "engine/script/vm/FnctSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/scene/Node.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/ExtType.h"
#include "engine/core/FloatPair.h"
#include "engine/script/vm/Fnct.h"
#include "engine/core/Gadget.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/core/String2.h"

ScriptReplicationHooks theScriptReplicationHooks;

void releaseTyped(const Cell& c, int type)
{
    // The type code alone decides how the cell is read. Codes outside both groups hold no
    // reference and are left as they are; a wrong code would treat a number as a pointer.
    if (isRefableType(type) || (type >= T_GADGET && type <= T_OBJECT))
        cellUnrefObj(c);
    else if (isStrableType(type))
        cellUnrefText(c);
}

Cell* pushZeroResult(Cell* sp, int type)
{
    if (isStrableType(type))
    {
        setEmptyText(*sp, type == T_WSTR);
        return sp + 1;
    }
    // Four zero cells would not be a rotation, so the last one gets 1.
    if (type == T_QUATF)
    {
        sp[0].bits = 0;
        sp[1].bits = 0;
        sp[2].bits = 0;
        setFloat(sp[3], 1.0f);
        return sp + 4;
    }
    for (int w = typeWidth(type); w > 0; --w)
        (sp++)->bits = 0;
    return sp;
}

namespace
{
Cell* releaseByTypes(Cell* sp, const eArray<ExtType*>& types)
{
    // Walk down from the last type: each value's first cell lies its width
    // below the cells above it.
    for (int i = types.length() - 1; i >= 0; --i)
    {
        int code = types[i] ? types[i]->_type : T_VOID;
        sp -= typeWidth(code);
        releaseTyped(*sp, code);
    }
    return sp;
}
} // namespace

// From low to high the cells are actor, arguments, locals, so release runs the other way. With
// arguments int and three-cell vector and one int local, sp drops by 1, 3, 1 and then 1 more for
// the actor.
Cell* unrefArgsRefs(Cell* sp, Fnct* fn, bool withActorCell)
{
    sp = releaseByTypes(sp, fn->locals);
    sp = releaseByTypes(sp, fn->args);
    if (withActorCell)
        cellUnrefObj(*--sp);
    return sp;
}

Cell* unrefNativeMemberArgs(Cell* sp, const NativeMemberFnct& f)
{
    // Type code 0 belongs to the result, so arguments count from 1 and are taken from the last one
    // down.
    for (int i = f.argCount; i >= 1; --i)
    {
        int code = f.typeCode(i);
        sp -= typeWidth(code);
        releaseTyped(*sp, code);
    }
    return sp;
}

Fnct* getStdFnOrFnct(Script* script, State* state, int index)
{
    if (!state)
        return nullptr;
    if (index >= 0 && index < 7)
        return state->standardFunctions[index];
    // Other indexes below FN_FIRST_ORDINARY, negative ones included, come out as a negative slot
    // and give null.
    int slot = index - FN_FIRST_ORDINARY;
    if (slot < 0 || slot >= state->functionSlots.length() || !script)
        return nullptr;
    return script->getFunction(state->functionSlots[slot]);
}

State* findLastCodeUser(Script* script, State* state, Fnct* fn, int index)
{
    // The whole chain is walked, so the match furthest from the start wins; without a match the
    // given state comes back. If C inherits B and B inherits A, and C and B resolve to fn, the
    // answer is B, and `super` searches on from A.
    State* last = state;
    for (State* s = state; s; s = s->getInherited())
        if (getStdFnOrFnct(script, s, index) == fn)
            last = s;
    return last;
}

State* findStateForFnct(ScriptInstance* actor, State* state, Fnct* fn)
{
    if (!state || !fn)
        return state;
    int index = fn->index;
    if (index < FN_FIRST_ORDINARY || index == FN_HANDLER_A || index == FN_HANDLER_B)
        return state;
    int slot = index - FN_FIRST_ORDINARY;
    Script* script = actor ? actor->script.get() : nullptr;
    State* s = state;
    // Climbs while the owner's slot holds the same entry and stops at the first difference. The
    // shift instruction looks up its target in the table of the state found here, so a wrong stop
    // would pick another target.
    while (s->depth != 0)
    {
        State* o = s->getOwner(script);
        if (!o || slot >= o->functionSlots.length() || slot >= s->functionSlots.length() ||
            o->functionSlots[slot] != s->functionSlots[slot])
            break;
        s = o;
    }
    return s;
}

bool stateIsTheOrSuperStateOf(State* s, State* active, Script*)
{
    for (State* a = active; a; a = a->getInherited())
        if (a == s)
            return true;
    return false;
}

bool checkIfFnctIsAccessible(ScriptInstance* actor, State*, Fnct* fn)
{
    if (!actor || !actor->script || actor->activeStateCount <= 0)
        return false;
    int slot = fn->index - FN_FIRST_ORDINARY;
    if (slot < 0)
        return false;
    // The first empty level ends the search. The entry has to resolve to this very function: a
    // slot that now leads to an override does not count.
    for (int i = 0; i < actor->activeStateCount && i < ScriptInstance::MAX_ACTIVE_STATES; ++i)
    {
        State* s = actor->activeStates[i];
        if (!s)
            break;
        if (slot < s->functionSlots.length())
        {
            unsigned short e = s->functionSlots[slot];
            if (e != State::NO_FUNCTION && actor->script->getFunction(e) == fn)
                return true;
        }
    }
    return false;
}

bool isObjectInstanceOfExtType(eObject* obj, ExtType* type)
{
    if (!obj || !type)
        return false;
    // The type id is compared first because the static_cast checks nothing.
    if (type->_script)
        return obj->getType()->UID == ScriptInstance::ACTOR_TYPE_UID &&
               static_cast<ScriptInstance*>(obj)->isKindOf(extTypeScript(type));
    return type->_typeInfo && obj->instanceOf(type->_typeInfo);
}

Cell* execPstT(ScriptInstance* actor, Script*, Cell* sp, unsigned char opcode, unsigned short name, State*, Fnct*)
{
    // The low three bits hold the value's kind, the other five the operation.
    int kind = opcode & 7;
    eRefCounter* value = nullptr;
    eRefCounter* refValue = nullptr; // kind r: the object from the stack
    bool nullValue = false;
    switch (kind)
    {
    case MSGV_NONE:
        break;
    case MSGV_REF:
        refValue = cellObj(*--sp);
        value = refValue;
        nullValue = !refValue;
        break;
    case MSGV_STR:
    {
        --sp;
        eString text = eString::adopt(static_cast<eString::StringBuffer*>(sp->p));
        value = new eString2(text);
        break;
    }
    case MSGV_F:
        value = new eFloat(sp[-1].f);
        sp -= 1;
        break;
    case MSGV_F2:
        value = new eFloatPair(sp[-2].f, sp[-1].f);
        sp -= 2;
        break;
    case MSGV_F3:
    {
        eFloatTriple* t = new eFloatTriple();
        t->x = sp[-3].f;
        t->y = sp[-2].f;
        t->z = sp[-1].f;
        value = t;
        sp -= 3;
        break;
    }
    default:
        errorf("Unknown param type (%i).", kind);
    }
    // The packed value lives for this instruction only.
    eRef<eRefCounter> packed(kind >= MSGV_STR ? value : nullptr);
    Cell targetCell = *--sp;
    eObject* target = static_cast<eObject*>(targetCell.p);
    const eString& msgName = Script::_stringPool[name];
    int op = opcode & 0xF8;
    if (op == E_OP_STATUS)
    {
        int answer = 0;
        if (target && !nullValue && target->instanceOf(&Gadget::_TypeInfo))
            answer = static_cast<Gadget*>(target)->getStatus(msgName, value);
        // An answer is pushed even for a null target, a null object value or a target that is no
        // gadget, so the stack depth does not depend on them.
        setInt(*sp++, answer);
    }
    else if (op == E_OP_SEND)
    {
        if (target && !nullValue)
        {
            if (kind == MSGV_NONE)
            {
                eMsg msg(msgName);
                actor->send(target, &msg);
            }
            else
            {
                eRefMsg msg(msgName, value);
                actor->send(target, &msg);
            }
            // Recording follows local delivery. For a node target, messages with a pool index
            // below 3 are left out.
            const ScriptReplicationHooks& h = theScriptReplicationHooks;
            if (h.isRecording && h.record && h.isRecording() && actor->isNotSimulated() &&
                target->instanceOf(&eRefCounter::_TypeInfo) && static_cast<eRefCounter*>(target)->isReplicable() &&
                !(target->instanceOf(&eNode::_TypeInfo) && name < 3))
                h.record(actor, target, name, value);
        }
    }
    else
        errorf("unknown op 0x%02X", opcode);
    // Both references go after the send, so value and target stay alive while the message is
    // handled.
    if (refValue)
        unRefObject(refValue);
    unRefObject(static_cast<eRefCounter*>(targetCell.p));
    return sp;
}
