// eUIQuizInfo: a small HUD panel that pops up for a few seconds whenever a
// watched persistent float of the level list changes - by default 253, the
// quiz information gathered for the active quiz. It shows the caption
// "bpd_answers", a space, the new value, "/" and the maximum in its
// layout's "desc" text, plays "show" forwards, and plays it backwards once
// 100 frames (about 3.3 seconds) pass without another change.
//
// The watched index is a script property: one outside the persistent-float
// pool (0..255) is refused at begin, and the panel then never pops up.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eUITextArea;

class eUIQuizInfo : public eUIRoot
{
    E_TYPE(eUIQuizInfo)
    E_HANDLER(eUIQuizInfo)
public:
    enum
    {
        HIDE_AFTER_FRAMES = 100
    };

    eUIQuizInfo();
    ~eUIQuizInfo() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    eUITextArea* getDesc() const { return desc.get(); }
    float getShownTime() const { return shownTime; }

    int infoPf = 253;
    float lastValue = 0.0f;
    float shownTime = 0.0f; // frames since the panel last popped up
    float maxValue = 30.0f;

private:
    bool watching = false;
    eRef<eUITextArea> desc;
};

extern unsigned int eUIQuizInfo_ClassID;
