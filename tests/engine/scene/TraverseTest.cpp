// Traversal verdicts, node searches, subtree switches and the upward queries.
#include "engine/core/Msg.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

// root
//   a (group)        : "Door", "door" (transform), "ABc"
//   b (group)        : "door"
//   "" (node)
struct Tree
{
    // The root is declared first because the members below pass it, or a group made from it, as
    // their parent while they are constructed. Only the root is held by an eRef; the rest are
    // plain pointers for comparing. Walking order is the order of declaration: root, a, Door,
    // door, ABc, b, door, "".
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eGroup* a = new eGroup(eString("a"), root);
    eNode* doorA = new eNode(eString("Door"), a);
    eTransform* doorT = new eTransform(eString("door"), a);
    eNode* abc = new eNode(eString("ABc"), a);
    eGroup* b = new eGroup(eString("b"), root);
    eNode* doorB = new eNode(eString("door"), b);
    eNode* unnamed = new eNode(eString(""), root);
};

// Keeps the array's order, so a comparison checks the walking order as well as the matches.
std::vector<std::string> names(const eArray<eNode*>& a)
{
    std::vector<std::string> out;
    for (eNode* n : a)
        out.push_back(n->name.c_str());
    return out;
}

} // namespace

TEST(Traverse, VerdictsSteerTheWalk)
{
    Tree t;
    struct Script : eTraverseAction
    {
        std::vector<std::string> seen;
        int action(eNode* n) override
        {
            seen.push_back(n->name.c_str());
            if (n->name == "a")
                return SKIP;
            // Only b's door gets here, since SKIP on a keeps the walk away from a's own "door".
            // Tree holds just a plain pointer to the detached node, so t.doorB must not be used
            // after this walk.
            if (n->name == "door")
                return DETACH;
            return CONTINUE;
        }
    } s;
    // A walk that runs to its end returns 0, even though a node was skipped and another detached
    // on the way.
    EXPECT_EQ(t.root->traverse(s), 0);
    // a's subtree is skipped; b's door leaves and the walk goes on.
    EXPECT_EQ(s.seen, (std::vector<std::string>{"root", "a", "b", "door", ""}));
    EXPECT_EQ(t.b->numChildren(), 0);
    EXPECT_EQ(t.a->numChildren(), 3);

    struct StopAt : eTraverseAction
    {
        int visits = 0;
        int action(eNode* n) override
        {
            ++visits;
            return n->name == "Door" ? STOP : CONTINUE;
        }
    } stop;
    // STOP ends the whole walk and shows in the result as 2. The visits are root, a and Door, the
    // stopping node included.
    EXPECT_EQ(t.root->traverse(stop), 2);
    EXPECT_EQ(stop.visits, 3);

    // A group that answers DETACH for itself is removed by its parent.
    struct DropA : eTraverseAction
    {
        int action(eNode* n) override { return n->name == "a" ? DETACH : CONTINUE; }
    } drop;
    t.root->traverse(drop);
    EXPECT_EQ(t.root->getChild("a"), nullptr);
}

TEST(Traverse, SearchesByNameTypeAndPrefix)
{
    Tree t;
    EXPECT_EQ(findNode(t.root, eString("root")), t.root.get()); // the root itself
    EXPECT_EQ(findNode(t.root, eString("door")), t.doorT);      // first in walking order
    EXPECT_EQ(findNode(t.root, eString("")), t.unnamed);
    EXPECT_EQ(findNode(t.root, eString("DOOR")), nullptr);     // names are case-sensitive
    EXPECT_EQ(findNode(t.root, &eTransform::_TypeInfo), t.doorT);
    EXPECT_EQ(findNode(t.root, &eGroup::_TypeInfo), t.root.get());
    EXPECT_EQ(t.root->findNode(eString("ABc")), t.abc);

    // Unlike the exact search, the prefix search ignores case: "ab" finds "ABc". A null type here
    // accepts any node.
    EXPECT_EQ(findNodeByNameStartsWith(t.root, eString("ab"), nullptr), t.abc);
    // "Door" also has the prefix and comes earlier, but it is a plain eNode, so the type filter
    // passes over it.
    EXPECT_EQ(findNodeByNameStartsWith(t.root, eString("do"), &eTransform::_TypeInfo), t.doorT);
    // Derived types match: doorT is an eTransform and is found when eNode is asked for.
    EXPECT_EQ(findNodeByNameAndType(t.root, eString("door"), &eNode::_TypeInfo), t.doorT);
    // A null type finds nothing here, whereas collectNodesByNameAndType below takes null as any
    // type.
    EXPECT_EQ(findNodeByNameAndType(t.root, eString("door"), nullptr), nullptr);

    eArray<eNode*> out;
    // Seeded with one node to show that collecting appends and does not clear the array first.
    out.add(t.unnamed);
    collectNodesByNameStartsWith(out, t.root, eString("DO"), nullptr);
    EXPECT_EQ(names(out), (std::vector<std::string>{"", "Door", "door", "door"}));
    // This clears the array; it is not a query.
    out.empty();
    collectNodesByNameAndType(out, t.root, eString("door"), nullptr);
    EXPECT_EQ(names(out), (std::vector<std::string>{"door", "door"}));
    // Adds doorT alone to the two already there, 2 + 1 = 3, as b's door is no transform.
    collectNodesByNameAndType(out, t.root, eString("door"), &eTransform::_TypeInfo);
    EXPECT_EQ(out.count, 3);
    collectNodesByNameAndType(out, t.root, eString("nothing"), nullptr);
    EXPECT_EQ(out.count, 3);
}

