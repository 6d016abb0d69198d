// The riding code's one conversion from a rotation to Euler angles: the
// angles about y, x and z (in that order) of q's matrix, each negated.
#pragma once

#include "core/Point.h"
#include "core/Quat.h"

ePoint3 compEuler(eQuat q);
