// The arcs on the demo disc: the shaft gadget and the explosion's arcs
// begin on the disc's sparks emitter and arc pictures, the arc box plays
// the disc's looped crackle, the countdown finds its three samples and both
// languages name its words.

#include "support/TestSupport.h"

#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/fx/Electricity.h"
#include "game/fx/OneShaft.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/Shaft.h"
#include "game/fx/TransformExplosion.h"
#include "engine/core/Platform.h"
#include "game/physics/ExtraAlbox.h"
#include "platform/disc/disc.h"
#include "engine/render/Material.h"
#include "engine/core/Factory.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/snd.h"

namespace
{
// Points the engine at a disc tree beside the test binary and brings up files, sound and a scene
// holding one actor, so that effects load real assets. The first test begins arc gadgets on that
// actor and looks at the emitters and materials they made; the second creates samples, switches on
// an electricity gadget and looks up words in two languages. SetUp and TearDown bracket each test,
// and since root, scene and sound device are global state, TearDown has to undo them even after a
// failed ASSERT.
struct DemoArcs : ::testing::Test
{
    // Copied while the fixture is constructed, which comes before SetUp, so it holds the root as
    // it was before the switch.
    std::string savedRoot = discGetRoot();
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<Actor> actor;

    void SetUp() override
    {
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        initLoadingSema();
        eSoundDevice::initialize(nullptr);
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        actor = new Actor();
        actor->setName(eString("tesla"));
        scene->attachChild(actor.get(), -1);
    }
    void TearDown() override
    {
        // Assigned directly because previous may be null, which rules out calling setAsCurrent
        // through it. It precedes the release below, so the global does not go on naming this
        // test's scene.
        eScene::currentScene = previous;
        actor = nullptr;
        scene = nullptr;
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        eSoundDevice::isNoSound = true;
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
};
} // namespace

TEST_F(DemoArcs, ShaftsBeginOnTheDiscsEmitterAndPicture)
{
    eRef<eParticleEmiter> sparks = eOneShaft::loadEmitterTemplate();
    ASSERT_TRUE(sparks);
    EXPECT_GT(sparks->numChildren(), 0);

    // The name must match bonesToAttach below, and the node is in place before the shaft begins.
    new eTransform(eString("tip"), actor.get());
    eRef<eExtraAlbox> box = new eExtraAlbox();
    box->r = box->h = 300.0f;
    box->begin(actor.get(), nullptr);
    eRef<eShaft> shaft = new eShaft();
    shaft->setName(eString("shaft"));
    shaft->extraAlbox = box.get();
    shaft->bonesToAttach = "tip";
    actor->gadgets.add(eRef<Gadget>(shaft.get()));
    shaft->begin(actor.get(), nullptr); // the default picture "particle//textures//shaft.bmp"
    ASSERT_EQ(shaft->shafts.count, 24);
    // Any index below the 24 just asserted would do; the ASSERT stops the test before a short
    // array could be read.
    eOneShaft* arc = shaft->shafts[5];
    ASSERT_TRUE(arc->endEmitter);
    EXPECT_EQ(arc->endEmitter->getParent(), arc->endHolder.get());
    eMaterial* m = arc->mesh->getMaterial();
    ASSERT_NE(m, nullptr);
    // One map shows that the picture reached the material.
    EXPECT_EQ(m->maps.count, 1);
    EXPECT_EQ(m->getTranspMode(), eMaterial::TM_ADDITIVE);
    shaft->end(actor.get(), nullptr);

    // The explosion's arcs read "misc/shaft.bmp".
    eRef<eTransformExplosion> boom = new eTransformExplosion();
    boom->useShaft = true;
    boom->begin(actor.get(), nullptr);
    EXPECT_EQ(boom->shafts.count, 16);
    boom->end(actor.get(), nullptr);
    box->end(actor.get(), nullptr);
}

TEST_F(DemoArcs, TheCrackleLoopsAndTheCountdownHasItsWords)
{
    eSample* crackle = createSmpl(eString("_sound//objects//electricity//electr.wav"), false, false);
    ASSERT_NE(crackle, nullptr);
    EXPECT_TRUE(crackle->isLooped());
    for (const char* w : {"_sound//rsg//ready.wav", "_sound//rsg//steady.wav", "_sound//rsg//go.wav"})
    {
        eSample* s = createSmpl(eString(w), false, false);
        ASSERT_NE(s, nullptr) << w;
        EXPECT_FALSE(s->isLooped()) << w;
    }
    eRef<eElectricity> arcs = new eElectricity();
    arcs->emitSound = true;
    arcs->textureName = "fx/arc.bmp";
    arcs->maxX = 400.0f;
    arcs->begin(actor.get(), nullptr);
    // The sound is checked only after this message, not straight after begin.
    eMsg enable("enableElectricity");
    arcs->vhandler(&enable);
    ASSERT_TRUE(arcs->sound);
    EXPECT_EQ(arcs->mesh->getMaterial()->maps.count, 1);

    // No ASSERT follows, so a failed check cannot return early and skip restoring the language at
    // the end.
    const eString keptLang = theLang.getLangID();
    for (const char* lang : {"en", "de"})
    {
        theLang.setLangID(lang);
        theLang.load();
        for (const char* tag : {"misc_ready", "misc_steady", "misc_go"})
        {
            bool audio = true;
            EXPECT_TRUE(theLang.hasTag(audio, eString(tag))) << lang << " " << tag;
        }
    }
    // Relies on "de" being the loop's last language and still loaded; reordering the list would
    // break this check.
    EXPECT_EQ(theLang.convert(eString("misc_go")), eStringW("Los!"));
    theLang.setLangID(keptLang);
    theLang.load();
}
