/*
 * Checks how lights and environments claim light slots, fill the light objects and ambient
 * registers, hand fog down the tree and come back from an archive. The drawing tests mostly hang a
 * probe node in a small tree; its innerDraw records the shared state while the subtree draws, and
 * the test compares that with what is left afterwards. Slots, registers, light objects and global
 * light colours outlive a single test, so the fixture and the tests put back what they change. The
 * archive tests save a tree to bytes and load it again, whole or cut short.
 */
#include "engine/core/Msg.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LightSlots.h"
#include "engine/render/MaterialState.h"
#include "engine/render/TevRegisters.h"
#include "engine/core/SRP.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
// What the slot state looked like while a leaf drew.
struct SlotSeen
{
    // active counts directional lights only. omni reads 3 while no omni light has a slot and 2
    // while one does.
    int active, omni;
    // Bit i stands for slot i: two directional lights give 0x3, a full table 0xF.
    unsigned mask;
    gfxColor ambient;
};

// A leaf that adds one entry to seen for each time it is drawn, so an empty list means the draw
// never reached it.
struct SlotProbe : eNode
{
    std::vector<SlotSeen> seen;
    explicit SlotProbe(eGroup* parent)
    {
        // Both flags are needed for the node to be drawn; a test that disables the probe finds
        // seen empty.
        flags = VISIBLE | ENABLED;
        attachTo(parent, -1);
    }
    void innerDraw(eDrawContext*) override
    {
        const LightSlotsState& slots = g_lightSlots;
        // The values are copied, because the environment frees its slots before its own draw
        // returns and a test reading g_lightSlots afterwards finds it idle.
        seen.push_back({slots.numActiveA3DLights, slots.omniLightIndex, slots.lightMask, g_tevRegisters.globalAmbAsCXColor});
    }
};

// The light is black but for its red part, so a light object's red tells which light it was filled
// from. The environment keeps the light; the returned pointer is for changing it further.
eDirectionalLight* directional(eEnvironment* env, float red)
{
    auto* l = new eDirectionalLight();
    l->diffuse = ePoint4(red, 0, 0, 1);
    env->addLight(l);
    return l;
}

struct LightFixture : ::testing::Test
{
    eDrawContext dc;
    eRef<eMaterialState> lit = new eMaterialState;

    void SetUp() override
    {
        dc.passMask = 0;
        dc.cullState = CULL_INSIDE;
        dc.currentMaterialState = lit; // lighting on
        // With an identity view, eye space and world space are the same, so light positions can be
        // compared directly with world coordinates.
        dc.modelview.setView(eMatrix4::identityMatrix);
        dc.modelview.loadView();
        // The table is global and keeps what an earlier test's lights wrote.
        for (ePoint4& a : g_tevRegisters.ambLightTable)
            a = ePoint4(0, 0, 0, 0);
    }
    void TearDown() override
    {
        // lit is declared after dc and is therefore destroyed before it, so the context lets go of
        // it here.
        dc.currentMaterialState = nullptr;
        // The global ambient also lives in the shared registers; left at a test's value, it would
        // add to the sums of the next one.
        dc.setGlobalAmbient(ePoint4(0, 0, 0, 0));
    }
    // The idle state that each draw must return to. The skipped counts matter as well: a light
    // that found no slot has to be taken off them when it is removed, or they would still be above
    // 0 here.
    void expectSlotsFree()
    {
        EXPECT_EQ(g_lightSlots.numActiveA3DLights, 0);
        EXPECT_EQ(g_lightSlots.omniLightIndex, 3);
        EXPECT_EQ(g_lightSlots.lightMask, 0);
        EXPECT_EQ(g_skippedLights._SkippedInfiniteLights, 0);
        EXPECT_EQ(g_skippedLights._SkippedOmniLights, 0);
    }
};
} // namespace

