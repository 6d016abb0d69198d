// eCylinderIsectGadget and eSphereIsectGadget: let a script smash breakable
// scenery with a shape of its actor's model (a cylinder or sphere node round
// a weapon or a body part). On "isectAll" the shape, at its current
// placement, is tested against the colliders that overlap the actor's
// axis-list box, and the actor sends "destroy" to every destroyable node it
// hits (a material whose surface word has its top bit set).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/String.h"

class eCylNode;
class eSphNode;

class eCylinderIsectGadget : public Gadget
{
    E_TYPE(eCylinderIsectGadget)
    E_HANDLER(eCylinderIsectGadget)
public:
    eCylinderIsectGadget();

    void begin(Actor* actor, State* state) override;
    void isectAll();

    eCylNode* _cylinder;
    eString cylinderName;
};

class eSphereIsectGadget : public Gadget
{
    E_TYPE(eSphereIsectGadget)
    E_HANDLER(eSphereIsectGadget)
public:
    eSphereIsectGadget();

    void begin(Actor* actor, State* state) override;
    void isectAll();

    eSphNode* _sphere;
    eString sphereName;
    bool isectOnlyDestroyable;
};

// The mark of a destroyable surface in a material's surface word.
constexpr unsigned int kDestroyableMaterial = 0x80000000u;

extern unsigned int eCylinderIsectGadget_ClassID;
extern unsigned int eSphereIsectGadget_ClassID;
