/*
 * Defines the cut-scene gadget's type, its idle starting state and its message handler. The
 * handler adds rtcName to a property enumeration, then passes the message on to Gadget, so the
 * inherited handling still takes place.
 */
#include "sound/RtcFile.h"

#include "core/EnumMsg.h"
#include "core/Msg.h"
#include "core/Property.h"
#include "game/camera/CameraFilters.h"

E_TYPE_IMPL(eRtcFile, Gadget, 0x5e933bb5, TYPE_CLASS, &eRtcFile::handler, nullptr, 0)

eString eRtcFile::_AlreadyPlayedRtcName;

eRtcFile::eRtcFile() : rtcName("<unspecified prop.rtcName>"), playing(false), starting(false), time(0.0f)
{
}

eRtcFile::~eRtcFile() = default;

int eRtcFile::handler(eObject* self, eMsg* msg)
{
    // The type test protects the cast below; a message that merely bears the name "enum" goes
    // straight on to Gadget.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("rtcName", E_OFFSETOF(eRtcFile, rtcName), "<unspecified prop.rtcName>");
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

bool eRtcFile::isRapidChange(const eSRP& p, const eSRP& q)
{
    return isRapidSRPChange(p, q);
}
