// eMultiCustomizator: dresses an actor assembled from several customisable
// characters once, at launch. The actor's mesh path lists model assets and
// customisable actors written "@" + name; the asset loader built each of
// those from its bank's asset with the record's node prefix. For every "@"
// entry the meshes carrying that prefix get the entry's selection: from the
// save game for names beginning with "My_" (the player's own rider and
// horse, created from the record's default on a new game), else the
// record's default. Each entry gets textures of its own.
#pragma once

#include "engine/core/Gadget.h"
#include "game/custom/CustomisationController.h"

class eMultiCustomizator : public Gadget
{
    E_TYPE(eMultiCustomizator)
    E_HANDLER(eMultiCustomizator)
public:
    eMultiCustomizator();
    ~eMultiCustomizator() override;

    void begin(Actor* actor, State* state) override;
    void launch() override;
    // Dresses the owner actor for every "@" entry of a mesh path.
    void dressEntries(const eString& meshPath);

    eCustomisationController controller;
    bool launched;
    bool forceFast;
};

extern unsigned int eMultiCustomizator_ClassID;
