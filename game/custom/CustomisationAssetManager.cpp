#include "game/custom/CustomisationAssetManager.h"

#include "core/EnumMsg.h"
#include "script/actor/Actor.h"

E_TYPE_IMPL(eCustomisationAssetManager, Gadget, 0x9032414, TYPE_CLASS, &eCustomisationAssetManager::handler,
            nullptr, 0)

eCustomisationAssetManager theCustomisationManager;

eCustomisationAssetManager::eCustomisationAssetManager()
{
    setName(eString("theCustomisationManager"));
}

eCustomisationAssetManager::~eCustomisationAssetManager() = default;

int eCustomisationAssetManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            enumMethod<&eCustomisationAssetManager::registerExtraRtcActor>(e, "registerExtraRtcActor", &_TypeInfo);
            enumMethod<&eCustomisationAssetManager::unregisterExtraRtcActor>(e, "unregisterExtraRtcActor",
                                                                              &_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return eObject::handler(self, msg);
}

const eCustomizationActor* eCustomisationAssetManager::getRegisteredActorByPrefix(const eString& prefix) const
{
    for (const eCustomizationActor& r : records)
        if (r.prefix == prefix)
            return &r;
    return nullptr;
}

void eCustomisationAssetManager::registerExtraRtcActor(const eString& prefix, Actor* actor)
{
    for (RtcExtraObject& o : extraRtcActors)
        if (o.prefix == prefix)
        {
            o.actor = actor;
            return;
        }
    extraRtcActors.push_back(RtcExtraObject{eRef<Actor>(actor), prefix});
}

void eCustomisationAssetManager::unregisterExtraRtcActor(Actor* actor)
{
    for (auto it = extraRtcActors.begin(); it != extraRtcActors.end(); ++it)
        if (it->actor == actor)
        {
            extraRtcActors.erase(it);
            return;
        }
}

Actor* eCustomisationAssetManager::getRegisteredExtraRtcActorByPrefix(const eString& prefix) const
{
    for (const RtcExtraObject& o : extraRtcActors)
        if (o.prefix == prefix)
            return o.actor;
    return nullptr;
}
