// A small assembler of the bytecode's encoding for the runtime's tests:
// compact indices, little-endian immediates, shift parameters and jumps,
// and a fixture with a script, its root state and an actor running it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

class ScriptAsm
{
public:
    ScriptAsm& op(int o)
    {
        b.push_back((unsigned char)o);
        return *this;
    }
    ScriptAsm& x(int v)
    {
        unsigned char t[2];
        int n = writeIndex(t, v);
        b.insert(b.end(), t, t + n);
        return *this;
    }
    ScriptAsm& byte(int v) { return op(v); }
    ScriptAsm& i32(int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b.push_back((unsigned char)(uint32_t(v) >> (8 * k)));
        return *this;
    }
    ScriptAsm& f32(float f)
    {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return i32(v);
    }
    ScriptAsm& p(int v)
    {
        unsigned char t[3];
        int n = writeShiftParam(t, v);
        b.insert(b.end(), t, t + n);
        return *this;
    }
    ScriptAsm& pushI(int32_t v) { return op(E_OP_PUSH_I).i32(v); }
    ScriptAsm& pushF(float v) { return op(E_OP_PUSH_F).f32(v); }
    // Stores the top cells into field k of the running actor.
    ScriptAsm& toField(int k, int width = 1)
    {
        op(E_OP_PUSH_ME);
        return op(width == 1 ? E_OP_PUT_FIELD : E_OP_PUT_FIELD2 + width - 2).x(k);
    }
    // A forward jump (or `after`) with a two-byte distance patched by land().
    size_t forward(int o)
    {
        op(o);
        size_t at = b.size();
        b.push_back(0x80);
        b.push_back(0);
        return at;
    }
    void land(size_t at)
    {
        size_t d = b.size() - (at + 2);
        b[at] = (unsigned char)(0x80 | (d >> 8));
        b[at + 1] = (unsigned char)(d & 0xFF);
    }
    size_t here() const { return b.size(); }
    ScriptAsm& back(size_t target)
    {
        size_t d = b.size() + 3 - target;
        op(E_OP_BK);
        b.push_back((unsigned char)(0x80 | (d >> 8)));
        b.push_back((unsigned char)(d & 0xFF));
        return *this;
    }

    std::vector<unsigned char> b;
};

// A script with its root state and one actor whose root state is active.
struct ScriptFixture
{
    eRef<Script> script;
    eRef<Actor> actor;

    ScriptFixture(int fieldCells = 8)
    {
        script = new Script();
        script->name = "Tester";
        actor = new Actor();
        actor->setName("tester");
        actor->setScript(script);
        for (int i = 0; i < fieldCells; ++i)
            actor->fields.add(Cell{});
        actor->activeStates[0] = script;
        actor->activeStateCount = 1;
    }

    // A function of the script reachable through slot (index - 7).
    Fnct* addFunction(const char* name, Type ret, const ScriptAsm& code, int slotIndex = -1,
                      std::initializer_list<Type> args = {})
    {
        Fnct* f = new Fnct(name, stdExtType(ret));
        for (Type t : args)
            f->addArg(stdExtType(t));
        keep.push_back(eRef<Fnct>(f));
        if (slotIndex >= 0)
        {
            f->index = (unsigned short)(7 + slotIndex);
            script->functions.add(eRef<Fnct>(f));
            while (script->functionSlots.length() <= slotIndex)
                script->functionSlots.add(State::NO_FUNCTION);
            script->functionSlots[slotIndex] = (unsigned short)(script->functions.length() - 1);
        }
        else
            f->index = FN_HANDLER_A; // code of no slot: diagnostics show its name
        f->setData(code.b.data(), int(code.b.size()));
        return f;
    }

    int run(Fnct* f, ShiftInfo2* info = nullptr)
    {
        ShiftInfo2 s;
        int r = Fnct::exec(info ? *info : s, f, actor, script, false, 0);
        return r;
    }
    int resume()
    {
        ShiftInfo2 s;
        return Fnct::exec(s, nullptr, actor, nullptr, true, 0);
    }
    int32_t fieldInt(int k) const { return actor->fields[k].i; }
    float fieldFloat(int k) const { return actor->fields[k].f; }

    std::vector<eRef<Fnct>> keep;
};
