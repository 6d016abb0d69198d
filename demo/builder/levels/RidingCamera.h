// The demo disc's riding-camera ride ("levels/ridingcam"): the riding
// level's slope with a paddock marked round the start ("+camera_paddock",
// a volume only, never drawn) and a wall beside the way that the ride
// passes close to after its turn. The horse is seen through its riding
// camera: the eye spring behind it, clipped to the paddock's walls while
// the horse is inside and pulled in when the wall blocks the view.
#pragma once

#include "levels/Riding.h"

class eDiscWriter;

// Writes the level's scene, settings and hero script; the horse's files are
// the riding level's.
void buildRidingCameraLevel(eDiscWriter& disc);

// The wall's extent, for the run that checks that no eye enters it.
struct RidingCameraWall
{
    float x0, x1, y0, y1, height;
};
extern const RidingCameraWall kRidingCameraWall;
