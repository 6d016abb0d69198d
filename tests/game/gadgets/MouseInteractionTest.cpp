// Pointing at actors: which actor the pointer picks through the camera,
// the order of the selection events, the marked-actors rule, the accept
// button, disabled steering, a freed selection and the missing pad gadget.
#include "GadgetWorld.h"
#include "engine/collision/MeshFixture.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/InputManager.h"
#include "engine/collision/ALBox.h"
#include "game/gadgets/attach/MouseInteraction.h"
#include "game/input/PadGadget.h"
#include "engine/render/ShaderFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_heard;

// An actor of the world that logs what it is told.
struct Lantern : Actor
{
    int vhandler(eMsg* m) override
    {
        if (m->name == "mouseSelected" || m->name == "mouseDeselected" || m->name == "MouseInteractionPressed")
            g_heard.push_back(std::string(name.c_str()) + ":" + m->name.c_str());
        return Actor::vhandler(m);
    }
};

const char* const kPointer = "  gadget ePadGadget pad\n  gadget eMouseInteraction mouse\n";

// The camera at the origin looks along +y, z up; with the default reach the
// pick segment ends 651 units deep.
struct PickWorld : GadgetWorld
{
    eMouseInteraction* mouse = nullptr;
    ePadGadget* pad = nullptr;

    explicit PickWorld(const std::string& props = "") : GadgetWorld(kPointer + props, false)
    {
        scene->setAsCurrent();
        app->scene = scene.get();
        g_heard.clear();
    }
    ~PickWorld() { eInputManager::pad[eInputManager::getActivePad()].cur.clear(); }

    // A lantern: a 100 x 100 square facing the camera at y, round x;
    // field cell 6 holds mark (no fields at all when cells < 0).
    Lantern* lantern(const char* n, float x, float y, int mark, int cells = 7)
    {
        Lantern* a = new Lantern();
        a->setName(n);
        scene->attachChild(a, -1);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, ePoint3(x, y, 0.0f), 1.0f);
        a->setInitialSRP(a->localSRP); // where the scene's restart puts it
        for (int i = 0; i < cells; ++i)
            a->fields.add(Cell{i == 6 ? mark : 1});
        // Its diagonal passes off the centre, which the tests point at.
        eGeoSet* g = triangles({ePoint3(-50, 0, -40), ePoint3(50, 0, -40), ePoint3(50, 0, 60), ePoint3(-50, 0, -40),
                                ePoint3(50, 0, 60), ePoint3(-50, 0, 60)});
        g->buildAB();
        meshOf(a, g);
        eALBox* box = new eALBox(a, eBox3(ePoint3(-60.0f), ePoint3(60.0f)));
        box->setPos(a->worldSRP.position);
        return a;
    }
    // The pointing actor's own box, round everything, made after the
    // lanterns so that it lists them.
    void start()
    {
        eALBox* box = new eALBox(actor, eBox3(ePoint3(-5000.0f), ePoint3(5000.0f)));
        box->kind = eALBox::KIND_INTERACTIVE;
        begin();
        box->setPos(ePoint3(0.0f));
        mouse = gadget<eMouseInteraction>();
        pad = gadget<ePadGadget>();
    }
    // One sub-step with the pointer at (x, y) of the picture.
    void point(float x, float y, bool a = false)
    {
        pad->cursorPos = ePoint2(x, y);
        eInputManager::pad[eInputManager::getActivePad()].cur.buttons[0] = a ? 1 : 0;
        mouse->update(nullptr);
    }
    // The picture's x of world x at depth y (the window's aspect applies).
    static float screenX(float x, float y)
    {
        const float f = 0.5f / std::tan(75.0f * 3.14159265f / 360.0f);
        return 0.5f + x * f / (y * gleWindowAspect());
    }
};

using Heard = std::vector<std::string>;
} // namespace

// From A to B in one step: A hears it lost the selection before B hears it
// has it. Nothing under the pointer clears it. Only marked actors count, and
// an unmarked one in front hides what lies behind it.
TEST(MouseInteraction, SelectionEvents)
{
    PickWorld w;
    Lantern* a = w.lantern("A", -200.0f, 600.0f, 1);
    Lantern* b = w.lantern("B", 200.0f, 600.0f, 1);
    w.lantern("screen", 0.0f, 300.0f, 0);
    w.lantern("behind", 0.0f, 500.0f, 1);
    w.lantern("short", 300.0f, 500.0f, 1, 6); // no cell 6: not selectable
    w.start();
    ASSERT_NE(w.mouse, nullptr);
    testing::internal::CaptureStderr();
    w.point(PickWorld::screenX(-200.0f, 600.0f), 0.5f);
    EXPECT_EQ(w.mouse->getSelected(), a);
    EXPECT_TRUE(a->isSelected());
    w.point(PickWorld::screenX(200.0f, 600.0f), 0.5f);
    EXPECT_EQ(g_heard, (Heard{"A:mouseSelected", "A:mouseDeselected", "B:mouseSelected"}));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    g_heard.clear();
    w.point(PickWorld::screenX(0.0f, 300.0f), 0.5f); // the unmarked screen
    EXPECT_EQ(w.mouse->getSelected(), nullptr);
    w.point(PickWorld::screenX(300.0f, 500.0f), 0.5f);
    EXPECT_EQ(w.mouse->getSelected(), nullptr);
    w.point(0.5f, 0.05f); // the sky
    EXPECT_EQ(g_heard, (Heard{"B:mouseDeselected"}));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("eMouseInteraction::setSelection: B\n"), std::string::npos) << out;
    EXPECT_NE(out.find("eMouseInteraction::setSelection: <null>\n"), std::string::npos) << out;
}

