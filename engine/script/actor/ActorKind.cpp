/*
 * Tests the node's runtime type before the downcast, so null and non-actors yield an empty string.
 */
#include "engine/script/actor/ActorKind.h"

#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

eString actorKind(eNode* node)
{
    if (!node || !node->instanceOf(&Actor::_TypeInfo))
        return eString();
    Actor* a = static_cast<Actor*>(node);
    return a->script ? a->script->getName() : eString();
}
