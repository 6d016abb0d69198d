// eVibrate: controller rumble for scripts: a timed "left" rumble with a
// power, a timed "right" rumble, and a rumble pack of up to four power
// stages over time, optionally looped. It also keeps the program-wide set
// of native holders of the rumble (turnVibration): the motor stops only
// when the last of them lets go. The input manager has one on/off motor:
// every start switches it on, every stop off. "-novbr" disables rumble.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"

class eVibrate : public Gadget
{
    E_TYPE(eVibrate)
    E_HANDLER(eVibrate)
public:
    eVibrate();

    void update(eAnimate* clock) override;
    void restart() override;
    void end(Actor* actor, State* state) override;

    void beginLeftVibrations(int power);
    void beginRightVibrations();
    void endLeftVibrations();
    void endRightVibrations();
    void pack();

    static void turnVibration(Gadget* holder, bool on);
    static void killVibrations();

    float leftTime;
    float rightTime;
    float leftElapsed;
    float rightElapsed;
    bool leftOn;
    bool rightOn;
    bool packing;
    bool packIsLooped;
    float packTimeNow;
    float packTime[4];
    float packPower[4];

    static unsigned char _isVibrationEnabled;
    static eArray<Gadget*> _gadgets;
};

extern unsigned int eVibrate_ClassID;
