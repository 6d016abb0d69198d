/*
 * Offers an aim point with its switch and priority as enumerated properties and works out the
 * point's world position on each request, so it follows the actor's current transform.
 */
#include "game/combat/EggTarget.h"

#include "core/EnumMsg.h"
#include "core/Msg.h"
#include "core/Property.h"
#include "script/actor/Actor.h"

E_TYPE_IMPL(eEggTarget, Gadget, 0x3a561200, TYPE_CLASS, eEggTarget::handler, nullptr, 0)

eEggTarget::eEggTarget() : offset(0.0f), enabled(true), priority(1) {}

int eEggTarget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("offset.x", E_OFFSETOF(eEggTarget, offset.x), 0.0f);
        e->enumAutoFProp3("offset.y", E_OFFSETOF(eEggTarget, offset.y), 0.0f);
        e->enumAutoFProp3("offset.z", E_OFFSETOF(eEggTarget, offset.z), 0.0f);
        e->enumAutoBProp3("enabled", E_OFFSETOF(eEggTarget, enabled), true);
        e->enumAutoIProp3("priority", E_OFFSETOF(eEggTarget, priority), 1);
    }
    return Gadget::handler(self, msg);
}

ePoint3 eEggTarget::getTargetPos()
{
    // With no actor there is no transform to apply, and the bare offset serves as the position.
    if (!actor)
        return offset;
    return actor->worldSRP.position + actor->worldSRP.rotation * offset;
}
