/*
 * Implements the structural edits of the scene tree and the walks that run over it. Attaching,
 * detaching or replacing a child ends in the same three steps: the bounding sphere is marked
 * dirty, then the draw-pass and collision bits are refreshed, at once or at the end of a hold.
 * When a scene is current and the group lies inside one, the edit also walks the moved subtree, so
 * that its boxes enter or leave the axis lists and its nodes gain or lose their nearest transform.
 * Update and traversal both allow for a child that leaves the list during the walk. The visibility
 * mask, the switch index and the held group are globals, not state of one group.
 */
#include "engine/scene/Group.h"

#include "engine/core/KeyToggles.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/core/String2.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

E_TYPE_IMPL(eGroup, eNode, 0x8111, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eStaticSwitch, eGroup, 0x88888888, TYPE_CLASS, &eGroup::handler, nullptr, 0)

int eGroup::_InstanceCount = 0;
// One value serves every static switch at once, so whoever sets it for a view must put it back to
// a negative value before the switches act as plain groups again.
int eStaticSwitch::_childIndex = -1;
// With all bits set, only a node whose own visMask is 0 fails the visibility test.
unsigned int theVisMask = 0xFFFFFFFF;

namespace {

// Whether a child sits in the list twice. A level's root holds thousands of
// children, so a long list is checked sorted, not pair by pair.
bool holdsOneChildTwice(const eArray<eRef<eNode>>& list)
{
    const int n = list.count;
    // Up to 16 children take at most 16 * 15 / 2 = 120 pointer comparisons and need no allocation.
    if (n <= 16)
    {
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j)
                if (list[j].get() == list[i].get())
                    return true;
        return false;
    }
    std::vector<const eNode*> sorted(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        sorted[size_t(i)] = list[i].get();
    std::sort(sorted.begin(), sorted.end());
    // Sorting by address brings equal pointers side by side, so comparing neighbours is enough to
    // find a repeat.
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Climbs from the parent, not from the node itself, so a transform is given the one that encloses
// it. Null means that no transform lies above. The result depends on the parent links, which must
// be in place before the call.
eTransform* nearestTransform(eNode* n)
{
    for (eGroup* a = n->parent; a; a = a->parent)
        if (a->instanceOf(&eTransform::_TypeInfo))
            return static_cast<eTransform*>(a);
    return nullptr;
}

// A subtree joins a scene: its boxes enter the axis lists and its nodes
// learn their nearest transform.
struct AttachToScene : eTraverseAction
{
    int action(eNode* node) override
    {
        if (node->alBox)
            node->alBox->attachToAxisList();
        node->parentTransform = nearestTransform(node);
        return CONTINUE;
    }
};

// A subtree leaves a scene.
struct DetachFromScene : eTraverseAction
{
    int action(eNode* node) override
    {
        if (node->alBox)
            node->alBox->removeFromAxisList();
        node->parentTransform = nullptr;
        return CONTINUE;
    }
};

// The name is held by reference and must outlive the traversal. Since a group visits itself before
// its children, the first match is the outermost one along its branch.
struct FindByName : eTraverseAction
{
    const eString& name;
    eNode* found = nullptr;
    explicit FindByName(const eString& n) : name(n) {}
    int action(eNode* node) override
    {
        if (node->name == name)
        {
            found = node;
            return STOP;
        }
        return CONTINUE;
    }
};

// Accepts derived classes too, because the test asks for a specialization of the type and not for
// the same type.
struct FindByType : eTraverseAction
{
    const eTypeInfo* type;
    eNode* found = nullptr;
    explicit FindByType(const eTypeInfo* t) : type(t) {}
    int action(eNode* node) override
    {
        if (node->getType()->isSpecializationOf(type))
        {
            found = node;
            return STOP;
        }
        return CONTINUE;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

eGroup::eGroup()
{
    ++_InstanceCount;
}

eGroup::eGroup(const eString& n, eGroup* p) : eNode(n, p)
{
    ++_InstanceCount;
}

// The clones are attached one by one at the end, which keeps the source's order and sets each
// clone's parent to this group. Inside a constructor the virtual attachChild resolves to the
// version of eGroup, even if the object being built is of a derived class.
eGroup::eGroup(eGroup& source, eCloner& cloner) : eNode(source, cloner)
{
    ++_InstanceCount;
    children.grow(source.children.count);
    for (int i = 0; i < source.children.count; ++i)
        attachChild(static_cast<eNode*>(cloner.cloneObject(source.children[i])), -1);
}

// A child can outlive the group through another counted reference, so the parent links are cleared
// before the references go. Otherwise such a child would keep a pointer to a destroyed group.
eGroup::~eGroup()
{
    --_InstanceCount;
    for (eRef<eNode>& c : children)
        if (c)
            c->parent = nullptr;
    children.empty();
}

eObject* eGroup::clone(eCloner& cloner)
{
    return new eGroup(*this, cloner);
}

// Loading replaces the whole list without calling attachChild, so nothing here sets a child's
// parent: it must already name this group once the children are read. The old children lose their
// parent link first, as they may live on elsewhere.
void eGroup::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    if (!ar.isLoading())
    {
        ar << children;
        return;
    }
    for (eRef<eNode>& c : children)
        if (c && c->parent == this)
            c->parent = nullptr;
    children.empty();
    // The children are read aside and become the group's only once they
    // form a sound list, so that a refused archive leaves no hole in it.
    eArray<eRef<eNode>> loaded;
    ar << loaded;
    // Every child's record names its parent: a child that names another
    // group (or is already a child of one) would sit in two lists, and a
    // null child has no place in a tree.
    for (int i = 0; i < loaded.count; ++i)
    {
        eNode* c = loaded[i];
        if (!c || c->parent != this)
            ar.failed();
    }
    if (holdsOneChildTwice(loaded))
        ar.failed();
    children.swap(loaded);
    // For archives before version 147 the flag is derived from the loaded children: one child with
    // D1 or D2 is enough to set it.
    if (ar.getVersion() < 147 && (computeChildrenDrawPassSum() & (D1 | D2)))
        flags |= HAS_DRAW_PASS;
}

// ---------------------------------------------------------------------------
// Children

int eGroup::indexOfChild(eNode* node) const
{
    for (int i = 0; i < children.count; ++i)
        if (children[i].get() == node)
            return i;
    return -1;
}

// Looks at direct children only, while findNode searches the whole subtree and may return the
// group itself.
eNode* eGroup::getChild(const eString& n) const
{
    for (const eRef<eNode>& c : children)
        if (c->name == n)
            return c;
    return nullptr;
}

eNode* eGroup::findNode(const eString& n)
{
    FindByName a(n);
    traverse(a);
    return a.found;
}

eNode* eGroup::findNode(const eTypeInfo* type)
{
    FindByType a(type);
    traverse(a);
    return a.found;
}

bool eGroup::isInScene() const
{
    for (const eGroup* g = this; g; g = g->parent)
        if (g->instanceOf(&eScene::_TypeInfo))
            return true;
    return false;
}

// The order of steps matters. The early returns come before any change, so a refused node stays
// where it was. The node leaves its old group before it enters this list, and its parent is set
// before the scene pass, because that pass finds the nearest transform by climbing the parent
// links.
void eGroup::attachChild(eNode* node, int index)
{
    // A node with no parent sits in no group's list (every change of a list
    // sets or clears its nodes' parents), so only one that has a parent is
    // looked for here: building a level attaches thousands of fresh nodes to
    // one group, and a scan for each would make that quadratic.
    if (node->parent && indexOfChild(node) >= 0)
        return;
    // A group cannot hold one of its own ancestors.
    for (eGroup* a = this; a; a = a->parent)
        if (a == node)
            return;
    // The old parent's list may hold the last reference to the node; this one keeps it alive
    // between the detach and its entry into the new list.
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
        std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index),
                     sizeof(eRef<eNode>) * size_t(children.count - 1 - index));
        // After the move the slot at index still holds the bytes of the reference now at index +
        // 1. Plain assignment would release that reference, so a new one is constructed over the
        // bytes. Inserting N at 1 into A B C: the list grows to four slots, 4 - 1 - 1 = 2
        // references move to give A B B C, and the construction gives A N B C.
        new (items + index) eRef<eNode>(node);
    }
    node->parent = this;
    if (eScene::current() && isInScene())
    {
        AttachToScene pass;
        node->traverse(pass);
    }
    keep = nullptr;
    dirtySphBound();
    childDrawPassChanged();
    childCollisionChanged();
}

