/*
 * Sets one flag across a subtree by walking it with a small action on the stack. Both actions
 * answer CONTINUE, so no branch is skipped, whatever state a node had.
 */
#include "scene/Traverse.h"

#include "scene/Node.h"

namespace {

struct SetEnable : eTraverseAction
{
    bool on;
    explicit SetEnable(bool o) : on(o) {}
    int action(eNode* node) override
    {
        node->setEnable(on);
        return CONTINUE;
    }
};

struct SetVisible : eTraverseAction
{
    bool on;
    explicit SetVisible(bool o) : on(o) {}
    int action(eNode* node) override
    {
        node->setVisible(on);
        return CONTINUE;
    }
};

} // namespace

// The root must not be null.
void hierarchicalSetEnable(eNode* root, bool enable)
{
    SetEnable a(enable);
    root->traverse(a);
}

void hierarchicalSetVisible(eNode* root, bool visible)
{
    SetVisible a(visible);
    root->traverse(a);
}
