// A tree of every controller kind, written by the archive writer and read
// back: equal, with equal hash codes, sharing kept; and damaged records
// refused with the archive's failure text.
#include "engine/anim/BlockIndexCtrl.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MorpherMod.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SimpleCtrl.h"
#include "engine/core/Archive.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Pivot.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

namespace
{
// A root that holds any counted objects, in order.
class eTestShelf : public eRefCounter
{
    E_TYPE(eTestShelf)
public:
    // One line serves both directions: saving writes the list and loading fills it, with the
    // element order kept.
    void serialize(eArchive& ar) override { ar << items; }
    // The tests address items by position: 0 to 3 are the multi controllers, 4 the pivot, 5 and 6
    // the morphers that share blocks, 7 the morpher without.
    eArray<eRef<eRefCounter>> items;
};
} // namespace

E_TYPE_IMPL(eTestShelf, eRefCounter, 0x7E180001, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{
// Two keys at frames 0 and 8. The mode after is one above the mode before, so the two fields
// differ and a swap in the archive would show. The result is not yet held by a reference; the
// caller stores it in one.
eFloatLeafCtrl* floats(float v0, float v1, int ort)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    c->ortBefore = ort;
    c->ortAfter = ort + 1;
    c->addKey(eFloatKey(0.0f, v0, 0.5f, -0.5f));
    c->addKey(eFloatKey(8.0f, v1, 1.0f, 2.0f));
    return c;
}

// Only x varies with the index, so neighbours differ: base 1 gives (1, 2, -1), (2, 2, -1), (3, 2,
// -1).
e3fXArray* points(int n, float base)
{
    e3fXArray* a = new e3fXArray(n);
    for (int i = 0; i < n; ++i)
        a->items[i] = ePoint3(base + float(i), base * 2.0f, -base);
    return a;
}

// The normals only have to differ from the points and are not of unit length: base 0 gives the
// first normal (0.5, 1, -0.5).
eMorpherTarget* target(float base)
{
    eMorpherTarget* t = new eMorpherTarget();
    t->points = points(3, base);
    t->normals = points(3, base + 0.5f);
    return t;
}

// Returns a new tree with the same content at each call. It mixes leaf, combined and sampled
// controllers, and several objects hang in more than one place so that the archive has to restore
// sharing as well as values.
eRef<eTestShelf> buildTree()
{
    eRef<eTestShelf> shelf = new eTestShelf();

    // A character's transform: track 0 from keys, track 1 from Euler angles
    // and a point of three floats, track 2 from sampled tracks.
    eMultiSRPCtrl* multi = new eMultiSRPCtrl();
    eSRPCombineCtrl* keyed = new eSRPCombineCtrl();
    keyed->scaleCtrl = floats(1.0f, 2.0f, ORT_CYCLE);
    eRotationLeafCtrl* rot = new eRotationLeafCtrl();
    rot->ortAfter = ORT_RELATIVE_REPEAT;
    rot->addKey(eRotationKey(0.0f, eQuat(0.0f, 0.0f, 0.0f, 1.0f), eQuat(0.0f, 0.0f, 0.1f, 0.99f),
                             eQuat(0.0f, 0.0f, 0.2f, 0.98f)));
    rot->addKey(eRotationKey(10.0f, eQuat(0.0f, 0.0f, 0.6f, 0.8f), eQuat(0.0f, 0.0f, 0.5f, 0.86f),
                             eQuat(0.0f, 0.0f, 0.7f, 0.71f)));
    keyed->rotationCtrl = rot;
    ePoint3LeafCtrl* pos = new ePoint3LeafCtrl();
    pos->ortBefore = ORT_LINEAR;
    pos->addKey(ePoint3Key(0.0f, ePoint3(1.0f, 2.0f, 3.0f), ePoint3(0.1f), ePoint3(0.2f)));
    pos->addKey(ePoint3Key(5.0f, ePoint3(4.0f, 5.0f, 6.0f), ePoint3(0.3f), ePoint3(0.4f)));
    keyed->positionCtrl = pos;
    multi->addTrack(keyed);

    eSRPCombineCtrl* euler = new eSRPCombineCtrl();
    eXYZEulerRotation* e = new eXYZEulerRotation();
    e->order = 0x24 | 0x40;
    e->xCtrl = floats(0.0f, 1.0f, ORT_HOLD);
    e->yCtrl = floats(0.5f, -1.0f, ORT_PING_PONG);
    e->zCtrl = e->xCtrl; // shared inside one record
    euler->rotationCtrl = e;
    eXYZPoint3Ctrl* xyz = new eXYZPoint3Ctrl();
    xyz->xCtrl = floats(3.0f, 4.0f, ORT_LINEAR);
    xyz->yCtrl = floats(5.0f, 6.0f, ORT_HOLD);
    xyz->zCtrl = floats(7.0f, 8.0f, ORT_HOLD);
    euler->positionCtrl = xyz;
    multi->addTrack(euler);

    eSRPCombineCtrl* sampled = new eSRPCombineCtrl();
    eSimplePoint3Ctrl* sp = new eSimplePoint3Ctrl();
    // Step 2 over 10 to 14 gives frames 10, 12 and 14, which agrees with the three samples added
    // below.
    sp->range = eInterval(10.0f, 14.0f);
    sp->step = 2;
    sp->samples.add(ePoint3(0.0f));
    sp->samples.add(ePoint3(2.0f, 0.0f, 0.0f));
    sp->samples.add(ePoint3(4.0f, 0.0f, 0.0f));
    sampled->positionCtrl = sp;
    // Range and step stay at their defaults here, unlike those of the point track; the samples are
    // held in packed form.
    eSimpleRotationCtrl* sr = new eSimpleRotationCtrl();
    sr->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, 0.0f, 1.0f)));
    sr->samples.add(eQuat16::encode(eQuat(0.0f, 0.0f, 0.6f, 0.8f)));
    sampled->rotationCtrl = sr;
    multi->addTrack(sampled);
    multi->addTrack(sampled); // the same child for two tracks
    shelf->items.add(eRef<eRefCounter>(multi));

    eMultiFloatCtrl* vis = new eMultiFloatCtrl();
    vis->addTrack(floats(0.0f, 1.0f, ORT_HOLD));
    shelf->items.add(eRef<eRefCounter>(vis));
    eMultiPoint3Ctrl* mp = new eMultiPoint3Ctrl();
    // xyz already belongs to track 1 of item 0, and rot and e below are reused likewise, so
    // sharing reaches across items.
    mp->addTrack(xyz);
    shelf->items.add(eRef<eRefCounter>(mp));
    eMultiRotationCtrl* mr = new eMultiRotationCtrl();
    mr->addTrack(rot);
    mr->addTrack(e);
    shelf->items.add(eRef<eRefCounter>(mr));

    // Two morphers of one character share one block controller, owned by
    // the character's pivot.
    ePivot* owner = new ePivot(eString("face"), nullptr);
    // The pivot goes on the shelf so that it is a saved item of its own and the restored owner can
    // be compared with a known object.
    shelf->items.add(eRef<eRefCounter>(owner));
    eMultiBlockIndexCtrl* blocks = new eMultiBlockIndexCtrl();
    blocks->owner = owner;
    eBlockIndexCtrl* talk = new eBlockIndexCtrl();
    talk->addBlock(2, 0.0f, 10.0f);
    talk->addBlock(1, 20.0f, 30.0f);
    talk->blocks[1].aux1 = 0xDEADBEEF; // carried unchanged
    blocks->trackCtrls.add(eRef<eBlockIndexCtrl>(talk));
    // The empty reference holds the place of track 1 and must come back empty, not be skipped.
    blocks->trackCtrls.add(eRef<eBlockIndexCtrl>()); // a track without one
    for (int i = 0; i < 2; ++i)
    {
        eMorpherMod* m = new eMorpherMod();
        m->targets.add(eRef<eMorpherTarget>(target(0.0f)));
        // The second target differs by its base, 1 or 2, so the two morphers can be told apart
        // although they share one controller.
        m->targets.add(eRef<eMorpherTarget>(target(1.0f + float(i))));
        m->blockCtrl = blocks;
        shelf->items.add(eRef<eRefCounter>(m));
    }
    eMorpherMod* alone = new eMorpherMod();
    alone->targets.add(eRef<eMorpherTarget>(target(3.0f)));
    shelf->items.add(eRef<eRefCounter>(alone));
    return shelf;
}

