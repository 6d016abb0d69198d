// eCameraUser: the common base of gadgets that act on their player's game
// camera; it adds nothing of its own and answers as a plain object.
//
// eCameraShaker: lets an actor's script shake its own player's camera with
// a shake animation of its choosing. It relays "shake" to the game camera
// of the player who owns the actor, with its own shake controller active
// only for the duration of that one message, so the camera's default shake
// is back for everyone else afterwards.
//
// getSplineFromMsg: the node a spline gadget's message carries, coloured by
// channel and never culled.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eMsg;
class eNode;
class eGameCamera;
template <class T>
class eCtrl;
class ePoint3;

class eCameraUser : public Gadget
{
    E_TYPE(eCameraUser)
public:
    int vhandler(eMsg* msg) override;
};

class eCameraShaker : public eCameraUser
{
    E_TYPE(eCameraShaker)
    E_HANDLER(eCameraShaker)
public:
    eCameraShaker();
    ~eCameraShaker() override;

    void begin(Actor* actor, State* state) override;

    // The game camera of the player owning the actor, or none.
    eGameCamera* findPlayerCamera() const;

    eRef<eCtrl<ePoint3>> shakeCtrl;
    eString ctrlName;
};

// The node carried by msg's value with its colour word set to 255 in byte
// `colour` (0..2; 3 or more: bytes 0 and 1) and 0 elsewhere; the node and its
// ancestors below the first environment or scene get a static bounding
// sphere that is never culled. None when the message carries no node.
eNode* getSplineFromMsg(eMsg* msg, int colour, bool);

extern unsigned int eCameraUser_ClassID;
extern unsigned int eCameraShaker_ClassID;
