/*
 * Looks up a layout's nodes and effects by name, treating missing ones as null or as nothing to
 * do, and places nodes in cells by their alignment.
 */
#include "game/career/LayoutNodes.h"

#include "engine/core/String.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UITextArea.h"

eUINode* layoutNode(eUIRoot* screen, const eString& name)
{
    const eArray<eUINode*>& nodes = screen->getNamedNodes();
    for (int i = 0; i < nodes.count; ++i)
        if (nodes[i]->getName() == name)
            return nodes[i];
    return nullptr;
}

eUITextArea* layoutText(eUIRoot* screen, const eString& name)
{
    eUINode* n = layoutNode(screen, name);
    // The type is tested before the cast, so a node of another type gives null.
    return n && n->instanceOf(&eUITextArea::_TypeInfo) ? static_cast<eUITextArea*>(n) : nullptr;
}

void playLayoutEffect(eUIRoot* screen, const eString& effect, bool forward)
{
    if (eUIAsset* root = screen->getRootAsset())
        root->playEffectByName(effect, forward, false);
}

bool isLayoutEffectPlaying(eUIRoot* screen, const eString& effect)
{
    eUIAsset* root = screen->getRootAsset();
    return root && root->isPlayingEffect(effect);
}

eString numberedName(const char* name, int n)
{
    eString s;
    s.printf("%s%d", name, n);
    return s;
}

void addAlignedCell(eUIArrayArea* area, eUINode* node, const ePoint2& pos, const ePoint2& space, int align)
{
    area->addFloatingCell(node, pos, space, eUINode::AlignmentType(align));
    if (!node)
        return;
    node->setAlignment(align);
    // Alignments count along rows of three; values outside 0 to 8 count as 0. Alignment 5 is
    // column 2, row 1, giving sx = 1 and sy = 0.5.
    const int a = align >= 0 && align <= 8 ? align : 0;
    const float sx = float(a % 3) * 0.5f, sy = float(a / 3) * 0.5f;
    const ePoint2 at = node->getLocalPosition(), cell = node->getMaxSpace(), whole = area->getMaxSpace();
    // With sx = 1, a 100-wide cell at 200 in a 400-wide area gets 200 + (100 - 400) = -100,
    // measured from the right edge.
    node->setLocalPosition(ePoint2(at.x + sx * (cell.x - whole.x), at.y + sy * (cell.y - whole.y)));
}
