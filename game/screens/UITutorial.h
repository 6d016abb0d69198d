// eUITutorial: the panel that shows the game's tutorial pages. Its layout
// is its layout document; what it adds is the size of its background,
// which the script sets for each page through "setBackgroundSize": a short
// panel for a page about a tab or an icon (its name ends in "Tab" or
// "Icon" after an eight-character prefix), a tall one otherwise. The sizes
// go into three editable points the layout declares ("maxSpaceBg",
// "maxSpaceSideFrames", "maxSpaceCenterBg"). While its first root node is
// shown, the screen uses the pointer cursor.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUITutorial : public eUIRoot
{
    E_TYPE(eUITutorial)
    E_HANDLER(eUITutorial)
public:
    eUITutorial();
    ~eUITutorial() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate* clock) override;

    void setBackgroundSize(eString pageName);

    // The sizes of the panel's parts for a page.
    struct PanelSize
    {
        ePoint2 background, sideFrames, centre;
    };
    static PanelSize panelSizeFor(const eString& pageName);
};

extern unsigned int eUITutorial_ClassID;
