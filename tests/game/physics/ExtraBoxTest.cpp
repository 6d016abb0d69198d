// The surface-type table of the character queries, the extra column box
// with its precipice test, and the box rebuilder.
#include "HeroWorld.h"

#include "game/physics/ALBoxRebuilder.h"
#include "game/physics/ExtraAlbox.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using MS = eMaterialService;

void expectPoint(const ePoint3& a, const ePoint3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(MaterialService, FlagsBySurfaceType)
{
    eMaterialService s;
    EXPECT_EQ(s.getCurrentMaterial(), nullptr);
    // No material: the default NORMAL record.
    s.setCurrentMaterial(nullptr);
    ASSERT_NE(s.getCurrentMaterial(), nullptr);
    EXPECT_EQ(s.getCurrentMaterial()->surface, 0u);
    s.enableCurrMatFlag(MS::TOUCHED);
    EXPECT_TRUE(s.ifTouchMaterial(int(MS::NORMAL)));
    EXPECT_TRUE(s.ifTouchMaterial(int(MS::DESTROYABLE))); // the same slot

    // Out of the check, still traced, and the other way round.
    s.setIfCheckMaterial(int(MS::HURT_OBJECT), false);
    s.setIfTraceMaterial(int(MS::ICE), false);
    eRef<eMaterial> m = new eMaterial();
    m->physicProp.surface = MS::HURT_OBJECT;
    s.setCurrentMaterial(m);
    EXPECT_FALSE(s.isCurrentChecked());
    EXPECT_TRUE(s.isCurrentTraced());
    m->physicProp.surface = MS::ICE;
    EXPECT_TRUE(s.isCurrentChecked());
    EXPECT_FALSE(s.isCurrentTraced());
    EXPECT_FALSE(s.isCurrentExcludedFromBoth());
    s.setIfCheckMaterial(int(MS::ICE), false);
    EXPECT_TRUE(s.isCurrentExcludedFromBoth());
    s.setIfCheckMaterial(int(MS::ICE), true);
    EXPECT_FALSE(s.isCurrentExcludedFromBoth());

    // Hurting objects found; clearing keeps the exclusions.
    m->physicProp.surface = MS::HURT_GROUND;
    s.enableCurrMatFlag(MS::TOUCHED);
    EXPECT_TRUE(s.ifAnyHurtObjectFound());
    s.clearMaterials();
    EXPECT_FALSE(s.ifAnyHurtObjectFound());
    EXPECT_FALSE(s.ifTouchMaterial(int(MS::NORMAL)));
    EXPECT_NE(s.flagsOf(MS::HURT_OBJECT) & MS::NO_CHECK, 0);

    // A word beyond the table is NORMAL's slot: no write past it.
    s.setIfTraceMaterial(0x7FFFFFF, false);
    EXPECT_NE(s.flagsOf(MS::NORMAL) & MS::NO_TRACE, 0);
}

TEST(ExtraAlbox, ColumnFollowsTheActor)
{
    HeroWorld w;
    eRef<eExtraAlbox> g = new eExtraAlbox();
    g->setName(eString("column"));
    g->begin(w.hero, nullptr);
    ASSERT_NE(g->getBox(), nullptr);
    EXPECT_EQ(g->getGroup()->getName(), eString("$eExtraAlbox of column"));
    EXPECT_FALSE(g->getGroup()->isEnabled());
    EXPECT_FALSE(g->getGroup()->isCollide());
    EXPECT_TRUE(g->isSimulated());
    eBox3 b = g->getBox()->getBox();
    expectPoint(b.max - b.min, ePoint3(700.0f, 700.0f, 40000.0f));
    expectPoint((b.min + b.max) * 0.5f, w.feet);
    // The scene's collision manager was asked for an entry of it.
    EXPECT_EQ(w.scene->collisionMgr.entryRequests.count, 1);

    w.hero->worldSRP.position = w.feet + ePoint3(50.0f, 0.0f, 10.0f);
    g->update(nullptr);
    b = g->getBox()->getBox();
    expectPoint((b.min + b.max) * 0.5f, w.feet + ePoint3(50.0f, 0.0f, 10.0f));
    expectPoint(b.max - b.min, ePoint3(700.0f, 700.0f, 40000.0f));
    g->end(w.hero, nullptr);
    EXPECT_EQ(g->getBox(), nullptr);
}

TEST(ExtraAlbox, PrecipiceTest)
{
    struct Case
    {
        const char* what;
        float z; // a PRECIPICE floor relative to the feet, or NAN
        float other;
        int answer;
    } cases[] = {
        {"PRECIPICE 150 below", -150.0f, NAN, 0},
        {"PRECIPICE 50 below", -50.0f, NAN, 2},
        {"nothing", NAN, NAN, 1},
        {"only a plain floor", NAN, -50.0f, 0},
        {"PRECIPICE 150 below and a plain floor", -150.0f, -20.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        if (!std::isnan(c.z))
            w.floor(c.z, MS::PRECIPICE, 100.0f);
        if (!std::isnan(c.other))
            w.floor(c.other, MS::NORMAL, 100.0f);
        eRef<eExtraAlbox> g = new eExtraAlbox();
        g->begin(w.hero, nullptr);
        EXPECT_EQ(g->checkPrecipice(0.0f, 0.0f), c.answer);
        g->end(w.hero, nullptr);
    }

    // The column narrows with time: a PRECIPICE patch 200 to the side is
    // met at first, not once the column has shrunk to its narrowest (5).
    HeroWorld w;
    w.mesh({ePoint3(180, -20, -50), ePoint3(220, -20, -50), ePoint3(220, 20, -50), ePoint3(180, -20, -50),
            ePoint3(220, 20, -50), ePoint3(180, 20, -50)},
           MS::PRECIPICE);
    eRef<eExtraAlbox> g = new eExtraAlbox();
    g->begin(w.hero, nullptr);
    EXPECT_EQ(g->checkPrecipice(0.0f, 10.0f), 2);
    EXPECT_EQ(g->checkPrecipice(6.0f, 10.0f), 1);
    g->end(w.hero, nullptr);
}

TEST(ALBoxRebuilder, GrowsAndShrinksOnce)
{
    HeroWorld w;
    eRef<eALBoxRebuilder> g = new eALBoxRebuilder();
    // A part 300 from the actor, under a transform of its own.
    eTransform* arm = new eTransform(eString("arm"), w.hero);
    arm->worldSRP = eSRP(eQuat(0, 0, 0, 1), w.feet + ePoint3(300.0f, 0.0f, 0.0f), 1.0f);
    eRef<eHShape> part = defaultShape();
    arm->attachChild(part, -1);
    g->geoNode = part;
    w.box->set(w.feet - ePoint3(50.0f), w.feet + ePoint3(50.0f));
    g->begin(w.hero, nullptr);
    g->update(nullptr);
    eBox3 b = w.box->getBox();
    EXPECT_GE(b.max.x - w.feet.x, 300.0f);
    expectPoint((b.min + b.max) * 0.5f, w.feet);
    EXPECT_EQ(g->_atInitialSize, 0);

    // Disabled: back to the first size, once.
    part->flags &= ~unsigned(eNode::ENABLED);
    g->update(nullptr);
    b = w.box->getBox();
    expectPoint(b.max - b.min, ePoint3(100.0f));
    EXPECT_EQ(g->_atInitialSize, 1);
    w.box->set(w.feet - ePoint3(70.0f), w.feet + ePoint3(70.0f));
    g->update(nullptr);
    expectPoint(w.box->getBox().max - w.box->getBox().min, ePoint3(140.0f)); // left alone

    // An actor without a box cannot have one.
    eRef<Actor> bare = new Actor();
    eRef<eALBoxRebuilder> r = new eALBoxRebuilder();
    EXPECT_THAT(FATAL_TEXT(r->begin(bare, nullptr)), testing::HasSubstr("no albox in actor. eALBoxRebuilder is not needed here."));
}
