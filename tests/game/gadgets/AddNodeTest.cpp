// Nodes attached by a script's state: the four kinds, the parents they go
// under, reuse of a scene already there, the errors, and the release at end.
#include "GadgetWorld.h"

#include "FactoryArchives.h"
#include "engine/core/String2.h"
#include "game/gadgets/spawn/AddNode.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string firstLine(const std::string& s)
{
    return s.substr(0, s.find('\n'));
}

std::string addNode(const std::string& props)
{
    return "  gadget eAddNode add\n" + props;
}

// A collidable mesh, as an effects archive would hold it.
eTriMesh* collidingMesh(const char* name)
{
    eTriMesh* m = new eTriMesh();
    m->setName(name);
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    return m;
}

// Disc archives stood in for by the factory's cache.
void addArchives()
{
    theFactory.addExternal(eString("addnode_lantern.ar"), collidingMesh("lantern"), &loadFxObjectProxy);
    theFactory.addExternal(eString("particle/addnode_smoke"), new eTransform(eString("smoke"), nullptr),
                           &loadArchive);
    theFactory.addExternal(eString("addnode_barn.ar"), new eGroup(eString("barn"), nullptr), &loadObjectProxy);
    theFactory.addExternal(eString("addnode_text.ar"), new eString2(), &loadFxObjectProxy);
}
} // namespace

// What each kind attaches, and where.
TEST(AddNode, Kinds)
{
    ForgetArchives forget("addnode_");
    addArchives();
    {
        // A mesh of the effects folder: under a transform of scale 2.5,
        // nothing of it collides.
        GadgetWorld w(addNode("  prop add.type = 2\n  prop add.arName = \"addnode_lantern.ar\"\n"));
        eAddNode* g = w.gadget<eAddNode>();
        ASSERT_TRUE(g->getTarget() && g->getTarget()->instanceOf(&eTransform::_TypeInfo));
        eTransform* t = static_cast<eTransform*>(g->getTarget());
        EXPECT_EQ(t->getParent(), w.actor);
        EXPECT_EQ(t->localSRP.scale, 2.5f);
        ASSERT_EQ(t->numChildren(), 1);
        EXPECT_EQ(t->getIthChild(0)->name, "lantern");
        EXPECT_FALSE(t->isCollide());
        EXPECT_FALSE(t->getIthChild(0)->isCollide());
        // end takes it away and lets it go.
        eRef<eNode> watch(t);
        g->end(w.actor, nullptr);
        EXPECT_EQ(g->getTarget(), nullptr);
        EXPECT_EQ(watch->getParent(), nullptr);
        EXPECT_EQ(watch->getRefCount(), 1);
    }
    {
        // An empty transform under the hero.
        GadgetWorld w(addNode("  prop add.type = 1\n  prop add.arName = \"lamp\"\n  prop add.nodeName = \"$hero\"\n"),
                      false);
        w.makeHero(ePoint3(0.0f));
        w.begin();
        eNode* t = w.gadget<eAddNode>()->getTarget();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, "lamp");
        EXPECT_EQ(t->getParent(), w.hero.get());
    }
    {
        // A particle system, wrapped in its own transform, under a group of
        // the actor.
        GadgetWorld w(addNode("  prop add.arName = \"addnode_smoke\"\n  prop add.createXformForParticle = true\n"
                              "  prop add.nodeName = \"neck\"\n"));
        eNode* t = w.gadget<eAddNode>()->getTarget();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, "prtXFORM");
        EXPECT_EQ(t->getParent(), w.neck);
        ASSERT_EQ(static_cast<eGroup*>(t)->numChildren(), 1);
        EXPECT_EQ(static_cast<eGroup*>(t)->getIthChild(0)->name, "smoke");
    }
}

// A scene whose name and class a child of the parent already has is that
// child; one of another class is added beside it.
TEST(AddNode, SceneReusesTheSameChild)
{
    ForgetArchives forget("addnode_");
    addArchives();
    for (bool sameClass : {true, false})
    {
        GadgetWorld w(addNode("  prop add.type = 3\n  prop add.arName = \"addnode_barn.ar\"\n"), false);
        eGroup* existing = sameClass ? new eGroup(eString("barn"), w.actor) : new eTransform(eString("barn"), w.actor);
        const int before = w.actor->numChildren();
        w.begin();
        eNode* t = w.gadget<eAddNode>()->getTarget();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t == existing, sameClass);
        EXPECT_EQ(w.actor->numChildren(), before + (sameClass ? 0 : 1));
    }
}

// The errors stop at begin with nothing attached.
TEST(AddNode, Errors)
{
    ForgetArchives forget("addnode_");
    addArchives();
    struct Case
    {
        const char* props;
        const char* text;
    } cases[] = {
        {"  prop add.type = 1\n  prop add.nodeName = \"x\"\n", "No eGroup was found: 'x'."},
        {"  prop add.type = 1\n  prop add.nodeName = \"$hero\"\n", "No eGroup was found: '$hero'."},
        {"  prop add.type = 7\n  prop add.arName = \"a\"\n", "arName or type not initialized correctly."},
        {"  prop add.type = 0\n", "arName or type not initialized correctly."},
        {"  prop add.type = 2\n  prop add.arName = \"addnode_text.ar\"\n",
         "there must be a scene node inside 'addnode_text.ar'"},
    };
    for (const Case& c : cases)
    {
        GadgetWorld w(addNode(c.props), false);
        const int before = w.actor->numChildren();
        testing::internal::CaptureStdout();
        const std::string text = FATAL_TEXT(w.begin());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(firstLine(text), c.text) << c.props;
        EXPECT_EQ(w.actor->numChildren(), before) << c.props;
    }
}
