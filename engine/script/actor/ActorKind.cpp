#include "script/actor/ActorKind.h"

#include "script/actor/Actor.h"
#include "script/classes/Script.h"

eString actorKind(eNode* node)
{
    if (!node || !node->instanceOf(&Actor::_TypeInfo))
        return eString();
    Actor* a = static_cast<Actor*>(node);
    return a->script ? a->script->getName() : eString();
}
