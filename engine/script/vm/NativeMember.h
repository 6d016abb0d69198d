// Native member functions: methods of gadgets and other native classes that
// scripts call like their own. A class declares each method in its answer to
// "enum" (enumMethod, engine/core/EnumMsg.h) with a call thunk and the script types
// of its result and arguments; the compiler files each declaration as one
// entry of the global table and compiles calls with the entry's index.
//
// The interpreter's call moves the arguments from the data stack into
// values of their types, calls the thunk, releases the references the
// argument cells held and stores the result where the first argument was.
// Cells by type: bool, int, float one; an object reference one counted
// reference; str and wstr one text; pt3f three floats; quatf four.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/EnumMsg.h"
#include "engine/script/vm/Cell.h"

#include <vector>

class ExtType;

struct NativeMemberFnct
{
    enum
    {
        MAX_ARGS = 6
    };

    eNativeMethod method;
    const char* name;
    int argCount;
    eNativeThunk wrapper;
    // 0 the result, 1..argCount the arguments: a type code below 26 or the
    // record of a class for an object reference.
    eScriptTypeDesc types[MAX_ARGS + 1];
    ExtType* extTypes[MAX_ARGS + 1];
    // The Type codes of types and the arguments' stack cells, worked out once
    // when the entry is filed, for the call.
    unsigned char codes[MAX_ARGS + 1];
    int cells;

    // The Type code of declared type i (0 the result).
    int typeCode(int i) const;
    int getNumArgs() const { return argCount; }
    int argCells() const { return cells; }
    // The script types of the result and the arguments, in extTypes (made
    // once, through the compiler's type model).
    void extractRetAndArgExtTypes();
    // Calls the method on obj with the argument cells below sp; answers the
    // new stack pointer (sp - argument cells + result cells).
    Cell* call(eObject* obj, Cell* sp) const { return invoke(*this, obj, sp); }
    // The call itself, chosen when the entry is filed: for the common
    // signatures (up to two arguments of the one-cell types) a call made for
    // exactly those types, which decodes nothing per call; the general one,
    // which goes by codes, for the rest.
    Cell* (*invoke)(const NativeMemberFnct& f, eObject* obj, Cell* sp);
};

template <>
struct eIsRelocatable<NativeMemberFnct> : std::true_type
{
};

// The native member functions scripts call, by index, for the length of the
// program.
struct NativeMemberState
{
    eArray<NativeMemberFnct> fncts;
    // A hash index of fncts for indexOfNativeMemberFnct (positions + 1, 0 an
    // empty slot): every class a level's scripts meet files its methods, so a
    // scan per method would grow with the square of the table. It covers the
    // first indexed entries of the storage at indexedData; a table replaced
    // or swapped is indexed anew.
    std::vector<int> index;
    const NativeMemberFnct* indexedData = nullptr;
    int indexed = 0;
};
extern NativeMemberState g_nativeMembers;

// The index of the entry with the same method, thunk, types and name,
// appending one when there is none.
int indexOfNativeMemberFnct(const char* name, eNativeMethod method, eNativeThunk wrapper, int argCount,
                            const eScriptTypeDesc* types);
// Files every method a class declares for "enum" (what the compiler does for
// each class it meets); answers the index of the entry named name, or -1.
int indexOfDeclaredMethod(const eTypeInfo* cls, const char* name);
// Frees the table and the shared string pool at the end of a level.
void freeNativeMemberTable();
