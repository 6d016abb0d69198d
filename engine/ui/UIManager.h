// theUIManager: owns the overlay scene of the user interface, a small tree
// drawn flat over the game: the orthographic root "OrthoNode", its
// environment "UI Enviroment", one group per player ("UI group for player
// %d", under "UI Switch Node" in multiplayer) and "UI Common Group". The
// drawer hangs its proxy under the root after the environment, so screens
// draw over everything in the groups. Gadgets that show nodes over the game
// ask getUIGroup for the group to attach them to. The manager fades the
// whole overlay in and out (10 frames) and tells the size of UI space.
//
// The multiplayer mode comes from the game shell through _Hooks.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eEnvironment;
class eGroup;
class eOrtho2D;

class eUIManager : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eUIManager)
    E_HANDLER(eUIManager)
public:
    eUIManager();
    ~eUIManager() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void postUpdate() override;

    eGroup* getUIGroup(Actor* actor, bool common);
    void setCommonGroup(eGroup* g) { _commonGroup = g; }
    void setVisible(bool visible) { _visibility = visible ? 1.0f : 0.0f; }
    void updateVisibility();
    float getOrthoW();
    float getOrthoH();
    float getAspect();
    // The display aspect x:y; a term of 0 or below is refused with a warning.
    void setAspect(int x, int y);

    eOrtho2D* getOrtho() const { return _ortho.get(); }
    eEnvironment* getEnvironment() const { return _environment; }
    eGroup* getSwitchNode() const { return _switchNode.get(); }
    int getNumGroups() const { return _groups.count; }
    eGroup* getGroup(int i) const { return _groups[i].get(); }

    // The opacity the overlay's fade gives the full-screen sprites; the
    // sprites read it when they draw.
    static float getFullScreenSpriteAlpha() { return _FSSpriteAlpha; }

    // What the manager asks of the game shell.
    struct Hooks
    {
        // Whether the level list runs a multiplayer match.
        bool (*isMPMode)() = nullptr;
    };
    static Hooks _Hooks;
    static float _FSSpriteAlpha;

    eRef<eOrtho2D> _ortho;
    eRef<eGroup> _switchNode;
    eArray<eRef<eGroup>> _groups;
    Actor* _sender; // not counted
    eGroup* _commonGroup; // not counted
    float _visibility;
    eEnvironment* _environment; // not counted: a child of _ortho

private:
    int players() const;
};

extern eUIManager theUIManager;
extern unsigned int eUIManager_ClassID;
