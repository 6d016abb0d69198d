// eAddPowerUp: loads a power-up actor (an archive whose top node is an actor
// with its own script, such as an ePowerUp item) and places it on a node of
// its own actor in one of three ways:
//  - by default as a child of that node, at its origin with world scale 1,
//    following it;
//  - re-parented beside the actor at the node's world position, taking over
//    the node's position animation and replacing the node, optionally
//    turned to face the camera every frame; the actor and the power-up are
//    then put under one broad-phase box;
//  - under one group shared by every such power-up at the scene root, next
//    to the shared sub-scene environment.
// Scripts pass messages on to the power-up, start it at a transform, and let
// it go free of its parent's movement ("detach").
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

template <class T>
class eCtrl;
class eGroup;
class eNode;
class eSRP;
class eTransform;

class eAddPowerUp : public Gadget
{
    E_TYPE(eAddPowerUp)
    E_HANDLER(eAddPowerUp)
public:
    // The shared scene-root group's name.
    static const char* const GROUP_NAME;

    eAddPowerUp();
    ~eAddPowerUp() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate* clock) override;
    int getStatus(const eString& name, eObject* argument) override;

    void reattachToParentSpace(eGroup* node);
    eNode* getTarget();

    eRef<Actor> _target;
    eRef<eGroup> _parentNode;
    eRef<eCtrl<eSRP>> _positionCtrl;
    bool reattachToParentSpace_; // the script's "reattachToParentSpace"
    bool _billboarding;
    bool useXformScale;
    bool attachToSceneRoot;
    eGroup* _group; // the shared scene-root group; not counted
};

// The factory loader of power-up archives (a script path or an inline
// script, as actors load).
eRef<eRefCounter> loadPowerUpActor(const char* path);

extern unsigned int eAddPowerUp_ClassID;
