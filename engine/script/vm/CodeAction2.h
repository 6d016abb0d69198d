// CodeAction2: a visitor of compiled code, one hook per kind of instruction.
// Fnct::traverse decodes a function once, in address order, and calls the
// hook of each instruction with its operands decoded. A hook answers 0 to go
// on, 2 to stop the walk; `after` and `jmp` answering 1 make the walk skip
// forward over their distance.
#pragma once

#include "engine/script/vm/ExtType.h"

class Fnct;
class StateRecord;
struct ShiftInfo2;

class CodeAction2
{
public:
    virtual ~CodeAction2() = default;

    virtual int nop() { return 0; }
    virtual int end() { return 0; }
    virtual int status(int, unsigned char) { return 0; }
    virtual int send(int, unsigned char) { return 0; }
    virtual int shift(ShiftInfo2&, unsigned char) { return 0; }
    virtual int owner() { return 0; }
    virtual int super() { return 0; }
    virtual int after(int) { return 0; }
    virtual int mdl(int, unsigned char) { return 0; }
    virtual int mcast(int, int, unsigned char) { return 0; }
    virtual int signal(int) { return 0; }
    virtual int jmp(int, unsigned char) { return 0; }
    virtual int stack(unsigned char) { return 0; }
    virtual int invokeNative(unsigned short) { return 0; }
    virtual int invokeVirtual(unsigned short, unsigned short, Type) { return 0; }
    virtual int invokeMember(unsigned short) { return 0; }
    virtual int pushFloat(float) { return 0; }
    virtual int pushInt(int) { return 0; }
    virtual int pushText(int) { return 0; }
    virtual int load(int) { return 0; }
    virtual int store(int) { return 0; }
    virtual int getField(unsigned short) { return 0; }
    virtual int putField(unsigned short) { return 0; }
    virtual int getGadget(unsigned short) { return 0; }
    virtual int getGlobalGadget(unsigned short) { return 0; }
    virtual int getGlobalNode(unsigned short) { return 0; }
    virtual int getNode(unsigned short) { return 0; }
    virtual int getSpecial(unsigned short) { return 0; }
    virtual int typeCast(unsigned short) { return 0; }
    virtual int newObject(unsigned short) { return 0; }
    virtual int newArray(unsigned short) { return 0; }
    virtual int putArrayField(unsigned short, unsigned short) { return 0; }
    virtual int getArrayField(unsigned short, unsigned short) { return 0; }
    virtual int topLoad(unsigned short) { return 0; }
    virtual int topStore(unsigned short) { return 0; }
    virtual int vecAccess(unsigned char, unsigned char) { return 0; }

    // Walks one function of a state (the state's blocks and handlers:
    // State::processCode).
    virtual int processFnct(Fnct* fn, StateRecord* state);
};
