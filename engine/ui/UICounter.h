// eUICounter: a HUD screen showing a number beside an icon ("12" or "12/20"),
// with a highlighted look for expert mode. The number is the script's value
// or, with "pf" set, a persistent float of the level list read every frame.
// When the number goes up the layout's effect "plus" plays, when it goes down
// "minus"; show() plays "show" forwards or backwards.
//
// The layout must hold the text area "text", a node "expert" and the image
// "ico", and the top-level effects "show", "plus" and "minus".
#pragma once

#include "engine/ui/UIRoot.h"

class eUITextArea;
class eUIImage;

class eUICounter : public eUIRoot
{
    E_TYPE(eUICounter)
    E_HANDLER(eUICounter)
public:
    eUICounter();
    ~eUICounter() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void show(bool on);
    void setValue(int v) { _value = v; }
    void setMaxValue(int m) { maxValue = m; }
    void setExpertMode(bool on) { _expert = on; }

    int getDisplayed() const { return _displayed; }
    bool isShown() const { return _shown; }
    bool isExpert() const { return _expert; }

    eString icoPath;
    int maxValue;
    int pf;

private:
    int currentValue() const;

    eUITextArea* _text;
    eUINode* _expertNode;
    eUIImage* _ico;
    bool _shown;
    int _displayed;
    bool _fromPersistent;
    int _value;
    bool _expert;
};

extern unsigned int eUICounter_ClassID;
