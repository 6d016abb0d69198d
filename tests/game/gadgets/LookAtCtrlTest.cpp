// The look-at base: how it reaches a bone (wrapping the bone's controller,
// or hooking into the model cache), what it gives back at end, and the
// angle and rotation it hands to the bone.
#include "GadgetWorld.h"

#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/MathUtil.h"
#include "game/gadgets/look/GiraffeNeck.h"
#include "game/gadgets/look/LookAtCtrl.h"
#include "game/physics/BasePhysics.h"
#include "engine/render/DrawContext.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"

#include <gtest/gtest.h>

namespace
{
const char* const kTwoLooks = "  gadget eLookAtCtrl first\n"
                              "  prop first.boneName = \"head\"\n"
                              "  prop first.enabled = true\n"
                              "  prop first.interpolationFactor = 1.0\n"
                              "  gadget eLookAtCtrl second\n"
                              "  prop second.boneName = \"head\"\n"
                              "  prop second.enabled = true\n"
                              "  prop second.interpolationFactor = 1.0\n";

std::string lookAt(const char* bone, const char* more = "")
{
    return std::string("  gadget eLookAtCtrl look\n  prop look.boneName = \"") + bone + "\"\n" + more;
}
} // namespace

// Two gadgets on one bone: the second replaces the first one's wrapper, so
// only its rotation reaches the bone; ending them in either order gives the
// bone back the controller it had. A bone without a controller turns about
// its pose at begin.
TEST(LookAtCtrl, TwoGadgetsOnOneBone)
{
    for (bool animated : {false, true})
    {
        for (bool secondEndsFirst : {false, true})
        {
            GadgetWorld w(kTwoLooks, false);
            eRef<eCtrl<eSRP>> own;
            if (animated)
            {
                own = new FixedSRP(w.head->localSRP);
                w.head->srpCtrl = own.get();
            }
            const eSRP pose = w.head->localSRP;
            w.begin();
            eLookAtCtrl* first = w.named<eLookAtCtrl>("first");
            eLookAtCtrl* second = w.named<eLookAtCtrl>("second");
            ASSERT_TRUE(first && second);
            EXPECT_EQ(w.head->getSRPCtrl(), second->getRotCtrl());
            EXPECT_EQ(second->getRotCtrl()->inner.get(), own.get());

            const eQuat quarter = about(ePoint3(0.0f, 0.0f, 1.0f), 90.0f);
            first->setRotation(about(ePoint3(0.0f, 1.0f, 0.0f), 45.0f));
            second->setRotation(quarter);
            w.frames(1);
            EXPECT_LT(degreesBetween(w.head->localSRP.rotation, quarter * pose.rotation), 0.01f)
                << animated << secondEndsFirst;
            EXPECT_EQ(w.head->localSRP.position.y, -5.0f) << "turns about the pose it had";

            eLookAtCtrl* a = secondEndsFirst ? second : first;
            eLookAtCtrl* b = secondEndsFirst ? first : second;
            a->end(w.actor, w.compiled->script.get());
            b->end(w.actor, w.compiled->script.get());
            EXPECT_EQ(w.head->getSRPCtrl(), own.get()) << animated << secondEndsFirst;
            EXPECT_FALSE(first->getRotCtrl());
            w.begun = false;
        }
    }
}

// The bone names that stop at begin, and a bone found as a node but given
// the actor's own name.
TEST(LookAtCtrl, BonesThatCannotBeTurned)
{
    {
        GadgetWorld w(lookAt("x"), false);
        EXPECT_EQ(FATAL_TEXT(w.begin()), "no bone named: 'x'\n\nactor:  $/tester\nscript: \ngadget: eLookAtCtrl look");
    }
    {
        GadgetWorld w(lookAt("tester"), false);
        const std::string text = FATAL_TEXT(w.begin());
        EXPECT_EQ(text.substr(0, text.find('\n')), "_neckBone==getActor(): cylcle eRef.");
    }
}

