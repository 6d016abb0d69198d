// The demo disc's lookout ("levels/ridinglookout", started by its folder): the
// riding level's slope seen from beside the standing horse, with a signpost
// drawn a second time as its reflection in the mirror plane y = 240 (a frame
// marks the plane), and a ball up the slope that answers the pointer. C on
// the Nunchuk takes the follow camera into its subjective view, where the
// binoculars frame (a model file of its own, "objects/binoculars") slides up
// over the picture and the horse is hidden; the ball's script writes to the
// log when the pointer is over it.
#pragma once

#include "levels/Riding.h"

class eDiscWriter;

// Writes the level's scene, settings and scripts and the binoculars model;
// the horse's and the rider's files are the riding level's.
void buildRidingLookoutLevel(eDiscWriter& disc);
