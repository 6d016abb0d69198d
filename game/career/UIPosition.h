// eUIPosition: the race-position readout of contests with several riders.
// Its layout's text node "position.txt" shows the place the script passes
// in, followed by the ordinal suffix of the language ("place1", "place2",
// "place3", "placen"), coloured from green for first to red for fourth and
// later. The display ranks nothing itself.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eUITextArea;

class eUIPosition : public eUIRoot
{
    E_TYPE(eUIPosition)
    E_HANDLER(eUIPosition)
public:
    eUIPosition();
    ~eUIPosition() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;

    // --- Script interface -----------------------------------------------------------
    // count (the number of riders) does not change the display.
    void setPosition(int place, int count);
    int getPosition() const { return place; }

    eUITextArea* getTextNode() const { return text.get(); }

    eRef<eUITextArea> text;
    int place = 0;
};

// The place in decimal followed by the language's ordinal suffix of it.
eStringW placeText(int place);

extern unsigned int eUIPosition_ClassID;
