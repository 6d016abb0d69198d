/*
 * Starts up the particle package and builds the gradient-noise tables. installParticlePackage only
 * stores functions in the engine's and the UI package's hooks; when the first of them runs,
 * particleRegistration sums the class ids, registers two gadgets by name and has the tables
 * filled. The noise tables come from a generator of their own, seeded with 0, so they are the same
 * in every run.
 */
#include "game/fx/ParticlePackage.h"

#include "engine/app/Registration.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/Object.h"
#include "game/fx/FSOp.h"
#include "game/fx/ParticleEmiter.h"
#include "game/custom/CustomisationAssetManager.h"
#include "engine/ui/UIPackage.h"
#include "engine/render/PrtLookUp.h"

#include <cmath>
#include <utility>

namespace perlin
{
PerlinState g_perlin;

namespace
{

// A linear congruential step: the unsigned product wraps at 32 bits, and bits 16 to 30 give 0 to
// 32767. From seed 0 the first draw is 2531011 >> 16 = 38, so coordinate returns (38 % 8 - 4) *
// 0.25 = 0.5.
int32_t draw()
{
    g_perlin.holdrand = g_perlin.holdrand * 214013u + 2531011u;
    return int32_t((g_perlin.holdrand >> 16) & 0x7FFF);
}

// One gradient coordinate: -1, -0.75, ... 0.75.
float coordinate()
{
    return float(draw() % 8 - 4) * 0.25f;
}

template <int N>
void normalise(float (&v)[N])
{
    float s = 0.0f;
    for (float c : v)
        s += c * c;
    s = std::sqrt(s);
    // The sequence from seed 0 draws no zero gradient; should one ever
    // come, it stays zero rather than becoming not a number.
    if (s > 0.0f)
        for (float& c : v)
            c /= s;
}

} // namespace

void initNoise()
{
    if (!g_perlin.start)
        return;
    g_perlin.start = false;
    g_perlin.holdrand = 0;
    for (int i = 0; i < B; ++i)
    {
        g_perlin.p[i] = i;
        // The order of the draws is part of the result: adding, dropping or moving one changes the
        // entries that follow.
        g_perlin.g1[i] = coordinate();
        for (float& c : g_perlin.g2[i])
            c = coordinate();
        normalise(g_perlin.g2[i]);
        for (float& c : g_perlin.g3[i])
            c = coordinate();
        normalise(g_perlin.g3[i]);
    }
    // Shuffles the first B entries by swaps alone, so they still hold each of 0 to 3 once.
    for (int i = B - 1; i > 0; --i)
    {
        const int j = draw() % B;
        std::swap(g_perlin.p[i], g_perlin.p[j]);
    }
    // B + 2 entries are copied, so the last two read what this loop has just written: p[8] comes
    // from p[4], which came from p[0]. The last index filled is 9, the end of TABLE.
    for (int i = 0; i < B + 2; ++i)
    {
        g_perlin.p[B + i] = g_perlin.p[i];
        g_perlin.g1[B + i] = g_perlin.g1[i];
        g_perlin.g2[B + i][0] = g_perlin.g2[i][0];
        g_perlin.g2[B + i][1] = g_perlin.g2[i][1];
        g_perlin.g3[B + i][0] = g_perlin.g3[i][0];
        g_perlin.g3[B + i][1] = g_perlin.g3[i][1];
        g_perlin.g3[B + i][2] = g_perlin.g3[i][2];
    }
}
} // namespace perlin

namespace
{

// The package's classes; those not built yet stay out of the sum and count
// once they are there.
const char* const kParticleClassNames[] = {
    "eEFullScreenIFL", "eParticleSet", "eParticleEmiter", "ePointEmiter", "eLineEmiter", "ePlaneEmiter",
    "eSphereEmiter", "ePosCtrl", "eRotCtrl", "eColorCtrl", "eOscilationCtrl", "eSnow", "eForrestFlakes",
    "eLavaFlakes", "eParticleGeometry", "eMarkModifier", "eMarks", "eRain", "eLisajoux", "eSkyManager",
    "ePlanktonFlakes", "eBubbleFlakes", "eElectricity", "eElectricityModyfier", "eOMB", "eFSSprite",
    "eShadowCaster", "eShadowManager", "eLightControl", "eSkinManagerBase", "eSkinManager", "eGrassScatter",
    "eWaterEffect", "eManagedParticleContainer", "eCastShadowMapToTrees", "ePrecomputeTreeStaticLighting",
    "eCustomizator", "eMultiCustomizator", "eCustomizationItem", "eCustomizationPart", "eCustomizationGroup",
    "eCustomizationMesh", "eCustomizationPredef", "eCustomizationBitmap", "eCustomizationHLS",
    "eCustomizationBank", "eCustomisationAssetManager", "eCustomisationController"};

eRef<eRefCounter> loadParticleAsset(eString name, const eTypeInfo* type)
{
    // The handle that load returns lives until the end of the full expression, so the asset is
    // still held when the new reference takes it.
    return eRef<eRefCounter>(eParticleEmiter::load(name, type).get());
}

} // namespace

unsigned int particleRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    unsigned int sum = 0;
    // A name without a registered type adds nothing; the unsigned sum may wrap.
    for (const char* n : kParticleClassNames)
        if (const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n))
            sum += t->UID;
    // Scripts reach the fader and the customisation manager by their names.
    if (thePackageHooks.registerGadget)
    {
        thePackageHooks.registerGadget(theFSSprite.getName().c_str(), &theFSSprite);
        thePackageHooks.registerGadget(theCustomisationManager.getName().c_str(), &theCustomisationManager);
    }
    perlin::initNoise();
    ePrtLookUp::initialize();
    return sum;
}

void addParticleAssetFileType()
{
    theNgCustomFileMgr.addHandler(&eParticleEmiter::_TypeInfo, "Particle Asset File", "*.ar", &loadParticleAsset,
                                  eNgFileNameGetterOf(&eParticleEmiter::getFileName), nullptr);
}

void installParticlePackage()
{
    thePackageHooks.particleRegistration = [] { particleRegistration(); };
    // Layouts name particle assets: the UI package registers their file
    // type beside its own.
    theMenuPackageHooks.addParticleAssetFileType = &addParticleAssetFileType;
}