// The scene pass runs while the list still holds the node. Cutting the entry may destroy the node,
// so it is not touched after that, and a caller that wants to keep it needs its own reference.
void eGroup::detachChild(eNode* node)
{
    if (!node)
        return;
    int i = indexOfChild(node);
    if (i < 0)
        return;
    if (eScene::current() && isInScene())
    {
        DetachFromScene pass;
        node->traverse(pass);
    }
    node->parent = nullptr;
    children.cutByIndex(i);
    dirtySphBound();
    childDrawPassChanged();
    childCollisionChanged();
}

void eGroup::replaceChild(int index, eNode* node)
{
    if (!node || index < 0 || index >= children.count || children[index].get() == node)
        return;
    if (node->parent)
    {
        // Not the in-place case: the general form.
        eRef<eNode> keep(node);
        detachChild(children[index]);
        attachChild(node, index);
        return;
    }
    for (eGroup* a = this; a; a = a->parent)
        if (a == node)
            return;
    // Keeps the replaced child alive until the function returns, after the new child is in place
    // and the group's bits are refreshed.
    eRef<eNode> old(children[index]);
    const bool inScene = eScene::current() && isInScene();
    if (inScene)
    {
        DetachFromScene pass;
        old->traverse(pass);
    }
    old->parent = nullptr;
    children[index] = node;
    node->parent = this;
    if (inScene)
    {
        AttachToScene pass;
        node->traverse(pass);
    }
    dirtySphBound();
    childDrawPassChanged();
    childCollisionChanged();
}

