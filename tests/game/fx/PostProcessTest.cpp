// The post-process tuning gadget (fog override, front-specular light) and
// the texture-coordinate generation switch.
#include "engine/app/Application.h"
#include "engine/core/Property.h"
#include "game/fx/TexGenSwitcher.h"
#include "game/fx/TuneFXPostProcess.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Light.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>

namespace
{

struct PostProcessTest : ::testing::Test
{
    // Members are initialised in declaration order, so both previous pointers are read before the
    // new context is created and before a test changes the scene.
    eScene* previousScene = eScene::current();
    eDrawContext* previousDc = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();

    void SetUp() override { eDrawContext::_Current = dc.get(); }
    void TearDown() override
    {
        eDrawContext::_Current = previousDc;
        // Assigned straight to the static, so a previous scene of null is put back too.
        eScene::currentScene = previousScene;
    }
};

// A child that notes the texture-coordinate planes in force while it draws.
struct PlaneProbe : eNode
{
    int draws = 0;
    gfxMtx34 planes = {};
    void innerDraw(eDrawContext*) override
    {
        ++draws;
        // Read back during the child's own draw, so the probe notes the matrix that is in force
        // for the switcher's children.
        gfxGetPostTexMtx(GFX_PTTEXMTX0 + 3, planes);
    }
};

} // namespace

TEST_F(PostProcessTest, FogOverridePacksTheColourWithOpaqueAlpha)
{
    eRef<eScene> scene = new eScene();
    eRef<eTuneFXPostProcess> g = new eTuneFXPostProcess();
    // Set to a value before begin to show that begin leaves it alone, while the checks below cover
    // the values expected after it.
    g->_isBlendFog = true; // kept by begin
    g->begin(nullptr, nullptr);
    EXPECT_FALSE(g->_isFogColorOverridden);
    EXPECT_TRUE(g->_isBlendFog);
    EXPECT_TRUE(g->_useFrontSpecular);
    EXPECT_EQ(g->_specularAngleDegrees, 20.0f);
    EXPECT_EQ(g->_motionBlurStrength, 1.0f);
    EXPECT_EQ(g->light, nullptr); // no "Direct02spec" in the scene

    // The bytes are alpha, red, green, blue from the top: 0.266667 * 255 is 68, or 0x44, then 72
    // is 0x48 and 125 is 0x7D.
    EXPECT_EQ(eTuneFXPostProcess::packColor(g->_fogColorOverride), 0xFF44487Du);
    // 0.5 * 255 is 127.5 and is cut to 127, or 0x7F. Rounding up would give 0x80.
    EXPECT_EQ(eTuneFXPostProcess::packColor(ePoint3(1.0f, 0.5f, 0.0f)), 0xFFFF7F00u);

    g->_isFogColorOverridden = true;
    testing::internal::CaptureStdout();
    g->postEdit();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "postEdit: _isBlendFog=1, _isFogColorOverridden=1, _fogColorOverride=(0.266667, 0.282353, 0.490196)\n");
    // postEdit writes to the current draw context, which SetUp made this fixture's own.
    EXPECT_TRUE(dc->fogColorOverrideEnabled);
    // The same packed colour with its highest byte first, so the stored order is alpha, red,
    // green, blue.
    const unsigned char packed[4] = {0xFF, 0x44, 0x48, 0x7D};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dc->fogColorOverride[i], packed[i]) << i;

    // The seven editable fields, in their order.
    const eTypeInfo& t = eTuneFXPostProcess::_TypeInfo;
    // Stops the test on a wrong count, since the loop below indexes seven properties.
    ASSERT_EQ(t.propertyCount, 7);
    const char* names[] = {"_isFogColorOverridden", "_isBlendFog", "_fogColorOverride", "_specularAngleDegrees",
                           "_useFrontSpecular", "_motionBlurStrength", "_blurrAmount"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.properties[i].name, eString(names[i])) << i;
}