TEST_F(LightFixture, SlotTable)
{
    // Four directional lights take slots 0..3; a fifth is skipped and its
    // removal leaves the others' slots alone.
    {
        eRef<eEnvironment> env = new eEnvironment(eString("five"));
        // Reds of 0.1 to 0.5, one step for each light.
        for (int i = 0; i < 5; ++i)
            directional(env, 0.1f * float(i + 1));
        auto* probe = new SlotProbe(env);
        env->innerDraw(&dc);
        ASSERT_EQ(probe->seen.size(), 1u);
        EXPECT_EQ(probe->seen[0].active, 4);
        EXPECT_EQ(probe->seen[0].mask, 0xFu);
        // Freeing a slot leaves its light object as it was, so it can be read after the draw. The
        // fourth light gives 102; the fifth would give 127.
        EXPECT_EQ(gfxGetLightObj(3).color.r, (unsigned char)(0.4f * 255.0f)); // the fourth, not the fifth
        expectSlotsFree();
        EXPECT_EQ(dc.frameCounters[2], 1);
    }
    // Nested environments of two lights each fill slots 0..3; the inner
    // lights are gone once the inner subtree is done.
    {
        eRef<eEnvironment> outer = new eEnvironment(eString("outer"));
        directional(outer, 1);
        directional(outer, 1);
        auto* inner = new eEnvironment(eString("inner"));
        inner->attachTo(outer, -1);
        directional(inner, 1);
        directional(inner, 1);
        auto* innerProbe = new SlotProbe(inner);
        // Added behind inner, so it draws after the inner lights have been removed and sees just
        // the outer two.
        auto* outerProbe = new SlotProbe(outer);
        outer->innerDraw(&dc);
        EXPECT_EQ(innerProbe->seen[0].active, 4);
        EXPECT_EQ(innerProbe->seen[0].mask, 0xFu);
        EXPECT_EQ(outerProbe->seen[0].active, 2);
        EXPECT_EQ(outerProbe->seen[0].mask, 0x3u);
        expectSlotsFree();
    }
    // An omni light takes slot 3 whatever its place in the list; directional
    // lights then have slots 0..2 only.
    {
        eRef<eEnvironment> env = new eEnvironment(eString("omni"));
        // The omni light comes first in the list and gets slot 3; three directional lights then
        // fill slots 0 to 2 and the fourth is skipped.
        env->addLight(new eOmniLight());
        for (int i = 0; i < 4; ++i)
            directional(env, 1);
        auto* probe = new SlotProbe(env);
        env->innerDraw(&dc);
        EXPECT_EQ(probe->seen[0].active, 3);
        // The index falls from 3 to 2 once slot 3 is taken; the mask shows all four slots in use.
        EXPECT_EQ(probe->seen[0].omni, 2);
        EXPECT_EQ(probe->seen[0].mask, 0xFu);
        expectSlotsFree();
    }
    // An omni light after four directional ones finds no slot.
    {
        eRef<eEnvironment> env = new eEnvironment(eString("late omni"));
        for (int i = 0; i < 4; ++i)
            directional(env, 1);
        env->addLight(new eOmniLight());
        auto* probe = new SlotProbe(env);
        env->innerDraw(&dc);
        // The directional lights already hold slots 0 to 3, so the index stays at its idle 3. The
        // skipped omni light must still leave the counts at 0.
        EXPECT_EQ(probe->seen[0].omni, 3);
        expectSlotsFree();
    }
}

TEST_F(LightFixture, DisabledOnlyChildDrawsNothingAndEmptyEnvironmentStillApplies)
{
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    auto* l = directional(env, 1);
    // The ambient colour leaves a trace: apply writes it to the table, where it stays after the
    // light is removed.
    l->ambient = ePoint4(0.5f, 0.5f, 0.5f, 1);
    auto* probe = new SlotProbe(env);
    probe->setEnable(false);
    env->innerDraw(&dc);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_EQ(g_tevRegisters.ambLightTable[0].x, 0.0f); // never applied
    // The environment is passed over as a whole when its one child is disabled, so the counter
    // that reads 1 after a normal draw stays at 0.
    EXPECT_EQ(dc.frameCounters[2], 0);

    probe->detach();
    // With no children at all the lights are applied, unlike with a child that is disabled.
    env->innerDraw(&dc);
    EXPECT_EQ(g_tevRegisters.ambLightTable[0].x, 0.5f);
    expectSlotsFree();
}

