// The builder's meshes are the writers' mesh class of the scene module.
#pragma once

#include "engine/scene/RecordedMesh.h"
