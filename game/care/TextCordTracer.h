// eTextCordTracer: tells a script where a segment, traced through the
// owning actor's collision, meets one named triangle mesh: the world point,
// the texture coordinate there (wrapped into [0, 1), the form the dirt
// layer's brush takes) and a rotation built from the surface normal. Scripts
// use it to turn a point on the horse into a place to paint.
//
// The class and method spellings ("eTextCordTracer", "getTextCord") are the
// ones scripts already call and stay as they are.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eTriMesh;

class eTextCordTracer : public Gadget
{
    E_TYPE(eTextCordTracer)
    E_HANDLER(eTextCordTracer)
public:
    eTextCordTracer();
    ~eTextCordTracer() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override {}

    // Traces from -> to through the actor's box tree; a hit on the mesh
    // nearer than 0.999 of the way stores its point, coordinate and normal.
    void perform(ePoint3 from, ePoint3 to);
    ePoint2 getTextCord() { return texCoord; }
    ePoint3 getCollisionPoint() { return collisionPoint; }
    // (x, y, z, w): a turn about z by -atan2(nx, |ny|) after a turn about x
    // by atan2(ny, nz) plus a quarter turn, both in 16-bit angle units.
    ePoint4 calcRotationFromNormal();
    static eQuat rotationFromNormal(const ePoint3& n);
    bool wasCollision() { return collision; }

    // --- Fields, in order ---
    eString meshName;
    eRef<eTriMesh> mesh;
    bool collision;
    ePoint2 texCoord;
    ePoint3 collisionPoint;
    ePoint3 normal;
};

extern unsigned int eTextCordTracer_ClassID;
