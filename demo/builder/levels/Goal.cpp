/*
 * Hangs a proxy for the goal script under the given group, 150 units along y.
 */
#include "levels/Goal.h"
#include "shared/SceneParts.h"

#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"

void addCourseGoal(eGroup* world)
{
    addObjectProxy(world, "goal", "scripts/demo/goal.def", ePoint3(0.0f, 150.0f, 0.0f), eWorldPlace::FromLocal);
}
