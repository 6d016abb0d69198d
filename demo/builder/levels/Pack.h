// The demo disc's pack yard ("levels/pack", started by its folder so that
// its navigation mesh is generated while it loads): a walled yard with a
// pillar in its middle and a pile of crates, four flocking enemies (two
// chasers, a hopper, a seer of the camera's view) that follow the hero and
// a fifth that walks the yard's navigation points. The navigation source
// never draws.
#pragma once

class eDiscWriter;

// Writes the level's scene, its scripts and its settings.
void buildPackLevel(eDiscWriter& disc);
