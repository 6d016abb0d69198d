/*
 * Fills the gradient-noise tables, registers the particle package once at start-up and offers the
 * particle asset file type. installParticlePackage only stores two callbacks; the work runs when
 * the hooks are called. particleRegistration sums the ids of the classes found in the type
 * registry, hands two global gadgets to the gadget hook when one is set, then builds the noise and
 * lookup tables. The noise comes from a private generator with a fixed seed, so its tables are the
 * same on every run.
 */
#include "fx/ParticlePackage.h"

#include "app/Registration.h"
#include "core/NgCustomFileMgr.h"
#include "core/Object.h"
#include "fx/FSOp.h"
#include "fx/ParticleEmiter.h"
#include "game/custom/CustomisationAssetManager.h"
#include "ui/UIPackage.h"
#include "render/PrtLookUp.h"

#include <cmath>
#include <utility>

namespace perlin
{
int32_t p[TABLE];
float g1[TABLE];
float g2[TABLE][2];
float g3[TABLE][3];
bool start = true;
uint32_t holdrand = 0;

namespace
{

int32_t draw()
{
    // A linear congruential step that wraps at 32 bits; the high bits give 0..32767. From seed 0
    // the first state is 2531011, so the first draw is 38, which coordinate turns into (38 % 8 -
    // 4) * 0.25 = 0.5.
    holdrand = holdrand * 214013u + 2531011u;
    return int32_t((holdrand >> 16) & 0x7FFF);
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

// The draws form one sequence: g1, g2 and g3 for each index, then the shuffle. Adding, dropping or
// reordering a draw changes the values that follow it.
void initNoise()
{
    if (!start)
        return;
    start = false;
    holdrand = 0;
    for (int i = 0; i < B; ++i)
    {
        p[i] = i;
        g1[i] = coordinate();
        for (float& c : g2[i])
            c = coordinate();
        normalise(g2[i]);
        for (float& c : g3[i])
            c = coordinate();
        normalise(g3[i]);
    }
    for (int i = B - 1; i > 0; --i)
    {
        const int j = draw() % B;
        std::swap(p[i], p[j]);
    }
    // Repeats the first entries from index B on, so a lookup can run past B without wrapping. At i
    // = B and B + 1 the source is itself a copy, made at i = 0 and 1. The last index written is 2B
    // + 1, so TABLE must be at least 2B + 2.
    for (int i = 0; i < B + 2; ++i)
    {
        p[B + i] = p[i];
        g1[B + i] = g1[i];
        g2[B + i][0] = g2[i][0];
        g2[B + i][1] = g2[i][1];
        g3[B + i][0] = g3[i][0];
        g3[B + i][1] = g3[i][1];
        g3[B + i][2] = g3[i][2];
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
    return eRef<eRefCounter>(eParticleEmiter::load(name, type).get());
}

} // namespace

unsigned int particleRegistration()
{
    static bool once = true;
    // Only the first call returns the sum; later ones return 0 and register nothing again.
    if (!once)
        return 0;
    once = false;
    unsigned int sum = 0;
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
