/*
 * Keeps one shared table of key counters, whose lowest bit says whether a toggle is on.
 */
#include "engine/core/KeyToggles.h"

KeyToggleState g_keyToggles;

bool eisKeyToggled(int key)
{
    return (g_keyToggles.eKeyToggleCount[key & 0xFF] & 1) != 0;
}

int egetKeyToggleCount(int key)
{
    return g_keyToggles.eKeyToggleCount[key & 0xFF];
}

void esetKeyToggleCount(int key, int count)
{
    g_keyToggles.eKeyToggleCount[key & 0xFF] = (unsigned char)count;
}

void eresetKeyToggleCount(int key)
{
    g_keyToggles.eKeyToggleCount[key & 0xFF] = 0;
}

void etoggleKey(int key)
{
    // Wrapping from 255 to 0 still flips the lowest bit.
    ++g_keyToggles.eKeyToggleCount[key & 0xFF];
}
