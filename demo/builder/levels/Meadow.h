// The demo disc's meadow ("levels/meadow"): a fenced meadow with a gate
// into a paddock, five foals of a herd that the ridden horse drives through
// the gate, a butterfly swarm beside the way that rises as the horse comes
// by, grass thickened into layers at the start, and a groom who picks a
// free stall on the yard's walkable ground and claims it. The horse's files
// are the riding level's.
#pragma once

#include "levels/Riding.h"

class eDiscWriter;

// Writes the level's scene, settings and scripts and the foal's, the
// groom's and the butterfly's models.
void buildMeadowLevel(eDiscWriter& disc);
