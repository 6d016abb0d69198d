// Forests: tree instances met by the sphere and cylinder queries and by the
// vertical probe through the template cylinder, and their archive record.
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/Probes.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/Cloner.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Forest.h"
#include "engine/scene/Transform.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <vector>

namespace {

// A forest whose template is an upright cylinder of radius 1 and height 4,
// with one tree per position (scale 1 unless given).
eRef<eForest> forestAt(const std::vector<ePoint3>& places, float scale = 1.0f)
{
    eRef<eForest> forest = new eForest();
    eTransform* holder = new eTransform(eString("template"), forest);
    eCylNode* shape = new eCylNode();
    shape->radius = 1.0f;
    shape->height = 4.0f;
    shape->setNoCollisionFlags(eNode::COLLIDE_ALL);
    holder->attachChild1(shape);
    forest->setCylNode(shape);
    forest->height = 4.0f;
    for (const ePoint3& p : places)
        forest->addTree(eSRP(eQuat(0, 0, 0, 1), p, scale));
    return forest;
}

// Counts the trees the distance law lets through.
template <class Base>
struct Counting : Base
{
    using Base::Base;
    int isectForestTree(eForest* forest, int tree) override
    {
        visited.push_back(tree);
        return Base::isectForestTree(forest, tree);
    }
    std::vector<int> visited;
};

} // namespace

