/*
 * Names an actor's script; null nodes, other nodes and actors without a script give an empty
 * string.
 */
#include "script/runtime/ActorKind.h"

#include "script/runtime/Actor.h"
#include "script/runtime/Script.h"

eString actorKind(eNode* node)
{
    if (!node || !node->instanceOf(&Actor::_TypeInfo))
        return eString();
    Actor* a = static_cast<Actor*>(node);
    return a->script ? a->script->getName() : eString();
}
