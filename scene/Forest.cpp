/*
 * Defines the type records and small bodies of the placeholder forest and its gadget, plus the two
 * tree colour terms, which start at zero.
 */
#include "scene/Forest.h"

#include "collision/IsectAction.h"

E_TYPE_IMPL(eForest, eGroup, 0xF02E3700, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eForestHelper, Gadget, 0x315D315D, TYPE_CLASS, &eObject::handler, nullptr, 0)

float _GlobalTreesColorAdd[3] = {0.0f, 0.0f, 0.0f};
float _GlobalTreesColorMul[3] = {0.0f, 0.0f, 0.0f};

eForest::eForest() = default;

eForest::~eForest()
{
    trees.empty();
}

// Uses the query's forest entry, not the isectGroup entry of the base class.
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
