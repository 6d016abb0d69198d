// eCameraZonePacket: what a camera zone tells the follow camera while its
// target is inside: the eye's distance and height there, and optionally a
// direction to look from (a point in the zone node's frame).
#pragma once

#include "core/Object.h"
#include "core/Point.h"

class eCameraZonePacket : public eRefCounter
{
public:
    // 0: no direction hint; 2: look from the reversed direction; 3: the
    // direction is taken from the zone's own position; any other value:
    // from the target.
    int hintMode = 0;
    float optimalH = 0.0f;
    float optimalR = 0.0f;
    ePoint3 hintPoint{0.0f};
};
