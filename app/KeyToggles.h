// Debug key toggles: every character key switches a toggle of its own on and
// off. Debug dumps and the scene graph read them (':' sphere bounds, 'v'
// update and draw disabled nodes, 'J' colliding nodes only, ...); the input
// layer switches them, behind the debug option.
#pragma once

// True while the toggle of that character is on.
bool eisKeyToggled(int key);
// How many times it has been switched.
int egetKeyToggleCount(int key);
// Switches the toggle of that character.
void etoggleKey(int key);
