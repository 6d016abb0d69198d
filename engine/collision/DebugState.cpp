/*
 * Defines the single g_collisionDebug, initialised at compile time through constinit.
 */
#include "engine/collision/DebugState.h"

constinit CollisionDebugState g_collisionDebug;