TEST_F(LightFixture, TwoAmbientLightsAndTheGlobalAmbientSumIntoTheRegister)
{
    dc.setGlobalAmbient(ePoint4(0.2f, 0.2f, 0.2f, 0));
    eRef<eEnvironment> env = new eEnvironment(eString("amb"));
    for (float v : {0.1f, 0.3f})
    {
        auto* a = new eAmbientLight();
        a->ambient = ePoint4(v, v, v, 1);
        // An alpha of 0 would turn a directional light black.
        a->setAlpha(0); // ambient lights take no multiplier
        env->addLight(a);
    }
    auto* probe = new SlotProbe(env);
    env->innerDraw(&dc);
    // About 153 of 255. The sum is taken as floats and cut to a byte, so the order of the terms
    // can matter; it is the order of the lights, then the global ambient.
    EXPECT_EQ(probe->seen[0].ambient.r, (unsigned char)((0.1f + 0.3f + 0.2f) * 255.0f));
    // Ambient lights add nothing to the diffuse lighting.
    EXPECT_EQ(gfxGetLightObj(0).color.r, 0);
    EXPECT_EQ(gfxGetLightObj(1).color.a, 0);
    // After the draw the register holds the global ambient alone again, 51 of 255.
    EXPECT_EQ(g_tevRegisters.globalAmbAsCXColor.r, (unsigned char)(0.2f * 255.0f));
    expectSlotsFree();
}

