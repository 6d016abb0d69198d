// eCinemaMode: frames a staged moment of a level with two dark, translucent
// bands (the curtains) that slide in from the top and bottom edges of the
// 2-D overlay, and hides and disables the game's user interface meanwhile.
// A level script sends "enableCinemaMode" before the moment and
// "disableCinemaMode" after it; "enableHint" brings in the bottom band alone,
// leaving room for a hint text.
//
// Every active gadget counts itself once in _ActiveCount, so that other code
// can ask whether any cinema mode is on ("isAnyActive"). The curtains ease
// in and out along a quarter sine, stepped after each update on the scene's
// animation clock. The curtains go into the scene's 2-D overlay, or while a
// level loads into the UI manager's, which the game hangs under the scene
// afterwards. Without either there are no curtains (with a warning); the
// messages and the count still work, so a level never stops over its
// framing.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eNode;
class eTransform;

class eCinemaMode : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eCinemaMode)
    E_HANDLER(eCinemaMode)
public:
    eCinemaMode();
    ~eCinemaMode() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    int getStatus(const eString& name, eObject* argument) override;
    void postUpdate() override;

    void enableCinemaMode();
    void disableCinemaMode();
    void enableHint();

    eTransform* getTopCurtain() const { return top.get(); }
    eTransform* getBottomCurtain() const { return bottom.get(); }
    float getTopAngle() const { return topAngle; }
    float getBottomAngle() const { return bottomAngle; }
    bool isActive() const { return active; }

    // Cinema-mode gadgets now counted active; never negative.
    static int _ActiveCount;

    float inSpeed;
    float outSpeed;
    float curtainDownHeight;
    float curtainUpHeight;

private:
    void buildCurtains();
    void countIn();
    void giveBack();
    void placeTop();
    void placeBottom();

    eRef<eTransform> top, bottom;
    bool topIn, topOut, bottomIn, bottomOut;
    float topAngle, bottomAngle; // degrees, within [0, 90]
    eRef<eNode> userInterface;
    bool active;
};

extern unsigned int eCinemaMode_ClassID;
