// The controllers that animate node values live in the animation module
// (anim/Ctrl.h), below the scene graph.
#pragma once

#include "anim/Ctrl.h"
