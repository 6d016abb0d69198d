// What actors ask of the shared character models (script/models), which lie
// above them: the actors that draw one model of a shared set (a script's
// misc "models" text), the counted model cache such an actor holds
// (Actor::modelCache) and, for the actor listing, the prefix of an
// animation gadget. script/models installs it from its registration; until
// then no actor holds a cache and loading a script with "models" is fatal.
#pragma once

#include "engine/core/String.h"

class Actor;
class Gadget;
class Script;
class eCloner;
class eModelCache;

struct eActorModelHooks
{
    // A new actor drawing the next model of the shared set the text names.
    Actor* (*factory)(const char* models, Script* script) = nullptr;
    // The actor's counted reference to its cache.
    void (*addRef)(eModelCache* cache) = nullptr;
    void (*release)(eModelCache* cache) = nullptr;
    // The cache a copy of source draws: the cloning's one copy of source's
    // cache (whichever of the actor and its model proxy asks first), owned
    // by the copy when source owned its own; not yet counted.
    eModelCache* (*cloneCache)(Actor& source, Actor& copy, eCloner& cloner) = nullptr;
    // Moves the cache's sound emitter on by dt seconds.
    void (*updateSoundEmiter)(eModelCache* cache, float dt) = nullptr;
    // Switches the cache to the model at index (modulo the set's count).
    void (*setModel)(eModelCache* cache, int index) = nullptr;
    // The name prefix of an animation gadget; empty for any other gadget.
    eString (*animPrefix)(Gadget* gadget) = nullptr;
};
extern eActorModelHooks theActorModelHooks;
