// What the scene graph needs of the collision subsystem: a node's box on the
// scene's sorted axis lists, and the intersection query that visits nodes
// (each node class hands itself to the query's entry for its class; the
// query is declared in collision/IsectAction.h).
#pragma once

#include "collision/ALBox.h"

class eIsectAction;