TEST_F(PostProcessTest, FrontSpecularFollowsTheCameraAtItsPitch)
{
    eApplication app;
    eRef<eObserver> camera = new eObserver();
    camera->setDir(ePoint3(0.0f, 1.0f, 0.0f)); // looking level along +y
    app.observer = camera.get();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eTransform* lamp = new eTransform(eString("lamp"), scene.get());
    lamp->setPos(ePoint3(100.0f, 0.0f, 50.0f));
    // begin finds the light by this name. The lamp above it supplies the position, and the target
    // supplies the direction.
    eDirectionalLight* light = new eDirectionalLight(eString("Direct02spec"), lamp);
    eTransform* target = new eTransform(eString("target"), scene.get());
    target->setPos(ePoint3(10.0f, 20.0f, 0.0f));
    light->setTarget(target);

    eRef<eTuneFXPostProcess> g = new eTuneFXPostProcess();
    g->begin(nullptr, nullptr);
    ASSERT_EQ(g->light, light);
    // begin notes where the target stood, so that update can put it back when the front specular
    // is switched off.
    EXPECT_EQ(g->targetRestPosition.y, 20.0f);

    g->update(nullptr);
    // The level view direction (0, 1, 0) raised by 20 degrees is (0, c, s). The target goes 300
    // units back along it from the lamp at (100, 0, 50), to about (100, -281.9, -52.6).
    const float c = std::cos(20.0f * 0.017453292f), s = std::sin(20.0f * 0.017453292f);
    const ePoint3 p = target->getLocalPos();
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);
    EXPECT_NEAR(p.y, -300.0f * c, 1e-3f);
    EXPECT_NEAR(p.z, 50.0f - 300.0f * s, 1e-3f);
    // The light shines from 300 units along the raised view direction.
    const ePoint3 toLight = lamp->getLocalPos() - p;
    EXPECT_NEAR(toLight.length(), 300.0f, 1e-3f);

    // With the switch off, the next update returns the target to its noted place instead of
    // following the camera.
    g->_useFrontSpecular = false;
    g->update(nullptr);
    EXPECT_EQ(target->getLocalPos().x, 10.0f);
    EXPECT_EQ(target->getLocalPos().y, 20.0f);

    // A light without a target is left alone.
    light->setTarget(nullptr);
    // A second begin looks the light up afresh and drops the earlier pointer, although the light
    // is still in the scene.
    g->begin(nullptr, nullptr);
    EXPECT_EQ(g->light, nullptr);
    // The camera reference is declared after the application and so is released first. Clearing
    // the observer here ends the application's use of it before that.
    app.observer = nullptr;
}

TEST_F(PostProcessTest, SwitcherDrawsItsChildrenWithItsPlanes)
{
    eRef<eTexGenSwitcher> sw = new eTexGenSwitcher();
    PlaneProbe* probe = new PlaneProbe();
    probe->setName("probe");
    sw->attachChild(probe, -1);
    // beginFrame is not called on this context, so the state needed for drawing is set by hand.
    // The identity modelview lets the planes be compared directly with the ones passed in.
    dc->modelview.loadIdentity();
    dc->passMask = 0;
    dc->cullState = CULL_INSIDE;

    // Planes never set: zero coordinates (no value that is not a number).
    sw->outerDraw(dc.get());
    // The probe's planes start at zero, so the zero checks below mean something only once it has
    // drawn.
    ASSERT_EQ(probe->draws, 1);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(probe->planes[r][k], 0.0f) << r << k;

    // Set planes project along them: s grows with x, t with y.
    sw->setTexGen(ePoint4(0.0f, 0.0f, 0.0f, 1.0f), ePoint4(1.0f, 0.0f, 0.0f, 0.0f), ePoint4(0.0f, 1.0f, 0.0f, 0.0f));
    sw->outerDraw(dc.get());
    EXPECT_EQ(probe->draws, 2);
    // Row 0 gives s and row 1 gives t, so one unit of x adds 1 to s, and one unit of y adds 1 to t
    // and nothing to s.
    EXPECT_EQ(probe->planes[0][0], 1.0f);
    EXPECT_EQ(probe->planes[1][1], 1.0f);
    EXPECT_EQ(probe->planes[0][1], 0.0f);
}
