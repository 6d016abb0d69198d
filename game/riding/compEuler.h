// The riding code's one conversion from a rotation to Euler angles: the
// angles about y, x and z (in that order) of q's matrix, each negated.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Quat.h"

ePoint3 compEuler(eQuat q);
