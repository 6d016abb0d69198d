/*
 * Prepares script functions for the interpreter and defines the native functions that scripts can
 * call. Arguments and locals have to be added before setData, because it measures variable
 * operands against the frame they form. setData walks the bytecode, copies it and passes the copy
 * to translateFnct, so a later change to the arguments or locals would leave both the checks and
 * the translation out of date. clearLocals writes the starting values of the same locals, in the
 * order they were added.
 */
#include "engine/script/vm/Fnct.h"

#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/vm/Translate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

const char* const _StdFnDescription[7] = {"<enter>",      "<update>",          "<leave>",    "<beginSession>",
                                          "<endSession>", "<restartSession>", "<statecode>"};

Fnct::Fnct(const eString& n, ExtType* ret)
    : numLocals(0), retType(ret), name(n), index(0), flags(FLAG_NOT_COMPILED), length(0), code(nullptr),
      xcode(nullptr), xlength(0), xArgCells(0), xFrameCounted(true)
{
}

Fnct::~Fnct()
{
    // `after` blocks of this code still waiting in an event system go too.
    eEventSys::cancelEverywhere(this);
    freeTranslation(this);
    delete[] code;
}

// numLocals counts cells, not variables: a local three cells wide raises it by 3. Adding to locals
// directly would leave the frame size behind.
void Fnct::addLocal(ExtType* t)
{
    locals.add(t);
    numLocals = (unsigned short)(numLocals + extTypeWidth(t));
}

eString Fnct::getDisplayName() const
{
    if (index < 7)
        return _StdFnDescription[index];
    return name;
}

eString Fnct::getArgsAsString() const
{
    if (args.isEmpty())
        return "()";
    eString s = "( ";
    for (int i = 0; i < args.length(); ++i)
    {
        if (i)
            s += ", ";
        s += args[i] ? args[i]->toString() : eString("?");
    }
    s += " )";
    return s;
}

eString Fnct::toString()
{
    eString s = retType ? retType->toString() : eString("void");
    return s + " " + name + getArgsAsString();
}

int Fnct::computeNumArgsCells() const
{
    int n = 0;
    for (ExtType* t : args)
        n += extTypeWidth(t);
    return n;
}

// Text locals take a counted reference to the shared empty buffer, not a null pointer, so
// releasing them later balances the count like any other text. Other locals are zeroed cell by
// cell, which also makes references null. The caller must provide numLocals cells from p on.
Cell* Fnct::clearLocals(Cell* p) const
{
    for (ExtType* t : locals)
    {
        int code = t ? t->_type : T_VOID;
        if (isStrableType(code))
            setEmptyText(*p++, code == T_WSTR);
        else
            for (int w = typeWidth(code); w > 0; --w)
                (p++)->bits = 0;
    }
    return p;
}

namespace
{
// The variable operand v addresses base + v - 16: arguments below 16,
// locals from 16. Accesses of w cells must stay inside the two.
bool variableFits(const Fnct* fn, int v, int w, int argCells)
{
    // With 2 argument cells and numLocals = 3, a one-cell access may use v from 14 to 18. A
    // three-cell access at v = 16 ends exactly at the frame's end and fits, while one at 17 would
    // reach cell 4 and is refused.
    int off = v - 16;
    return off >= -argCells && off + w <= fn->numLocals;
}

int variableWidth(int op)
{
    switch (op)
    {
    case E_OP_LOAD2:
    case E_OP_STORE2:
        return 2;
    case E_OP_LOAD3:
    case E_OP_STORE3:
        return 3;
    case E_OP_LOAD4:
    case E_OP_STORE4:
        return 4;
    default:
        return 1;
    }
}
} // namespace

