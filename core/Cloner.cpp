/*
 * Keeps the pairs in a plain array searched from the front, so the earliest pair recorded for a
 * source wins.
 */
#include "core/Cloner.h"

eCloner::eCloner() = default;
eCloner::~eCloner() = default;

void eCloner::addInstance(eObject* source, eObject* copy)
{
    instances.add(Instance{source, copy});
}

eObject* eCloner::findInstance(const eObject* source) const
{
    for (const Instance& i : instances)
        if (i.source == source)
            return i.copy;
    return nullptr;
}
