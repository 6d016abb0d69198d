// The demo disc's melee yard ("levels/melee", started by its folder): the
// hero between two enemies (one in front, one behind), a wall to the south,
// a totem with four side lamps, and a bell among three lamps.
#pragma once

class eDiscWriter;

// Writes the level's scene, its scripts and its settings.
void buildMeleeLevel(eDiscWriter& disc);
