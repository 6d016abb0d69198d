// Sound keys on animation tracks: their archive record across versions, and
// the emitters of an assembled actor that take each clip's keys at the
// clip's track.

#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include "engine/anim/AnimClip.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SortTracks.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorAssembly.h"
#include "game/sound/SndEmiter.h"

#include <sstream>
#include <string>

namespace
{
// A concrete emitter; the kinds with sounds of their own come with the
// sound library.
class eKeyEmiter : public eSndEmiter
{
    E_TYPE(eKeyEmiter)
public:
    eKeyEmiter() = default;
};

eRef<eSoundCtrl> hoofBeats()
{
    eRef<eSoundCtrl> c = new eSoundCtrl();
    c->oortBefore = OORT_LOOP;
    c->oortAfter = OORT_PINGPONG;
    c->start = 0.0f;
    c->end = 30.0f;
    const char* names[] = {"hoof_a", "hoof_b", ""};
    for (int i = 0; i < 3; ++i)
    {
        eSoundKey k;
        k.time = 10.0f * float(i);
        k.sampleName = names[i];
        k.volume = 0.5f + float(i);
        k.randomize = 1;
        k.looped = 1; // never archived
        c->keys.add(k);
    }
    return c;
}
} // namespace

E_TYPE_IMPL(eKeyEmiter, eSndEmiter, 0x7E5D5001, TYPE_CLASS, &eTransform::handler, nullptr, 0)

TEST(SoundKeys, ArchiveRecordAcrossVersions)
{
    eRef<eSoundCtrl> keys = hoofBeats();
    // 90: two skipped words before each key; 95: no random switch; 177 all.
    for (int version : {90, 95, 177})
    {
        SCOPED_TRACE(version);
        eRef<eSoundCtrl> back = loadRootAs<eSoundCtrl>(saveRoot(keys.get(), version), 1, 177);
        ASSERT_NE(back.get(), nullptr);
        EXPECT_EQ(back->oortBefore, OORT_LOOP);
        EXPECT_EQ(back->oortAfter, OORT_PINGPONG);
        EXPECT_EQ(back->end, 30.0f);
        ASSERT_EQ(back->keys.count, 3);
        EXPECT_EQ(back->keys[1].sampleName, "hoof_b");
        EXPECT_EQ(back->keys[2].sampleName, "");
        EXPECT_EQ(back->keys[2].time, 20.0f);
        EXPECT_EQ(back->keys[1].volume, 1.5f);
        EXPECT_EQ(back->keys[0].randomize, version >= 96 ? 1 : 0);
        EXPECT_EQ(back->keys[0].looped, 0);
    }

    // A key count beyond what the archive holds is refused, not allocated.
    std::vector<unsigned char> bytes = saveRoot(keys.get(), 177);
    bytes.resize(bytes.size() - 20);
    EXPECT_NE(FATAL_TEXT(loadRoot(bytes, 1, 177, "keys")).find("keys"), std::string::npos);

    std::ostringstream line;
    keys->dump(line, 2);
    EXPECT_EQ(line.str(), "  SoundCtrl: OORT_LOOPOORT_PINGPONG(0, 30)\n");
    EXPECT_STREQ(eSoundCtrl::oortToString(1), "OORT_<invalid>");
    EXPECT_EQ(keys->keys[0].getExpandedSampleName("horse"), "horse/_sound/hoof_a");
}

