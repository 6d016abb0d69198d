// Debug key toggles: one counter per key code (its low 8 bits index the
// table); a toggle is on while its count is odd. Debug keys switch them,
// options set them, and code everywhere reads them to switch debug drawing
// and behaviour (':' sphere bounds, 'v' disabled nodes, 'T' the texture
// cache...).
#pragma once

// The 256 counters. They live as long as the program; nothing resets them
// but the calls below.
struct KeyToggleState
{
    unsigned char eKeyToggleCount[256] = {};
};
extern KeyToggleState g_keyToggles;

bool eisKeyToggled(int key);
int egetKeyToggleCount(int key);
void esetKeyToggleCount(int key, int count);
void eresetKeyToggleCount(int key);
// One more switch of the key's toggle.
void etoggleKey(int key);
