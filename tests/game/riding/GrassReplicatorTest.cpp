// The grass replicator: stacked copies of every "+trawa" mesh under named
// transforms, grass collision off, and the "@" geometries moved to manual
// draw pass 1 whether or not any grass was copied.
#include "engine/script/support/CompileSupport.h"

#include "game/riding/GrassReplicator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A scene with one scripted actor carrying the gadget, plus a separate transform that holds the
// meshes. Construction only compiles the script; a test adds its meshes first and calls begin()
// afterwards, because the copying happens there and works on the meshes present by then.
struct GrassWorld : ScriptActorWorld
{
    explicit GrassWorld(const char* props = "")
    {
        // The extra script lines land between the gadget and the closing brace, so each needs its
        // own newline at the end.
        compileActor(std::string("actor Grass {\n  gadget eGrassReplicator grass\n") + props + "}\n");
        holder = new eTransform(eString("field"), scene.get());
    }
    eGrassReplicator* grass() const { return gadget<eGrassReplicator>(); }
    eTriMesh* mesh(const char* name, eGroup* parent = nullptr)
    {
        eTriMesh* m = new eTriMesh(eString(name), parent ? parent : holder, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        // Meshes start out colliding, so a later isCollide() of false shows that the replicator
        // switched it off.
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        return m;
    }
    // The names of the parent's children, in order.
    static std::vector<std::string> children(eGroup* g)
    {
        std::vector<std::string> out;
        for (int i = 0; i < g->numChildren(); ++i)
            out.push_back(g->getIthChild(i)->getName().c_str());
        return out;
    }
    eTransform* holder;
};
} // namespace

TEST(GrassReplicator, StacksFiveLayersByDefaultAndMovesAtGeometriesToPassOne)
{
    GrassWorld w;
    ASSERT_NE(w.grass(), nullptr);
    // The capital T shows that the name match ignores case, and the %s%n must reach the layer
    // names as plain text, never as a format.
    eTriMesh* g = w.mesh("+Trawa%s%n");
    eTriMesh* rock = w.mesh("rock");
    eTriMesh* at = w.mesh("flower@1");
    w.begin();
    EXPECT_EQ(w.grass()->numReplicatedLayers, 5);
    EXPECT_FLOAT_EQ(w.grass()->step, 10.0f);

    EXPECT_FALSE(g->isCollide());
    EXPECT_TRUE(rock->isCollide());
    // Layers are appended behind the existing children, lowest first, and the height in the name
    // is padded to six characters with one decimal.
    const std::vector<std::string> expected = {
        "+Trawa%s%n",           "rock",
        "flower@1",             "+Trawa%s%n - layer +  10.0",
        "+Trawa%s%n - layer +  20.0", "+Trawa%s%n - layer +  30.0",
        "+Trawa%s%n - layer +  40.0", "+Trawa%s%n - layer +  50.0"};
    ASSERT_EQ(GrassWorld::children(w.holder), expected);
    for (int k = 1; k <= 5; ++k)
    {
        // Three meshes come first, so layer k is child 2 + k: k = 1 is child 3 at height 10, k = 5
        // is child 7 at height 50.
        eTransform* t = static_cast<eTransform*>(w.holder->getIthChild(2 + k));
        ASSERT_TRUE(t->instanceOf(&eTransform::_TypeInfo));
        EXPECT_FLOAT_EQ(t->localSRP.position.z, 10.0f * float(k));
        EXPECT_FLOAT_EQ(t->localSRP.position.x, 0.0f);
        ASSERT_EQ(t->numChildren(), 1);
        eNode* copy = t->getIthChild(0);
        EXPECT_TRUE(copy->instanceOf(&eTriMesh::_TypeInfo));
        EXPECT_NE(copy, g);
        // The copy keeps the grass name, so it too would match a later search by name.
        EXPECT_EQ(copy->getName(), g->getName());
    }
    EXPECT_TRUE(at->flags & eNode::MANUAL_DRAW_PASS);
    EXPECT_FALSE(rock->flags & eNode::MANUAL_DRAW_PASS);

    // A second begin copies neither the grass nor its copies again.
    w.grass()->begin(w.actor, nullptr);
    // Three meshes and five layers make 8; stacking the original once more would give 13.
    EXPECT_EQ(w.holder->numChildren(), 8);
}

TEST(GrassReplicator, NoLayersStillMovesAtGeometries)
{
    // A negative count acts like zero: no layer is added, yet collision and draw pass still
    // change.
    for (const char* props : {"  prop grass.numReplicatedLayers = 0\n", "  prop grass.numReplicatedLayers = -2\n"})
    {
        GrassWorld w(props);
        eTriMesh* g = w.mesh("+trawa");
        eTriMesh* at = w.mesh("@glass");
        w.begin();
        EXPECT_EQ(w.holder->numChildren(), 2) << props;
        EXPECT_FALSE(g->isCollide());
        EXPECT_TRUE(at->flags & eNode::MANUAL_DRAW_PASS);
    }
}

TEST(GrassReplicator, StepSetsTheLayerHeights)
{
    // Layer k stands at k times the step, so two layers of 2.5 lie at 2.5 and 5.0.
    GrassWorld w("  prop grass.numReplicatedLayers = 2\n  prop grass.step = 2.5\n");
    w.mesh("+trawa");
    w.begin();
    EXPECT_EQ(GrassWorld::children(w.holder),
              (std::vector<std::string>{"+trawa", "+trawa - layer +   2.5", "+trawa - layer +   5.0"}));
}
