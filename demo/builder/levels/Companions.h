// The demo disc's companions' park ("levels/companions", started by its
// folder so that its navigation mesh is generated while it loads): the hero
// walks through a park with two companions behind it, the groom "$hero-2"
// and the dog "Tikko", each on its own place. They swim through a pond and
// go round a pile of barrels, the dog leaves the way to sniff a bone, goes for an enemy that
// stands in the way, and runs to the whistle post's marker when the post
// whistles. The navigation source never draws.
#pragma once

class eDiscWriter;

// Writes the level's scene, its scripts and its settings.
void buildCompanionsLevel(eDiscWriter& disc);
