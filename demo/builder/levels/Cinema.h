// The demo disc's cinema level ("levels/cinema"), a level of its own so that
// the other levels' frames stay as they are, started by its folder: a small
// paddock of coloured posts seen from a fixed camera, and a director whose
// script frames the view with the cinema-mode curtains, keeps the bottom
// band alone (the hint variant), then clears it.
#pragma once

class eDiscWriter;

// Writes the level's scene, its settings and the director's script.
void buildCinemaLevel(eDiscWriter& disc);
