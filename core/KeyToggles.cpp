/*
 * Keeps one byte per key, picked by the low eight bits of the code; an odd count reads as toggled.
 */
#include "core/KeyToggles.h"

unsigned char eKeyToggleCount[256];

bool eisKeyToggled(int key)
{
    return (eKeyToggleCount[key & 0xFF] & 1) != 0;
}

int egetKeyToggleCount(int key)
{
    return eKeyToggleCount[key & 0xFF];
}

void esetKeyToggleCount(int key, int count)
{
    eKeyToggleCount[key & 0xFF] = (unsigned char)count;
}

void eresetKeyToggleCount(int key)
{
    eKeyToggleCount[key & 0xFF] = 0;
}

void etoggleKey(int key)
{
    // Wrapping from 255 to 0 still flips odd to even.
    ++eKeyToggleCount[key & 0xFF];
}
