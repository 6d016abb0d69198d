// eCameraZonePacket: what a camera zone hands the follow camera while the
// followed actor is inside it: the eye height and distance to take, and an
// optional direction hint (a point in the zone node's coordinates).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Point.h"

class eCameraZonePacket : public eRefCounter
{
    E_TYPE(eCameraZonePacket)
public:
    eCameraZonePacket() = default;
    eCameraZonePacket(eCameraZonePacket& source, eCloner& cloner);

    // optimalH, optimalR; from archive version 128 the hint kind, and the
    // hint point only with a hint.
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    // 0: no direction hint; 2: look from the reversed direction; 3: the
    // direction is taken from the zone's own position; any other value:
    // from the target.
    int hintMode = 0;
    float optimalH = 0.0f;
    float optimalR = 0.0f;
    ePoint3 hintPoint{0.0f};
};

extern unsigned int eCameraZonePacket_ClassID;