// An unchecked cast, valid for items 0 to 3 only; morpherAt is for 5 to 7.
eCtrlBase* ctrlAt(eTestShelf* s, int i)
{
    return static_cast<eCtrlBase*>(s->items[i].get());
}
eMorpherMod* morpherAt(eTestShelf* s, int i)
{
    return static_cast<eMorpherMod*>(s->items[i].get());
}
} // namespace

TEST(ControllerArchive, EveryKindReadsBackEqualWithEqualHash)
{
    eRef<eTestShelf> tree = buildTree();
    const std::vector<unsigned char> bytes = saveRoot(tree, 177);
    eRef<eTestShelf> back = loadRootAs<eTestShelf>(bytes, 139, 177, "tree.ar");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.count, tree->items.count);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        eCtrlBase* a = ctrlAt(tree, i);
        eCtrlBase* b = ctrlAt(back, i);
        EXPECT_EQ(b->getType(), a->getType());
        // The sampled controllers of item 0 compare by identity: that item
        // is compared below, field by field.
        EXPECT_EQ(b->equals(a), i != 0);
        EXPECT_EQ(a->equals(b), i != 0);
        // Hash codes agree for item 0 too, though equals says no there, so they rest on content
        // and not on addresses.
        EXPECT_EQ(b->hashcode(), a->hashcode());
    }
    {
        auto* m0 = static_cast<eMultiSRPCtrl*>(ctrlAt(tree, 0));
        auto* m1 = static_cast<eMultiSRPCtrl*>(ctrlAt(back, 0));
        ASSERT_EQ(m1->children.count, 4);
        EXPECT_TRUE(m1->children[0]->equals(m0->children[0]));
        EXPECT_TRUE(m1->children[1]->equals(m0->children[1]));
        auto* s0 = static_cast<eSRPCombineCtrl*>(m0->children[2].get());
        auto* s1 = static_cast<eSRPCombineCtrl*>(m1->children[2].get());
        // The types are asserted first because the static casts that follow do not check them.
        ASSERT_TRUE(s1->positionCtrl && s1->positionCtrl->instanceOf(&eSimplePoint3Ctrl::_TypeInfo));
        ASSERT_TRUE(s1->rotationCtrl && s1->rotationCtrl->instanceOf(&eSimpleRotationCtrl::_TypeInfo));
        auto* p0 = static_cast<eSimplePoint3Ctrl*>(s0->positionCtrl.get());
        auto* p1 = static_cast<eSimplePoint3Ctrl*>(s1->positionCtrl.get());
        EXPECT_FALSE(p1->equals(p0));
        EXPECT_EQ(p1->range.min, p0->range.min);
        EXPECT_EQ(p1->range.max, p0->range.max);
        EXPECT_EQ(p1->step, p0->step);
        ASSERT_EQ(p1->samples.count, p0->samples.count);
        for (int k = 0; k < p0->samples.count; ++k)
        {
            EXPECT_EQ(p1->samples[k].x, p0->samples[k].x) << k;
            EXPECT_EQ(p1->samples[k].y, p0->samples[k].y) << k;
            EXPECT_EQ(p1->samples[k].z, p0->samples[k].z) << k;
        }
        auto* r0 = static_cast<eSimpleRotationCtrl*>(s0->rotationCtrl.get());
        auto* r1 = static_cast<eSimpleRotationCtrl*>(s1->rotationCtrl.get());
        EXPECT_EQ(r1->range.min, r0->range.min);
        EXPECT_EQ(r1->range.max, r0->range.max);
        EXPECT_EQ(r1->step, r0->step);
        ASSERT_EQ(r1->samples.count, r0->samples.count);
        for (int k = 0; k < r0->samples.count; ++k)
        {
            // The packed components are compared as stored, so no decoding tolerance is needed.
            EXPECT_EQ(r1->samples[k].x, r0->samples[k].x) << k;
            EXPECT_EQ(r1->samples[k].y, r0->samples[k].y) << k;
            EXPECT_EQ(r1->samples[k].z, r0->samples[k].z) << k;
            EXPECT_EQ(r1->samples[k].w, r0->samples[k].w) << k;
        }
        EXPECT_FALSE(s1->scaleCtrl);
    }

    // The values agree wherever the tree is asked, the sampled and Euler
    // controllers included (whose equality is identity).
    eMultiSRPCtrl* m0 = static_cast<eMultiSRPCtrl*>(ctrlAt(tree, 0));
    eMultiSRPCtrl* m1 = static_cast<eMultiSRPCtrl*>(ctrlAt(back, 0));
    // The times fall before the first key, on it, between keys, past the keys but inside the
    // sampled 10 to 14, and beyond everything.
    for (int track = 0; track < 4; ++track)
        for (float t : {-3.0f, 0.0f, 2.5f, 11.0f, 37.0f})
        {
            // Compared exactly, since the same stored values go through the same arithmetic.
            const eSRP a = m0->children[track]->getValue(t), b = m1->children[track]->getValue(t);
            EXPECT_EQ(a, b) << "track " << track << " t " << t;
        }
    EXPECT_EQ(m1->children[2].get(), m1->children[3].get());
    // Track 1 was built with the Euler rotation, which this chain of unchecked casts relies on.
    eXYZEulerRotation* e = static_cast<eXYZEulerRotation*>(
        static_cast<eSRPCombineCtrl*>(m1->children[1].get())->rotationCtrl.get());
    // 0x24 | 0x40, as set when the tree was built.
    EXPECT_EQ(e->order, 0x64);
    EXPECT_EQ(e->xCtrl.get(), e->zCtrl.get());

    // The morphers share one block controller again, with its owner.
    eMorpherMod* a = morpherAt(back, 5);
    eMorpherMod* b = morpherAt(back, 6);
    ASSERT_TRUE(a->blockCtrl);
    EXPECT_EQ(a->blockCtrl.get(), b->blockCtrl.get());
    EXPECT_EQ(a->blockCtrl->owner, back->items[4].get());
    ASSERT_EQ(a->blockCtrl->trackCtrls.count, 2);
    EXPECT_FALSE(a->blockCtrl->trackCtrls[1]);
    EXPECT_EQ(a->blockCtrl->trackCtrls[0]->blocks[1].aux1, 0xDEADBEEFu);
    // A loaded morpher has not been played, and both of its last positions read -1.
    EXPECT_EQ(a->lastFrame, -1);
    EXPECT_EQ(a->lastSceneTime, -1.0f);
    EXPECT_FALSE(morpherAt(back, 7)->blockCtrl);
    for (int i = 5; i < 8; ++i)
        for (int k = 0; k < morpherAt(tree, i)->targets.count; ++k)
            EXPECT_TRUE(morpherAt(back, i)->targets[k]->equals(morpherAt(tree, i)->targets[k]));
}

