// eUIScroll: a node that scrolls a container up and down. It draws an up
// arrow centred on the top edge of its box and a down arrow (the same
// pictures upside down) centred on the bottom edge, each over a shadow, with
// pictures of their own for the pointed-at and pressed looks. While the
// screen reports the node pressed and the pointer is on an arrow, the
// container moves at _scrollStep.y per frame of the time step, between its
// home position (0, 0) and minus its own height, read once at postEdit.
//
// An arrow wider than the control is cut to the control's width, its middle
// shown, never squeezed. The container is not owned; the horizontal type,
// _size and _fitToMaxSpace are stored and do nothing.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UINode.h"

class eBitmap;
class eMaterial;
class eUIArrayArea;

class eUIScroll : public eUINode
{
    E_TYPE(eUIScroll)
public:
    enum ScrollType : int
    {
        VERTICAL = 0,
        HORIZONTAL = 1
    };

    eUIScroll();
    ~eUIScroll() override;

    bool postEdit() override;
    void restart() override;
    void update(float dt) override;
    ePoint2 getSpaceNeeded() override { return getMaxSpace(); }
    void drawContent(eDrawContext* dc, const ePoint4& clip, float blend) override;

    // Inclusive bounds.
    static bool cursorInArea(ePoint2 point, ePoint4 area);

    bool isScrolling() const { return scrolling; }
    bool isOverUp() const { return overUp; }
    bool isOverDown() const { return overDown; }
    ePoint4 getUpRect() const { return upRect; }
    ePoint4 getDownRect() const { return downRect; }
    ePoint2 getExtent() const { return extent; }

    static const eINgEnumDesc& scrollTypeDesc();

    // --- Reflected properties, in table order ---------------------------------
    ePoint2 _scrollStep;
    ePoint2 _size;
    bool _fitToMaxSpace;
    int _scrollType; // ScrollType
    eRef<eBitmap> _arrowNormal;
    eRef<eBitmap> _arrowPressed;
    eRef<eBitmap> _arrowSelected;
    eRef<eBitmap> _arrowShadow;
    eUIArrayArea* _arrayArea; // weak

    // --- Run-time fields ----------------------------------------------------------
    eRef<eMaterial> normal, pressed, selected, shadow;
    ePoint2 shadowOffset;
    float shadowAlpha;
    ePoint2 home;
    ePoint2 extent;
    bool scrolling;
    bool overUp;
    bool overDown;
    ePoint4 upRect;
    ePoint4 downRect;

private:
    void drawUArrow(const ePoint2& left, const ePoint2& right, const ePoint2& size, bool record);
    void drawDArrow(const ePoint2& left, const ePoint2& right, const ePoint2& size, bool record);
    // One look of both arrows (or of the one the flags name).
    void drawLayer(eDrawContext* dc, eMaterial* m, eBitmap* picture, float alpha, const ePoint2& offset, bool up,
                   bool down, bool record);
    ePoint2 corners[4]; // TL, TR, BL, BR of this draw
};

extern unsigned int eUIScroll_ClassID;
