// theTrash: the switchboard of the program's debug visualisation. It keeps
// the numbered debug modes that the application turns on from its options
// (code everywhere tests single mode bits to decide whether to draw or log
// its debug information), a per-frame "active" state, and two lists of debug
// shapes held for one frame (the second until the next level).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class ePoint3;

// The base of drawable debug shapes; abstract, its factory makes nothing.
class eTrashShape : public eRefCounter
{
    E_TYPE(eTrashShape)
};

class eTrash
{
public:
    eTrash();
    ~eTrash();

    // Once per frame before the updates: active follows the modes, and the
    // frame's shapes are dropped.
    void start();
    // Drops the frame's shapes (also on a scene restart).
    void empty();
    // Drops both lists (when a level is loaded).
    void clear();
    // Bit n of the modes; n is taken modulo 64 and 32..63 set nothing, as a
    // 32-bit shift by those counts does on the console.
    void enableMode(int n);
    bool isModeEnabled(int n) const { return n >= 0 && n < 32 && (modes & (1u << n)) != 0; }
    void lockAll() { lockMask = 0xFFFFFFFFu; }
    void unlockAll() { lockMask = 0; }
    // No shape class exists that would show it.
    void drawArrow(const ePoint3&, const ePoint3&, float, float, float, float, float, float, int) {}

    eArray<eRef<eTrashShape>> shapes;
    eArray<eRef<eTrashShape>> keptShapes;
    unsigned int modes;
    unsigned int lockMask;
    bool active;
};

extern eTrash theTrash;
