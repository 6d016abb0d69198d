// The demo disc's horse-catching level ("levels/catch", started by folder):
// the gallery's scene again under a hero script that carries the catching
// screen, its progress pie half full, its bar trailing the pointer with the
// lasso at the pointer, and the counter in the top left.
#pragma once

class eDiscWriter;

// Writes the level's scene (the gallery's, as written before), its settings,
// the hero script, the screen's layout and its pictures.
void buildCatchLevel(eDiscWriter& disc);
