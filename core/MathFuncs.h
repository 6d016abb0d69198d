// Small geometric helpers that animation, pivots, cameras and collision
// share: they sit in the core so that every module may include them.
#pragma once

class eQuat;

// An ease-in, ease-out ramp of t in 0..1 spending the fraction a accelerating
// and b decelerating (both scaled down together when they add up to more
// than 1); a = b = 0 gives t.
float ease(float t, float a, float b);

// The heading of a rotation: the axis (0, -1, 0) turned by q, then
// atan2(-x, -y) of the result, in radians.
float computeYaw(const eQuat& q);
