// eSRP lives in the core (core/SRP.h) so that controllers below the scene
// graph can use it.
#pragma once

#include "core/SRP.h"
