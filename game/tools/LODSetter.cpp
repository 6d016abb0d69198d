/*
 * Picks a detail level from the distance between observer and actor and switches the actor's level
 * nodes to match. Beginning the gadget looks the nodes up and registers a post-update callback;
 * from then on each callback measures, selects and, on a change, switches. The level shown feeds
 * back into the selection, because its own limit is widened. The registered flag pairs an added
 * callback with one removal, at the end or on destruction.
 */
#include "game/tools/LODSetter.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Property.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"
#include <cmath>

E_TYPE_IMPL(eLODSetter, Gadget, 0x84938768u, TYPE_CLASS, eLODSetter::handler, nullptr, 0)

eLODSetter::eLODSetter() : lod1Name("+LOD_1"), lod2Name("+LOD_2"), lod3Name("+LOD_3") {}

eLODSetter::~eLODSetter()
{
    // Covers a gadget destroyed without end: the application would otherwise keep a pointer to a
    // dead object.
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
}

int eLODSetter::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoFProp3("lod1D", E_OFFSETOF(eLODSetter, lod1D), -1.0f);
        e->enumAutoFProp3("lod2D", E_OFFSETOF(eLODSetter, lod2D), -1.0f);
        e->enumAutoFProp3("lod3D", E_OFFSETOF(eLODSetter, lod3D), -1.0f);
        e->enumAutoFProp3("bufferSize", E_OFFSETOF(eLODSetter, bufferSize), 10.0f);
        e->enumAutoSProp3("lod1Name", E_OFFSETOF(eLODSetter, lod1Name), "+LOD_1");
        e->enumAutoSProp3("lod2Name", E_OFFSETOF(eLODSetter, lod2Name), "+LOD_2");
        e->enumAutoSProp3("lod3Name", E_OFFSETOF(eLODSetter, lod3Name), "+LOD_3");
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void eLODSetter::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    if (eApplication::_Current && !registered)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        registered = true;
    }
    const eString* names[3] = {&lod1Name, &lod2Name, &lod3Name};
    for (int i = 0; i < 3; ++i)
        lodNodes[i] = a ? a->findNode(*names[i]) : nullptr;
    // No level counts as shown, so the first postUpdate in which a level holds sets the nodes,
    // whatever an earlier run left enabled.
    currentLevel = -1;
    if (a)
        sleepInactiveBillboardsR(a);
}

void eLODSetter::end(Actor* a, State* state)
{
    if (registered && eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    registered = false;
    Gadget::end(a, state);
}

void eLODSetter::restart() { currentLevel = -1; }

int eLODSetter::selectLevel(float d) const
{
    // With limits 20, 50 and 100 and a bufferSize of 10, level 1 shown gives t = {30, 50, 100}, so
    // distance 25 keeps level 1. With level 2 shown t is {20, 60, 100}, and the same 25 keeps
    // level 2.
    const float set[3] = {lod1D, lod2D, lod3D};
    float t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = set[i] != -1.0f && currentLevel == i + 1 ? set[i] + bufferSize : set[i];
    // A limit of -1 bounds nothing, from above or from below.
    auto below = [&](int i) { return set[i] == -1.0f || d < t[i]; };
    auto atLeast = [&](int i) { return set[i] == -1.0f || d >= t[i]; };
    const bool holds[3] = {below(0) && below(1) && below(2), atLeast(0) && below(1),
                           atLeast(0) && atLeast(1) && below(2)};
    // With the limits set at most one test holds; with limits left at -1
    // several may, and the level shown stays while its own test holds.
    if (currentLevel >= 1 && currentLevel <= 3 && holds[currentLevel - 1])
        return currentLevel;
    for (int i = 0; i < 3; ++i)
        if (holds[i])
            return i + 1;
    // Reached past the last limit, for example: the level shown stays, and -1 stays -1, so
    // postUpdate switches nothing.
    return currentLevel;
}

void eLODSetter::applyLevel(int level)
{
    currentLevel = level;
    // A missing node is passed over, so choosing its level still hides the other two.
    for (int i = 0; i < 3; ++i)
        if (lodNodes[i])
            lodNodes[i]->setEnable(i + 1 == level);
}

void eLODSetter::postUpdate()
{
    Actor* a = getActor();
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    if (!a || !o)
        return;
    // A correctly rounded root: a distance at a limit is exactly there.
    const float d = std::sqrt((o->worldSRP.position - a->worldSRP.position).norm());
    const int level = selectLevel(d);
    if (level != currentLevel)
        applyLevel(level);
}

bool eLODSetter::sleepInactiveBillboardsR(eNode* node)
{
    bool active = node->getVisCtrl() != nullptr;
    if (node->instanceOf(&eTransform::_TypeInfo))
    {
        // Only these two exact types are judged by their controllers; any other kind of transform
        // counts as active.
        const eTypeInfo* t = node->getType();
        if (t == &eTransform::_TypeInfo || t == &eBillboard::_TypeInfo)
            active = active || static_cast<eTransform*>(node)->getSRPCtrl() != nullptr;
        else
            active = true;
    }
    if (node->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(node);
        // No early exit: the call also puts inactive children to sleep, so each child is visited
        // even once one is known to be active.
        for (int i = 0; i < g->numChildren(); ++i)
            if (sleepInactiveBillboardsR(g->getIthChild(i)))
                active = true;
    }
    if (!active)
        node->setUpdatable(false);
    return active;
}
