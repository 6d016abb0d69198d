// eUITimer: the stopwatch of timed contests and trainings. Its layout's text
// node "time" shows a time as minutes, seconds and hundredths in the digits
// font; while it runs the time counts up, or down to zero, where the text
// turns red and stays at zero. Times are kept in animation frames (30 per
// second), as scripts set and read them. The layout's "show" effect brings
// it in and out.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eUITextArea;

class eUITimer : public eUIRoot
{
    E_TYPE(eUITimer)
    E_HANDLER(eUITimer)
public:
    eUITimer();
    ~eUITimer() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // --- Script interface -----------------------------------------------------------
    void startTimer() { running = true; }
    void stopTimer() { running = false; }
    float getTime() const { return time; }
    void setCountdown(bool on) { countdown = on; }
    void setTime(float frames);
    void show(bool on);

    eUITextArea* getTimeNode() const { return timeNode.get(); }
    bool isRunning() const { return running; }

    eRef<eUITextArea> timeNode;
    float time = 0.0f;
    bool running = false;
    bool countdown = false;

private:
    void showTime();
};

// "mm:ss.hh" for a time in frames at 30 per second, each part written as its
// tens and ones digit (the scoreboard's times look the same).
eStringW formatFrameTime(float frames);

extern unsigned int eUITimer_ClassID;
