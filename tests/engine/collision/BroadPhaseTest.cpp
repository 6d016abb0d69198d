// The broad phase as a whole: a scripted scene of three interactive boxes
// and a passive one moved by setPos, with its pair bits, collider lists and
// exact "touch" / "untouch" messages; queries over an actor's colliders;
// and the boxes of a scene through the archive writer and back.
#include "engine/collision/ALBox.h"
#include "engine/collision/DebugState.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Msg.h"
#include "engine/scene/Scene.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// A node that writes down the touch messages it receives.
class Listener : public eNode
{
public:
    Listener(const char* name, eGroup* parent) : eNode(eString(name), parent) {}
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("touch") || msg->equals("untouch"))
        {
            eRefCounter* carried = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
            g_log.push_back(getName().c_str() + std::string(" got ") + msg->name.c_str() + " from " +
                            (carried ? static_cast<eNode*>(carried)->getName().c_str() : "?"));
            return 1;
        }
        return eNode::vhandler(msg);
    }
};

eALBox* boxAt(eNode* n, const ePoint3& centre)
{
    return new eALBox(n, eBox3(centre - ePoint3(1.0f), centre + ePoint3(1.0f)));
}

std::set<std::string> names(const eALBox* b)
{
    std::set<std::string> s;
    for (eNode* n : b->colliders)
        s.insert(n->getName().c_str());
    return s;
}

// Touches whatever it visits.
class Toucher : public eIsectAction
{
public:
    eBox3 getBox() override { return eBox3(ePoint3(-100.0f), ePoint3(100.0f)); }
    int processTri(eTriMesh*, int, int, int) override { return 0; }
    int isectNode(eNode* n) override
    {
        visited.push_back(n->getName().c_str());
        if (touches)
            contact = 1;
        notify(n);
        return 0;
    }
    std::vector<std::string> visited;
    bool touches = true;
};

void expectListsConsistent(eScene* s)
{
    for (eAxisList& list : s->collisionMgr.axisLists)
    {
        EXPECT_EQ(FATAL_TEXT(list.dump("check")), "<no fatal error>");
        for (eAABBCoord* c = list.first(); c != &list.high; c = c->next)
            ASSERT_LE(c->value, c->next->value);
    }
}

} // namespace

