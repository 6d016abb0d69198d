// The power arrow: it follows its owner half-way each frame along the
// shorter way, counts the frames it has been shown, freezes when hidden,
// and lives under its own switch of the scene from begin to end.
#include "AimWorld.h"

#include "engine/core/Msg.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/throwers/PowerArrowGadget.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>

namespace
{
struct ArrowWorld : AimWorld
{
    ePowerArrowGadget* gadget = nullptr;
    ArrowWorld() : AimWorld("  gadget ePowerArrowGadget arrow\n")
    {
        if (actor)
            gadget = AimWorld::gadget<ePowerArrowGadget>();
    }
    void face(const eQuat& q, const ePoint3& at = ePoint3(0.0f), float scale = 1.0f)
    {
        actor->localSRP = actor->worldSRP = eSRP(q, at, scale);
        actor->setInitialSRP(actor->localSRP);
    }
};
} // namespace

TEST(PowerArrow, TurnsHalfTheRemainingWayAlongTheShorterWay)
{
    // The owner's quarter turn stored with either sign: the arrow must not
    // swing the long way round when the signs disagree.
    for (const float sign : {1.0f, -1.0f})
    {
        ArrowWorld w;
        ASSERT_TRUE(w.gadget && w.gadget->arrow);
        const eQuat q = turned(ePoint3(0.0f, 0.0f, 1.0f), 90.0f);
        w.face(eQuat(sign * q.x, sign * q.y, sign * q.z, sign * q.w), ePoint3(10.0f, 20.0f, 30.0f), 2.0f);
        EXPECT_EQ(w.send(w.gadget, "showPowerArrow"), 1);
        Actor* arrow = w.gadget->arrow.get();
        w.frames(1);
        EXPECT_NEAR(headingOf(arrow->localSRP.rotation), 45.0f, 0.01f) << sign;
        EXPECT_FLOAT_EQ(arrow->localSRP.position.y, 20.0f);
        EXPECT_FLOAT_EQ(arrow->localSRP.scale, 2.0f);
        w.frames(1);
        EXPECT_NEAR(headingOf(arrow->localSRP.rotation), 67.5f, 0.01f) << sign;
    }
}

TEST(PowerArrow, CountsShownFramesAndFreezesWhenHidden)
{
    ArrowWorld w;
    ASSERT_TRUE(w.gadget && w.gadget->arrow);
    Actor* arrow = w.gadget->arrow.get();
    w.send(w.gadget, "showPowerArrow");
    w.frames(45);
    EXPECT_FLOAT_EQ(w.gadget->timer, 45.0f);

    EXPECT_EQ(w.send(w.gadget, "hidePowerArrow"), 1);
    w.face(eQuat::identityQuat, ePoint3(500.0f, 0.0f, 0.0f));
    w.frames(10);
    EXPECT_FLOAT_EQ(w.gadget->timer, 45.0f);
    EXPECT_TRUE(arrow->isVisible()); // still shown, no longer following
    EXPECT_FLOAT_EQ(arrow->localSRP.position.x, 0.0f);

    w.send(w.gadget, "showPowerArrow");
    EXPECT_FLOAT_EQ(w.gadget->timer, 0.0f);
    w.frames(3);
    EXPECT_FLOAT_EQ(w.gadget->timer, 3.0f);
    EXPECT_FLOAT_EQ(arrow->localSRP.position.x, 500.0f);

    w.gadget->restart();
    EXPECT_FLOAT_EQ(w.gadget->timer, 0.0f);
    EXPECT_FALSE(arrow->isVisible());
}

TEST(PowerArrow, LivesUnderItsSwitchFromBeginToEnd)
{
    ArrowWorld w;
    ASSERT_TRUE(w.gadget && w.gadget->arrow);
    Actor* arrow = w.gadget->arrow.get();
    eNode* holder = findNodeByNameAndType(w.scene.get(), eString("#eMultiTargetThrower_PowerArrowStaticSwitch_arrow"),
                                          &eStaticSwitch::_TypeInfo);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(arrow->getParent(), nullptr);
    EXPECT_EQ(arrow->getParent()->getName(), "UntitledEnvironment");
    EXPECT_EQ(arrow->getParent()->getParent(), holder);
    // Off until shown, also after the level's restart (which the world ran
    // after begin); placed in world space.
    EXPECT_FALSE(arrow->isEnabled());
    EXPECT_EQ(arrow->flags & ePivot::SRP_INHERITANCE, 0u);
    EXPECT_TRUE(w.listensAfterUpdate(w.gadget));

    // A message the arrow does not know goes to the object base.
    EXPECT_EQ(w.send(w.gadget, "noSuchMessage"), -1);

    eRef<Actor> keep = arrow;
    w.actor->end();
    w.begun = false;
    EXPECT_EQ(keep->getParent(), nullptr);
    EXPECT_FALSE(w.gadget->arrow);
    EXPECT_FALSE(w.listensAfterUpdate(w.gadget));
    // Without its arrow the messages do nothing.
    EXPECT_EQ(w.send(w.gadget, "showPowerArrow"), 1);
    w.frames(1);
}


// The thrower reads the arrow's charge: 45 frames between 762 and 2500
// send "powerL" 3369 with the egg.
TEST(PowerArrow, ChargeSetsTheThrowersPower)
{
    AimWorld w("  gadget eEggsFactory eggs\n  prop eggs.meshName = \"?actor chargedEgg { }\"\n"
               "  gadget ePowerArrowGadget arrow\n"
               "  gadget eMultiTargetThrower thr\n  prop thr.linkBoneName = \"hand\"\n"
               "  prop thr.powerArrowGadget = arrow\n  prop thr.autoShow = true\n"
               "  prop thr.waitToThrowTime = 0.0\n  prop thr.autoTargetSearching = false\n",
               false);
    ASSERT_TRUE(w.actor);
    new eTransform(eString("hand"), w.actor);
    w.begin();
    eEggsFactory* eggs = w.gadget<eEggsFactory>();
    ASSERT_TRUE(eggs && eggs->getIthEgg(0));
    static float power;
    power = -1.0f;
    eRef<Gadget> ear = new Gadget();
    eggs->getIthEgg(0)->addListener(ear.get(), [](eObject*, eMsg* m) {
        eGetMessageNumber(m, power);
        return 1;
    }, "powerL", &eFloat::_TypeInfo);

    w.send(w.gadget<ePowerArrowGadget>(), "showPowerArrow");
    w.frames(45);
    w.send(w.gadget<ePowerArrowGadget>(), "hidePowerArrow");
    w.send(w.gadget<eMultiTargetThrower>(), "throw");
    w.frames(1);
    EXPECT_FLOAT_EQ(power, 3369.0f);
}
