/*
 * Hands the rotation to the engine's computeEulerRPY and returns its angles unchanged.
 */
#include "game/riding/compEuler.h"

#include "engine/core/EulerAngles.h"

ePoint3 compEuler(eQuat q)
{
    return computeEulerRPY(q);
}