// Every pick sets the highlight colour: green while picking; red when the
// selection is cleared by a restart.
TEST(MouseInteraction, HighlightColour)
{
    eRef<eShaderFactory> saved = theShaderFactory;
    eWIIShaderFactory* f = new eWIIShaderFactory();
    theShaderFactory = f;
    {
        PickWorld w;
        w.lantern("A", 0.0f, 500.0f, 1);
        w.start();
        testing::internal::CaptureStderr();
        w.point(0.5f, 0.05f);
        EXPECT_EQ(f->selectionColor.x, 0.0f);
        EXPECT_EQ(f->selectionColor.y, 1.0f);
        w.point(0.5f, 0.5f);
        w.mouse->restart();
        EXPECT_EQ(w.mouse->getSelected(), nullptr);
        EXPECT_EQ(f->selectionColor.x, 1.0f);
        EXPECT_EQ(f->selectionColor.y, 0.0f);
        testing::internal::GetCapturedStderr();
    }
    theShaderFactory = saved;
}

// The accept button held over the selection presses it on every sub-step.
TEST(MouseInteraction, HeldButtonPressesEverySubStep)
{
    PickWorld w;
    w.lantern("A", 0.0f, 500.0f, 1);
    w.start();
    testing::internal::CaptureStderr();
    w.point(0.5f, 0.5f, true);
    w.point(0.5f, 0.5f, true);
    w.point(0.5f, 0.5f, false);
    w.point(0.5f, 0.05f, true);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_heard, (Heard{"A:mouseSelected", "A:MouseInteractionPressed", "A:MouseInteractionPressed",
                              "A:mouseDeselected"}));
}

// Steering disabled clears the selection unless the gadget is forced
// active; inactive until the first restart or setActive.
TEST(MouseInteraction, SteeringAndActivity)
{
    for (bool forced : {false, true})
    {
        PickWorld w(forced ? "  prop mouse.forceActive = true\n" : "");
        w.lantern("A", 0.0f, 500.0f, 1);
        w.start();
        testing::internal::CaptureStderr();
        w.point(0.5f, 0.5f);
        ASSERT_NE(w.mouse->getSelected(), nullptr);
        w.pad->steeringDisabled = true;
        w.point(0.5f, 0.5f);
        EXPECT_EQ(w.mouse->getSelected() != nullptr, forced);
        w.pad->steeringDisabled = false;
        w.mouse->setActive(false);
        w.point(0.5f, 0.5f);
        EXPECT_EQ(w.mouse->getSelected(), nullptr);
        testing::internal::GetCapturedStderr();
    }
}

// The selected actor freed: the next step selects nothing and tells it
// nothing.
TEST(MouseInteraction, FreedSelection)
{
    PickWorld w;
    Lantern* a = w.lantern("A", 0.0f, 500.0f, 1);
    w.start();
    testing::internal::CaptureStderr();
    w.point(0.5f, 0.5f);
    ASSERT_EQ(w.mouse->getSelected(), a);
    g_heard.clear();
    a->getALBox()->removeFromAxisList();
    w.scene->detachChild(a);
    EXPECT_EQ(w.mouse->getSelected(), nullptr);
    w.point(0.5f, 0.5f, true);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g_heard.empty());
}

TEST(MouseInteraction, NeedsAPadGadget)
{
    GadgetWorld w("  gadget eMouseInteraction mouse\n", false);
    w.scene->setAsCurrent();
    EXPECT_EQ(FATAL_TEXT(w.begin()).substr(0, 19), "Need ePadGadget...\n");
}

// The segment goes through the picture point in the window's shape: 4:3 and
// 16:9 pick the actor drawn under the pointer.
TEST(MouseInteraction, WindowShape)
{
    for (int width : {640, 854})
    {
        gleSetWindowSize(width, 480);
        PickWorld w;
        Lantern* a = w.lantern("A", -250.0f, 600.0f, 1);
        w.lantern("B", -120.0f, 600.0f, 1);
        w.start();
        testing::internal::CaptureStderr();
        w.point(PickWorld::screenX(-250.0f, 600.0f), 0.5f);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(w.mouse->getSelected(), a) << width;
    }
    gleSetWindowSize(0, 0);
}