namespace {
eGroup* theHeldGroup = nullptr;
bool theHeldPending = false;
} // namespace

// Holds nest like a stack: the constructor saves the outer hold and its pending mark, and the
// destructor puts them back. Only the innermost group is held, so changes to an outer group's
// children take effect at once while an inner hold on another group lasts.
eGroup::HoldChildNotices::HoldChildNotices(eGroup* g) : group(g), previous(theHeldGroup), previousPending(theHeldPending)
{
    theHeldGroup = g;
    theHeldPending = false;
}

eGroup::HoldChildNotices::~HoldChildNotices()
{
    const bool pending = theHeldPending;
    // The outer hold is restored before the notices go out. Refreshing this group can pass a
    // collision change to its parent, and if the outer hold is on that parent, the change must be
    // remembered there.
    theHeldGroup = previous;
    theHeldPending = previousPending;
    if (pending && group)
        group->notifyChildrenChanged();
}

void eGroup::childDrawPassChanged()
{
    if (this == theHeldGroup)
        theHeldPending = true;
    else
        notifyChildDrawPassChanged();
}

void eGroup::childCollisionChanged()
{
    if (this == theHeldGroup)
        theHeldPending = true;
    else
        notifyChildCollisionChanged();
}

unsigned int eGroup::computeChildrenDrawPassSum() const
{
    // Once every pass is in, no further child changes the sum: a long list
    // stops early.
    unsigned int sum = 0;
    for (int i = 0; i < children.count && sum != DRAW_PASSES; ++i)
        sum |= children[i]->flags & DRAW_PASSES;
    return sum;
}

void eGroup::notifyChildDrawPassChanged()
{
    setDrawPassMask(computeChildrenDrawPassSum());
}

// A bit survives only if each child has it: children with 0x03 and 0x06 give 0x02. The loop can
// stop at 0, since a further AND cannot bring a bit back.
unsigned int eGroup::getChildrenCollisionFlags()
{
    unsigned int f = 0xFF;
    for (int i = 0; i < children.count && f != 0; ++i)
        f &= children[i]->noCollisionFlags & 0xFF;
    return f;
}

// The high byte is the group's own and stays as it is. The parent hears of it only when the low
// byte really changed, so a change climbs the tree no further than it has an effect.
void eGroup::notifyChildCollisionChanged()
{
    unsigned int low = getChildrenCollisionFlags();
    unsigned int old = noCollisionFlags & 0xFF;
    noCollisionFlags = (unsigned short)((noCollisionFlags & 0xFF00) | low);
    if (parent && low != old)
        parent->childCollisionChanged();
}

// ---------------------------------------------------------------------------
// The recursive protocol

void eGroup::compile()
{
    for (int i = 0; i < children.count; ++i)
        children[i]->compile();
}

