// The forelock: two damped oscillators driven by how the base and tip bones
// move turn the sway and lift groups on top of their initial pose; a still
// horse keeps the lift at rest, outsized vertical kicks are ignored, a
// paused frame changes nothing and the camera's distance switches it off.
#include "engine/script/support/CompileSupport.h"

#include "engine/app/Application.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Traverse.h"
#include "game/riding/ForeTop.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
const char* const kBoneNames[] = {"Bone01", "Bone02", "Bone03", "Bone04", "Bone05", "Bone06",
                                  "Bone07", "Bone08", "Bone09", "Bone10", "Bone11"};

// A horse head with the forelock's bones; "Bone11", the tip, hangs 30 in
// front of and 10 below "Bone03", the base. Names in `skip` are left out.
struct ForelockWorld : ScriptActorWorld
{
    explicit ForelockWorld(const std::string& skip = "")
    {
        if (!compileActor("actor Head {\n  gadget eForeTop fore\n}\n"))
            return;
        for (const char* name : kBoneNames)
        {
            if (skip.find(name) != std::string::npos)
                continue;
            eTransform* t = new eTransform(eString(name), actor);
            t->localSRP = eSRP(eCtorIDENTITY);
            t->localSRP.position = std::string(name) == "Bone11" ? ePoint3(30.0f, 0.0f, 90.0f) : ePoint3(0.0f, 0.0f, 100.0f);
            t->localSRP.rotation = buildQuat(0.0f, 0.0f, 1.0f, 0.3f);
            t->worldSRP = t->prevWorldSRP = t->localSRP;
        }
    }
    eForeTop* fore() const { return gadget<eForeTop>(); }
    eTransform* bone(const char* name) const
    {
        return static_cast<eTransform*>(findNodeByNameAndType(actor, eString(name), &eTransform::_TypeInfo));
    }
    // Moves a bone's world position by d since the last frame.
    void move(const char* name, const ePoint3& d)
    {
        eTransform* t = bone(name);
        t->prevWorldSRP = t->worldSRP;
        t->worldSRP.position += d;
    }
    void still()
    {
        for (const char* name : kBoneNames)
            if (eTransform* t = bone(name))
                t->prevWorldSRP = t->worldSRP;
    }
};

bool sameQuat(const eQuat& a, const eQuat& b)
{
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f &&
           std::fabs(a.w - b.w) < 1e-6f;
}
} // namespace

TEST(Forelock, AMissingBoneStopsWithTheFirstInLookupOrder)
{
    ForelockWorld w("Bone05 Bone08");
    ASSERT_NE(w.fore(), nullptr);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_NE(text.find("xform 'Bone08' not found."), std::string::npos) << text;
}

TEST(Forelock, StillHorseRestsAndVerticalKicksAboveTenAreIgnored)
{
    ForelockWorld w;
    w.begin();
    eForeTop* f = w.fore();
    ASSERT_NE(f, nullptr);
    const eQuat rest = buildQuat(0.0f, 0.0f, 1.0f, 0.3f);

    // Standing still: only the constant downward pull acts, straight down
    // the lever's plane, so neither oscillator moves.
    for (int i = 0; i < 20; ++i)
    {
        w.still();
        f->step(1.0f);
    }
    EXPECT_EQ(f->liftAngle, 0.0f);
    EXPECT_EQ(f->liftSpeed, 0.0f);
    EXPECT_NEAR(f->swayAngle, 0.0f, 1e-6f);
    for (const char* name : kBoneNames)
        EXPECT_TRUE(sameQuat(w.bone(name)->localSRP.rotation, rest)) << name;

    // One sub-step (half-frame steps): a tip kick of exactly 10 units per
    // frame squared lifts, one above it is ignored.
    const struct
    {
        float rise; // tip rise in the half frame
        bool lifts;
    } rows[] = {{2.5f, true}, {2.6f, false}, {7.5f, false}};
    for (const auto& r : rows)
    {
        f->restartForeTop();
        w.still();
        w.move("Bone11", ePoint3(0.0f, 0.0f, r.rise));
        f->step(0.5f);
        EXPECT_EQ(f->liftAngle > 0.0f, r.lifts) << r.rise;
        if (r.lifts)
        {
            EXPECT_NEAR(f->liftAngle, 0.5f * (10.0f / 30.0f) * 0.5f / 2.0f, 1e-6f);
            // The lift group turns about +y, its mirror about -y.
            EXPECT_TRUE(sameQuat(w.bone("Bone06")->localSRP.rotation, buildQuat(0.0f, 1.0f, 0.0f, f->liftAngle) * rest));
            EXPECT_TRUE(sameQuat(w.bone("Bone09")->localSRP.rotation, buildQuat(0.0f, -1.0f, 0.0f, f->liftAngle) * rest));
            EXPECT_TRUE(sameQuat(w.bone("Bone02")->localSRP.rotation, rest));
        }
    }

    // A sideways swing of the base sways the sway group about z; a reset
    // puts every bone back and zeroes the oscillators.
    w.still();
    w.move("Bone03", ePoint3(0.0f, 1.0f, 0.0f));
    f->step(1.0f);
    EXPECT_NE(f->swayAngle, 0.0f);
    EXPECT_TRUE(sameQuat(w.bone("Bone04")->localSRP.rotation, buildQuat(0.0f, 0.0f, 1.0f, f->swayAngle) * rest));
    f->restartForeTop();
    EXPECT_EQ(f->swayAngle, 0.0f);
    EXPECT_EQ(f->swaySpeed, 0.0f);
    EXPECT_EQ(f->previousTipVelocity.length(), 0.0f);
    for (const char* name : kBoneNames)
        EXPECT_TRUE(sameQuat(w.bone(name)->localSRP.rotation, rest)) << name;

    // A paused frame (step 0) measures nothing and stays finite.
    w.move("Bone11", ePoint3(0.0f, 0.0f, 3.0f));
    f->step(0.0f);
    EXPECT_EQ(f->tipVelocity.length(), 0.0f);
    EXPECT_EQ(f->liftAngle, 0.0f);
}

TEST(Forelock, NothingChangesAtThreeThousandFromTheObserver)
{
    ForelockWorld w;
    w.begin();
    eForeTop* f = w.fore();
    ASSERT_NE(f, nullptr);
    eApplication app;
    eRef<eObserver> view = new eObserver(eString("view"), ePoint3(0, 0, 0), 0, 0);
    app.observer = view.get();
    const struct
    {
        float distance;
        bool runs;
    } rows[] = {{3000.0f, false}, {2999.0f, true}};
    for (const auto& r : rows)
    {
        f->restartForeTop();
        view->localSRP.position = w.actor->localSRP.position + ePoint3(0.0f, r.distance, 0.0f);
        w.step(1, 1.0f);
        w.move("Bone11", ePoint3(0.0f, 0.0f, 2.0f));
        f->update(nullptr);
        EXPECT_EQ(f->tipVelocity.length() > 0.0f, r.runs) << r.distance;
    }
    app.observer = nullptr;
}