TEST(Traverse, SubtreeSwitchesAndMessages)
{
    Tree t;
    hierarchicalSetEnable(t.a, false);
    EXPECT_FALSE(t.a->isEnabled());
    EXPECT_FALSE(t.abc->isEnabled());
    EXPECT_TRUE(t.b->isEnabled());
    eObject sender;
    sender.sendv(t.root, "hierarchicalHide");
    EXPECT_FALSE(t.doorB->isVisible());
    EXPECT_FALSE(t.root->isVisible());
}

TEST(Traverse, UpwardQueries)
{
    Tree t;
    EXPECT_EQ(findParentWithALbox(t.abc), nullptr);
    new eALBox(t.a, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    // The search starts at the node itself and then climbs: abc has no box, so its parent answers,
    // while a answers for itself.
    EXPECT_EQ(findParentWithALbox(t.abc), t.a);
    EXPECT_EQ(findParentWithALbox(t.a), t.a);
    EXPECT_EQ(findParentWithALbox(nullptr), nullptr);

    // world <- pivot (no inheritance) <- child: the walk stops at the pivot.
    eRef<eTransform> world = new eTransform(eString("world"), nullptr);
    world->setPos(ePoint3(100.0f, 0.0f, 0.0f));
    ePivot* pivot = new ePivot(eString("pivot"), world);
    pivot->setPos(ePoint3(0.0f, 10.0f, 0.0f));
    eTransform* child = new eTransform(eString("child"), pivot);
    child->setPos(ePoint3(1.0f, 0.0f, 0.0f));
    pivot->enableSRPInheritance(false);
    // No update() call comes between the setters and this query. With inheritance off, world's 100
    // is left out: x = 0 + 1, y = 10.
    ePoint3 p = computeWorldSRP(child).position;
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
    pivot->enableSRPInheritance(true);
    p = computeWorldSRP(child).position;
    EXPECT_FLOAT_EQ(p.x, 101.0f);

    // A scale above carries the child's offset.
    world->setScl(2.0f);
    // World's scale of 2 applies to everything below it, but not to its own position: x = 100 + 2
    // * (0 + 1) = 102, y = 2 * 10 = 20.
    p = computeWorldSRP(child).position;
    EXPECT_FLOAT_EQ(p.x, 102.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
}

TEST(Traverse, GlobalEnvironmentFallsBackOnTheScene)
{
    eRef<eScene> s = new eScene;
    EXPECT_EQ(findGlobalEnvIfPresentOrGetScene(), s.get());
    // Drops the only reference the test holds; with the scene gone there is nothing to fall back
    // on.
    s = nullptr;
    EXPECT_EQ(findGlobalEnvIfPresentOrGetScene(), nullptr);
}

TEST(Traverse, TraverseMessageCarriesItsAction)
{
    struct Count : eTraverseAction2
    {
        int nodes = 0;
        int action(eNode* n) override
        {
            eTraverseAction2::action(n);
            ++nodes;
            return CONTINUE;
        }
    } c;
    EXPECT_EQ(c.msg.action, &c);
    EXPECT_EQ(c.msg.name, eString("traverse"));
    EXPECT_EQ(c.msg.vhandler(&c.msg), -1);
    Tree t;
    t.root->traverse(c);
    // All eight nodes of Tree, with the root and the unnamed node counted.
    EXPECT_EQ(c.nodes, 8);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eTraverseMsg")->UID, 0x077A4E75u);
}