TEST(BroadPhase, ScriptedScenario)
{
    g_log.clear();
    eRef<eScene> s = new eScene;
    eRef<Listener> a = new Listener("A", s), b = new Listener("B", s), c = new Listener("C", s), p = new Listener("P", s);
    // Far apart first; the three become interactive before they meet.
    eALBox* A = boxAt(a, ePoint3(0, 0, 0));
    eALBox* B = boxAt(b, ePoint3(100, 0, 0));
    eALBox* C = boxAt(c, ePoint3(200, 0, 0));
    eALBox* P = boxAt(p, ePoint3(300, 0, 0));
    A->kind = B->kind = C->kind = eALBox::KIND_INTERACTIVE;
    EXPECT_EQ(P->kind, eALBox::KIND_PASSIVE);

    P->setPos(ePoint3(1, 0, 0));
    EXPECT_EQ(eALBox::getPairStatus(A, P), 0x54u);
    EXPECT_EQ(names(A), (std::set<std::string>{"P"}));
    EXPECT_TRUE(P->colliders.isEmpty()); // passive boxes list nobody

    B->setPos(ePoint3(1.5f, 0.5f, 0));
    EXPECT_EQ(names(A), (std::set<std::string>{"P", "B"}));
    EXPECT_EQ(names(B), (std::set<std::string>{"P", "A"}));

    // A query finds B touching A: the pair of messages goes out once.
    A->touch(b, true);
    A->touch(b, true);
    EXPECT_EQ(eALBox::getPairStatus(A, B), 0x55u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A got touch from B", "B got touch from A"}));

    // C comes in on the far side, touching nothing yet.
    C->setPos(ePoint3(1.8f, 0, 0.5f));
    EXPECT_EQ(names(C), (std::set<std::string>{"P", "A", "B"}));
    EXPECT_EQ(eALBox::getPairStatus(B, C), 0x54u);

    // B leaves on y only: its overlaps end, and only the touching pair is
    // told "untouch".
    g_log.clear();
    B->setPos(ePoint3(1.5f, 50, 0));
    EXPECT_EQ(eALBox::getPairStatus(A, B), 0x44u); // still over A on x and z, not touching
    EXPECT_EQ(names(A), (std::set<std::string>{"P", "C"}));
    EXPECT_TRUE(B->colliders.isEmpty());
    EXPECT_EQ(names(C), (std::set<std::string>{"P", "A"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"B got untouch from A", "A got untouch from B"}));

    // Back again: overlapping, but no longer touching.
    g_log.clear();
    B->setPos(ePoint3(1.5f, 0.5f, 0));
    EXPECT_EQ(eALBox::getPairStatus(A, B), 0x54u);
    EXPECT_TRUE(g_log.empty());

    // Removals end the overlaps and leave consistent lists.
    A->removeFromAxisList();
    EXPECT_TRUE(A->colliders.isEmpty()); // its overlaps ended one by one
    EXPECT_EQ(names(B), (std::set<std::string>{"P", "C"}));
    EXPECT_EQ(names(C), (std::set<std::string>{"P", "B"}));
    P->removeFromAxisList();
    EXPECT_EQ(names(C), (std::set<std::string>{"B"}));
    expectListsConsistent(s);
    A->attachToAxisList();
    for (eAABBEdge& e : A->edges)
        EXPECT_TRUE(e.min.boxId == A->id && e.max.boxId == A->id);
    EXPECT_EQ(names(A), (std::set<std::string>{"B", "C"}));
    expectListsConsistent(s);
}

TEST(BroadPhase, QueriesVisitAnActorsCollidersAndTellItsBox)
{
    g_log.clear();
    eRef<eScene> s = new eScene;
    eRef<Listener> hero = new Listener("hero", s), x = new Listener("x", s), y = new Listener("y", s);
    eALBox* H = boxAt(hero, ePoint3(50, 0, 0));
    H->kind = eALBox::KIND_INTERACTIVE;
    boxAt(x, ePoint3(0, 0, 0));
    boxAt(y, ePoint3(0.5f, 0, 0));
    H->setPos(ePoint3(0.2f, 0, 0));
    ASSERT_EQ(H->colliders.count, 2);

    // Stops at the first contact...
    Toucher first;
    first.setNotifier(hero);
    EXPECT_TRUE(first.iterateColliders(H));
    EXPECT_EQ(first.visited.size(), 1u);
    // ...or visits them all, each told through the hero's box.
    Toucher all;
    all.visitAll = 1;
    all.setNotifier(hero);
    const int calls = g_collisionDebug.iterateColliders;
    EXPECT_TRUE(all.iterateColliders(H));
    EXPECT_EQ(g_collisionDebug.iterateColliders, calls + 1);
    EXPECT_EQ(all.visited.size(), 2u);
    EXPECT_EQ(g_log.size(), 4u); // one touch pair each; the first was already touching
    EXPECT_TRUE(H->isTouching(x->getALBox()) && H->isTouching(y->getALBox()));

    // A query that finds nothing tells "untouch".
    g_log.clear();
    Toucher none;
    none.touches = false;
    none.visitAll = 1;
    none.setNotifier(hero);
    EXPECT_FALSE(none.iterateColliders(H));
    EXPECT_EQ(g_log.size(), 4u);
    EXPECT_FALSE(H->isTouching(x->getALBox()));
}

TEST(BroadPhase, ScenesWithBoxesRoundTrip)
{
    eRef<eScene> s = new eScene;
    std::vector<eRef<eNode>> nodes;
    const ePoint3 at[] = {ePoint3(0, 0, 0), ePoint3(1, 1, 0), ePoint3(5, 0, 1), ePoint3(5.5f, 0.5f, 1.5f),
                          ePoint3(-3, 2, 0), ePoint3(0.5f, 0.5f, 0.5f), ePoint3(9, 9, 9)};
    for (const ePoint3& p : at)
    {
        nodes.push_back(new eNode(eString("n"), s));
        boxAt(nodes.back(), p);
    }
    nodes[3]->getALBox()->touch(nodes[2], true); // a touching pair survives the trip too
    nodes[1]->getALBox()->removeFromAxisList();   // a free id in the middle
    nodes[1]->getALBox()->attachToAxisList();

    auto describe = [](eScene* sc) {
        std::vector<std::string> out;
        for (eAxisList& list : sc->collisionMgr.axisLists)
        {
            std::string line;
            for (eAABBCoord* c = list.first(); c && c != &list.high; c = c->next)
                line += std::to_string(c->boxId) + (c->isMax ? "+" : "-") + std::to_string(c->value) + " ";
            out.push_back(line);
        }
        for (eALBox* b : sc->collisionMgr.boxes)
        {
            std::string t = b ? std::to_string(b->id) + ":" : "null";
            if (b)
                for (unsigned char byte : b->pairStatus)
                    t += std::to_string(byte) + ",";
            out.push_back(t);
        }
        return out;
    };
    const std::vector<std::string> before = describe(s);
    const std::vector<unsigned char> bytes = saveRoot(s, eScene::AR_VERSION_CURRENT);
    nodes.clear();
    s = nullptr;
    eRef<eScene> back = loadRootAs<eScene>(bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT);
    EXPECT_EQ(describe(back), before);
    expectListsConsistent(back);
    EXPECT_EQ(saveRoot(back, eScene::AR_VERSION_CURRENT), bytes);
}

// Bullet boxes join beside the active entry point and take its state: its
// colliders below the bullet kind, its pair bits and its place; the entry
// and the other bullets list them, and a bullet's removal ends all of that.
TEST(BroadPhase, BulletBoxesTakeTheEntryPointsState)
{
    eRef<eScene> s = new eScene;
    eRef<Listener> e = new Listener("E", s), i = new Listener("I", s), p = new Listener("P", s);
    eRef<Listener> b1 = new Listener("b1", s), b2 = new Listener("b2", s);
    eALBox* I = boxAt(i, ePoint3(50, 0, 0));
    I->kind = eALBox::KIND_INTERACTIVE;
    eALBox* P = boxAt(p, ePoint3(0.5f, 0, 0));
    // The manager makes the bullet boxes before the entry boxes, so that an
    // entry's pairs with its bullets live in the entry's table.
    s->collisionMgr.createALBoxBullet(b1, eBox3(ePoint3(400.0f), ePoint3(401.0f)));
    s->collisionMgr.createALBoxBullet(b2, eBox3(ePoint3(400.0f), ePoint3(401.0f)));
    eRef<eALBox> E = new eALBox();
    E->kind = eALBox::KIND_ENTRY;
    E->init(e, eBox3(ePoint3(199.0f), ePoint3(201.0f)));
    E->setPos(ePoint3(0.0f));
    I->setPos(ePoint3(-0.5f, 0, 0));
    EXPECT_EQ(names(E), (std::set<std::string>{"I", "P"}));
    EXPECT_LT(b1->alBox->id, E->id);
    s->collisionMgr.setActiveEntryPoint(E);

    eALBox* B1 = b1->alBox;
    ASSERT_TRUE(B1 && B1->kind == eALBox::KIND_BULLET);
    B1->attachToAxisList();
    EXPECT_EQ(names(B1), (std::set<std::string>{"I", "P"}));
    EXPECT_EQ(names(E), (std::set<std::string>{"I", "P", "b1"}));
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(B1->edges[a].min.value, E->edges[a].min.value) << a;
        EXPECT_EQ(B1->edges[a].max.value, E->edges[a].max.value) << a;
    }
    EXPECT_EQ(eALBox::getPairStatus(B1, P), eALBox::getPairStatus(E, P));
    EXPECT_EQ(eALBox::getPairStatus(B1, E) & eALBox::PAIR_OVERLAP, unsigned(eALBox::PAIR_OVERLAP));
    expectListsConsistent(s);

    // A second bullet meets the first as the entry does.
    eALBox* B2 = b2->alBox;
    B2->attachToAxisList();
    EXPECT_EQ(names(B2), (std::set<std::string>{"I", "P", "b1"}));
    EXPECT_EQ(names(B1), (std::set<std::string>{"I", "P", "b2"}));
    expectListsConsistent(s);

    B2->removeFromAxisList();
    EXPECT_EQ(names(B1), (std::set<std::string>{"I", "P"}));
    EXPECT_EQ(names(E), (std::set<std::string>{"I", "P", "b1"}));
    EXPECT_TRUE(B2->colliders.isEmpty());
    B1->removeFromAxisList();
    EXPECT_EQ(names(E), (std::set<std::string>{"I", "P"}));
    expectListsConsistent(s);
    s->collisionMgr.setActiveEntryPoint(nullptr);
    E->removeFromAxisList();
}
