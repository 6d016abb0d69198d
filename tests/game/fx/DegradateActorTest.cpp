// Actors switched off by the camera's distance: the threshold, hiding
// against disabling, and a suspended check.
#include "engine/core/Msg.h"
#include "game/fx/DegradateActor.h"

#include "game/fx/GadgetWorld.h"

#include <gtest/gtest.h>

namespace
{

struct Degrade : GadgetWorld
{
    eRef<eDegradateActor> gadget = new eDegradateActor();
    Degrade()
    {
        gadget->begin(actor.get(), nullptr);
        gadget->restart();
    }
    ~Degrade() { gadget->end(actor.get(), nullptr); }
    void cameraAt(float x)
    {
        place(observer(), ePoint3(x, 0.0f, 0.0f));
        step();
    }
};

} // namespace

TEST(DegradateActor, FarActorsAreSwitchedOffAndBackOn)
{
    Degrade w;
    w.actor->setEnable(false);
    w.cameraAt(5000.0f); // exactly "distant" counts as near
    EXPECT_TRUE(w.actor->isEnabled());
    w.cameraAt(5000.5f);
    EXPECT_FALSE(w.actor->isEnabled());
    EXPECT_TRUE(w.actor->isVisible());
    w.cameraAt(-10.0f);
    EXPECT_TRUE(w.actor->isEnabled());

    // "useVisible" hides and shows instead, leaving the node enabled.
    w.gadget->useVisible = true;
    w.cameraAt(9000.0f);
    EXPECT_FALSE(w.actor->isVisible());
    EXPECT_TRUE(w.actor->isEnabled());
    w.cameraAt(100.0f);
    EXPECT_TRUE(w.actor->isVisible());
}

TEST(DegradateActor, SuspendedCheckKeepsTheActorAsItIs)
{
    Degrade w;
    w.cameraAt(8000.0f);
    ASSERT_FALSE(w.actor->isEnabled());
    eRef<eMsg> off = new eMsg(eString("disableDegradation"));
    EXPECT_EQ(w.gadget->vhandler(off.get()), 1);
    w.cameraAt(0.0f);
    EXPECT_FALSE(w.actor->isEnabled());
    eRef<eMsg> on = new eMsg(eString("enableDegradation"));
    EXPECT_EQ(w.gadget->vhandler(on.get()), 1);
    w.cameraAt(0.0f);
    EXPECT_TRUE(w.actor->isEnabled());

    // Made but never restarted, a gadget does not check; after end it is no
    // longer called.
    eRef<eDegradateActor> idle = new eDegradateActor();
    idle->begin(w.actor.get(), nullptr);
    w.cameraAt(8000.0f);
    EXPECT_FALSE(w.actor->isEnabled()); // the first gadget's doing
    w.gadget->end(w.actor.get(), nullptr);
    w.actor->setEnable(true);
    w.cameraAt(8000.0f);
    EXPECT_TRUE(w.actor->isEnabled());
    idle->end(w.actor.get(), nullptr);
    w.gadget->begin(w.actor.get(), nullptr);
}
