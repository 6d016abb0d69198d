// The course's side yard, left of the start point (toward -x): a crate with
// a handle on either end, a spring trunk, a collectable gem, a ledge and a
// hangable ceiling, with the actor scripts of the crate, the trunk and the
// gem (scripts/demo/course*.def). The course's hero reaches it by turning left at the start.
#pragma once

#include "levels/Course.h"

class eGroup;

// Adds the yard's ground, objects and proxies under `lit`.
void addCourseYard(eGroup* lit);
