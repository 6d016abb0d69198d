// The yard's navigation data: the sand as one mesh cut across by the fence,
// whose gate in the west is a strip of "NMESH_SLIM" triangles (passage 0,
// so two next-hop tables; closed until the lever opens it), a raised step
// east of the sand as a second mesh, a portal from the sand's east edge up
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
