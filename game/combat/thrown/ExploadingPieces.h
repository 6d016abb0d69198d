// eExploadingPieces: one fragment of something that bursts. It is thrown
// like a throwable but not aimed: consecutive fragments leave around the
// vertical `angleStep` degrees apart (the next angle is shared by every
// fragment and returns to 0 when any fragment restarts), with a small
// random change of elevation and speed. Only the point velocity is set:
// fragments fly as point masses when their script switches rigid-body
// dynamics off.
#pragma once

#include "game/combat/thrown/ThrowableObject.h"

class eExploadingPieces : public eThrowableObject
{
    E_TYPE(eExploadingPieces)
    E_HANDLER(eExploadingPieces)
public:
    eExploadingPieces();

    void restart() override;
    void throwObject(float power) override;

    float angleStep;
    // The direction of the next fragment, degrees.
    static float angle;
};

extern unsigned int eExploadingPieces_ClassID;
