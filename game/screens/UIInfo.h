// eUIInfo: a one-line hint over the game. The same text is laid out three
// times, top left, top right and bottom centre, and the script chooses which
// one shows: "setOnBottom" switches between the top and the bottom at once,
// "setOnLeft" slides the top text between right and left with a 0.3-second
// cross-fade ("shift"). The screen builds its nodes and effects in code and
// keeps every pointer or button action to itself.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUITextArea;

class eUIInfo : public eUIRoot
{
    E_TYPE(eUIInfo)
    E_HANDLER(eUIInfo)
public:
    eUIInfo();
    ~eUIInfo() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    // --- Script interface -----------------------------------------------------------
    void setInfo(eStringW text);
    void setOnLeft(bool left);
    void setOnBottom(bool bottom);

    eUITextArea* getLeftText() const { return leftText.get(); }
    eUITextArea* getRightText() const { return rightText.get(); }
    eUITextArea* getBottomText() const { return bottomText.get(); }

    eRef<eUITextArea> leftText;
    eRef<eUITextArea> rightText;
    eRef<eUITextArea> bottomText;

private:
    eRef<eUIArrayArea> area;
};

extern unsigned int eUIInfo_ClassID;
