// The demo level's shadow: the ball carries a hidden shadow mesh that the
// game's shadow caster finds, and the sun gets a target, which gives the
// shadow its light.
#pragma once

class eGroup;

// After the ball and the lights: "ball" gets a transform "ballShadowSpace"
// holding the closed mesh "shadowBall"; the sun aims at "sunTarget".
void addDemoShadows(eGroup* world);
