/*
 * Advances up to seven floats by one step, asking the caller's function for four slopes and
 * blending them.
 */
#include "game/combat/thrown/Rk4.h"

void rk4(float* y, void* context, eRk4Derivative f, float h, int n)
{
    if (n < 1 || n > RK4_MAX_VALUES)
        return;
    float k1[RK4_MAX_VALUES], k2[RK4_MAX_VALUES], k3[RK4_MAX_VALUES], k4[RK4_MAX_VALUES], t[RK4_MAX_VALUES];
    const float half = h * 0.5f;
    f(k1, y, 0.0f, context);
    for (int i = 0; i < n; ++i)
        t[i] = y[i] + half * k1[i];
    f(k2, t, half, context);
    for (int i = 0; i < n; ++i)
        t[i] = y[i] + half * k2[i];
    f(k3, t, half, context);
    for (int i = 0; i < n; ++i)
        t[i] = y[i] + h * k3[i];
    f(k4, t, h, context);
    // y is first written here, since the three trial states above all start from its old values.
    for (int i = 0; i < n; ++i)
        y[i] += h * (k1[i] + 2.0f * k2[i] + 2.0f * k3[i] + k4[i]) / 6.0f;
}
