/*
 * Keeps the tree list and the counted template node, and hands the forest to the intersection
 * query's own entry for it.
 */
#include "engine/scene/Forest.h"

#include "engine/collision/IsectAction.h"
#include "engine/scene/CylNode.h"

E_TYPE_IMPL(eForest, eGroup, 0xF02E3700, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eForestHelper, Gadget, 0x315D315D, TYPE_CLASS, &eObject::handler, nullptr, 0)

constinit TreesColorState g_treesColor;

eForest::eForest() : height(0.0f) {}

eForest::~eForest()
{
    trees.empty();
}

void eForest::setCylNode(eCylNode* node)
{
    cylNode = node;
}

// Climbs from the node's parent until it meets this forest or runs out of parents; a null or
// parentless node gives false.
bool eForest::holds(eNode* node) const
{
    for (eGroup* g = node ? node->getParent() : nullptr; g; g = g->getParent())
        if (g == this)
            return true;
    return false;
}

int eForest::isect(eIsectAction& action)
{
    return action.isectForest(this);
}

void eForest::notifyContact(int, const ePoint3&) {}

eForestHelper::eForestHelper()
{
    setName(eString("wind"));
}

eForestHelper::~eForestHelper() = default;
