// The day-time light control: the time of day from the game's running time,
// the lights' curves taken over and applied, and the grass, tree and fog
// colours published.
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/fx/LightControl.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <string>

namespace
{

// A keyed curve with flat tangents.
eFloatLeafCtrl* curve(std::initializer_list<std::pair<float, float>> keys)
{
    // The tangents are zero, so each key is a local plateau and the curve eases between keys.
    // Halfway between two keys it gives their mean, which the expected values below rely on.
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    for (const auto& k : keys)
        c->addKey(eFloatKey(k.first, k.second, 0.0f, 0.0f));
    return c;
}

template <class L>
L* light(const char* name, eGroup* parent, const ePoint4& ambient, const ePoint4& diffuse, eCtrl<float>* ctrl)
{
    // The parent passed to the constructor places the light in the scene. The pointer returned is
    // for access only, so it must not be used once the scene is gone.
    L* l = new L(eString(name), parent);
    l->ambient = ambient;
    l->diffuse = diffuse;
    // The visibility controller is the light's animated multiplier. Null leaves the light with the
    // constant alpha set on it.
    l->setVisCtrl(ctrl);
    return l;
}

// A float curve that is no keyed one.
struct ConstCurve : eCtrl<float>
{
    // The value is negative on purpose: it would pass the sign check on the master curve, so only
    // the curve's type can make begin fail.
    float getValue(float) override { return -1.0f; }
    using eCtrl<float>::getValue;
};

// Five lights hang directly under the scene, beside the actor and not below it. The gadget knows
// none of them until linkAll has set the names, so a test can also run it without lights.
struct LightControlTest : ::testing::Test
{
    eScene* previousScene = eScene::current();
    // Member initializers run before SetUp, so this keeps the game's time before SetUp sets it to
    // 0.
    float previousTime = theGame.gameTotalTime;
    eRef<eScene> scene = new eScene();
    eRef<Actor> actor = new Actor();
    eRef<eLightControl> g = new eLightControl();
    eAmbientLight* master = nullptr;
    eAmbientLight* ground = nullptr;
    eDirectionalLight* diffuseLight = nullptr;
    eAmbientLight* treeAdd = nullptr;
    eDirectionalLight* treeMul = nullptr;

    void SetUp() override
    {
        scene->setAsCurrent();
        actor->setName(eString("sun"));
        scene->attachChild(actor.get(), -1);
        // Night at 0 and 1000, midday at 500; held outside.
        master = light<eAmbientLight>("master", scene.get(), ePoint4(0.2f, 0.4f, 0.6f, 1.0f), ePoint4(0, 0, 0, 0),
                                      curve({{0.0f, -2.0f}, {500.0f, 1.0f}, {1000.0f, -2.0f}}));
        ground = light<eAmbientLight>("ground", scene.get(), ePoint4(0.1f, 0.1f, 0.1f, 1.0f), ePoint4(0, 0, 0, 0),
                                      curve({{0.0f, 2.0f}}));
        diffuseLight = light<eDirectionalLight>("sunlight", scene.get(), ePoint4(0, 0, 0, 0),
                                                ePoint4(1.0f, 0.8f, 0.6f, 1.0f), curve({{0.0f, 0.0f}, {1000.0f, 1.0f}}));
        treeAdd = light<eAmbientLight>("treeAdd", scene.get(), ePoint4(1.0f, 0.5f, 0.0f, 1.0f), ePoint4(0, 0, 0, 0),
                                       curve({{0.0f, 0.25f}}));
        treeAdd->setAlpha(0.25f); // as its controller left it
        treeMul = light<eDirectionalLight>("treeMul", scene.get(), ePoint4(0, 0, 0, 0),
                                           ePoint4(0.5f, 1.0f, 1.0f, 1.0f), nullptr);
        // This light has no controller, so its multiplier stays at 0.5 for the whole test.
        treeMul->setAlpha(0.5f);
        g->setName("day");
        // One day is 1000 units on the curves and 9000 frames of game time. At 30 frames a second
        // that is 300 seconds, so the curve time is 500 + seconds * 30 * 1000 / 9000.
        g->sourcePeriod = 1000.0f;
        g->targetPeriod = 9000.0f;
        // The lowest byte ends up in component 2 of the published colour, here 0x66 / 255 = 0.4,
        // and red and green are 0.
        g->fogColorNight = 0xFF000066u;
        theGame.gameTotalTime = 0.0f;
    }
    void TearDown() override
    {
        // The flag is static and outlives the gadget. Left set, it would hold later tests at
        // midday.
        eLightControl::_ForceDay = false;
        theGame.gameTotalTime = previousTime;
        eScene::currentScene = previousScene;
    }
    // Must be called before begin, which looks the lights up by these names.
    void linkAll()
    {
        g->masterAmbient.name = "/master";
        g->groundAmbient.name = "/ground";
        g->masterProxyDiffuse.name = "/sunlight";
        g->treesLightAddName = "/treeAdd";
        g->treesLightMulName = "/treeMul";
    }
};

} // namespace

