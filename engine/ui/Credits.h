// eCredits: the screen that rolls the game's credits. The lines come from
// the language table ("num_credits" lines, "credits_001" onwards; a leading
// "1" marks a title, a "2" a subtitle) and are drawn by the screen itself,
// centred and scrolling up at 45 units a second, faded in and out through
// the screen's "show" effect. The script starts it with "activate" and hears
// "finished" when the roll is over (or cut short by accept or cancel); once
// every line has left the top, each drawn frame says "finished" again until
// the script stops the screen.
//
// The text areas built at begin are never drawn: their moves only give the
// "startMoving" effect its length of 110 seconds.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;

class eCredits : public eUIRoot
{
    E_TYPE(eCredits)
    E_HANDLER(eCredits)
public:
    // The line tags have three digits: a table asking for more lines is cut
    // to this many (with a warning), so a wrong count cannot build text
    // areas without end.
    enum
    {
        MAX_LINES = 999
    };

    eCredits();
    ~eCredits() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void draw(eDrawContext* dc) override;
    bool drawsAssetOnly() const override { return false; }
    void processAction(const eString& action) override;

    void activate(bool on);

    bool isActive() const { return active; }
    float getScroll() const { return scroll; }
    int getFirstLine() const { return firstLine; }
    int getNumLines() const { return lines.count; }
    const eStringW& getLine(int i) const { return lines[i]; }
    eUIArrayArea* getFadeContainer() const { return fadeContainer.get(); }

    int firstLine;
    eArray<eStringW> lines;
    float scroll;
    bool active;
    eRef<eUIArrayArea> fadeContainer;
};

extern unsigned int eCredits_ClassID;
