// The screen fader (theFSSprite's class) and the motion blur, and the
// particle package's registration and noise tables.
#include "engine/app/FrameGlue.h"
#include "engine/app/Registration.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/String2.h"
#include "game/fx/FSOp.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticlePackage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/render/PrtLookUp.h"
#include "support/TestSupport.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UIDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// One traced draw, reduced to its vertex count, its extent in x and y and the colour of its first
// vertex.
struct Sent
{
    int n;
    float minX, minY, maxX, maxY;
    gfxColor colour;
};
std::vector<Sent> g_sent;

// Installed as the immediate-mode trace, so the tests can look at what was drawn without reading
// pixels. It needs at least one vertex, as the first one starts the extent and gives the colour.
void record(int, int n, const float (*xyz)[3], const float (*)[2], const gfxColor* rgba)
{
    Sent s{n, xyz[0][0], xyz[0][1], xyz[0][0], xyz[0][1], rgba[0]};
    for (int i = 1; i < n; ++i)
    {
        s.minX = std::min(s.minX, xyz[i][0]);
        s.minY = std::min(s.minY, xyz[i][1]);
        s.maxX = std::max(s.maxX, xyz[i][0]);
        s.maxY = std::max(s.maxY, xyz[i][1]);
    }
    g_sent.push_back(s);
}

// Takes a message made with new: the local reference keeps it alive during the call and lets it go
// afterwards. A message on the stack must not be passed here.
int send(eObject* to, eMsg* m)
{
    eRef<eMsg> hold(m);
    return to->vhandler(m);
}

// Works on a sprite of its own, not on theFSSprite. The "-nofss" switch and the global opacity
// belong to the class, however, so they would reach later tests if TearDown did not reset them.
struct FaderTest : ::testing::Test
{
    eRef<eDrawContext> dc;
    eDrawContext* previous = nullptr;
    eRef<eFSSprite> sprite = new eFSSprite();
    eImmediateTrace saved = nullptr;

    void SetUp() override
    {
        previous = eDrawContext::_Current;
        dc = new eDrawContext();
        // Also sets the global opacity back to 1, whatever ran before.
        sprite->restart();
        g_sent.clear();
        saved = setImmediateTrace(&record);
    }
    void TearDown() override
    {
        setImmediateTrace(saved);
        // Released before the former context is put back, so that the restored pointer has the
        // last word.
        dc = nullptr;
        eDrawContext::_Current = previous;
        eFSSprite::_NoFSS = false;
        eFSSprite::setGlobalAlpha(1.0f);
    }
};

} // namespace

TEST_F(FaderTest, CoversTheOverlayInItsColourAndOpacity)
{
    EXPECT_EQ(sprite->getName(), eString("fsSprite"));
    EXPECT_EQ(sprite->priority, 75.0f);
    EXPECT_EQ(theFSSprite.priority, 75.0f);
    sprite->color = ePoint3(1.0f, 0.0f, 0.0f);

    // Nothing at opacity 0.
    sprite->draw(dc.get());
    EXPECT_TRUE(g_sent.empty());

    // The full opacity times the global 0.5 gives 0.5 * 255 = 127.5, hence the tolerance of 1 on
    // the alpha below.
    sprite->alpha.set(1.0f);
    eFSSprite::setGlobalAlpha(0.5f);
    sprite->draw(dc.get());
    ASSERT_EQ(g_sent.size(), 1u);
    const Sent& s = g_sent[0];
    EXPECT_EQ(s.n, 4);
    // The rectangle starts one unit outside the origin and ends at the overlay's full size.
    EXPECT_EQ(s.minX, -1.0f);
    EXPECT_EQ(s.minY, -1.0f);
    EXPECT_EQ(s.maxX, ORTHO_W);
    EXPECT_EQ(s.maxY, ORTHO_H);
    EXPECT_EQ(s.colour.r, 255);
    EXPECT_EQ(s.colour.g, 0);
    EXPECT_NEAR(s.colour.a, 127, 1); // opacity times the global opacity
    EXPECT_EQ(dc->currentMaterial, &sprite->material);

    // Switched off by script, or for the whole run by the option.
    send(sprite.get(), new eMsg("disableFx"));
    sprite->draw(dc.get());
    // Still the one draw from before: a sprite that is switched off sends nothing.
    EXPECT_EQ(g_sent.size(), 1u);
    // Enabled again first, so that the draw missing below can only be due to the option.
    send(sprite.get(), new eMsg("enableFx"));
    eRefMsg option("parseOption", new eString2(eString("-nofss")));
    // The option goes to the class handler without an object, because it holds for all sprites. 1
    // means the option was taken; -1, as for "-other" below, leaves it to others.
    EXPECT_EQ(eFSSprite::_TypeInfo.handler(nullptr, &option), 1);
    sprite->draw(dc.get());
    EXPECT_EQ(g_sent.size(), 1u);
    eRefMsg other("parseOption", new eString2(eString("-other")));
    EXPECT_EQ(eFSSprite::_TypeInfo.handler(nullptr, &other), -1);
}