TEST_F(LightControlTest, TheDayFollowsTheGameTime)
{
    // A new game starts at midday; targetPeriod / 30 seconds later one whole
    // day of the curves has passed.
    EXPECT_EQ(g->getDaytimeArg(), 500.0f);
    theGame.gameTotalTime = 300.0f;
    // 300 seconds are 9000 frames, one full day, so 500 + 1000. The result is not wrapped back
    // into 0 to 1000.
    EXPECT_EQ(g->getDaytimeArg(), 1500.0f);
    // "-day": midday whatever the time.
    eRefMsg day("parseOption", new eString2(eString("-day")));
    // The option goes to the type's handler with no object, so it works before any gadget exists.
    // 1 means taken, -1 not recognised.
    EXPECT_EQ(eLightControl::_TypeInfo.handler(nullptr, &day), 1);
    EXPECT_EQ(g->getDaytimeArg(), 500.0f);
    eRefMsg other("parseOption", new eString2(eString("-night")));
    EXPECT_EQ(eLightControl::_TypeInfo.handler(nullptr, &other), -1);
    eLightControl::_ForceDay = false;
    // A day of no length holds midday.
    g->targetPeriod = 0.0f;
    EXPECT_EQ(g->getDaytimeArg(), 500.0f);
}

TEST_F(LightControlTest, LightsAndOutputsFollowTheCurves)
{
    linkAll();
    g->begin(actor.get(), nullptr);
    // The base is the master curve's value at its first key, -2. The fog values below are relative
    // to it.
    EXPECT_EQ(g->masterBaseMultiplier, -2.0f);
    EXPECT_EQ(master->getVisCtrl(), nullptr); // taken over
    EXPECT_EQ(diffuseLight->getVisCtrl(), nullptr);
    EXPECT_NE(treeAdd->getVisCtrl(), nullptr); // the tree lights keep theirs
    // The add light's alpha at begin is kept as the zero point for the tree colour.
    EXPECT_EQ(g->treesLightAddBase, 0.25f);

    g->update(actor->getAnimate());
    EXPECT_EQ(actor->getAnimate()->getOuterTime(), 500.0f);
    EXPECT_EQ(master->ambient.y, 0.4f);
    EXPECT_EQ(ground->ambient.x, 0.2f);
    // Midday is halfway between the keys 0 and 1, so the multiplier is 0.5 and also scales the
    // fourth component.
    EXPECT_EQ(diffuseLight->diffuse.x, 0.5f); // the curve at midday
    EXPECT_EQ(diffuseLight->diffuse.w, 0.5f);
    // Grass is the scaled master ambient plus the scaled ground ambient: 0.2 * 1 + 0.1 * 2 = 0.4
    // for red, or 102 of 255.
    const float grass[3] = {0.2f + 0.2f, 0.4f + 0.2f, 0.6f + 0.2f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_globalLightColors.grassColorAdd3f[i], grass[i]) << i;
        EXPECT_EQ(g_globalLightColors.grassColorAdd3i[i], eFloatToInt(grass[i] * 255.0f)) << i;
    }
    EXPECT_EQ(g_globalLightColors.grassColorAdd3i[0], 102);
    // The master multiplier over its base: 1 / -2 = -0.5 at midday, -2 / -2 = 1 at night.
    EXPECT_EQ(g_globalLightColors.fogColorInterp, -0.5f);
    EXPECT_FLOAT_EQ(g_globalLightColors.fogColorNight[2], 0x66 / 255.0f);
    EXPECT_EQ(g_globalLightColors.fogColorNight[0], 0.0f);
    // The tree lights: the rise of the add light's multiplier, the diffuse
    // colour of the multiply light times its own.
    EXPECT_EQ(g_globalLightColors.treeColorAdd[0], 0.0f);
    treeAdd->setAlpha(0.75f);
    g->update(actor->getAnimate());
    // The rise is 0.75 - 0.25 = 0.5, times the ambient colour (1, 0.5, 0).
    EXPECT_EQ(g_globalLightColors.treeColorAdd[0], 0.5f);
    EXPECT_EQ(g_globalLightColors.treeColorAdd[1], 0.25f);
    EXPECT_EQ(g_globalLightColors.treeColorMul[0], 0.25f);
    EXPECT_EQ(g_globalLightColors.treeColorMul[1], 0.5f);
    // With this key toggled the multiply colour becomes 1, which leaves the trees unchanged.
    // Toggle counts are global, hence the reset afterwards.
    etoggleKey(0x69);
    g->update(actor->getAnimate());
    EXPECT_EQ(g_globalLightColors.treeColorMul[0], 1.0f);
    eresetKeyToggleCount(0x69);

    // At night the fog is all the way to the night's colour.
    theGame.gameTotalTime = 300.0f;
    g->update(actor->getAnimate());
    EXPECT_EQ(g_globalLightColors.fogColorInterp, 1.0f);
    // The curve time is 1500, past the last key, so -2 holds and 0.4 * -2 = -0.8. Negative
    // multipliers are not clamped.
    EXPECT_EQ(master->ambient.y, -0.8f);

    // The day-time source: value and slope of the master curve.
    theGame.gameTotalTime = -75.0f; // a quarter of the curve's day
    EXPECT_EQ(g->getDaytimeArg(), 250.0f);
    // No update has run since the time changed, so the value is worked out on request. The curve
    // gives -0.5 here, and 1 - (-0.5 / -2) = 0.75.
    EXPECT_FLOAT_EQ(g->getDaytimeValue(), 0.75f);
    // Not a slope per curve unit: that would be 1.5 * 3 / 500 = 0.009, and the expected value is
    // 500 times as much.
    EXPECT_FLOAT_EQ(g->getDaytimeDerivative(), 4.5f);
    theGame.gameTotalTime = 300.0f; // past the last key, held
    EXPECT_EQ(g->getDaytimeDerivative(), 0.0f);

    g->end(actor.get(), nullptr);
    // The published colours are global, and end sets them back to 0 so that they do not outlast
    // the gadget.
    EXPECT_EQ(g_globalLightColors.grassColorAdd3f[1], 0.0f);
    EXPECT_EQ(g_globalLightColors.fogColorInterp, 0.0f);
}

