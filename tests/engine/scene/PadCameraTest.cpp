// The free pad camera flies its observer from the active pad: here a pad of
// the test's own stands behind the camera's hooks.
#include "engine/scene/PadCamera.h"
#include "support/TestSupport.h"

#include <cmath>
#include <set>

namespace {

struct FakePad
{
    static float lx, ly, rx, ry;
    static std::set<int> held;
    static float getLX() { return lx; }
    static float getLY() { return ly; }
    static float getRX() { return rx; }
    static float getRY() { return ry; }
    static bool isDown(int b) { return held.count(b) != 0; }
};
float FakePad::lx, FakePad::ly, FakePad::rx, FakePad::ry;
std::set<int> FakePad::held;

struct PadCameraFixture : ::testing::Test
{
    void SetUp() override
    {
        saved = eXXXPadCamera::_Hooks;
        eXXXPadCamera::_Hooks.getLX = &FakePad::getLX;
        eXXXPadCamera::_Hooks.getLY = &FakePad::getLY;
        eXXXPadCamera::_Hooks.getRX = &FakePad::getRX;
        eXXXPadCamera::_Hooks.getRY = &FakePad::getRY;
        eXXXPadCamera::_Hooks.isDown = &FakePad::isDown;
        FakePad::lx = FakePad::ly = FakePad::rx = FakePad::ry = 0.0f;
        FakePad::held.clear();
        obs->attachCtrl(cam);
    }
    void TearDown() override { eXXXPadCamera::_Hooks = saved; }
    void run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            cam->eval(obs, 0.5f, 0.0f);
    }

    eXXXPadCamera::Hooks saved;
    eRef<eObserver> obs = new eObserver(eString(), ePoint3(0.0f), 0.0f, 0.0f); // looks along +y
    eRef<eXXXPadCamera> cam = new eXXXPadCamera();
};

TEST_F(PadCameraFixture, SticksMoveAndTurnPerUpdate)
{
    EXPECT_EQ(cam->speed, 5.0f);
    // Inside the dead zone nothing moves.
    FakePad::lx = 0.19f;
    FakePad::ry = -0.15f;
    run(3);
    EXPECT_EQ(obs->localSRP.position.x, 0.0f);
    EXPECT_EQ(obs->pitch, 0.0f);
    // Full stick forward: 5 units along the view a update, whatever the time.
    FakePad::lx = 0.0f;
    FakePad::ly = 1.0f;
    run(2);
    EXPECT_NEAR(obs->localSRP.position.y, 10.0f, 1e-4f);
    // Rise, then the right stick: 4.5 degrees a update, the pitch stopping
    // at -89.
    FakePad::ly = 0.0f;
    FakePad::held = {eXXXPadCamera::BUTTON_RISE};
    run(1);
    EXPECT_NEAR(obs->localSRP.position.z, 5.0f, 1e-4f);
    FakePad::held.clear();
    FakePad::ry = 1.0f;
    run(1);
    EXPECT_NEAR(obs->pitch, -4.5f, 1e-4f);
    run(29);
    EXPECT_EQ(obs->pitch, -89.0f);
    FakePad::ry = 0.0f;
    FakePad::rx = 1.0f;
    run(2);
    EXPECT_NEAR(obs->yaw, 9.0f, 1e-4f);
}

TEST_F(PadCameraFixture, SpeedAndTurnButtons)
{
    FakePad::held = {eXXXPadCamera::BUTTON_FASTER};
    run(10);
    EXPECT_NEAR(cam->speed, 5.0f * std::pow(1.1f, 10.0f), 1e-4f);
    // Both: the increase first, then the decrease of the increased value.
    cam->speed = 10.0f;
    FakePad::held = {eXXXPadCamera::BUTTON_FASTER, eXXXPadCamera::BUTTON_SLOWER};
    run(1);
    EXPECT_NEAR(cam->speed, 9.9f, 1e-5f);
    cam->speed = 4.0f;
    FakePad::held = {eXXXPadCamera::BUTTON_PITCH_UP, eXXXPadCamera::BUTTON_YAW_LEFT};
    run(1);
    EXPECT_NEAR(obs->pitch, 1.0f, 1e-5f);
    EXPECT_NEAR(obs->yaw, -1.0f, 1e-5f);
}

} // namespace
