// The water gadget: its platform check, the meshes it takes, its reports
// and its script interface.
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "game/fx/WaterEffect.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"

#include "game/fx/GadgetWorld.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace
{

// Stands in for the script system's property enumeration. Each callback appends "name=default", so
// comparing one vector checks names, defaults and declaration order together. std::to_string
// prints floats with six decimals, so a default of 0.2 is recorded as "0.200000".
struct Names : eEnumMsg
{
    std::vector<std::string> seen;
    void enumAutoBProp3(const char* n, int, bool def) override { seen.push_back(std::string(n) + (def ? "=1" : "=0")); }
    void enumAutoFProp3(const char* n, int, float def) override
    {
        seen.push_back(std::string(n) + "=" + std::to_string(def));
    }
};

// Platform switches as an option sets them, put back afterwards.
struct Platform
{
    // Initialised before the constructor body runs, so it holds the settings as they were before
    // parseOption changes them.
    eGlobalSettings kept = theGlobalSettings;
    explicit Platform(const char* option, bool debugFX = false)
    {
        theGlobalSettings.parseOption(option);
        theGlobalSettings._isDebugFX = debugFX;
    }
    // Only these four switches are put back. A test whose option changes another setting needs a
    // line here, or the change carries over into later tests.
    ~Platform()
    {
        theGlobalSettings.wiiSim = kept.wiiSim;
        theGlobalSettings.ps2Sim = kept.ps2Sim;
        theGlobalSettings.xboxSim = kept.xboxSim;
        theGlobalSettings._isDebugFX = kept._isDebugFX;
    }
};

// Passing the parent to the constructor puts the mesh below the actor, where begin looks for
// meshes. Only the colour array is optional.
eTriMesh* waterMesh(const char* name, eGroup* parent, bool colours)
{
    eTriMesh* m = new eTriMesh(eString(name), parent, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eGeoSet* g = new eGeoSet();
    g->numTexCoordArrays = 1;
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS | (colours ? unsigned(eGeoSet::HAS_COLORS) : 0u));
    g->setVertexCount(3);
    // The points (0,0,0), (1,0,0) and (2,0,0) lie on one line, which is enough because the tests
    // check counts and reports, not the shape.
    for (int i = 0; i < 3; ++i)
        g->pointArray->items[i] = ePoint3(float(i), 0.0f, 0.0f);
    g->endEdit();
    m->setGeoSet(g);
    return m;
}

} // namespace

TEST(WaterEffect, DeclaresTheRippleSettings)
{
    eRef<Names> names = new Names();
    eWaterEffect::handler(nullptr, names.get());
    EXPECT_EQ(names->seen, (std::vector<std::string>{"useAlphaMulitplication=1", "blendMin=0.200000",
                                                      "blendMax=0.800000", "deformationPower=64.000000",
                                                      "deformationSpeed=1.000000", "blendingSpeed=1.000000",
                                                      "deformUsingTextCoords=0"}));
}

TEST(WaterEffect, OnTheDefaultPlatformNothingIsMade)
{
    GadgetWorld w;
    eTriMesh* mesh = waterMesh("water", w.actor.get(), true);
    // The flag changes only the report: with it off, begin must print nothing at all, hence the
    // exact comparison below.
    for (bool debugFX : {false, true})
    {
        Platform p("-wii", debugFX);
        eRef<eWaterEffect> water = new eWaterEffect();
        CaptureStdout();
        water->begin(w.actor.get(), nullptr);
        const std::string out = GetCapturedStdout();
        EXPECT_EQ(out, debugFX ? "INFO: no water modifier on this platform\n" : "");
        EXPECT_EQ(water->modifiers.count, 0);
        EXPECT_EQ(mesh->getModifier(), nullptr);
        // Both calls must also cope with a gadget that holds no modifiers.
        water->restart();
        water->end(w.actor.get(), nullptr);
    }
}

TEST(WaterEffect, WhereTheCheckPassesEachMeshGetsAModifierThatIsNotInstalled)
{
    GadgetWorld w;
    Platform p("-pc", true);
    eTriMesh* plain = waterMesh("water", w.actor.get(), false);
    eTriMesh* packed = waterMesh("packed", w.actor.get(), true);
    const unsigned char bytes[24] = {};
    // Packed vertex data makes begin refuse this mesh although it has colours, so two meshes yield
    // one modifier.
    packed->getGeoSet()->setPackedVertexData(1, 8, 0, bytes, nullptr);

    eRef<eWaterEffect> water = new eWaterEffect();
    // Differs from the declared default of 64, so a 3 found in the modifier must have come from
    // the gadget.
    water->deformationPower = 3.0f;
    CaptureStdout();
    water->begin(w.actor.get(), nullptr);
    const std::string out = GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("INFO: eWatterEffect tri mesh found water  Deform using textcords 0\n"));
    EXPECT_THAT(out, HasSubstr("WARNING: eWatterEffect tri mesh found packed, but has unsupported vertex format\n"));
    ASSERT_EQ(water->modifiers.count, 1);
    // The PC path captures nothing, so a mesh without colours is no error.
    EXPECT_EQ(water->modifiers[0]->points.count, 0);
    EXPECT_EQ(plain->getModifier(), nullptr);
    // A non-zero time makes the reset by restart visible.
    water->modifiers[0]->time = 7.0f;
    water->restart();
    EXPECT_EQ(water->modifiers[0]->deformationPower, 3.0f);
    EXPECT_EQ(water->modifiers[0]->time, 0.0f);
    water->end(w.actor.get(), nullptr);
    EXPECT_EQ(water->modifiers.count, 0);
}

TEST(WaterEffect, AnActorWithoutMeshesIsReportedAndGoesOn)
{
    GadgetWorld w;
    // The debug flag stays off here, so the missing-mesh report does not depend on it.
    Platform p("-xbox");
    eRef<eWaterEffect> water = new eWaterEffect();
    CaptureStdout();
    water->begin(w.actor.get(), nullptr);
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("eWaterEffect in actor hero cannot found any trimesh !"));
    EXPECT_EQ(water->modifiers.count, 0);
}
