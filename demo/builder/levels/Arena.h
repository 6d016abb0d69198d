// The demo disc's network arena ("levels/arena"): the riding level's slope
// and light, with no horse of its own. Every player of a match brings a
// horse and its rider ("ArenaHorse"), so a server and a client each ride
// one and see the other's.
#pragma once

class eDiscWriter;

// Writes the level's scene, settings and hero script; the horse's files are
// the riding level's.
void buildArenaLevel(eDiscWriter& disc);
