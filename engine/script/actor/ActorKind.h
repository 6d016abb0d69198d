// The kind of an actor: the name of its script class ("Checkpoint",
// "SaveGameObject"...); empty for other nodes and for actors without script.
#pragma once

#include "engine/core/String.h"

class eNode;

eString actorKind(eNode* node);
