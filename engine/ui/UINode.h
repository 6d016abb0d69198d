// eUINode: the abstract base of every element of a UI screen (images, text
// areas, containers, cross-references to other layouts). Nodes are counted
// objects, not scene-graph nodes: they form trees inside a UI asset and draw
// inside the 2-D overlay group.
//
// A node stores no transform. Position, size budget, scale, opacity and the
// active state are computed on demand by walking the parent chain, so an
// effect or a layout change shows on the very next frame without any
// invalidation. Each of them has a base value, loaded from the layout
// document, and a modifier that effects animate and a restart resets. A node
// places itself in its parent's space (nine-way alignment, pivot, offset);
// parents never position their children.
//
// UI space: x to the right, y downwards, origin at the top-left corner of
// the screen, ORTHO_W x ORTHO_H units, read afresh on every query.
// Rectangles are ePoint4 (left, top, right, bottom).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eDrawContext;
class eUIEffect;
class eINgEnumDesc;

class eUINode : public eRefCounter
{
    E_TYPE(eUINode)
public:
    // Both enumerations share one name table; a value v below 9 stands for
    // column v mod 3 (left, centre, right) and row v div 3 (top, middle,
    // bottom). A pivot of PIVOT_FROM_ALIGNMENT is the alignment's point.
    enum AlignmentType : int
    {
        LEFT_TOP = 0,
        TOP = 1,
        RIGHT_TOP = 2,
        LEFT = 3,
        CENTER = 4,
        RIGHT = 5,
        LEFT_BOTTOM = 6,
        BOTTOM = 7,
        RIGHT_BOTTOM = 8,
        PIVOT_FROM_ALIGNMENT = 9
    };
    typedef int PivotType;

    // How the screen's navigation drives _onSelect and _onPressed: played
    // forward while the condition holds and backward while it does not, or
    // looped while it holds and reset when it does not.
    enum OnSelectEffectProcessingType : int
    {
        PLAY_FORWARD_BACKWARD = 0,
        LOOP_WHILE_ACTIVE = 1
    };

    eUINode();
    ~eUINode() override;

    bool postEdit() override;

    // --- Virtual operations ----------------------------------------------------
    virtual void restart();
    virtual void update(float dt);
    // The size the content needs, in the node's own units.
    virtual ePoint2 getSpaceNeeded() = 0;
    // Background, content and foreground. clip is relative to the parent's
    // top-left corner, in scaled UI units; blend is an outer opacity factor.
    virtual void draw(eDrawContext* dc, const ePoint4& clip, float blend);
    virtual ePoint2 getScale();
    virtual ePoint2 getLeftTop();
    virtual ePoint2 getLeftTopBase();
    virtual float getBlend();
    // The node's own content; clip is relative to the node's top-left corner.
    virtual void drawContent(eDrawContext* dc, const ePoint4& clip, float blend);

    // --- Layout queries ----------------------------------------------------------
    ePoint2 getMaxSpace();
    ePoint2 getScaleBase();
    // The top-left corner relative to the parent's, in the parent's units.
    ePoint2 getLeftTopBaseWithoutParent(bool baseOnly);
    ePoint2 getLeftTopMod();
    ePoint2 getLeftTopModWithoutParent() const { return _leftTopMod; }
    ePoint2 getLeftTopBasePlusMod();
    bool isActive() const;
    eUINode* getParent() const { return _parent; }
    const eString& getName() const { return _name; }

    // --- Base values ---------------------------------------------------------------
    void setLocalPosition(const ePoint2& p) { _leftTop = p; }
    ePoint2 getLocalPosition() const { return _leftTop; }
    // Also reaches the foreground and background, so decorations share the
    // node's budget.
    void setMaxSpace(const ePoint2& s);
    void setScale(const ePoint2& s) { _scale = s; }
    void setRotationDegrees(float d) { _rotationDegrees = d; }
    void setBlend(float b) { _blend = b; }
    void setIgnoreDrawingArea(bool on) { _ignoreDrawingArea = on; }
    void setName(eString name) { _name = name; }
    void setTooltip(eString tag) { _tooltip = tag; }
    eString getTooltip() const { return _tooltip; }
    void setAlignment(int a) { _alignment = a; }
    void setPivot(int p) { _pivot = p; }
    void setStartInvisible(bool on) { _startInvisible = on; }

    // --- Modifiers ---------------------------------------------------------------------
    void setLeftTopMod(const ePoint2& p) { _leftTopMod = p; }
    void setScaleMod(const ePoint2& s) { _scaleMod = s; }
    void setBlendMod(float b) { _blendMod = b; }
    float getBlendMod() const { return _blendMod; }
    void setRotationModDegrees(float d) { _rotationModDegrees = d; }
    float getRotationModDegrees() const { return _rotationModDegrees; }
    ePoint2 getScaleMod() const { return _scaleMod; }

    // --- Structure -------------------------------------------------------------------
    void setParent(eUINode* parent) { _parent = parent; }
    void setBackground(eUINode* n);
    void setForeground(eUINode* n);
    eUINode* getBackground() const { return _background; }
    eUINode* getForeground() const { return _foreground; }
    // Replaces the parent in the opacity chain.
    void setBlendMaster(eUINode* n) { _blendMaster = n; }

    // The intersection, collapsed to zero width or height when empty.
    static ePoint4 areasIntersection(const ePoint4& a, const ePoint4& b);

    // The enumeration descriptors of the reflected properties.
    static const eINgEnumDesc& alignmentTypeDesc();
    static const eINgEnumDesc& pivotTypeDesc();

    // On while the UI drawer's editor switch ("-ied") is on: containers show
    // their extent and pressable nodes their select area. Off by default.
    static bool _EditorSwitch;

    // --- Reflected properties, in table order ---------------------------------------
    eString _name;
    ePoint2 _leftTop;
    ePoint2 _maxSpace;
    ePoint2 _scale;
    float _rotationDegrees;
    int _alignment; // AlignmentType
    int _pivot;     // PivotType
    bool _startInvisible;
    float _blend;
    int _processingType; // OnSelectEffectProcessingType
    eString _pressedAction;
    eString _depressedAction;
    eString _selectAction;
    eString _deselectAction;
    eUIEffect* _onPressed; // weak: effects belong to the asset
    eUIEffect* _onSelect;  // weak
    ePoint2 _selectArea;
    bool _ignoreDrawingArea;
    eString _tooltip;

    // --- Run-time fields ----------------------------------------------------------------
    ePoint2 _leftTopMod;
    ePoint2 _scaleMod;
    float _blendMod;
    float _rotationModDegrees;
    eUINode* _parent; // not owned
    eRef<eUINode> _background;
    eRef<eUINode> _foreground;
    eUINode* _blendMaster; // not owned
    bool _active;
    bool _selected;
    bool _pressed;
    // Set while the screen keeps the node observed but not selectable
    // (eUIRoot::setObservedActive): it is still drawn.
    bool _unselectable = false;

private:
    void drawSelectArea();
};

extern unsigned int eUINode_ClassID;
