// The demo disc's follow-camera ride ("levels/ridingfollow"): the riding
// level's slope with a terrace 100 high across the horse's way (a ramp up,
// a flat top, a drop at its far edge), and the same horse seen through a
// follow camera: the camera keeps behind the horse, lags in its turns and
// eases its height over the terrace.
#pragma once

#include "levels/Riding.h"

class eDiscWriter;

// Writes the level's scene, settings and hero script; the horse's files are
// the riding level's.
void buildRidingFollowLevel(eDiscWriter& disc);
