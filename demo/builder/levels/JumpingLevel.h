// The demo disc's show-jumping ride ("levels/jumping"): the riding level's
// slope, drawn on up the hill for a course of eight obstacles along its
// spline, each an actor with two
// posts and the bars "+belka01" (in front) and "+belka02" (behind), named by
// their script paths with their sizes. The riding horse starts behind them
// and, seen from a camera beside the first obstacle, canters up to it,
// takes off where the jump is allowed, flies over the bars and lands.
#pragma once

#include "levels/Riding.h"

class eDiscWriter;

// Writes the level's scene, the obstacles' scripts, the settings and the
// hero script; the horse's files are the riding level's.
void buildJumpingLevel(eDiscWriter& disc);

class eGroup;

// The riding slope's surface as the physics world's own ground, hidden (the
// drawn slope is not part of that world): what knocked bars and balls land
// and roll on. It runs from the slope's near end to yFar.
void addRidingPhysicsGround(eGroup* world, float yFar = -2000.0f);