TEST_F(LightFixture, ApplyPlacesAndColoursTheLightObject)
{
    eRef<eTransform> parent = new eTransform(eString("parent"), nullptr);
    // The world transform is set by hand, as no update of the tree runs here.
    parent->worldSRP = eSRP(eQuat(0, 0, 0.70710678f, 0.70710678f), ePoint3(1, 2, 3), 2.0f); // 90 degrees about z

    // Directional: the parent's rotation turns the direction; alpha scales both colours.
    auto* d = new eDirectionalLight(eString("sun"), parent);
    d->diffuse = ePoint4(1, 1, 1, 1);
    d->ambient = ePoint4(0.5f, 0.5f, 0.5f, 1);
    d->setAlpha(0.5f);
    // Called directly with a slot number, so no environment and no slot counting take part.
    d->apply(&dc, 0);
    gfxLightObj lo = gfxGetLightObj(0);
    // The translation is 0 and the scale 1, since only the parent's rotation may act on a
    // direction. The light's own direction was not set, and its default is the x axis.
    const ePoint3 turned = eSRP(parent->worldSRP.rotation, ePoint3(0, 0, 0), 1.0f) * ePoint3(1, 0, 0);
    // The sign is left open, so the check holds whichever way the quarter turn goes; the lines
    // below use the computed sign.
    EXPECT_NEAR(std::fabs(turned.y), 1.0f, 1e-5f); // a quarter turn: x goes to the y axis
    // A directional light is stored as a point 1e9 units away along its direction. The tolerance
    // is one part in a million, as floats of this size are many units apart.
    EXPECT_NEAR(lo.pos[0], 1e9f * turned.x, 1e3f);
    EXPECT_NEAR(lo.pos[1], 1e9f * turned.y, 1e3f);
    // 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ(lo.color.r, 127);
    // Ambient 0.5 times alpha 0.5.
    EXPECT_FLOAT_EQ(g_tevRegisters.ambLightTable[0].x, 0.25f);

    d->setAlpha(0);
    // A light with alpha 0 is still applied: it writes black over the colours of the call before
    // instead of leaving them.
    d->apply(&dc, 0);
    EXPECT_EQ(gfxGetLightObj(0).color.r, 0);
    EXPECT_EQ(g_tevRegisters.ambLightTable[0].x, 0.0f);

    // A target at the parent's own place gives no direction at all.
    d->setAlpha(1);
    // The light and its target coincide, so the vector between them has no length; the position
    // must come out as 0, not as the result of a division by zero.
    d->setTarget(parent);
    d->apply(&dc, 0);
    lo = gfxGetLightObj(0);
    EXPECT_EQ(lo.pos[0], 0.0f);
    EXPECT_EQ(lo.pos[1], 0.0f);
    EXPECT_EQ(lo.pos[2], 0.0f);
    // Without a target the light's own direction counts again, which the next case needs.
    d->setTarget(nullptr);

    // Eye space: the direction is used as it stands.
    d->setEyeSpaceMode(true);
    d->direction = ePoint3(0, 0, 1);
    d->apply(&dc, 0);
    EXPECT_NEAR(gfxGetLightObj(0).pos[2], 1e9f, 1e3f);

    // Omni: the parent's scale reaches the position, the light's alpha does
    // not dim it, and the attenuation is passed on.
    auto* o = new eOmniLight(eString("lamp"), parent);
    o->diffuse = ePoint4(1, 0.5f, 0, 1);
    o->setPosition(ePoint3(1, 0, 0));
    o->attenuation[1] = 0.25f;
    o->setAlpha(0);
    o->apply(&dc, 3);
    lo = gfxGetLightObj(3);
    // Scaled by 2 and turned, (1, 0, 0) becomes (0, 2, 0) or (0, -2, 0); moved by (1, 2, 3) it
    // lands at y = 4 or y = 0, both 2 away from the parent's y.
    const ePoint3 placed = parent->worldSRP * ePoint3(1, 0, 0); // 2 units from the parent
    EXPECT_NEAR(std::fabs(placed.y - 2.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(lo.pos[0], placed.x, 1e-5f);
    EXPECT_NEAR(lo.pos[1], placed.y, 1e-5f);
    EXPECT_NEAR(lo.pos[2], placed.z, 1e-5f);
    // Full red in spite of the alpha of 0 set above.
    EXPECT_EQ(lo.color.r, 255);
    EXPECT_EQ(lo.color.g, 127);
    EXPECT_EQ(lo.k[1], 0.25f);
    // Colours past 1 are clamped.
    o->diffuse = ePoint4(2, -1, 1, 1);
    o->apply(&dc, 3);
    EXPECT_EQ(gfxGetLightObj(3).color.r, 255);
    // Negative colours are clamped too, so -1 gives 0.
    EXPECT_EQ(gfxGetLightObj(3).color.g, 0);
}

TEST(LightArchive, LightsEnvironmentsAndFogRoundTrip)
{
    installThrowingFatalHandler();
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    auto* env = new eEnvironment(eString("lit"));
    env->attachTo(root, -1);
    // The lights are children of root and are listed by the environment as well, so the archive
    // has to lead both places back to the same kind of object.
    auto* d = new eDirectionalLight(eString("sun"), root);
    d->direction = ePoint3(0, 0, -1);
    d->specular = ePoint4(0.1f, 0.2f, 0.3f, 0.4f);
    auto* o = new eOmniLight(eString("lamp"), root);
    o->attenuation[2] = 0.5f;
    o->setPosition(ePoint3(4, 5, 6));
    auto* a = new eAmbientLight(eString("sky"), root);
    a->ambient = ePoint4(0.3f, 0.3f, 0.3f, 1);
    for (eLight* l : {(eLight*)d, (eLight*)o, (eLight*)a})
        env->addLight(l);
    eRef<eMsg> m = new eFloatMsg(eString("setEmissiveColor"), 0.5f);
    env->vhandler(m);
    auto* fog = new eFogEnv();
    // Out of range on purpose: a density comes back limited to 0 to 1, so 1.7 is read as 1 and the
    // -0.2 below as 0.
    fog->density = 1.7f;
    env->setFog(fog);
    env->setHasFog(true);

    // An environment without the has-fog flag does not keep its fog.
    auto* plain = new eEnvironment(eString("plain"));
    plain->attachTo(root, -1);
    auto* negative = new eFogEnv();
    negative->density = -0.2f;
    plain->setFog(negative);

    auto* low = new eEnvironment(eString("low"));
    low->attachTo(root, -1);
    // The same fog object as in plain; the flag alone decides that this environment gets its fog
    // back and plain does not.
    low->setFog(negative);
    low->setHasFog(true);

    eRef<eGroup> back = loadRootAs<eGroup>(saveRoot(root, 177), 0, 177);
    ASSERT_TRUE(back);
    auto* env2 = static_cast<eEnvironment*>(back->getChild(eString("lit")));
    ASSERT_TRUE(env2 && env2->lights.count == 3);
    EXPECT_EQ(env2->emissive.x, 0.5f);
    EXPECT_EQ(env2->emissive.w, 1.0f);
    ASSERT_TRUE(env2->getFog());
    EXPECT_EQ(env2->getFog()->density, 1.0f);
    EXPECT_EQ(env2->getFog()->red, 1.0f);
    auto* d2 = static_cast<eDirectionalLight*>(env2->lights[0].get());
    // The cast is unchecked, so the type is asserted before the fields of the light are read. The
    // order of the list is kept: directional, omni, ambient.
    ASSERT_EQ(d2->getType(), &eDirectionalLight::_TypeInfo);
    EXPECT_EQ(d2->direction.z, -1.0f);
    EXPECT_EQ(d2->specular.w, 0.4f);
    EXPECT_EQ(d2->getTarget(), nullptr);
    auto* o2 = static_cast<eOmniLight*>(env2->lights[1].get());
    ASSERT_EQ(o2->getType(), &eOmniLight::_TypeInfo);
    EXPECT_EQ(o2->attenuation[2], 0.5f);
    EXPECT_EQ(o2->getPosition().z, 6.0f);
    auto* a2 = env2->lights[2].get();
    ASSERT_EQ(a2->getType(), &eAmbientLight::_TypeInfo);
    EXPECT_EQ(a2->ambient.x, 0.3f);
    EXPECT_EQ(a2->diffuse.x, 0.0f);

    auto* plain2 = static_cast<eEnvironment*>(back->getChild(eString("plain")));
    EXPECT_EQ(plain2->getFog(), nullptr);
    auto* low2 = static_cast<eEnvironment*>(back->getChild(eString("low")));
    ASSERT_TRUE(low2->getFog());
    EXPECT_EQ(low2->getFog()->density, 0.0f);

    // The abstract base makes no objects.
    EXPECT_EQ(eLight::newObject(), nullptr);
}

TEST_F(LightFixture, EnvironmentWithoutTheFogFlagLeavesTheFogAlone)
{
    eRef<eFogEnv> outerFog = new eFogEnv();
    dc.setFogEnv(outerFog);
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    env->setFog(new eFogEnv());
    struct FogProbe : eNode
    {
        // Holds what the latest draw saw, so each draw has to be checked before the next.
        eFogEnv* seen = nullptr;
        void innerDraw(eDrawContext* c) override { seen = c->currentFogEnv; }
    };
    auto* probe = new FogProbe();
    probe->flags = eNode::VISIBLE | eNode::ENABLED;
    probe->attachTo(env, -1);
    env->innerDraw(&dc);
    EXPECT_EQ(probe->seen, outerFog.get());
    env->setHasFog(true);
    env->innerDraw(&dc);
    EXPECT_EQ(probe->seen, env->getFog());
    // The environment's own fog was current just for its subtree; the outer one is back
    // afterwards.
    EXPECT_EQ(dc.currentFogEnv, outerFog.get());
    // The context is a fixture member and outlives outerFog, which goes at the end of this test.
    dc.setFogEnv(nullptr);
}

TEST_F(LightFixture, GlobalLightCtrlDrawsWithoutTheDayTimeEffects)
{
    eRef<eFogEnv> fog = new eFogEnv();
    dc.setFogEnv(fog);
    // Values other than 0, so that both the zeroes during the draw and the return to these values
    // can be seen.
    g_globalLightColors.grassColorAdd3f[1] = 0.5f;
    g_globalLightColors.grassColorAdd3i[2] = 7;
    g_globalLightColors.fogColorInterp = 0.25f;
    eRef<eGlobalLightCtrl> ctrl = new eGlobalLightCtrl(eString("indoors"), nullptr);
    struct EffectProbe : eNode
    {
        // -1 is a value the controller never leaves behind, so a probe that was not drawn fails
        // the checks.
        float grass = -1, interp = -1;
        int grassI = -1;
        eFogEnv* fog = nullptr;
        void innerDraw(eDrawContext* c) override
        {
            grass = g_globalLightColors.grassColorAdd3f[1];
            grassI = g_globalLightColors.grassColorAdd3i[2];
            interp = g_globalLightColors.fogColorInterp;
            fog = c->currentFogEnv;
        }
    };
    auto* probe = new EffectProbe();
    probe->flags = eNode::VISIBLE | eNode::ENABLED;
    probe->attachTo(ctrl, -1);
    ctrl->innerDraw(&dc);
    EXPECT_EQ(probe->grass, 0.0f);
    EXPECT_EQ(probe->grassI, 0);
    EXPECT_EQ(probe->interp, 0.0f);
    EXPECT_EQ(probe->fog, fog.get()); // the fog stays current
    // The controller puts the colours back once its children are drawn.
    EXPECT_EQ(g_globalLightColors.grassColorAdd3f[1], 0.5f);
    EXPECT_EQ(g_globalLightColors.grassColorAdd3i[2], 7);
    EXPECT_EQ(g_globalLightColors.fogColorInterp, 0.25f);
    // These colours are global and would carry over into later tests.
    g_globalLightColors.grassColorAdd3f[1] = 0;
    g_globalLightColors.grassColorAdd3i[2] = 0;
    g_globalLightColors.fogColorInterp = 0;
    dc.setFogEnv(nullptr);
}

TEST(LightArchive, ShortArchivesAreRefused)
{
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    auto* d = new eDirectionalLight(eString("sun"), env);
    env->addLight(d);
    env->addLight(new eOmniLight());
    env->setFog(new eFogEnv());
    env->setHasFog(true);
    const std::vector<unsigned char> bytes = saveRoot(env, 177);
    // Cuts start at an empty archive and always drop at least two bytes, so the whole archive is
    // never among them.
    for (size_t n = 0; n + 1 < bytes.size(); n += 3)
    {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(n));
        // The macro yields this text when the load succeeds, so any other text means the cut was
        // refused.
        EXPECT_NE(FATAL_TEXT(loadRoot(cut, 0, 177, "env.ar")), "<no fatal error>") << n;
    }
}

// Scripts pass the emissive level boxed in an object message, native code as
// a float message; both set the colour, a message without a float does not.
TEST(Environment, EmissiveColourFromAScriptOrANativeMessage)
{
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    eRef<eFloat> boxed = new eFloat(0.25f);
    // boxed keeps the float alive for as long as the message refers to it.
    eRefMsg fromScript("setEmissiveColor", boxed.get());
    EXPECT_EQ(env->vhandler(&fromScript), 1);
    EXPECT_EQ(env->emissive.x, 0.25f);
    EXPECT_EQ(env->emissive.w, 1.0f);
    eRef<eMsg> native = new eFloatMsg(eString("setEmissiveColor"), 0.75f);
    EXPECT_EQ(env->vhandler(native), 1);
    EXPECT_EQ(env->emissive.y, 0.75f);
    eRefMsg empty("setEmissiveColor", nullptr);
    env->vhandler(&empty);
    // The message without an object changed nothing; 0.75 is still the native message's value.
    EXPECT_EQ(env->emissive.z, 0.75f);
}

// A script may pass a null light; it is not kept, so drawing and dumping the
// environment meet only real lights.
TEST_F(LightFixture, NullLightIsNotKept)
{
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    // Null is passed both before and after the real light, so neither an empty nor a filled list
    // takes it.
    env->addLight(nullptr);
    directional(env, 1);
    env->addLight(nullptr);
    EXPECT_EQ(env->lights.count, 1);
    auto* probe = new SlotProbe(env);
    env->innerDraw(&dc);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_EQ(probe->seen[0].active, 1);
    expectSlotsFree();
    std::ostringstream os;
    env->dump(os, 0);
    // The dump numbers the lights from 0, so a kept null would show up as a second entry.
    EXPECT_NE(os.str().find("#0"), std::string::npos);
    EXPECT_EQ(os.str().find("#1"), std::string::npos);
}
