// Aiming a bone with the left stick: turning speed and limits, the pitch's
// sign, centring, the crosshair shared by every aiming gadget of a scene,
// and the pad gadget it cannot do without.
#include "GadgetWorld.h"

#include "engine/anim/Animate.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/Msg.h"
#include "game/gadgets/look/PadRot.h"
#include "game/input/PadGadget.h"
#include "engine/ui/Ortho2D.h"

#include <gtest/gtest.h>

namespace
{
const char* const kAim = "  gadget ePadGadget pad\n"
                         "  gadget ePadRot aim\n"
                         "  prop aim.boneName = \"head\"\n"
                         "  prop aim.enabled = true\n"
                         "  prop aim.pitchAxis = 2\n"
                         "  prop aim.secondAxis = 0\n"
                         "  prop aim.allowPadManipulation = true\n"
                         "  prop aim.maxYaw = 30.0\n";

int say(Gadget* g, const char* name)
{
    eMsg m{eString(name)};
    return ePadRot::handler(g, &m);
}

// An overlay in the world's scene, where the sight goes.
struct AimWorld : GadgetWorld
{
    explicit AimWorld(const std::string& gadgets = kAim) : GadgetWorld(gadgets, false)
    {
        ortho = new eOrtho2D();
        ortho->setName("OrthoNode");
        scene->attachChild(ortho.get(), -1);
        scene->setAsCurrent();
        begin();
    }
    ePadRot* aim() const { return gadget<ePadRot>(); }
    // Frames of one with the stick held at (x, y).
    void hold(float x, float y, int n)
    {
        eAnimate clock;
        clock.setDelta(1.0f);
        for (int i = 0; i < n; ++i)
        {
            aim()->_padGadget->leftStick = ePoint3(x, y, 0.0f);
            aim()->update(&clock);
        }
    }
    eRef<eOrtho2D> ortho;
};

float yawOf(const eQuat& q)
{
    return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
}
} // namespace

// yawStep is degrees a frame at full stick: 2 frames turn 20 degrees, 40
// with "enableSpeed", and the turn stops at maxYaw. The bone's controller
// gets the turn at once.
TEST(PadRot, StickTurnsWithinLimits)
{
    AimWorld w;
    ePadRot* g = w.aim();
    ASSERT_TRUE(g);
    w.hold(1.0f, 0.0f, 2);
    EXPECT_FLOAT_EQ(g->_yaw, 20.0f);
    EXPECT_NEAR(yawOf(g->getRotCtrl()->extraRot), 20.0f, 0.02f);
    EXPECT_EQ(say(g, "setAnglesToZero"), 1);
    EXPECT_EQ(say(g, "enableSpeed"), 1);
    w.hold(0.5f, 0.0f, 2);
    EXPECT_FLOAT_EQ(g->_yaw, 20.0f);
    w.hold(1.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(g->_yaw, 30.0f) << "stops at maxYaw";
    w.hold(-1.0f, 0.0f, 10);
    EXPECT_FLOAT_EQ(g->_yaw, -45.0f) << "stops at minYaw";
    say(g, "disableSpeed");

    // Up lowers the pitch, down to minPitch.
    w.hold(0.0f, 1.0f, 1);
    EXPECT_FLOAT_EQ(g->_pitch, -10.0f);
    w.hold(0.0f, 1.0f, 1);
    EXPECT_FLOAT_EQ(g->_pitch, -15.0f);

    // Centred on the next update, and the bone turns back.
    say(g, "setAnglesToZero");
    w.hold(0.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(g->_yaw, 0.0f);
    EXPECT_FLOAT_EQ(g->_pitch, 0.0f);
    EXPECT_NEAR(yawOf(g->getRotCtrl()->extraRot), 0.0f, 1e-4f);

    // Without the manipulation switch the stick does nothing.
    g->allowPadManipulation = false;
    w.hold(1.0f, 1.0f, 3);
    EXPECT_FLOAT_EQ(g->_yaw, 0.0f);
}

// Two aiming gadgets share one sight; ending one leaves it on the overlay
// for the other, ending both takes it off. The messages show and hide it and
// a restart hides it.
TEST(PadRot, SharedSight)
{
    AimWorld w(std::string(kAim) + "  gadget ePadRot aim2\n"
                                   "  prop aim2.boneName = \"neck\"\n"
                                   "  prop aim2.enabled = true\n");
    ePadRot* a = w.named<ePadRot>("aim");
    ePadRot* b = w.named<ePadRot>("aim2");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->_sight);
    EXPECT_EQ(a->_sight.get(), b->_sight.get());
    EXPECT_EQ(ePadRot::getSightUsers(), 2);
    eTransform* sight = a->_sight.get();
    eRef<eTransform> keep(sight);
    EXPECT_EQ(sight->getParent(), w.ortho.get());
    ASSERT_TRUE(sight->getChild(eString("celownik")));
    EXPECT_FALSE(sight->isVisible());
    say(b, "showSight");
    EXPECT_TRUE(sight->isVisible());
    w.scene->restart(nullptr);
    EXPECT_FALSE(sight->isVisible());
    say(a, "showSight");

    a->end(w.actor, nullptr);
    EXPECT_EQ(sight->getParent(), w.ortho.get()) << "still used by the second gadget";
    EXPECT_EQ(b->_sight.get(), sight);
    EXPECT_TRUE(sight->isVisible());
    b->end(w.actor, nullptr);
    EXPECT_EQ(sight->getParent(), nullptr);
    EXPECT_EQ(ePadRot::getSightUsers(), 0);
}

TEST(PadRot, NeedsAPadGadget)
{
    GadgetWorld w("  gadget ePadRot aim\n"
                  "  prop aim.boneName = \"head\"\n",
                  false);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_EQ(text.substr(0, text.find('\n')), " ePadGadget is nedeed.");
}
