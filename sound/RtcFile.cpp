#include "sound/RtcFile.h"

#include "game/camera/CameraFilters.h"

eString eRtcFile::_AlreadyPlayedRtcName;

bool eRtcFile::isRapidChange(const eSRP& p, const eSRP& q)
{
    return isRapidSRPChange(p, q);
}
