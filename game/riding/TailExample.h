// eTailExample: the tail chain hanging over a neck instead of a rump. The
// chain, its world, stepping and swishes are the tail's; only the capsule
// differs: placed by the "BO_NeckC" node, colliding from the end of the
// first physics step after a reseat.
#pragma once

#include "game/riding/Tail.h"

class eTailExample : public eTail
{
    E_TYPE(eTailExample)
    E_HANDLER(eTailExample)
public:
    static constexpr float NECK_RADIUS = 25.0f, NECK_LENGTH = 70.0f;

    eTailExample();

    void findGeomsTransforms() override;
    void createAddedGeoms() override;
    void resetGeoms() override;
    void setupGeoms() override;

    eTransform* neckNode;
    dxGeom* neckTransformGeom;
    dxGeom* neckCapsule;
};

extern unsigned int eTailExample_ClassID;
