// The yard's navigation data: the sand as one mesh with a gate of
// "NMESH_SLIM" triangles across it (so two next-hop tables), a raised step
// east of the fence as a second mesh, a portal from the sand's east edge up
// the step and a spring "spring01" from the sand's south-west corner onto
// it. The builder writes it as the level's navigation cache and reads it
// back through the game's reader before the disc is done.
#pragma once

#include "shared/NaviCache.h"

class eDiscWriter;

NaviCacheModel yardNavigation();
// Writes "levels/yard/_build/_output.naviworld"; fatal, naming the file,
// when the game's reader refuses it.
void buildYardNavigation(eDiscWriter& disc);
