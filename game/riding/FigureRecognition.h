// eFigureRecognition: the dressage test. A script gives it a combination of
// letters A to D and starts the sequence; the gadget shows one symbol after
// another on the left of the screen, each asking for one gesture, recognises
// the gesture from the controller, plays the "ok" or "wrong" sound with a
// success or failure overlay, and counts the symbols performed.
//
// With the Wii Remote the gestures are a roll one way or the other (kinds 0
// and 1) and a swing to one side and back (kinds 2 and 3); only running out
// of time fails a symbol there. With sticks the rolls become stick
// rotations and the swings stick movements, and a wrong movement fails at
// once; on a PC with plain directions the four kinds are four directions.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawProxy.h"

class eIfl;
class eTransform;

// The recent input a gesture is recognised from: stick sectors (quadrants
// 1 to 4 clockwise from up, without immediate repeats) and the remote's
// roll changes.
class eRecognitionDataContainer : public eRefCounter
{
public:
    eRecognitionDataContainer();
    ~eRecognitionDataContainer() override;

    // Zeroes the roll ring and the cooldown; the sectors stay.
    void resetRoll();

    eArray<int> sectors;
    float idleTime;
    int prevRotation;
    int rotation; // 2 or 3 in the one step a roll is recognised, else 0
    ePoint2 filtered;
    float rollDeltas[5];
    int rollIndex;
    float prevRoll;
    float cooldown;
};

// The symbol on the screen: appears, waits for its gesture, then shrinks
// away with an overlay once decided, or fails when its time runs out.
class eDressageSymbol
{
public:
    enum
    {
        APPEARING = 0,
        FAILED = 1,
        PERFORMED = 2,
        WAITING = 3,
        GONE = 4
    };

    eDressageSymbol();

    // Takes the scene's ambient emitter and loads the two samples.
    void begin();
    void show();
    void hide(bool performed);
    bool isStillEatable() const { return state != FAILED && state != PERFORMED && state != GONE; }
    void update(float dt);
    // Advances the animation and, with a draw context, draws the symbol.
    void draw(eDrawContext* dc);

    static const char* const OK_SAMPLE;
    static const char* const WRONG_SAMPLE;

    float overlayTime;
    float x, y;
    float scale;
    float elapsed;
    float waitTime;
    bool visible;
    int state;
    float appearTime;
    float remaining;
    eIfl* image;
    eIfl* successImage;
    eIfl* failImage;
    float vanishTime;
    float frameTime;
    eRef<eNode> emitter; // the scene's ambient emitter

private:
    void play(const char* sample);
};

class eFigureRecognition : public Gadget, public eDrawProxyTarget
{
    E_TYPE(eFigureRecognition)
    E_HANDLER(eFigureRecognition)
public:
    // What the setting of the program asks for.
    enum Setting
    {
        SETTING_WII,
        SETTING_PS2,
        SETTING_XBOX,
        SETTING_PC
    };

    eFigureRecognition();
    ~eFigureRecognition() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate* clock) override;
    void draw(eDrawContext* dc) override;

    // Script-callable.
    int getScore() { return score; }
    void startSequence();
    void stop() { sequenceRunning = false; }

    // The recognition steps, by themselves.
    static Setting setting();
    // True on a PC whose control type asks for plain stick directions.
    static bool plainDirections();
    void updateSymbols();
    static void addDataToStick(eRecognitionDataContainer& c, ePoint2 p);
    static void updateAccelerometrs(eRecognitionDataContainer& c, ePoint3 acc);
    int checkSymbol(eRecognitionDataContainer& c, int kind);
    static int detectRotation(eRecognitionDataContainer& c);
    static int detectDirection(eRecognitionDataContainer& c);

    eRecognitionDataContainer inputLeft;
    eArray<eRef<eIfl>> symbolImages;
    eRef<eIfl> failImage;
    eRef<eIfl> successImage;
    eRef<eTransform> uiTransform;
    eRef<eDrawProxy> drawProxy;
    bool sequenceRunning;
    float symbolTimer;
    float timeDistanceBetweenSymbols;
    eString leftCombination;
    eString rightCombination;
    float speed;
    bool active;
    int score;
    int combinationPos;
    int currentKind;
    eDressageSymbol symbol;
};

extern unsigned int eFigureRecognition_ClassID;
