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
// the sheet is folded along a straight line: a depth mask written on the
// corner's side of the fold hides the part of the sheet lifted away, the
// flap (the sheet's back page turned over the fold) is drawn in a frame
// whose origin is the curl point, and three soft shadows lie along the
// fold. The curl is flat 2-D geometry in the UI's orthographic space.
//
// Notes exist only for questions the quiz holds, and a right answer outside
// a to d shows an empty answer, so a damaged save or script cannot make the
// book read past a quiz.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class eBitmap;
class eMaterial;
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
    eMaterial* getPageMaterial() const { return pageMaterial.get(); }
    eMaterial* getShadowMaterial() const { return shadowMaterial.get(); }
    eMaterial* getFoldShadowMaterial() const { return foldShadowMaterial.get(); }

    // The geometry of one frame's curl, from the curl point P, the free
    // corner C and the other corner C' (the spread is 2w wide, H high).
    struct Curl
    {
        ePoint3 C, Cp, P;
        ePoint3 M;    // the fold's midpoint
        ePoint3 d, f; // unit P -> C (zero when P is C) and the fold's direction
        ePoint3 spineTop;
        float W = 0.0f, H = 0.0f, w = 0.0f, top = 0.0f;
        // The spread quad, strip order C' top, C top, C' bottom, C bottom.
        ePoint3 quad[4];
        // The depth mask: the half-plane on C's side of the fold.
        ePoint3 mask[4];
        float castAlpha = 1.0f;         // the shadows that fade as the sheet travels
        ePoint2 castUV[4];              // the cast shadow's layer, per quad vertex
        bool frontShadow = false;       // the shadow on the turning sheet's front
        ePoint2 frontUV[4];
        bool flap = false;              // the flap has a direction
        ePoint3 flapX, flapY;           // the flap frame's axes, origin P
        ePoint3 flapQuad[4];            // the flap shadow, in the flap frame
        ePoint2 flapUV[4];
    };
    // direction 1 turns the right sheet, 0 the left one; aspect is the
    // display's width over its height.
    static Curl computeCurl(const ePoint3& P, const ePoint3& leftCorner, float pageW, float pageH, int direction,
                            float aspect);
    // The cells drawn in the last drawn frame, in order.
    const eArray<int>& getDrawnCells() const { return drawnCells; }

    eString contentPrefix = "horses";

private:
    void animate(const ePoint3& from, const ePoint3& to, float hold);
    void finishAnimation();
    void fillCell(int cell, int page);
    void drawCell(eDrawContext* dc, int i, const ePoint4& clip, float blend);
    void drawCurl(eDrawContext* dc, const ePoint4& clip, float blend);
    // The back page drawn in the flap frame with its outer top corner at
    // the frame's origin.
    void drawFlapPage(eDrawContext* dc, int i, const ePoint4& clip, float blend);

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
    eRef<eMaterial> pageMaterial, shadowMaterial, foldShadowMaterial;
};

extern unsigned int eUIBook_ClassID;
