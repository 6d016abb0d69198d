// eUIBook: the notes book, a two-page spread of the notes the player has
// gathered for the quiz (for each piece of information received so far,
// its question and right answer, two to a page). Its pages turn when the
// player drags a top corner with the pointer, hovers near one (the corner
// lifts and follows the pointer) or presses the layout's arrows; opening
// the book turns the first sheet from right to left and then lifts the
// next corner once as a hint.
//
// The six cells of the layout's array area "pages" are the pages around
// the spread: 1 and 4 the spread itself, 0 and 3 the pages beneath a
// turning sheet, 2 and 5 the backs of the sheets. The book draws them
// itself (it is the area's custom drawer) and steps its corner animation
// and the pointer in that drawing, once a drawn frame. While a sheet turns
// it draws the cells in their order without the fold: the fold's clipping,
// its flap and its shadows are not drawn yet.
//
// Notes exist only for questions the quiz holds, and a right answer outside
// a to d shows an empty answer, so a damaged save or script cannot make the
// book read past a quiz.
#pragma once

#include "core/Array.h"
#include "core/Point.h"
#include "core/Ref.h"
#include "ui/UIArrayArea.h"
#include "ui/UIRoot.h"

class eBitmap;
class eUINode;

class eUIBook : public eUIRoot, public eUIArrayArea::ICustomDrawChildren
{
    E_TYPE(eUIBook)
    E_HANDLER(eUIBook)
public:
    enum
    {
        NUM_CELLS = 6
    };
    struct Page
    {
        eStringW upperText, upperAnswer, lowerText, lowerAnswer;
        eRef<eBitmap> image;
    };

    eUIBook();
    ~eUIBook() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    // --- Script interface -----------------------------------------------------------
    void show();
    void hide();

    // One drawn frame's interaction and animation: the pointer at `pointer`
    // (UI units) with its button down or up, dt frames on.
    void stepFrame(const ePoint2& pointer, bool buttonDown, float dt);
    // Recomputes the spread's corners from cell 0.
    void measure();
    // Fills the cells from currentPage.
    void setTextOnPages();

    const eArray<Page>& getPages() const { return pages; }
    int getCurrentPage() const { return currentPage; }
    bool isAnimating() const { return animating; }
    bool isOpening() const { return opening; }
    bool isOpenPending() const { return openPending; }
    bool isPeeking() const { return peeking; }
    bool isDragging() const { return dragging; }
    bool canTurnLeft() const { return leftTurnAllowed; }
    bool canTurnRight() const { return rightTurnAllowed; }
    int getDirection() const { return direction; }
    const ePoint3& getCurlPoint() const { return curlPoint; }
    const ePoint3& getRightCorner() const { return rightCorner; }
    const ePoint3& getLeftCorner() const { return leftCorner; }
    eUINode* getCell(int i) const { return i >= 0 && i < NUM_CELLS ? cells[i].get() : nullptr; }
    // The cells drawn in the last drawn frame, in order.
    const eArray<int>& getDrawnCells() const { return drawnCells; }

    eString contentPrefix = "horses";

private:
    void animate(const ePoint3& from, const ePoint3& to, float hold);
    void finishAnimation();
    void fillCell(int cell, int page);
    void drawCell(eDrawContext* dc, int i, const ePoint4& clip, float blend);

    float animDuration = 15.0f;
    float animHold = 0.0f;
    int currentPage = 0;
    eRef<eUINode> cells[NUM_CELLS];
    eArray<Page> pages;
    bool visible = false;
    bool buttonWasDown = false;
    bool dragging = false;
    int direction = 1;
    bool animating = false;
    float animTime = 0.0f;
    bool holding = false;
    ePoint3 animFrom, animTo;
    ePoint3 curlPoint;
    ePoint3 rightCorner, leftCorner;
    bool peeking = false;
    eRef<eUINode> rightArrow, leftArrow;
    bool leftTurnAllowed = true, rightTurnAllowed = true;
    bool flipPending = false;
    bool snapping = false;
    bool buttonFlip = false;
    bool opening = false, openingHint = false, openPending = false, reopenRequested = false;
    float pageW = 0.0f, pageH = 0.0f;
    eArray<int> drawnCells;
};

extern unsigned int eUIBook_ClassID;
