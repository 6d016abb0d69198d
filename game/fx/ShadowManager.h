// eShadowManager: the scene node that draws every shadow volume of the level
// in one block of the opaque pass: the begin marker, each registered caster,
// the end marker with its darkening. The darkening affects everything drawn
// before it, so once the level has begun the manager is placed after the
// shadow receivers and before the casters: the casters' subtrees move behind
// it, and ordinary geometry that shares a group with a caster is split off
// into a twin group in front of it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class Actor;
class eDrawContext;
class eGroup;
class eShadowCaster;
class eShadowCtrl;

class eShadowManager : public eNode
{
    E_TYPE(eShadowManager)
    E_HANDLER(eShadowManager)
public:
    eShadowManager();
    ~eShadowManager() override;

    void innerDraw(eDrawContext* dc) override;
    int vfCull(eDrawContext* dc) override;

    static void addCaster(eShadowCaster* caster);
    static void removeCaster(eShadowCaster* caster);
    // After the level has begun: configures the current manager.
    static void postBegin();
    // The level load calls postBegin once its actors have begun.
    static void installLevelPostBegin();

    void configure();
    bool searchCasters(eGroup* group, eArray<eRef<Actor>>& pending);
    void collectCasters(Actor* actor, eGroup* group, eArray<eRef<Actor>>& pending, eNode* skip);
    eGroup* cloneGroup(eGroup* group, Actor* actor);
    static int childIndexCmp(const void* a, const void* b);

    eRef<eShadowCtrl> beginMarker;
    eRef<eShadowCtrl> endMarker;
    eArray<eRef<eShadowCaster>> casters;
    bool selfHeld; // made by a caster and not yet in the scene

    static eShadowManager* _Current;
    static unsigned char _NoSV; // "-nosv": draw no shadows
};

extern unsigned int eShadowManager_ClassID;
