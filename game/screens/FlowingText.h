// eFlowingText: a ticker, one line of text that drifts steadily sideways
// while it runs. The text sits in the layout's "leftText" node and drifts to
// the right (isLeft, the default) or in "rightText" and drifts to the left,
// speed layout units per frame, ySetting units down. "start" puts it back to
// its starting place; "stop" leaves it where it is. The layout's "show"
// effect brings it in and out.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eUITextArea;

class eFlowingText : public eUIRoot
{
    E_TYPE(eFlowingText)
    E_HANDLER(eFlowingText)
public:
    eFlowingText();
    ~eFlowingText() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // --- Script interface -----------------------------------------------------------
    void setText(eStringW text);
    void start();
    void stop();

    eUITextArea* getLeftText() const { return leftText.get(); }
    eUITextArea* getRightText() const { return rightText.get(); }
    bool isRunning() const { return running; }

    eRef<eUITextArea> leftText;
    eRef<eUITextArea> rightText;
    bool running = false;
    bool isLeft = true;
    float clock = 0.0f; // frames since start
    float ySetting = 50.0f;
    float speed = 0.5f;
    float fontSize = 1.0f;
};

extern unsigned int eFlowingText_ClassID;
