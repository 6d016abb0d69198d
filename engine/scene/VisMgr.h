// eVisMgr: the archived list of nodes whose visible (or enabled) state
// progress records as a 512-bit mask; every scene embeds one.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"

class eArchive;
class eNode;

class eVisMgr
{
public:
    enum
    {
        MAX_NODES = 512
    };

    eVisMgr() : useVisible(false) {}

    // useVisible (a byte), a signed count, then the node references.
    void serialize(eArchive& ar);
    void empty();
    // Fills the 64-byte mask: bit i for node i's visible (or enabled) bit.
    bool commitTo(unsigned char* mask);

    eArray<eRef<eNode>> nodes;
    bool useVisible; // the mask records the visible bit; else the enabled bit
};
