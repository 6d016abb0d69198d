/*
 * Registers the node class with its parent's handler and flags new nodes.
 */
#include "game/ai/navi/NaviPoint.h"

E_TYPE_IMPL(eNaviPoint, eTransform, 0xFACEFACE, TYPE_CLASS, &eTransform::handler, nullptr, 0)

eNaviPoint::eNaviPoint()
{
    flags |= 0x40000000u;
}

eNaviPoint::~eNaviPoint() = default;
