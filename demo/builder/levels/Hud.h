// The demo disc's HUD level ("levels/hud"): the gallery's scene again, under
// a hero script of its own that carries the heads-up display, so that the
// gallery's own frames stay without it. A counter with a bell icon shows how
// often the bell has rung; a radar in the top right corner crops a top-view
// map of the gallery round the hero and shows the walker as a dot, inside
// the range or pinned to the rim. The level's misc.ini gives the map's world
// corners (mapMin, mapMax).
#pragma once

class eDiscWriter;

// Writes the level (its scene copied from the gallery's as written on disc),
// its settings and map, the HUD's layouts and pictures and the hero script.
void buildHudLevel(eDiscWriter& disc);