TEST(Forest, QueriesMeetTreeInstances)
{
    // Trees at x = 0, 10 and 40 (template reach sqrt(1 + 16) ~ 4.12).
    eRef<eForest> forest = forestAt({ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(40, 0, 0)});
    struct Case
    {
        const char* what;
        bool sphere;         // else an upright cylinder, radius 1, height 2
        ePoint3 centre;
        bool contact;
        std::vector<int> visited;
    } cases[] = {
        {"sphere touching the second tree", true, ePoint3(11.9f, 0, 2), true, {1}},
        {"sphere beside it, within the law", true, ePoint3(12.1f, 0, 2), false, {1}},
        {"sphere outside every tree's law", true, ePoint3(25, 0, 2), false, {}},
        {"cylinder touching the first tree", false, ePoint3(1.9f, 0, 1), true, {0}},
        {"cylinder against the far tree", false, ePoint3(38.1f, 0, 1), true, {2}},
        {"cylinder between trees", false, ePoint3(5, 0, 1), false, {0, 1}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> visited;
        bool contact;
        if (c.sphere)
        {
            Counting<eSphereIsectAction> q(1.0f, c.centre);
            q.action(forest);
            visited = q.visited;
            contact = q.contact;
        }
        else
        {
            Counting<eCylinderIsectAction> q(1.0f, 2.0f, c.centre);
            q.action(forest);
            visited = q.visited;
            contact = q.contact;
        }
        EXPECT_EQ(contact, bool(c.contact)) << c.what;
        EXPECT_EQ(visited, c.visited) << c.what;
    }
    // The reach follows the instance's |scale|: a tree scaled by -3 is let
    // through up to 3 x 4.12 + the query's own 1.73 (half its box diagonal).
    eRef<eForest> big = forestAt({ePoint3(0, 0, 0)}, -3.0f);
    Counting<eSphereIsectAction> nearBig(1.0f, ePoint3(13.9f, 0, 0));
    nearBig.action(big);
    EXPECT_EQ(nearBig.visited, std::vector<int>({0}));
    Counting<eSphereIsectAction> pastBig(1.0f, ePoint3(14.3f, 0, 0));
    pastBig.action(big);
    EXPECT_TRUE(pastBig.visited.empty());
}

TEST(Forest, FirstContactEndsTheWalkUnlessVisitAll)
{
    // Three overlapping trees round the query.
    eRef<eForest> forest = forestAt({ePoint3(-1.5f, 0, 0), ePoint3(1.5f, 0, 0), ePoint3(0, 1.5f, 0)});
    Counting<eSphereIsectAction> first(1.0f, ePoint3(0, 0, 2));
    EXPECT_EQ(first.action(forest), eIsectAction::FINISHED);
    EXPECT_EQ(first.visited, std::vector<int>({0}));
    Counting<eSphereIsectAction> all(1.0f, ePoint3(0, 0, 2));
    all.visitAll = 1;
    EXPECT_EQ(all.action(forest), eIsectAction::GO_ON);
    EXPECT_EQ(all.visited, std::vector<int>({0, 1, 2}));
    EXPECT_TRUE(all.contact);
    // Without a template, or with one outside any transform, nothing is met.
    eRef<eForest> bare = new eForest();
    bare->addTree(eSRP(eCtorIDENTITY));
    Counting<eSphereIsectAction> none(1.0f, ePoint3(0, 0, 2));
    none.action(bare);
    EXPECT_TRUE(none.visited.empty());
    eCylNode* loose = new eCylNode();
    loose->radius = 1.0f;
    loose->height = 4.0f;
    bare->attachChild1(loose);
    bare->setCylNode(loose);
    Counting<eSphereIsectAction> untransformed(1.0f, ePoint3(0, 0, 2));
    untransformed.action(bare);
    EXPECT_EQ(untransformed.visited, std::vector<int>({0}));
    EXPECT_FALSE(untransformed.contact);
    // A template taken out of its forest stays alive for it.
    bare->detachChild(loose);
    ASSERT_EQ(bare->getCylNode(), loose);
    EXPECT_EQ(loose->radius, 1.0f);
    bare->isect(untransformed);
    EXPECT_FALSE(untransformed.contact);
}

TEST(Forest, VerticalProbeMeasuresAcrossOnly)
{
    // A tree under the probe and one 20 to the side; the probe spans 1000
    // in z, so a sphere round its box would reach the side tree too.
    eRef<eForest> forest = forestAt({ePoint3(0, 0, 0), ePoint3(20, 0, 0)});
    Counting<eVerticalTrace> t;
    t.setPtFromToRef(ePoint3(0.2f, 0, 10), 500, -500, 0);
    forest->isect(t);
    EXPECT_EQ(t.visited, std::vector<int>({0}));
    EXPECT_EQ(t.floorSurface, 0);
    EXPECT_NEAR(t.floorPoint.z, 4.0f, 1e-4f); // the top of the tree
    // The same box seen by a sphere query reaches both trees.
    struct Box : Counting<eSphereIsectAction>
    {
        eBox3 getBox() override { return eBox3(ePoint3(0.2f, 0, -490), ePoint3(0.2f, 0, 510)); }
    } wide;
    wide.visitAll = 1;
    wide.action(forest);
    EXPECT_EQ(wide.visited, std::vector<int>({0, 1}));
}

// A forest is archived as the group it is: the children come back, the
// trees and the template do not; set again in memory, the loaded forest is
// queried like the original.
TEST(Forest, ArchiveHoldsTheGroupOnly)
{
    eRef<eForest> forest = forestAt({ePoint3(1, 2, 3), ePoint3(-4, 5, 6)}, 2.0f);
    eRef<eForest> back = loadRootAs<eForest>(saveRoot(forest, 177), 139, 177);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numTrees(), 0);
    EXPECT_EQ(back->getCylNode(), nullptr);
    EXPECT_EQ(back->height, 0.0f);
    ASSERT_EQ(back->numChildren(), 1);
    auto* holder = static_cast<eGroup*>(back->getIthChild(0));
    ASSERT_EQ(holder->numChildren(), 1);
    ASSERT_TRUE(holder->getIthChild(0)->instanceOf(&eCylNode::_TypeInfo));
    back->setCylNode(static_cast<eCylNode*>(holder->getIthChild(0)));
    back->height = 4.0f;
    for (int i = 0; i < forest->numTrees(); ++i)
        back->addTree(forest->getTree(i));
    eSphereIsectAction q(1.0f, ePoint3(-4, 7.9f, 8));
    q.action(back);
    EXPECT_TRUE(q.contact);
    // The record is the group's: the same bytes as a group holding the same
    // children, but for the class.
    // A copy is a plain group.
    eCloner cloner;
    eRef<eNode> copy = static_cast<eNode*>(cloner.cloneObject(forest.get()));
    EXPECT_EQ(copy->getType(), &eGroup::_TypeInfo);
    const size_t forestBytes = saveRoot(forest, 177).size();
    eRef<eGroup> plain = new eGroup();
    eRef<eNode> child(forest->getIthChild(0));
    child->detach();
    plain->attachChild1(child);
    EXPECT_EQ(saveRoot(plain, 177).size(), forestBytes);
}
