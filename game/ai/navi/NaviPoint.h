// eNaviPoint: a transform node that level data places to mark a point of
// interest for the characters the game moves (a place a group may be sent
// to). It stores, loads, draws and handles messages exactly as a transform.
#pragma once

#include "engine/scene/Transform.h"

class eNaviPoint : public eTransform
{
    E_TYPE(eNaviPoint)
public:
    // The factory's node carries flag 0x40000000, like the other marker
    // nodes.
    eNaviPoint();
    ~eNaviPoint() override;
};

extern unsigned int eNaviPoint_ClassID;