TEST(SoundKeys, AssembledActorsEmittersTakeTheClipsKeys)
{
    // An actor with one emitter "hooves"; a clip animates it on track 1 of 3.
    eRef<Actor> actor = new Actor();
    actor->setName("horse");
    eRef<eKeyEmiter> emitter = new eKeyEmiter();
    emitter->setName("hooves");
    actor->attachChild(emitter.get(), -1);
    eRef<eAnimClip> clip = new eAnimClip();
    eAnimClip::Element e;
    e.nodeName = "hooves";
    eRef<eSoundCtrl> keys = hoofBeats();
    e.soundCtrl = keys.get();
    clip->elements.add(e);

    mergeTraverseTreeR(actor.get(), clip.get(), "trot", 1, 3, "horse");
    eMultiSoundCtrl* multi = emitter->getMultiSoundCtrl();
    ASSERT_EQ(multi->tracks.count, 2); // grown up to the clip's track
    EXPECT_EQ(multi->tracks[1].get(), keys.get());

    // Every other track gets one shared controller without keys.
    fixNullCtrlInMultiCtrlR(actor.get(), 3);
    ASSERT_EQ(multi->tracks.count, 3);
    ASSERT_NE(multi->tracks[0].get(), nullptr);
    EXPECT_EQ(multi->tracks[0].get(), multi->tracks[2].get());
    EXPECT_EQ(multi->tracks[0]->keys.count, 0);
    EXPECT_EQ(multi->tracks[1].get(), keys.get());

    // The emitters carry the base's name and are registered with the actor.
    theActorAssemblyHooks.registerEmitters(actor.get(), "horse");
    EXPECT_EQ(emitter->assetName, "horse");
    ASSERT_EQ(actor->sndEmiters.count, 1);
    EXPECT_EQ(actor->sndEmiters[0].get(), emitter.get());
}

// A model of a set sorted to the base's tracks takes its sound emitter
// along: the keys, the visibility controller (first made as long as the
// model's tracks) and the SRP controller follow the base's order.
TEST(SoundKeys, TheEmitterOfASortedModelFollowsTheBasesTracks)
{
    eArray<eRef<eTrack>> baseTracks, modelTracks;
    for (const char* n : {"walk", "run", "idle"})
        baseTracks.add(eRef<eTrack>(new eTrack(eString(n), 0.0f, 10.0f, ANIM_REPEAT)));
    for (const char* n : {"idle", "walk"})
        modelTracks.add(eRef<eTrack>(new eTrack(eString(n), 0.0f, 10.0f, ANIM_REPEAT)));
    eSortableModel base, model;
    base.name = "horse";
    base.tracks = &baseTracks;
    model.tracks = &modelTracks;

    eRef<eKeyEmiter> emitter = new eKeyEmiter();
    eRef<eSoundCtrl> idleKeys = hoofBeats(), walkKeys = new eSoundCtrl();
    emitter->soundKeys.tracks.add(idleKeys);
    emitter->soundKeys.tracks.add(walkKeys);
    eRef<eMultiFloatCtrl> vis = new eMultiFloatCtrl();
    eRef<eFloatLeafCtrl> shown = new eFloatLeafCtrl();
    vis->addTrack(shown); // idle only: walk gets it too
    eRef<eMultiSRPCtrl> srp = new eMultiSRPCtrl();
    eRef<eMultiSRPCtrl> idlePath = new eMultiSRPCtrl(), walkPath = new eMultiSRPCtrl();
    srp->addTrack(idlePath);
    srp->addTrack(walkPath);
    model.sndEmiter = emitter.get();
    model.emitterVisCtrl = vis.get();
    model.emitterSRPCtrl = srp.get();

    sortTracksInModel(model, base);
    ASSERT_EQ(emitter->soundKeys.tracks.count, 3);
    EXPECT_EQ(emitter->soundKeys.tracks[0].get(), walkKeys.get());
    EXPECT_EQ(emitter->soundKeys.tracks[1].get(), idleKeys.get()); // run: the model lacks it
    EXPECT_EQ(emitter->soundKeys.tracks[2].get(), idleKeys.get());
    ASSERT_EQ(vis->children.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vis->children[i].get(), shown.get()) << i;
    ASSERT_EQ(srp->children.count, 3);
    EXPECT_EQ(srp->children[0].get(), walkPath.get());
    EXPECT_EQ(srp->children[1].get(), idlePath.get());
    EXPECT_EQ(srp->children[2].get(), idlePath.get());
}
