// Traversal actions: a visitor whose action(eNode*) is called for each node
// of a walk and answers with a verdict that steers it. The walk itself is
// done by the nodes (eNode::traverse visits one node, eGroup::traverse a
// group and then its children), depth first in child order, starting node
// first.
#pragma once

class eNode;

class eTraverseAction
{
public:
    enum Verdict
    {
        CONTINUE = 0, // a group's children are visited next
        SKIP = 1,     // the node's children are not visited
        STOP = 2,     // the whole walk ends
        DETACH = 3    // the parent detaches the node; its next sibling follows
    };

    virtual ~eTraverseAction() = default;
    virtual int action(eNode* node) = 0;
};

// setEnable / setVisible on every node of the subtree, the root included.
void hierarchicalSetEnable(eNode* root, bool enable);
void hierarchicalSetVisible(eNode* root, bool visible);
