// The physics' tuning gadgets, for development builds. None of them changes
// the game except eMtlConverter, which repaints the scene to show where a
// surface type lies.
//
// eBugFinder watches one transform node (the first below its actor whose
// name starts with "xformName") after every simulation sub-step and prints
// each step in which it jumps in position, rotation or scale by at least
// the limits (any change at all while a limit is 0).
//
// eYawPlotter prints or graphs its actor's yaw rate in degrees per frame.
//
// eMtlConverter paints every mesh of one surface type with a checkerboard,
// makes collision-only meshes of it drawable and hides the nodes without a
// collision box. An unknown type name falls back to EARWALK with a warning.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/scene/SRP.h"

#include <iosfwd>

class eTransform;

// A rotation as the bug finder prints it: "((x, y, z), degrees)" of its
// axis and angle (eAxisAngle), each literal padded to the stream's width.
void printAxisAngle(std::ostream& out, const eQuat& q);

class eBugFinder : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eBugFinder)
    E_HANDLER(eBugFinder)
public:
    eBugFinder();
    ~eBugFinder() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override;

    eRef<eTransform> watched;
    eString xformName;
    eSRP lastSRP;
    float yawLimit;
    float posLimit;

private:
    bool registered;
};

class eYawPlotter : public Gadget
{
    E_TYPE(eYawPlotter)
    E_HANDLER(eYawPlotter)
public:
    eYawPlotter();
    ~eYawPlotter() override;

    void update(eAnimate* clock) override;
    void restart() override;

    int mode;
    float lastYaw;
    float yawVelocity;
    float velScale;
    float accScale;
    bool cout;
};

class eMtlConverter : public Gadget
{
    E_TYPE(eMtlConverter)
    E_HANDLER(eMtlConverter)
public:
    eMtlConverter();
    ~eMtlConverter() override;

    void begin(Actor* actor, State* state) override;
    // The surface value of a type name: EARWALK for an empty name, and for
    // an unknown one (which warns).
    unsigned int surfaceOf(const eString& name);

    eString type;
};

extern unsigned int eBugFinder_ClassID;
extern unsigned int eYawPlotter_ClassID;
extern unsigned int eMtlConverter_ClassID;
