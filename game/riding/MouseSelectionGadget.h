// eMouseSelectionGadget: answers a script's question whether the remote's
// pointer is over a sphere in the world. The sphere is projected onto the UI
// plane through the frame's view as a disc (its centre and the screen
// distance to a rim point), and the pointer, scaled from [0, 1] to the UI
// plane, selects it when it lies inside the disc or on its rim.
//
// The selection events and the "selected" flag are declared for the scripts;
// the gadget itself never raises or sets them.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

class eNode;
class eSphere;

class eMouseSelectionGadget : public Gadget
{
    E_TYPE(eMouseSelectionGadget)
    E_HANDLER(eMouseSelectionGadget)
public:
    eMouseSelectionGadget();

    void begin(Actor* actor, State* state) override;
    void restart() override { selected = false; }
    void update(eAnimate*) override {}

    bool isSelected() { return selected; }
    bool isSphereSelected(ePoint3 centre, float radius);

    bool selected;
    float extensionAfterSelected;
    eString selectionMeshName;
    eNode* reference; // the node named by parentName, or the actor; not counted
    eString parentName;
};

// Replaces a world sphere by its disc on the UI plane (centre, z 0, screen
// radius); false, leaving it as it was, when the centre or every rim point
// tried falls off the screen.
bool convertSphereInto2DScreenSpace(eSphere& s);

extern unsigned int eMouseSelectionGadget_ClassID;
