/*
 * Copies and streams a zone's camera settings, with the archive version deciding whether the
 * direction hint takes part.
 */
#include "game/camera/CameraZonePacket.h"

#include "engine/core/Archive.h"

E_TYPE_IMPL(eCameraZonePacket, eRefCounter, 0xCA3E7A05, TYPE_CLASS, &eObject::handler, nullptr, 0)

eCameraZonePacket::eCameraZonePacket(eCameraZonePacket& source, eCloner& cloner)
    : eRefCounter(source, cloner), hintMode(source.hintMode), optimalH(source.optimalH), optimalR(source.optimalR),
      hintPoint(source.hintPoint)
{
}

eObject* eCameraZonePacket::clone(eCloner& cloner)
{
    return new eCameraZonePacket(*this, cloner);
}

void eCameraZonePacket::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    ar << optimalH << optimalR;
    if (ar.getVersion() >= 128)
    {
        // The mode goes first because the test below uses the value just loaded; with mode 0
        // hintPoint is not streamed and keeps what it held.
        ar << hintMode;
        if (hintMode != 0)
            ar << hintPoint.x << hintPoint.y << hintPoint.z;
    }
    else if (ar.isLoading())
        hintMode = 0;
}
