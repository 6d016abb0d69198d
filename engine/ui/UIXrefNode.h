// eUIXrefNode: a node that embeds another layout document, so that a panel
// drawn once can be placed in many screens. The referenced asset's top-level
// nodes take this node as their parent: they lay out in its space and
// inherit its position, scale and opacity. Its effects are played through
// that asset, not through the outer document.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UINode.h"

class eUIAsset;

class eUIXrefNode : public eUINode
{
    E_TYPE(eUIXrefNode)
public:
    eUIXrefNode();
    ~eUIXrefNode() override;

    bool postEdit() override;
    // Restarts the asset only: this node's own modifiers keep their values.
    void restart() override;
    void update(float dt) override;
    ePoint2 getSpaceNeeded() override;
    void drawContent(eDrawContext* dc, const ePoint4& clip, float blend) override;

    void setAsset(eUIAsset* asset);
    eUIAsset* getAsset() const;

    eRef<eRefCounter> _asset; // an eUIAsset; null when its file failed to load
};

extern unsigned int eUIXrefNode_ClassID;
