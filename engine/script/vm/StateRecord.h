// StateRecord: what the interpreter reads of a state of a script's state
// tree on its own paths: the standard blocks, the function slot table, the
// shift-target table and the state's place in the tree. The class model's
// State is built on it, so these stay plain members that the interpreter
// reads directly.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class Fnct;

// An entry of a state's shift-target table.
struct ShiftTarget
{
    unsigned short target;
    unsigned short using_;
};

class StateRecord : public eRefCounter
{
public:
    enum : unsigned short
    {
        MOD_DEFAULT = 0x1,
        MOD_TERMINAL = 0x2,
        MOD_PERSISTENT = 0x4,
        MOD_SIMULATED = 0x8
    };
    enum : unsigned short
    {
        NO_FUNCTION = 0x7FFF
    };

    StateRecord() = default;
    ~StateRecord() override;

    eArray<unsigned short> functionSlots;
    eRef<Fnct> standardFunctions[7];
    eArray<ShiftTarget> shiftTargets;
    short index = 0;
    short ownerIndex = -1;
    unsigned short modifiers = 0;
    unsigned char depth = 0;
};
