// What the scene graph needs of the collision subsystem: a node's box on the
// scene's sorted axis lists, and the intersection query that visits nodes
// (each node class hands itself to the query's entry for its class; the
// query is declared in engine/collision/IsectAction.h).
#pragma once

#include "engine/collision/ALBox.h"

class eIsectAction;