TEST(ControllerArchive, DamagedRecordsAreRefused)
{
    // A morpher alone ends with its block controller's tag.
    eRef<eMorpherMod> m = new eMorpherMod();
    m->targets.add(eRef<eMorpherTarget>(target(0.0f)));
    const std::vector<unsigned char> good = saveRoot(m, 177);
    // Copies the good bytes and overwrites the last four with the tag, lowest byte first: 1000
    // becomes E8 03 00 00 and -7 becomes F9 FF FF FF.
    auto withTag = [&](int tag) {
        std::vector<unsigned char> b = good;
        for (int k = 0; k < 4; ++k)
            b[b.size() - 4 + size_t(k)] = (unsigned char)(unsigned(tag) >> (8 * k));
        return b;
    };
    EXPECT_FATAL(loadRoot(withTag(1000), 139, 177, "m.ar"), "archive m.ar failed to read."); // beyond the table
    EXPECT_FATAL(loadRoot(withTag(2), 139, 177, "m.ar"), "archive m.ar failed to read.");    // not a block controller
    EXPECT_FATAL(loadRoot(withTag(-7), 139, 177, "m.ar"), "archive m.ar failed to read.");
    // With tag 1 the same patched bytes load, so the refusals above are due to the tag values and
    // not to the patching.
    EXPECT_EQ(FATAL_TEXT((void)loadRootAs<eMorpherMod>(withTag(1), 139, 177, "m.ar")), "<no fatal error>");

    // Every cut of the whole tree is refused, never read past.
    const std::vector<unsigned char> bytes = saveRoot(buildTree(), 177);
    // Cuts start at byte 12 and move on by 37, so the ends 12, 49, 86 and so on land at varied
    // places in the records; the full length is left out, as it must load.
    for (size_t cut = 12; cut < bytes.size(); cut += 37)
    {
        std::vector<unsigned char> shortFile(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_FATAL(loadRoot(shortFile, 139, 177, "tree.ar"), "archive tree.ar failed to read.") << cut;
    }
}
