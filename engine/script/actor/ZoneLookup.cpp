// Zone sensors live in the scene graph; which nodes are actors of a script
// class is answered here.
#include "engine/scene/Zone.h"

#include "engine/script/actor/Actor.h"

namespace {

bool isActorOfClass(eNode* node, const eString& cls)
{
    return node && node->instanceOf(&Actor::_TypeInfo) && static_cast<Actor*>(node)->isKindOf(cls.c_str());
}

} // namespace

void installZoneLookup()
{
    eALZoneSensor::_Hooks.isActorOfClass = &isActorOfClass;
}
