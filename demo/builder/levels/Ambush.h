// The demo disc's ambush yard ("levels/ambush", started by its folder so
// that its navigation mesh is generated while it loads): a walled yard with
// a gate in its south wall, five enemies of the group manager standing in
// its northern half, a marker for the places the manager hands out, and the
// hero waiting south of the gate. The navigation source never draws.
#pragma once

class eDiscWriter;

// Writes the level's scene, its scripts and its settings.
void buildAmbushLevel(eDiscWriter& disc);
