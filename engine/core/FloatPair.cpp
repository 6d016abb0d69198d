/*
 * Gives the boxed pair its type entry, its archive order (base, first, second) and its cloning.
 */
#include "engine/core/FloatPair.h"

#include "engine/core/Archive.h"

E_TYPE_IMPL(eFloatPair, eRefCounter, 0x1020f153, TYPE_CLASS, &eObject::handler, nullptr, 0)

void eFloatPair::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << first << second;
}

eObject* eFloatPair::clone(eCloner& cloner)
{
    return new eFloatPair(*this, cloner);
}