// Disabled, setRotation and setAngle are ignored and update brings the
// wanted rotation back to identity; setAngle halves the unsigned angle (so
// 0x8000 is a half turn and 0xFFFF turns as 0xFFFE); a pitchAxis out of
// range turns about y.
TEST(LookAtCtrl, AnglesAndTheEnabledSwitch)
{
    GadgetWorld w(lookAt("head", "  prop look.pitchAxis = 2\n"));
    eLookAtCtrl* g = w.gadget<eLookAtCtrl>();
    eExtraRotMultiCtrl* c = g->getRotCtrl();
    ASSERT_TRUE(c);
    g->setRotation(about(ePoint3(1.0f, 0.0f, 0.0f), 30.0f));
    EXPECT_TRUE(same(c->extraRot, eQuat::identityQuat)) << "disabled";
    g->setAngle(0x4000);
    EXPECT_TRUE(same(c->extraRot, eQuat::identityQuat));

    g->enabled = true;
    g->setAngle(0x8000);
    EXPECT_NEAR(c->extraRot.z, 1.0f, 1e-6f);
    EXPECT_NEAR(c->extraRot.w, 0.0f, 1e-6f);
    g->setAngle(0xFFFF);
    const eQuat odd = c->extraRot;
    g->setAngle(0xFFFE);
    EXPECT_TRUE(same(odd, c->extraRot));
    // Two units short of a full turn.
    EXPECT_NEAR(odd.z, std::sin(float(0x7FFF) * E_ANGLE_TO_RAD), 1e-9f);
    EXPECT_NEAR(odd.w, -1.0f, 1e-6f);
    g->pitchAxis = 7;
    g->setAngle(0x4000);
    EXPECT_NEAR(c->extraRot.y, std::sqrt(0.5f), 1e-6f);

    g->enabled = false;
    g->update(nullptr);
    EXPECT_TRUE(same(c->extraRot, eQuat::identityQuat));
}

