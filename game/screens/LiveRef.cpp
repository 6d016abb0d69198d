/*
 * Keeps an actor as a bare address and other counted objects by reference, and looks the actor up
 * in the list of script actors on each get.
 */
#include "game/screens/LiveRef.h"

#include "engine/script/actor/Actor.h"

void eLiveRef::set(eObject* object)
{
    actor = nullptr;
    other = nullptr;
    if (!object || !object->instanceOf(&eRefCounter::_TypeInfo))
        return;
    if (object->instanceOf(&Actor::_TypeInfo))
        actor = static_cast<eRefCounter*>(object);
    else
        other = static_cast<eRefCounter*>(object);
}

eRefCounter* eLiveRef::get() const
{
    if (actor)
    {
        // Compared by address only: an actor no longer listed is not read.
        for (int i = 0; i < Actor::theActors.count; ++i)
            if (static_cast<eRefCounter*>(Actor::theActors[i]) == actor)
                return actor;
        return nullptr;
    }
    return other.get();
}

bool eLiveRef::is(const eObject* object) const
{
    // Unlike get, this skips the list, so it still matches an actor that is no longer listed.
    const eRefCounter* held = actor ? actor : other.get();
    return object && held && static_cast<const eObject*>(held) == object;
}
