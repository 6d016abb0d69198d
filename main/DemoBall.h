// The demo level's ball: when the level has a plain transform (not a
// script's actor or object proxy) named "ball", the
// game gives it a sphere body in the physics world, which lets it fall onto
// the level's collision ground and copies its place back every sub-step.
#pragma once

class eScene;

// Starts the ball of the scene (nothing when the scene has none).
void startDemoBall(eScene* scene);
// When the level ends: the ball leaves the physics world (nothing when no
// ball was started).
void endDemoBall();