// A bone that is only a transform of the actor's model: the gadget turns
// the model's matrix in the bone's own frame, and once the gadget has ended
// and is gone the cache's rebuild never reaches it.
TEST(LookAtCtrl, ModelTransformOperationIsUnhookedAtEnd)
{
    eRef<eModel> model = new eModel();
    for (const char* n : {"root", "jaw"})
    {
        eModelXform x{};
        x.ctrl = new FixedSRP(eSRP(eQuat::identityQuat, ePoint3(0.0f, 0.0f, std::string(n) == "jaw" ? 4.0f : 0.0f), 1.0f));
        x.visBits = 1;
        x.parent = 0;
        x.opSlot = 0xFF;
        model->xforms.add(x);
        model->xformNames.add(eString(n));
    }
    eRef<eModelCache> cache = new eModelCache();
    GadgetWorld w(lookAt("jaw", "  prop look.enabled = true\n  prop look.interpolationFactor = 1.0\n"), false);
    cache->link(model.get(), w.actor, model->numXforms());
    cache->visibleBits = 1;
    w.actor->modelCache = cache.get();
    cache->addRef();
    w.begin();
    eLookAtCtrl* g = w.gadget<eLookAtCtrl>();
    ASSERT_FALSE(g->inControllerMode());
    EXPECT_EQ(cache->xformOps[0], static_cast<eXformOp*>(g));

    eDrawContext dc;
    dc.modelview.loadIdentity();
    g->setRotation(about(ePoint3(0.0f, 0.0f, 1.0f), 90.0f));
    g->enter(w.compiled->script.get()); // the state's factor for the cache's blend
    cache->rebuild(&dc);
    const eMatrix4& m = cache->xformMatrices[1];
    // The bone's x axis turned a quarter about z; its place is unchanged.
    EXPECT_NEAR(std::fabs(m.m[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-5f);
    EXPECT_EQ(m.m[14], 4.0f);

    // The actor's gadgets go; the cache stays and rebuilds.
    w.actor->end();
    w.begun = false;
    EXPECT_EQ(cache->xformOps[0], nullptr);
    w.actor->disposeFields();
    w.actor->gadgets.empty();
    dc.frameNumber = 2;
    cache->rebuild(&dc);
    EXPECT_NEAR(cache->xformMatrices[1].m[0], 1.0f, 1e-6f);
    w.actor->modelCache = nullptr;
    cache->release();
}

// The neck above water, through the character physics' hook: the neck node
// rises by the depth of its parent below the water's top and goes back down
// out of the water; a neck reached as a model transform is raised in the
// drawn matrix instead. End gives the node its controller back.
TEST(GiraffeNeck, LiftsTheNeckAboveWater)
{
    GadgetWorld w("  gadget eGiraffeNeck swan\n  prop swan.neckName = \"neck\"\n");
    eGiraffeNeck* g = w.gadget<eGiraffeNeck>();
    ASSERT_TRUE(g && g->_posCtrl);
    ASSERT_TRUE(eBasePhysics::_Hooks.neckSetWaterTop);
    w.frames(1);
    const float dry = w.neck->worldSRP.position.z;
    eBasePhysics::_Hooks.neckSetWaterTop(g, 30.0f, true);
    w.frames(1);
    EXPECT_NEAR(w.neck->worldSRP.position.z, dry + 30.0f, 1e-4f);
    eBasePhysics::_Hooks.neckSetWaterTop(g, -30.0f, true); // the water below: no lift
    w.frames(1);
    EXPECT_NEAR(w.neck->worldSRP.position.z, dry, 1e-4f);
    g->end(w.actor, w.compiled->script.get());
    EXPECT_EQ(w.neck->getSRPCtrl(), nullptr);
    w.begun = false;

    eRef<eGiraffeNeck> op = new eGiraffeNeck();
    eDrawContext dc;
    dc.modelview.loadIdentity();
    eDrawContext* saved = eDrawContext::_Current;
    eDrawContext::_Current = &dc;
    op->setWaterTop(50.0f, true);
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[14] = 20.0f;
    op->apply(m);
    EXPECT_EQ(m.m[14], 50.0f);
    op->apply(m);
    EXPECT_EQ(m.m[14], 50.0f) << "above the water: left alone";
    eDrawContext::_Current = saved;
}

// Scripts and archives name these classes: each is in the registry under
// its name and id, below its parent, and its factory makes one.
TEST(LookAtCtrl, ClassesAreRegistered)
{
    struct Row
    {
        const char* name;
        unsigned int id;
        const char* parent;
    };
    const Row rows[] = {
        {"eLookAtCtrl", 0x3c1a9205, "Gadget"},          {"eNeckCtrl", 0x3bb4efbe, "eLookAtCtrl"},
        {"ePadLookAtCtrl", 0x3c1a9215, "eLookAtCtrl"},  {"eBoneMPAutoTargeting", 0x3c14efbe, "eLookAtCtrl"},
        {"eSetRotation", 0x3c1a9145, "eLookAtCtrl"},    {"eGiraffeNeck", 0x3c1a9212, "Gadget"},
        {"eLookAtMeZun", 0xaff1affc, "Gadget"},         {"eRollCtrl", 0xf001a031, "Gadget"},
        {"eExtraRotMultiCtrl", 0x9010affa, nullptr},    {"eExtraRotCtrl", 0xa001affc, nullptr},
        {"eExtraPosMultiCtrl", 0x9710affa, nullptr},
    };
    for (const Row& r : rows)
    {
        const eTypeInfo* t = eTypeInfo::getTypeInfoByName(r.name);
        ASSERT_TRUE(t) << r.name;
        EXPECT_EQ(t->UID, r.id) << r.name;
        if (r.parent)
        {
            EXPECT_STREQ(t->parent->getName(), r.parent) << r.name;
        }
        eObject* made = t->factory ? t->factory() : nullptr;
        EXPECT_TRUE(made && made->getType() == t) << r.name;
        if (made && made->instanceOf(&eRefCounter::_TypeInfo))
        {
            eRef<eRefCounter> keep(static_cast<eRefCounter*>(made));
        }
    }
}
