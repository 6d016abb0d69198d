/*
 * Holds the debug mode bits and two shape lists; active is derived from the bits.
 */
#include "engine/core/DebugShapes.h"

E_TYPE_IMPL(eTrashShape, eRefCounter, 0x87654321, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)

eTrash theTrash;

eTrash::eTrash() : modes(0), lockMask(0), active(false) {}

eTrash::~eTrash()
{
    clear();
}

void eTrash::start()
{
    active = modes != 0;
    empty();
}

void eTrash::empty()
{
    shapes.empty();
}

void eTrash::clear()
{
    shapes.empty();
    keptShapes.empty();
}

void eTrash::enableMode(int n)
{
    const unsigned int shift = unsigned(n) & 63u;
    // 33 is skipped here, while 64 wraps to 0 and sets bit 0.
    if (shift < 32)
        modes |= 1u << shift;
    active = modes != 0;
}
