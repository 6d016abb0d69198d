// What is on screen, copied into a new linear RGBX8 bitmap of the window's
// size (the photo camera's picture).
#pragma once

#include "engine/core/Ref.h"

class eBitmap;

eRef<eBitmap> getCurrentFramebufferAsBitmap();