TEST_F(FaderTest, AHiddenInterfaceDropsTheFade)
{
    sprite->alpha.set(0.8f);
    eFSSprite::setGlobalAlpha(0.0f);
    // Drawing at global opacity 0 clears the sprite's own opacity too, so the old fade does not
    // come back when the interface is shown again.
    sprite->draw(dc.get());
    EXPECT_EQ(sprite->alpha.computeValue(), 0.0f);
    // A restart: opacity 0, enabled, global opacity 1, the colour kept.
    sprite->color = ePoint3(0.0f, 0.0f, 1.0f);
    // Gives the restart a disabled sprite to enable.
    send(sprite.get(), new eMsg("disableFx"));
    sprite->restart();
    EXPECT_FALSE(sprite->fxDisabled);
    EXPECT_EQ(eFSSprite::getGlobalAlpha(), 1.0f);
    EXPECT_EQ(sprite->color.z, 1.0f);
}

// blendMode is only a setting: the material keeps its old mode until begin carries it over.
TEST_F(FaderTest, BlendModeAtTheNextBegin)
{
    sprite->blendMode = eMaterial::TM_ADDITIVE;
    EXPECT_EQ(sprite->material.getTranspMode(), eMaterial::TM_OPAQUE);
    sprite->begin(nullptr, nullptr);
    EXPECT_EQ(sprite->material.getTranspMode(), eMaterial::TM_ADDITIVE);
    EXPECT_TRUE(theUIDrawer.isRegistered(sprite.get()));
    sprite->end(nullptr, nullptr);
    // The sprite goes away with the fixture, so the drawer must not be left holding it.
    theUIDrawer.unregisterRoot(sprite.get());
}

// Blending takes a pair of floats. A string is a fatal error, not a message left unhandled, and
// the text names the function that refused it.
TEST_F(FaderTest, AlphaBlendWithABadValueStops)
{
    const std::string text = FATAL_TEXT(send(sprite.get(), new eRefMsg("alpha_blend", new eString2(eString("x")))));
    EXPECT_NE(text.find("::blend(): unknown msg type"), std::string::npos) << text;
}

TEST(MotionBlur, HandsItsOpacityToThePlatform)
{
    eRef<eFSMB> blur = new eFSMB();
    EXPECT_EQ(blur->getName(), eString("fsmb"));
    blur->begin(nullptr, nullptr);
    // The platform gets the address of the blur's own opacity, not a copy. That is why end has to
    // take it back before the blur is gone.
    EXPECT_EQ(gleGetFSMBAlphaCtrl(), &blur->alpha);
    blur->end(nullptr, nullptr);
    EXPECT_EQ(gleGetFSMBAlphaCtrl(), nullptr);
    theUIDrawer.unregisterRoot(blur.get());
}

