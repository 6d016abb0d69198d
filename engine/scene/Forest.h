// The forest: many copies of one tree shape, cheap to hold and to query.
// A forest node (eForest) keeps a template cylinder node (an eCylNode under
// an eTransform among its children) and a list of tree instances, each one a
// world transform (eSRP). A query meets a tree by writing the instance's
// transform into the template's parent transform and testing the template,
// so a thousand trees cost one node. The forest draws nothing (not even its
// children) and ignores contacts; the forest gadget (eForestHelper, named
// "wind") does nothing.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "engine/scene/Group.h"

class eCylNode;

class eForest : public eGroup
{
    E_TYPE(eForest)
public:
    eForest();
    ~eForest() override;

    // Archived as the group it is (its record is the group's record): the
    // trees and the template live in memory only, set by code. A copy is a
    // plain eGroup.
    void innerDraw(eDrawContext*) override {}
    int isect(eIsectAction& action) override;
    void notifyContact(int treeIndex, const ePoint3& point);

    int numTrees() const { return trees.count; }
    const eSRP& getTree(int i) const { return trees[i]; }
    void addTree(const eSRP& srp) { trees.add(srp); }
    // The template, which should stand under a transform of this forest.
    void setCylNode(eCylNode* node);
    eCylNode* getCylNode() const { return cylNode.get(); }
    // True when the node lies in the forest's subtree (the forest excluded).
    bool holds(eNode* node) const;

    eArray<eSRP> trees;
    float height;
    // Counted, so that a template taken out of the subtree never leaves the
    // forest pointing at a freed node.
    eRef<eCylNode> cylNode;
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
// the visual effects; the forest does not read them.
// They live as long as the program.
struct TreesColorState
{
    float add[3] = {0.0f, 0.0f, 0.0f};
    float mul[3] = {0.0f, 0.0f, 0.0f};
};
extern TreesColorState g_treesColor;

extern unsigned int eForest_ClassID;
extern unsigned int eForestHelper_ClassID;