// The key state and the visibility mask are read once, before the loop, so a child that changes
// the mask while it updates does not affect its later siblings in this call. With 'v' toggled on,
// disabled children are updated as well.
void eGroup::updateChildren(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    const unsigned int need = eisKeyToggled('v') ? UPDATABLE : (UPDATABLE | ENABLED);
    const unsigned int sets = theVisMask;
    for (int i = 0; i < children.count; ++i)
    {
        eNode* c = children[i];
        if ((c->flags & need) != need || !(c->visMask & sets))
            continue;
        // A child may leave the tree while it updates (scripts detach
        // nodes); it lives until its update returns.
        eRef<eNode> keep(c);
        c->update(clock, dt, time, parentWorld, parentMoved);
        // If B removes itself from A B C at i = 1, C moves to 1; stepping back to 0 lets the
        // loop's increment reach it. When the last child leaves, i equals the count and the loop
        // simply ends.
        if (i < children.count && children[i].get() != c)
            --i; // it left: the next child now stands at i
    }
}

void eGroup::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    eNode::update(clock, dt, time, parentWorld, parentMoved);
    updateChildren(clock, dt, time, parentWorld, parentMoved);
}

void eGroup::innerDraw(eDrawContext* dc)
{
    eNode::innerDraw(dc);
    // A child must carry every bit of the pass mask, not just one of them.
    const unsigned int required = dc->passMask;
    for (int i = 0; i < children.count; ++i)
    {
        eNode* c = children[i];
        if (!(c->visMask & theVisMask) || (c->flags & required) != required)
            continue;
        // When this group is wholly inside the frustum there is no need to test its children, and
        // a child marked NO_VFC is never tested. Both are drawn with the current cull state
        // unchanged.
        if ((c->flags & NO_VFC) || (dc->cullState & 0xC0) == CULL_INSIDE)
        {
            c->outerDraw(dc);
            continue;
        }
        int cull = c->vfCull(dc);
        if (!(cull & 0xC0))
            continue;
        // The child's own result stands in the context while its subtree is drawn, so that deeper
        // groups can skip tests. It is restored because the next sibling must start from this
        // group's state.
        int saved = dc->cullState;
        dc->cullState = cull;
        c->outerDraw(dc);
        dc->cullState = saved;
    }
}

void eGroup::innerDebugDraw(eDrawContext* dc)
{
    const unsigned int required = dc->passMask;
    for (int i = 0; i < children.count; ++i)
    {
        eNode* c = children[i];
        if (!(c->visMask & theVisMask) || (c->flags & required) != required)
            continue;
        c->outerDebugDraw(dc);
    }
}

// The action sees the group first, and its verdict decides about the children. SKIP leaves them
// out but becomes CONTINUE, so siblings are still visited. DETACH goes back to the caller, because
// the removal is done by the parent's loop and not by the node itself.
int eGroup::traverse(eTraverseAction& action)
{
    int verdict = eNode::traverse(action);
    if (verdict == eTraverseAction::DETACH)
        return eTraverseAction::DETACH;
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

int eGroup::isect(eIsectAction& action)
{
    return action.isectGroup(this);
}

// Children that are dirty are recomputed on the way and their dirty bits cleared. The group's own
// bit is left to whoever called this, just as the lambda does for a child. A radius of -1 stays
// when there are no children or all their spheres are empty.
void eGroup::recomputeSphBound()
{
    sphBound.radius = -1.0f;
    auto fresh = [](eNode* c) -> const eSphere& {
        if (c->flags & SPH_DIRTY)
        {
            c->recomputeSphBound();
            c->flags &= ~unsigned(SPH_DIRTY);
        }
        return c->sphBound;
    };
    // A single child's sphere is taken over exactly, without the detour through a box.
    if (children.count == 1)
    {
        sphBound = fresh(children[0]);
        return;
    }
    if (children.count == 0)
        return;
    // Starts as an empty box, with min above max. Its middle becomes the centre, and the second
    // loop then grows the sphere from radius 0 over the children, whose spheres are fresh by then.
    eBox3 box(ePoint3(1.0f), ePoint3(-1.0f));
    for (eRef<eNode>& c : children)
    {
        const eSphere& s = fresh(c);
        if (!s.isEmpty())
            box.extendBy(s);
    }
    if (box.isEmpty())
        return;
    sphBound.centre = ePoint3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                              (box.min.z + box.max.z) * 0.5f);
    sphBound.radius = 0.0f;
    for (eRef<eNode>& c : children)
        sphBound.extendBy(c->sphBound);
}