// Needs to be the first call of particleRegistration in the process, since every later one answers
// 0. The answer is the sum of the registered classes' UIDs; being unsigned it may wrap, and the
// order of the classes does not matter.
TEST(ParticlePackage, RegistersOnceAndFillsTheTables)
{
    std::vector<std::string> registered;
    auto previous = thePackageHooks.registerGadget;
    // The hook is a lambda without captures, which can still reach a static; through this one it
    // fills the local list.
    static std::vector<std::string>* names;
    names = &registered;
    thePackageHooks.registerGadget = [](const char* n, Gadget*) {
        names->push_back(n);
        return 1;
    };
    const unsigned int sum = particleRegistration();
    // Each class of the package counts once; those not built yet (the
    // weather, customisation and tool classes) count once they land.
    unsigned int expected = 0;
    // These classes must exist: a missing one stops the test by name.
    for (const char* n : {"eParticleSet", "eParticleEmiter", "ePointEmiter", "eLineEmiter", "ePlaneEmiter",
                          "eSphereEmiter", "ePosCtrl", "eRotCtrl", "eColorCtrl", "eOscilationCtrl",
                          "eParticleGeometry", "eFSSprite", "eShadowCaster", "eShadowManager"})
    {
        const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n);
        ASSERT_NE(t, nullptr) << n;
        expected += t->UID;
    }
    // These are added only if their type is known, so the expected sum grows by itself as they
    // arrive.
    for (const char* n : {"eEFullScreenIFL", "eSnow", "eForrestFlakes", "eLavaFlakes", "eMarkModifier", "eMarks",
                          "eRain", "eLisajoux", "eSkyManager", "ePlanktonFlakes", "eBubbleFlakes", "eElectricity",
                          "eElectricityModyfier", "eOMB", "eLightControl", "eSkinManagerBase", "eSkinManager",
                          "eGrassScatter", "eWaterEffect", "eManagedParticleContainer", "eCastShadowMapToTrees",
                          "ePrecomputeTreeStaticLighting", "eCustomizator", "eMultiCustomizator",
                          "eCustomizationItem", "eCustomizationPart", "eCustomizationGroup", "eCustomizationMesh",
                          "eCustomizationPredef", "eCustomizationBitmap", "eCustomizationHLS", "eCustomizationBank",
                          "eCustomisationAssetManager", "eCustomisationController"})
        if (const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n))
            expected += t->UID;
    EXPECT_EQ(sum, expected);
    EXPECT_EQ(particleRegistration(), 0u);
    thePackageHooks.registerGadget = previous;
    // The hook was still in place during the second call, so this also shows that nothing was
    // registered twice.
    EXPECT_EQ(registered, (std::vector<std::string>{"fsSprite", "theCustomisationManager"}));

    // The table is indexed in tenths of a degree: entry 900 is the sine of 90 degrees, entry 1800
    // that of 180.
    EXPECT_EQ(ePrtLookUp::sinfTbl[900], 1.0f);
    EXPECT_NEAR(ePrtLookUp::sinfTbl[1800], 0.0f, 1e-6f);
    std::vector<int> first(perlin::g_perlin.p, perlin::g_perlin.p + 4);
    // The order of the first four entries is shuffled, so they are sorted to check that each of 0
    // to 3 occurs once.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3}));
    // The four entries are repeated up to index 9, so a lookup may run past them without wrapping:
    // p[9] equals p[5], which equals p[1].
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(perlin::g_perlin.p[4 + i], perlin::g_perlin.p[i]);
        EXPECT_EQ(perlin::g_perlin.g1[4 + i], perlin::g_perlin.g1[i]);
    }
    // Every gradient in the plane and in space, the repeated ones included, must have length 1.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NEAR(std::hypot(perlin::g_perlin.g2[i][0], perlin::g_perlin.g2[i][1]), 1.0f, 1e-6f);
        EXPECT_NEAR(std::sqrt(perlin::g_perlin.g3[i][0] * perlin::g_perlin.g3[i][0] + perlin::g_perlin.g3[i][1] * perlin::g_perlin.g3[i][1] +
                              perlin::g_perlin.g3[i][2] * perlin::g_perlin.g3[i][2]),
                    1.0f, 1e-6f);
    }
    // The particle asset file type, which the UI package registers beside
    // its layouts', is known by its class.
    menuRegistration();
    const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(&ePointEmiter::_TypeInfo);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->description, "Particle Asset File");
}
