// eHorseAndRiderOnOrtho: stages a horse and a rider (and, on request, the
// player's own hero as a third figure) as small 3-D figures inside the 2-D
// menus. Both are loaded from their scripts into a private environment under
// a pivot with its own clock, placed at fixed spots and headings, and drawn
// by a draw proxy in the UI's overlay group (right after its "cc" child)
// through their own perspective camera, once a delay of 2.5 s after
// activation has passed.
//
// The proxy leaves the overlay group when the gadget ends or goes, so that
// nothing is drawn through a gadget that is gone.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/render/DrawProxy.h"

class Actor;
class eEnvironment;
class ePivot;

class eHorseAndRiderOnOrtho : public Gadget, public eDrawProxyTarget
{
    E_TYPE(eHorseAndRiderOnOrtho)
    E_HANDLER(eHorseAndRiderOnOrtho)
public:
    static const float kActivationDelay; // seconds
    // The resource cache's loader of the figures (Actor::load of a script).
    static eRef<eRefCounter> loadFigureScript(const char* path);

    eHorseAndRiderOnOrtho();
    ~eHorseAndRiderOnOrtho() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void draw(eDrawContext* dc) override;

    void activate(bool on);
    // The hero of player slot 0 when it is to be shown, else null.
    Actor* third() const;
    // The figure at p turned by yaw degrees about the vertical.
    static void place(Actor* a, const ePoint3& p, float yawDegrees);

    // --- Fields, in order ---
    eRef<ePivot> pivot;
    eRef<eEnvironment> environment;
    eRef<Actor> firstActor;
    eRef<Actor> secondActor;
    bool active;
    eString firstScript;
    eString secondScript;
    bool useHeroAsThird;
    float activationDelay;
    ePoint3 _cameraPos;
    ePoint3 _cameraTarget;
    ePoint3 _firstPos;
    float _firstYaw;
    ePoint3 _secondPos;
    float _secondYaw;
    ePoint3 _thirdPos;
    float _thirdYaw;
    eRef<eDrawProxy> drawProxy;
    // The scene time of the last draw, to count the delay down.
    float lastDrawTime;
    // Draws of the staged figures so far (read by tests and benchmarks).
    int drawnFrames;
};

extern unsigned int eHorseAndRiderOnOrtho_ClassID;
