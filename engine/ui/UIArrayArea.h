// eUIArrayArea: the container of the UI: an ordered list of child nodes
// (cells) that it draws, updates and restarts. It does not lay its cells
// out: each cell positions itself against the area's maximum space. The area
// supplies that space, the parent link, the drawing area and the opacity
// chain. A screen that needs another drawing order installs a callback that
// draws the cells instead.
#pragma once

#include "engine/core/Array.h"
#include "engine/ui/UINode.h"

class eUIArrayArea : public eUINode
{
    E_TYPE(eUIArrayArea)
public:
    // Draws the cells in place of the area. The installer owns it and keeps
    // it alive while installed.
    class ICustomDrawChildren
    {
    public:
        virtual ~ICustomDrawChildren() = default;
        virtual void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip,
                                  float blend) = 0;
    };

    eUIArrayArea();
    ~eUIArrayArea() override;

    bool postEdit() override;
    void restart() override;
    void update(float dt) override;
    ePoint2 getSpaceNeeded() override;
    void drawContent(eDrawContext* dc, const ePoint4& clip, float blend) override;

    // Makes the area the node's parent and appends it.
    void addCell(eUINode* node);
    // As addCell, and sets the node's position and maximum space: a pair with
    // both components in [-2, 2] is a share of the area's maximum space,
    // any other pair UI units. The alignment is accepted and not applied.
    void addFloatingCell(eUINode* node, const ePoint2& leftTop, const ePoint2& maxSpace,
                         eUINode::AlignmentType alignment);
    void empty();
    void setSpaceNeeded(const ePoint2& s) { _spaceNeeded = s; }
    void setCustomDrawChildren(ICustomDrawChildren* cb) { _customDrawChildren = cb; }
    int getNumCells() const { return _nodes.count; }
    eUINode* getCell(int i) const { return _nodes[i]; }

    eArray<eRef<eUINode>> _nodes; // cells in drawing order; null entries skipped
    ICustomDrawChildren* _customDrawChildren;
    ePoint2 _spaceNeeded; // (-1, -1) selects the maximum space
};

extern unsigned int eUIArrayArea_ClassID;
