// eHeroParent: the gadget of an actor that carries another actor, its child
// (as a rule the hero): a mount, a vehicle, a carrier. The game application
// hands it the child that the carrier's script names.
//
// Here the part the application needs: taking the child.
#pragma once

#include "core/Gadget.h"
#include "core/Ref.h"

class eHeroParent : public Gadget
{
    E_TYPE(eHeroParent)
public:
    eHeroParent();
    ~eHeroParent() override;

    // The actor becomes the carried child (counted); null lets it go.
    void setChild(Actor* actor);
    Actor* getChild() const { return child; }

private:
    Actor* child; // counted through its node
};

extern unsigned int eHeroParent_ClassID;
