// eUIHorseCatcher: the heads-up screen of the horse-catching game. A lasso
// cursor follows the remote's pointer, a progress bar trails the pointer
// and fills as a clockwise pie, an arrow hovers over the horse to catch, and
// a counter and a button prompt show and hide. The level script holds every
// catching rule and tells the screen what to show through its methods; the
// screen only places and animates its layout's nodes each update and draws
// the pie.
//
// The layout names the nodes "bar" (an array area: child 0 the background,
// child 1 the image revealed as the pie, child 2 drawn on top), "arrow",
// "lasso", "btn.img" and "counter.txt", and the effects "show_bar",
// "show_arrow", "lasso", "show_counter" and "show_button". A node the layout
// lacks is reported once and the steps that move it are skipped; the bar
// draws its children itself unless it has the three the pie needs.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class eUIImage;

class eUIHorseCatcher : public eUIRoot, public eUIArrayArea::ICustomDrawChildren
{
    E_TYPE(eUIHorseCatcher)
    E_HANDLER(eUIHorseCatcher)
public:
    // The most vertices one pie takes: seven strips of four.
    static constexpr int kMaxPieVertices = 28;

    eUIHorseCatcher();
    ~eUIHorseCatcher() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    void horseSelected(bool selected);
    void setProgress(float percent) { progress = percent; }
    void setHorsePos(ePoint3 p) { horsePos = p; }
    void showArrow(bool show);
    void setCount(int n);
    void showCounter(bool show);

    // The strips of the pie for progress in percent over the rectangle at
    // leftTop of size (w, h): four (x, y, u, v) corners each; the count of
    // strips (none outside 0..100 or for an empty rectangle).
    static int pieStrips(float percent, const ePoint2& leftTop, float w, float h, float out[7][4][4]);

    eRef<eUIArrayArea> bar;
    eRef<eUINode> arrow;
    eRef<eUINode> lasso;
    float progress;
    ePoint3 horsePos;
    bool justBar;

private:
    // The named node, or null with a warning.
    eUINode* lookUp(const char* name);
    void play(const char* effect, bool forward);
    void uninstallDrawer();
};

extern unsigned int eUIHorseCatcher_ClassID;
