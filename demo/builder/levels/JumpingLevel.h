// The demo disc's show-jumping ride ("levels/jumping"): the riding level's
// slope, drawn on up the hill for a course of eight obstacles along its
// spline, each an actor with two
// posts and the bars "+belka01" (in front) and "+belka02" (behind), named by
// their script paths with their sizes. The riding horse starts behind them
// and, seen from a camera beside the first obstacle, canters up to it,
// takes off where the jump is allowed, flies over the bars and lands.
#pragma once

#include "levels/Riding.h"

#include "engine/scene/GeoArray.h"

class eDiscWriter;

// Writes the level's scene, the obstacles' scripts, the settings and the
// hero script; the horse's files are the riding level's.
void buildJumpingLevel(eDiscWriter& disc);

class eGroup;
class ePoint3;
class eProxy;

// How a course obstacle looks: the posts' colour and height, the front bar
// ("+belka01") and the one behind ("+belka02"), their heights over the
// obstacle's foot and the bars' half depth.
struct eObstacleLook
{
    eRGBAColor post, front, back;
    float postHeight, frontHeight, backHeight, barHalfDepth;
};

// An obstacle actor named `name` standing at `at` under parent, loading
// `script` (whose path carries its height, width 300 and post radius 20):
// two posts either side of the gap and its two bars, knocked down by the
// horse, under a transform named barsParent (its name gives their length).
// The obstacle's proxy, for the levels that dress it further.
eProxy* addCourseObstacle(eGroup* parent, const char* name, const char* script, const char* barsParent,
                          const ePoint3& at, const eObstacleLook& look);

// The riding slope's surface as the physics world's own ground, hidden (the
// drawn slope is not part of that world): what knocked bars and balls land
// and roll on. It runs from the slope's near end to yFar.
void addRidingPhysicsGround(eGroup* world, float yFar = -2000.0f);
