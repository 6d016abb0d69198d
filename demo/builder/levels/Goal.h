// The walking course's goal zone: an actor of the demo's goal script
// (scripts/demo/Goal.def) standing on the ground to the right of the start
// point. It carries no mesh, so the course's pictures show nothing of it; its
// collision cylinder tells it when the hero walks in, and it then records the
// time taken in the high-score table. A press of + opens the cheat entry.
#pragma once

class eGroup;

// Places the goal zone under the course's world group.
void addCourseGoal(eGroup* world);
