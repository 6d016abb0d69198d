#include "sound/RtcFile.h"

eString eRtcFile::_AlreadyPlayedRtcName;
