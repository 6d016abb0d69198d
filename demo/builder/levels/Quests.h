// The demo disc's quest level ("levels/quests"): the gallery's scene under a
// hero script that offers the jumping missions on the mission screen,
// starts the farrier's quest when mission 5 is chosen, counts three
// horseshoes on the quest panel, turns the HUD's direction arrow towards
// the farrier and has the signatures sheet ticked field by field. Its
// layouts, pictures and arrow model are the project's own.
#pragma once

class eDiscWriter;

// Writes the level (its scene copied from the gallery's as written on disc),
// its settings, the three screens' layouts and pictures, the arrow's effect
// object ("fx\Direction_Arrow") and the hero script.
void buildQuestsLevel(eDiscWriter& disc);
