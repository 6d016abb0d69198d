// The forest placeholder. Scenes may hold a forest node (eForest) and scripts
// may declare the forest gadget (eForestHelper). In this program both exist
// only so that archives and scripts that name them load and run: the forest
// holds no trees, draws nothing (not even its children) and ignores contacts;
// the gadget, named "wind", does nothing. Intersection queries still meet a
// forest at their own entry for forests.
#pragma once

#include "core/Gadget.h"
#include "scene/Group.h"

class eForest : public eGroup
{
    E_TYPE(eForest)
public:
    eForest();
    ~eForest() override;

    // Archived as a group; a copy is a plain eGroup.
    void innerDraw(eDrawContext*) override {}
    int isect(eIsectAction& action) override;
    void notifyContact(int treeIndex, const ePoint3& point);

    eArray<void*> trees; // stays empty
};

class eForestHelper : public Gadget
{
    E_TYPE(eForestHelper)
public:
    // Named "wind".
    eForestHelper();
    ~eForestHelper() override;

    void update(eAnimate*) override {}
    void restart() override {}

    eString unused;
};

// The colour terms of the trees, written every frame by the light control of
// the visual effects; the placeholder forest does not read them.
extern float _GlobalTreesColorAdd[3];
extern float _GlobalTreesColorMul[3];

extern unsigned int eForest_ClassID;
extern unsigned int eForestHelper_ClassID;
