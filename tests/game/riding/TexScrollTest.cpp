// The actor-time texture scroll: the controller reports the actor's outer
// clock, one controller is shared by every mesh the gadget installs it on,
// and the install refuses nodes that cannot carry it, in a fixed order.
#include "engine/script/support/CompileSupport.h"
#include "../../support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "game/riding/ActorTimeTexTransform.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <gtest/gtest.h>

namespace
{
const char* const kScroller = "actor Scroller {\n"
                              "  gadget eInstallActorTimeTexTransformCtrl tex\n"
                              "}\n";

struct ScrollWorld : ScriptActorWorld
{
    ScrollWorld()
    {
        if (compileActor(kScroller))
            begin();
    }
    eInstallActorTimeTexTransformCtrl* tex() const { return gadget<eInstallActorTimeTexTransformCtrl>(); }

    // A mesh whose material has `maps` textures, the first one with an
    // animated transform when `animated`; no material when maps < 0.
    eTriMesh* mesh(const char* name, int maps, bool animated)
    {
        eTriMesh* m = new eTriMesh(eString(name), scene.get(), nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
        if (maps < 0)
            return m;
        eMaterial* mat = new eMaterial();
        for (int i = 0; i < maps; ++i)
        {
            eTexture* t = new eTexture();
            if (i == 0 && animated)
                t->setTexTransform(new eTexTransform());
            mat->addMap(t);
        }
        m->setMaterial(mat);
        return m;
    }
    static eTexTransform* xf(eTriMesh* m) { return m->getMaterial()->getMap(0)->getTexTransform(); }
};
} // namespace

TEST(TexScroll, OffsetsFollowTheActorsOuterClockAndStopWhenItPauses)
{
    ScrollWorld w;
    ASSERT_NE(w.tex(), nullptr);
    eTriMesh* a = w.mesh("waterA", 1, true);
    eTriMesh* b = w.mesh("waterB", 2, true);
    w.tex()->installUCtrl(a);
    w.tex()->installVCtrl(b);
    w.tex()->installUCtrl(a); // twice on one slot: still one reference
    EXPECT_EQ(ScrollWorld::xf(a)->uOffset.get(), ScrollWorld::xf(b)->vOffset.get());
    EXPECT_EQ(ScrollWorld::xf(a)->vOffset.get(), nullptr);
    EXPECT_EQ(w.tex()->ctrl->getRefCount(), 3); // the gadget and two slots

    eAnimate* clock = w.actor->getAnimate();
    clock->setOuterTime(0.0f);
    w.step(4, 1.0f);
    const float t4 = clock->getOuterTime();
    EXPECT_GT(t4, 0.0f);
    EXPECT_FLOAT_EQ(ScrollWorld::xf(a)->getUOffset(123.0f), t4); // the asked time is not used
    EXPECT_FLOAT_EQ(ScrollWorld::xf(b)->getVOffset(0.0f), t4);

    clock->pauseOuterAnim();
    w.step(3, 1.0f);
    EXPECT_FLOAT_EQ(ScrollWorld::xf(a)->getUOffset(0.0f), t4);
    clock->resumeOuterAnim();
    w.step(1, 1.0f);
    EXPECT_GT(ScrollWorld::xf(a)->getUOffset(0.0f), t4);
    clock->setOuterTime(0.0f);
    EXPECT_FLOAT_EQ(ScrollWorld::xf(b)->getVOffset(0.0f), 0.0f);
}

TEST(TexScroll, ASecondBeginMakesANewControllerAndOldSlotsKeepTheirs)
{
    ScrollWorld w;
    eTriMesh* a = w.mesh("waterA", 1, true);
    w.tex()->installUCtrl(a);
    eCtrl<float>* first = ScrollWorld::xf(a)->uOffset.get();
    w.tex()->begin(w.actor, nullptr);
    EXPECT_NE(w.tex()->ctrl.get(), first);
    EXPECT_EQ(ScrollWorld::xf(a)->uOffset.get(), first);
    w.tex()->installUCtrl(nullptr); // no node: nothing changes, no error
    EXPECT_EQ(ScrollWorld::xf(a)->uOffset.get(), first);
}

TEST(TexScroll, InstallRefusesNodesInOrder)
{
    ScrollWorld w;
    eTransform* notMesh = new eTransform(eString("xf"), w.scene.get());
    struct Case
    {
        eNode* node;
        const char* text;
    } cases[] = {
        {notMesh, "'$/xf' - need eTriMesh, got eTransform."},
        {w.mesh("bare", -1, false), "No material assigned to eTriMesh '$/bare'."},
        {w.mesh("nomap", 0, false), "No diffuse map in material assigned to eTriMesh '$/nomap'."},
        {w.mesh("still", 1, false), "Need animated UV Transform (eTexTransform) in material assigned to eTriMesh '$/still'."},
    };
    for (const Case& c : cases)
    {
        const std::string text = FATAL_TEXT(w.tex()->installVCtrl(c.node));
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}
