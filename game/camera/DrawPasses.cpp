/*
 * Walks a scene subtree depth first, moving nodes from pass 1 to pass 2 and descending only
 * through groups; a null root or child is skipped.
 */
#include "game/camera/DrawPasses.h"

#include "scene/Group.h"
#include "scene/Node.h"

void convertDrawPass1ToDrawPass2(eNode* root)
{
    if (!root)
        return;
    if (root->flags & eNode::D1)
        root->setDrawPassMask(((root->flags & eNode::DRAW_PASSES) & ~unsigned(eNode::D1)) | eNode::D2);
    if (root->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(root);
        for (int i = 0; i < g->numChildren(); ++i)
            convertDrawPass1ToDrawPass2(g->getIthChild(i));
    }
}
