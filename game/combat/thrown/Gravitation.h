// eGravitation: lets its actor fall straight down until it lands on the
// floor under it (falling props and pickups), and optionally leaves a blob
// shadow on the ground where the fall began, fading out and growing over 20
// frames. It knows no collision but the floor under the actor's position.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "engine/core/String2.h"

class ePivot;
class eTriMesh;

class eGravitation : public Gadget
{
    E_TYPE(eGravitation)
    E_HANDLER(eGravitation)
public:
    eGravitation();
    ~eGravitation() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override { Gadget::end(actor, state); }
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    float fallSpeed;
    bool useGravitation;
    float startSpeed;
    float gravityFactor;
    bool onTheFloor;
    bool useWorldSRP;
    bool castShadow;
    eString shadowMesh;
    float shadowScale;
    eSRP shadowSRP;
    bool useProps;
    float msgSpeed;
    float msgGravity;
    float shadowAlpha;
    eRef<ePivot> shadowPivot;
    eTriMesh* shadow; // under the shadow pivot; not counted
    bool ignoreFloor;

    // The node flag the shadow mesh carries.
    static const unsigned int kShadowFlag = 0x800;

private:
    void makeShadow();
};

extern unsigned int eGravitation_ClassID;
