// The demo level's physics: a ball that falls onto the ground.
#pragma once

class eGroup;

// Adds the ball (a transform named "ball" holding a sphere mesh, high above
// the ground in front of the boxes) and the ground's collision mesh for the
// physics world ("kolizja_ode_ground", not drawn).
void addDemoBall(eGroup* world);