void eGroup::commit()
{
    eNode::commit();
    // A child marked NO_COMMIT is passed over together with everything below it.
    for (int i = 0; i < children.count; ++i)
        if (!(children[i]->flags & NO_COMMIT))
            children[i]->commit();
}

void eGroup::restart(eAnimate* clock)
{
    eNode::restart(clock);
    for (int i = 0; i < children.count; ++i)
        children[i]->restart(clock);
}

void eGroup::dump(std::ostream& os, int indent)
{
    eString pad(' ', indent);
    os << pad << "+ Group" << toString() << '\n';
    if (g_node.eNode_IsDumpVisCtrlEnabled)
        eNode::dump(os, indent);
    // With 'J' toggled on, only colliding children are listed; with 'v', disabled ones are listed
    // too. A child left out takes its whole subtree with it.
    const bool collidingOnly = eisKeyToggled('J');
    const bool disabledToo = eisKeyToggled('v');
    for (int i = 0; i < children.count; ++i)
    {
        eNode* c = children[i];
        if (collidingOnly && !c->isCollide())
            continue;
        if (c->isEnabled() || disabledToo)
            c->dump(os, indent + 4);
    }
}

// ---------------------------------------------------------------------------
// Messages

static void declareGroup(eEnumMsg* em)
{
    em->enumMsg("detachChild", &eString2::_TypeInfo);
    em->enumMsg("detachChild", &eNode::_TypeInfo);
    em->enumMsg("findAndDetachChild", &eString2::_TypeInfo);
    const eTypeInfo* cls = &eGroup::_TypeInfo;
    enumMethod<&eGroup::attachChild1>(em, "attachChild1", cls);
    enumMethod<&eGroup::attachChild>(em, "attachChild", cls);
    enumMethod<&eGroup::numChildren>(em, "numChildren", cls);
    enumMethod<&eGroup::getIthChild>(em, "getIthChild", cls);
}

// The "enum" message is answered even without an object, as it describes the class, and then goes
// on to the node's handler. The two detach messages return 1 whether or not a child was found.
int eGroup::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
            declareGroup(static_cast<eEnumMsg*>(msg));
        return eNode::handler(self, msg);
    }
    if (!self)
        return eNode::handler(self, msg);
    eGroup* group = static_cast<eGroup*>(self);
    if (msg->equals("findAndDetachChild"))
    {
        eString name;
        // The search covers the whole subtree, so the node found may hang below another group; it
        // is therefore asked to detach itself from its own parent.
        if (eGetMessageText(msg, name))
            if (eNode* n = group->findNode(name))
                n->detach();
        return 1;
    }
    if (msg->equals("detachChild"))
    {
        eString name;
        eNode* n = nullptr;
        // A message with text names a direct child. Otherwise a reference message may carry the
        // node itself, and its type is checked before the cast.
        if (eGetMessageText(msg, name))
            n = group->getChild(name);
        else if (msg->instanceOf(&eRefMsg::_TypeInfo))
        {
            eRefCounter* v = static_cast<eRefMsg*>(msg)->value;
            if (v && v->instanceOf(&eNode::_TypeInfo))
                n = static_cast<eNode*>(v);
        }
        if (n)
            group->detachChild(n);
        return 1;
    }
    return eNode::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Static switch

void eStaticSwitch::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    // With an index set, neither the node's own update nor the visibility-mask test takes place.
    // An index past the end updates nothing.
    if (_childIndex < 0)
    {
        eGroup::update(clock, dt, time, parentWorld, parentMoved);
        return;
    }
    if (_childIndex >= children.count)
        return;
    eNode* c = children[_childIndex];
    const unsigned int need = eisKeyToggled('v') ? UPDATABLE : (UPDATABLE | ENABLED);
    if ((c->flags & need) == need)
    {
        eRef<eNode> keep(c);
        c->update(clock, dt, time, parentWorld, parentMoved);
    }
}

void eStaticSwitch::innerDraw(eDrawContext* dc)
{
    if (_childIndex < 0)
    {
        eGroup::innerDraw(dc);
        return;
    }
    if (_childIndex >= children.count)
        return;
    // The chosen child needs only the pass bits: it is drawn without the mask and frustum tests
    // that a plain group makes.
    eNode* c = children[_childIndex];
    if ((c->flags & dc->passMask) == dc->passMask)
        c->outerDraw(dc);
}
