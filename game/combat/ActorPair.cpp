#include "game/combat/ActorPair.h"

#include "script/actor/Actor.h"

namespace
{
// Tried in this order. The middle pair is the one the levels' scripts use;
// the other two name the project's own partner characters.
const char* const kPairs[3][2] = {{"Knight", "Squire"}, {"Orvald", "Obrunt"}, {"Rider", "Groom"}};
} // namespace

bool isActorPair(Actor* a, Actor* b)
{
    if (!a || !b)
        return false;
    for (const auto& pair : kPairs)
    {
        if (a->isKindOf(pair[0]))
            return b->isKindOf(pair[1]);
        if (a->isKindOf(pair[1]))
            return b->isKindOf(pair[0]);
    }
    return false;
}
