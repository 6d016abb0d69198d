// eSRP lives in the core (engine/core/SRP.h) so that controllers below the scene
// graph can use it.
#pragma once

#include "engine/core/SRP.h"
