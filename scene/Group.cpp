/*
 * Keeps the child list and each child's parent pointer in step, and derives the group's draw-pass
 * and collision bits from its children. Attaching and detaching both change the list first, then
 * mark the bound dirty and recompute the two aggregates. Loading fills the list directly and
 * checks the parent links instead, while traversal may detach children as it walks.
 */
#include "scene/Group.h"

#include "core/Archive.h"
#include "core/Cloner.h"
#include "scene/Traverse.h"

#include <cstring>
#include <new>

E_TYPE_IMPL(eGroup, eNode, 0x8111, TYPE_CLASS, &eNode::handler, nullptr, 0)

int eGroup::_InstanceCount = 0;

eGroup::eGroup()
{
    ++_InstanceCount;
}

eGroup::eGroup(const eString& n, eGroup* p) : eNode(n, p)
{
    ++_InstanceCount;
}

eGroup::eGroup(eGroup& source, eCloner& cloner) : eNode(source, cloner)
{
    ++_InstanceCount;
    // Children are cloned in order and attached one by one, which sets their parent and the
    // aggregates. In a constructor the virtual call resolves to eGroup's own attachChild, even for
    // a derived group.
    children.grow(source.children.count);
    for (int i = 0; i < source.children.count; ++i)
        attachChild(static_cast<eNode*>(cloner.cloneObject(source.children[i])), -1);
}

eGroup::~eGroup()
{
    --_InstanceCount;
    // A child referenced elsewhere outlives the group, so its pointer back must not dangle.
    for (eRef<eNode>& c : children)
        if (c)
            c->parent = nullptr;
    children.empty();
}

eObject* eGroup::clone(eCloner& cloner)
{
    return new eGroup(*this, cloner);
}

void eGroup::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    // Children held before the load lose their link here, before the list is replaced.
    if (ar.isLoading())
    {
        for (eRef<eNode>& c : children)
            if (c && c->parent == this)
                c->parent = nullptr;
    }
    ar << children;
    if (!ar.isLoading())
        return;
    // Every child's record names its parent: a child that names another
    // group (or is already a child of one) would sit in two lists, and a
    // null child has no place in a tree.
    for (eRef<eNode>& c : children)
        if (!c || c->parent != this)
            ar.failed();
    if (ar.getVersion() < 147 && (computeChildrenDrawPassSum() & (D1 | D2)))
        flags |= HAS_DRAW_PASS;
}

int eGroup::indexOfChild(eNode* node) const
{
    for (int i = 0; i < children.count; ++i)
        if (children[i].get() == node)
            return i;
    return -1;
}

void eGroup::attachChild(eNode* node, int index)
{
    if (indexOfChild(node) >= 0)
        return;
    // Holds the node alive while its old parent gives up its reference.
    eRef<eNode> keep(node);
    if (node->parent)
        node->detach();
    if (index < 0 || index >= children.count)
    {
        children.add(keep);
    }
    else
    {
        // Counted references move as plain bytes: open a gap at index.
        children.add(eRef<eNode>());
        eRef<eNode>* items = children.items;
        // With 3 children and index 1, the count is now 4 and two entries move up, over the empty
        // one.
        std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index),
                     sizeof(eRef<eNode>) * size_t(children.count - 1 - index));
        // Constructed in place, since assignment would release the reference whose bytes now live
        // at index + 1.
        new (items + index) eRef<eNode>(node);
    }
    node->parent = this;
    keep = nullptr;
    dirtySphBound();
    notifyChildDrawPassChanged();
    notifyChildCollisionChanged();
}

void eGroup::detachChild(eNode* node)
{
    int i = indexOfChild(node);
    if (i < 0)
        return;
    // Cleared first: cutting the entry may destroy the node.
    node->parent = nullptr;
    children.cutByIndex(i);
    dirtySphBound();
    notifyChildDrawPassChanged();
    notifyChildCollisionChanged();
}

unsigned int eGroup::computeChildrenDrawPassSum() const
{
    unsigned int sum = 0;
    for (const eRef<eNode>& c : children)
        sum |= c->flags & DRAW_PASSES;
    return sum;
}

void eGroup::notifyChildDrawPassChanged()
{
    setDrawPassMask(computeChildrenDrawPassSum());
}

unsigned int eGroup::getChildrenCollisionFlags()
{
    // Starts from all ones, so a bit survives only if every child has it: 0x03 and 0x06 give 0x02.
    unsigned int f = 0xFF;
    for (eRef<eNode>& c : children)
        f &= c->noCollisionFlags & 0xFF;
    return f;
}

void eGroup::notifyChildCollisionChanged()
{
    unsigned int low = getChildrenCollisionFlags();
    unsigned int old = noCollisionFlags & 0xFF;
    noCollisionFlags = (unsigned short)((noCollisionFlags & 0xFF00) | low);
    // An unchanged low byte ends the climb, as the parent's AND cannot change either.
    if (parent && low != old)
        parent->notifyChildCollisionChanged();
}

int eGroup::traverse(eTraverseAction& action)
{
    int verdict = eNode::traverse(action);
    if (verdict == eTraverseAction::DETACH)
        return eTraverseAction::DETACH;
    // The skip covers this group's children only; the parent's walk goes on with the next sibling.
    if (verdict == eTraverseAction::SKIP)
        return eTraverseAction::CONTINUE;
    if (verdict != eTraverseAction::CONTINUE)
        return eTraverseAction::STOP;
    for (int i = 0; i < children.count;)
    {
        eNode* child = children[i];
        int r = child->traverse(action);
        if (r == eTraverseAction::DETACH)
            detachChild(child); // the next child now stands at i
        else if (r == eTraverseAction::STOP)
            return eTraverseAction::STOP;
        else
            ++i;
    }
    return eTraverseAction::CONTINUE;
}
