/*
 * Archives a list of nodes and turns their visible or enabled state into a bit mask, one bit per
 * list position, so the order of the list decides which bit a node gets.
 */
#include "engine/scene/VisMgr.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

void eVisMgr::serialize(eArchive& ar)
{
    ar << useVisible;
    if (ar.isLoading())
        nodes.empty();
    ar << nodes;
    if (nodes.count > MAX_NODES)
        errorf("Too many visibility nodes/groups - %i. (max %i).", nodes.count, int(MAX_NODES));
}

void eVisMgr::empty()
{
    nodes.empty();
    useVisible = false;
}

bool eVisMgr::commitTo(unsigned char* mask)
{
    if (nodes.count > MAX_NODES)
        errorf("Too many visibility nodes/groups - %i. (max %i).", nodes.count, int(MAX_NODES));
    for (int i = 0; i < MAX_NODES / 8; ++i)
        mask[i] = 0;
    const unsigned int bit = useVisible ? eNode::VISIBLE : eNode::ENABLED;
    // A null entry leaves its bit clear; node 10 sets bit 2 of byte 1.
    for (int i = 0; i < nodes.count; ++i)
        if (nodes[i] && (nodes[i]->flags & bit))
            mask[i >> 3] |= (unsigned char)(1u << (i & 7));
    return true;
}
