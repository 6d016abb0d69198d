// One classic fourth-order Runge-Kutta step over a few values (at most 7),
// in place and without allocation, and the quaternion product that turns a
// body's angular velocity into the rate of its orientation.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Quat.h"

typedef void (*eRk4Derivative)(float* dydt, const float* y, float t, void* context);

enum
{
    RK4_MAX_VALUES = 7
};

// y += h (k1 + 2 k2 + 2 k3 + k4) / 6, time starting at 0; n beyond
// RK4_MAX_VALUES (or below 1) leaves y alone.
void rk4(float* y, void* context, eRk4Derivative f, float h, int n);

// The Hamilton product q (x) (v, 0); the horse's tail integrates its spin
// with the same product, which lives with it.
eQuat multQuatByVector3(const eQuat& q, const ePoint3& v);
