// The demo disc's contest hub ("levels/hub"): the gallery's scene again,
// under a hero script that opens the contest hub with its info box and loads
// the contest the player chooses. Its pictures are the project's own: eight
// event maps, the medals, the arrows and the back button.
#pragma once

class eDiscWriter;

// Writes the level (its scene copied from the gallery's as written on disc),
// its settings, the hub's pictures and the hero script.
void buildCareerLevel(eDiscWriter& disc);
