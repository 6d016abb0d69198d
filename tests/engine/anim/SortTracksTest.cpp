// Track sorting: a model's tracks and multi-track controllers put into the
// base model's track order.
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SortTracks.h"
#include "support/TestSupport.h"

namespace
{
eArray<eRef<eTrack>> tracksNamed(std::initializer_list<const char*> names)
{
    eArray<eRef<eTrack>> t;
    for (const char* n : names)
        t.add(eRef<eTrack>(new eTrack(eString(n), 0.0f, 10.0f, ANIM_REPEAT)));
    return t;
}

eFloatLeafCtrl* constant(float v)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->defaultValue = v;
    return c;
}
} // namespace

TEST(SortTracks, ModelFollowsTheBaseOrder)
{
    eArray<eRef<eTrack>> baseTracks = tracksNamed({"walk", "run", "idle"});
    eArray<eRef<eTrack>> modelTracks = tracksNamed({"idle", "walk"});
    eSortableModel base, model;
    base.name = "horse";
    base.tracks = &baseTracks;
    model.tracks = &modelTracks;

    // One controller shared by two entries is reordered once.
    eRef<eMultiFloatCtrl> vis = new eMultiFloatCtrl();
    eFloatLeafCtrl* a = constant(1.0f); // idle
    eFloatLeafCtrl* b = constant(2.0f); // walk
    vis->addTrack(a);
    vis->addTrack(b);
    model.floatCtrls.add(vis);
    model.floatCtrls.add(vis);
    eRef<eMultiSRPCtrl> xform = new eMultiSRPCtrl();
    xform->addTrack(new eMultiSRPCtrl()); // idle
    model.xformCtrls.add(xform);
    eRef<eFloatLeafCtrl> plain = constant(3.0f); // not a multi-track controller: left alone
    model.floatCtrls.add(plain);

    sortTracksInModel(model, base);
    ASSERT_EQ(modelTracks.count, 3);
    EXPECT_EQ(modelTracks[0].get(), baseTracks[0].get());
    EXPECT_EQ(modelTracks[1]->getName(), eString(""));
    EXPECT_EQ(modelTracks[1]->loopType, ANIM_CLOCK);
    EXPECT_EQ(modelTracks[2].get(), baseTracks[2].get());
    ASSERT_EQ(vis->children.count, 3);
    EXPECT_EQ(vis->children[0].get(), b);
    EXPECT_EQ(vis->children[1].get(), a);
    EXPECT_EQ(vis->children[2].get(), a);
    // The transform controller held one child only: the map's 1 names none,
    // which takes child 0 as a missing track does.
    ASSERT_EQ(xform->children.count, 3);
    EXPECT_EQ(xform->children[0].get(), xform->children[2].get());

    // A model with every base track keeps no placeholder.
    eArray<eRef<eTrack>> full = tracksNamed({"run", "idle", "walk"});
    model.tracks = &full;
    model.floatCtrls.empty();
    model.xformCtrls.empty();
    sortTracksInModel(model, base);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(full[i].get(), baseTracks[i].get());
}

TEST(SortTracks, TooManyBaseTracks)
{
    eArray<eRef<eTrack>> baseTracks, modelTracks;
    for (int i = 0; i < 257; ++i)
        baseTracks.add(eRef<eTrack>(new eTrack()));
    eSortableModel base, model;
    base.name = "crowd";
    base.tracks = &baseTracks;
    model.tracks = &modelTracks;
    EXPECT_FATAL(sortTracksInModel(model, base), "sortAnimsInModel: using crowd: 257 is too many tracks (max 256)");
}
