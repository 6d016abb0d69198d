// eIflWrapper: animates the material of one triangle mesh whose material was
// loaded from an image list. At begin it finds the mesh by the start of its
// name (below its actor or in the whole scene), loads the list its first
// texture names with the material's look, and every update puts the image of
// the current time on the mesh: the gadget's own time or the scene clock.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/render/ImageList.h"

class eTriMesh;

class eIflWrapper : public Gadget
{
    E_TYPE(eIflWrapper)
    E_HANDLER(eIflWrapper)
public:
    eIflWrapper();
    ~eIflWrapper() override;

    // Fatal without a mesh of that name or without a textured material.
    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void restartTime() { localTime = 0.0f; }
    int getLength() { return ifl.materials.count; }
    // The image of the gadget's own time; 0 for an empty list.
    int getCurrentFrame();

    eIfl ifl;
    eString nameBegining;
    eTriMesh* mesh; // found at begin; not counted
    bool useLocalSearch;
    bool useLocalTime;
    float localTime; // frames since the last restart, while useLocalTime is set
};

extern unsigned int eIflWrapper_ClassID;
