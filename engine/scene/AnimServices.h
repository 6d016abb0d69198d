// The controllers that animate node values live in the animation module
// (engine/anim/Ctrl.h), below the scene graph.
#pragma once

#include "engine/anim/Ctrl.h"
