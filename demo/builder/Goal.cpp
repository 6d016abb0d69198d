/*
 * Adds an object proxy for the goal script to world, copying its local placement to worldSRP after
 * setPos.
 */
#include "Goal.h"

#include "scene/Proxy.h"
#include "scene/Transform.h"

void buildCourseGoal(eGroup* world)
{
    eProxy* goal = new eProxy();
    goal->setName("goal");
    goal->setTargetName("scripts/demo/goal.def");
    goal->setCategory(eProxy::CAT_OBJECT);
    goal->setPos(ePoint3(0.0f, 150.0f, 0.0f));
    goal->worldSRP = goal->localSRP;
    world->attachChild(goal, -1);
}