TEST_F(LightControlTest, WithoutLightsOnlyTheClockAndTheNightFog)
{
    g->verbose = true;
    // Capturing has to start before begin so that the messages of both begin and update are
    // caught.
    testing::internal::CaptureStderr();
    g->begin(actor.get(), nullptr);
    g->update(actor->getAnimate());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("daymasterAmbientName: <null>"), std::string::npos) << out;
    // Lights that still animate themselves are listed.
    EXPECT_NE(out.find("Following light(s) has animated multipliers: "), std::string::npos) << out;
    EXPECT_NE(out.find("         " + std::string(treeAdd->getFullName().c_str())), std::string::npos) << out;
    EXPECT_EQ(actor->getAnimate()->getOuterTime(), 500.0f);
    EXPECT_EQ(g_globalLightColors.grassColorAdd3f[0], 0.0f);
    // With no master light there is no curve to read, and the value is that of full day.
    EXPECT_EQ(g->getDaytimeValue(), 1.0f);
    EXPECT_FLOAT_EQ(g_globalLightColors.fogColorNight[2], 0x66 / 255.0f);
}

TEST_F(LightControlTest, TheMasterCurveIsCheckedAtBegin)
{
    g->masterAmbient.name = "/master";
    struct Case
    {
        eCtrl<float>* ctrl;
        const char* text;
    } cases[] = {
        {nullptr, "no animated multiplier in masterAmbient"},
        {curve({{0.0f, 0.0f}, {500.0f, 1.0f}}),
         "negative multiplier required at the begining of animation in object masterProxyAmb (got 0.00)."},
        {curve({{0.0f, 0.5f}}),
         "negative multiplier required at the begining of animation in object masterProxyAmb (got 0.50)."},
        {new ConstCurve(), "no eLeafCtrl<eFloatKey> multiplier in masterAmbient (got "},
    };
    for (const Case& c : cases)
    {
        master->setVisCtrl(c.ctrl);
        // A new gadget for each case, so nothing kept from a failed begin reaches the next one.
        eRef<eLightControl> fresh = new eLightControl();
        fresh->masterAmbient.name = "/master";
        const std::string text = FATAL_TEXT(fresh->begin(actor.get(), nullptr));
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}
