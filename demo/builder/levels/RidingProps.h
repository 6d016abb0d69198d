// The demo disc's riding-props ride ("levels/ridingprops", started by its
// folder): the riding level's slope with a ball "g_ball01" up the course and
// a placed camera riding a spline beside it. The level opens on that path
// camera, which keeps its distance ahead of the walking horse, then blends
// to the horse's riding camera; the horse trots on and pushes the ball.
#pragma once

#include "levels/Riding.h"

class eDiscWriter;

// Writes the level's scene, settings and scripts; the horse's and the
// rider's files are the riding level's.
void buildRidingPropsLevel(eDiscWriter& disc);