void Fnct::setData(const unsigned char* src, int n)
{
    if (n < 0 || (n > 0 && !src))
        errorf("%s: bad code length %i.", name.c_str(), n);
    int argCells = computeNumArgsCells();
    // Operand 0 addresses base - 16, the lowest cell an operand can name, so a seventeenth
    // argument cell could not be reached.
    if (argCells > 16)
        errorf("%s: %i argument cells (max 16).", name.c_str(), argCells);
    // Walk the code once: every instruction whole inside it, every variable
    // inside the frame, every jump landing on an instruction.
    std::vector<unsigned char> starts(size_t(n) + 1, 0);
    std::vector<int> targets;
    const unsigned char* end = src + n;
    for (const unsigned char* p = src; p < end;)
    {
        int at = int(p - src);
        // A length of 0 means the bytes do not form a whole instruction before end. It must not
        // pass, as the walk would then stay on the same byte.
        int len = instructionLength(p, end);
        if (len == 0)
            errorf("%s: bad instruction 0x%02X at %i.", name.c_str(), *p, at);
        starts[size_t(at)] = 1;
        int op = *p;
        const unsigned char* q = p + 1;
        if ((op >= E_OP_STORE_T0 && op <= E_OP_STORE4))
        {
            int v = readIndex(q);
            if (!variableFits(this, v, variableWidth(op), argCells))
                errorf("%s: variable %i out of the frame at %i.", name.c_str(), v, at);
        }
        else if (op >= E_OP_BF && op <= E_OP_BK)
        {
            int d = readIndex(q);
            // Distances count from the end of the jump instruction. For one at offset 10 with
            // length 3 and distance 5, a forward jump lands on 18 and E_OP_BK on 8. Targets are
            // only collected here, since those further ahead have not been walked yet.
            int next = at + len;
            targets.push_back(op == E_OP_BK ? next - d : next + d);
        }
        else if (op == E_OP_AFTER)
        {
            int d = readIndex(q);
            targets.push_back(at + len + d);
        }
        else if (op == E_OP_VEC_ACCESS2 || op == E_OP_VEC_ACCESS3 || op == E_OP_VEC_ACCESS4)
        {
            // The limit follows from the three opcodes being consecutive: components 0 to 1 for
            // VEC_ACCESS2, 0 to 2 for VEC_ACCESS3 and 0 to 3 for VEC_ACCESS4.
            if (*q > op - E_OP_VEC_ACCESS2 + 1)
                errorf("%s: component %i out of the vector at %i.", name.c_str(), *q, at);
        }
        p += len;
    }
    // The end of the code counts as a valid landing place, so a jump may skip the last
    // instruction.
    starts[size_t(n)] = 1;
    for (int t : targets)
        if (t < 0 || t > n || !starts[size_t(t)])
            errorf("%s: jump to %i outside the code.", name.c_str(), t);

    // The old code is freed before the copy, so src must not point into it. The extra byte keeps
    // the buffer non-null for empty code and holds a zero that length does not count.
    delete[] code;
    code = new unsigned char[size_t(n) + 1];
    if (n)
        std::memcpy(code, src, size_t(n));
    code[n] = 0;
    length = n;
    translateFnct(this);
}

// --- Native global functions -------------------------------------------------

namespace
{
void print_vf(float v) { dprintf("%f", double(v)); }
void print_vi(int v) { dprintf("%i", v); }
void print_vz(int v) { dprintf("%s", v ? "true" : "false"); }
void print_vs(const eString& s) { dprintf("%s", s.c_str()); }
void print_vw(const eStringW& s) { dprintf("%s", s.toString().c_str()); }
float n_sinf(float v) { return std::sin(v); }
float n_cosf(float v) { return std::cos(v); }
float n_tanf(float v) { return std::tan(v); }
float n_asinf(float v) { return std::asin(v); }
float n_acosf(float v) { return std::acos(v); }
float n_atanf(float v) { return std::atan(v); }
float n_lnf(float v) { return std::log(v); }
float n_expf(float v) { return std::exp(v); }
float n_sqrtf(float v) { return std::sqrt(v); }
float n_absf(float v) { return std::fabs(v); }
void dumpProps(eRefCounter* g)
{
    if (g)
        dprintf("%s\n", g->toString().c_str());
}
eStringW tag(const eString& key) { return theLang.convert(key); }
// Wraps the key itself, so "abc" becomes "PTAG(abc)". Unlike tag, it does not consult theLang.
eStringW ptag(const eString& key)
{
    eStringW s("PTAG(");
    s += eStringW(key);
    s += u')';
    return s;
}
// The cast drops the signature, so the compiler cannot check a table row against its function. The
// types in the row must match the real parameters and result, because calling through a different
// function type is undefined behaviour.
template <class F>
NativeEntry entry(F f)
{
    return reinterpret_cast<NativeEntry>(f);
}
} // namespace

// print and println take a list and have no entry, so a caller must not call through theirs. The
// last row, with a null name, ends the table after 20 functions. Adding one means changing the
// array size here and in the header.
const NativeFnct _NativeFncts[21] = {
    {"print", nullptr, T_VOID, T_LIST},
    {"println", nullptr, T_VOID, T_LIST},
    {"printf", entry(&print_vf), T_VOID, T_FLOAT},
    {"printi", entry(&print_vi), T_VOID, T_INT},
    {"printz", entry(&print_vz), T_VOID, T_BOOL},
    {"prints", entry(&print_vs), T_VOID, T_STR},
    {"printw", entry(&print_vw), T_VOID, T_WSTR},
    {"sinf", entry(&n_sinf), T_FLOAT, T_FLOAT},
    {"cosf", entry(&n_cosf), T_FLOAT, T_FLOAT},
    {"tanf", entry(&n_tanf), T_FLOAT, T_FLOAT},
    {"asinf", entry(&n_asinf), T_FLOAT, T_FLOAT},
    {"acosf", entry(&n_acosf), T_FLOAT, T_FLOAT},
    {"atanf", entry(&n_atanf), T_FLOAT, T_FLOAT},
    {"lnf", entry(&n_lnf), T_FLOAT, T_FLOAT},
    {"expf", entry(&n_expf), T_FLOAT, T_FLOAT},
    {"sqrtf", entry(&n_sqrtf), T_FLOAT, T_FLOAT},
    {"absf", entry(&n_absf), T_FLOAT, T_FLOAT},
    {"dumpProps", entry(&dumpProps), T_VOID, T_GADGET},
    {"TAG", entry(&tag), T_WSTR, T_STR},
    {"PTAG", entry(&ptag), T_WSTR, T_STR},
    {nullptr, nullptr, 0, 0}};
