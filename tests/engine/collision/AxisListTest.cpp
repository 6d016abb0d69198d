// Axis lists and axis-list boxes: sorting with crossings, overlap pairs and
// colliders, detaching, and the archive links.
#include "engine/collision/ALBox.h"
#include "engine/collision/DebugState.h"
#include "engine/core/Archive.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

namespace {

eALBox* boxOf(eNode* n, float lo, float hi, unsigned char kind)
{
    eALBox* b = new eALBox();
    b->kind = kind;
    b->init(n, eBox3(ePoint3(lo), ePoint3(hi)));
    return b;
}

} // namespace

TEST(AxisList, SortCountsCrossingsOfTheOtherKind)
{
    eAxisList list;
    eAABBEdge a, b, c;
    a.setMin(1.0f, 0);
    a.setMax(2.0f, 0);
    b.setMin(3.0f, 0);
    b.setMax(4.0f, 0);
    c.setMin(5.0f, 0);
    c.setMax(6.0f, 0);
    list.add(&a);
    list.add(&b);
    list.add(&c);
    // Order: a.min a.max b.min b.max c.min c.max.
    int swaps = g_collisionDebug.swapCalls;
    c.min.sort(0.5f); // passes b.max, b.min, a.max, a.min: two maxima
    EXPECT_EQ(g_collisionDebug.swapCalls - swaps, 2);
    EXPECT_EQ(list.first(), &c.min);
    int sorts = g_collisionDebug.sortCalls;
    c.min.sort(0.5f);
    EXPECT_EQ(g_collisionDebug.sortCalls, sorts); // no change, nothing counted

    // Equal values: moving down passes them, moving up stops below them.
    b.max.sort(2.0f);
    EXPECT_EQ(b.max.next, &a.max);
    a.min.sort(3.0f);
    EXPECT_EQ(a.min.next, &b.min);

    c.removeFromAxisList();
    EXPECT_EQ(c.min.next, nullptr);
    EXPECT_EQ(c.max.prev, nullptr);
    list.dump("test"); // consistent: no report
}

TEST(ALBox, OverlapsListCollidersAndDetachEndsThem)
{
    eRef<eScene> s = new eScene;
    eRef<eNode> n1 = new eNode(eString("one"), s), n2 = new eNode(eString("two"), s), n3 = new eNode(eString("three"), s);
    // Plain nodes get passive boxes; two are made interactive by hand
    // before the third comes to overlap the first.
    eALBox* b1 = boxOf(n1, 0.0f, 2.0f, eALBox::KIND_INTERACTIVE);
    eALBox* b2 = boxOf(n2, 10.0f, 12.0f, eALBox::KIND_INTERACTIVE);
    EXPECT_EQ(b1->kind, eALBox::KIND_PASSIVE);
    b1->kind = b2->kind = eALBox::KIND_INTERACTIVE;
    eALBox* passive = boxOf(n3, 1.0f, 3.0f, eALBox::KIND_PASSIVE);
    EXPECT_EQ(b1->colliders.count, 1); // the passive box
    EXPECT_EQ(passive->colliders.count, 0);
    EXPECT_EQ(b2->colliders.count, 0);

    b2->setPos(ePoint3(1.5f));
    EXPECT_EQ(b1->colliders.count, 2);
    EXPECT_EQ(b2->colliders.count, 2);
    EXPECT_EQ(eALBox::getPairStatus(b1, b2) & eALBox::PAIR_OVERLAP, unsigned(eALBox::PAIR_OVERLAP));

    b2->setPos(ePoint3(20.0f, 1.5f, 1.5f)); // apart on x only
    EXPECT_EQ(b1->colliders.count, 1);
    EXPECT_EQ(b2->colliders.count, 0);

    // Detached, a box moves without notifying anyone.
    passive->removeFromAxisList();
    EXPECT_EQ(b1->colliders.count, 0);
    passive->setPos(ePoint3(1.0f));
    EXPECT_EQ(b1->colliders.count, 0);
    EXPECT_FALSE(passive->isAttached());
    // Attached again, all six coordinates carry its (possibly new) id.
    passive->attachToAxisList();
    for (eAABBEdge& e : passive->edges)
        EXPECT_EQ(e.min.boxId, passive->id);
    EXPECT_EQ(b1->colliders.count, 1);
}

TEST(ALBox, PairsShareBytesWithoutDisturbingEachOther)
{
    eALBox box;
    box.id = 4;
    box.pairStatus.add(0);
    box.pairStatus.add(0);
    box.setPair(2, 0x55);
    box.setPair(3, 0x14);
    EXPECT_EQ(box.pairStatus[1], 0x55 | 0x28);
    box.clearPair(2);
    EXPECT_EQ(box.getPair(3), 0x14u);
    EXPECT_EQ(box.getPair(2), 0u);
    EXPECT_EQ(box.getPair(40), 0u); // beyond the table
}

TEST(ALBox, OldTablesArePacked)
{
    // An archive of version 128 keeps one byte per lower id.
    eRef<eALBox> box = new eALBox();
    box->id = 2;
    box->pairStatus.add(0x07);
    box->pairStatus.add(0x08);
    eArchive out;
    out.saveBegin(128, false);
    eObject* o = box.get();
    out.serializeObject(o);
    out.saveClose();
    eArchive in;
    eObject* back = in.loadFromMemory(out.data(), out.length(), 100, 177, "b.ar");
    eRef<eALBox> loaded = static_cast<eALBox*>(back);
    ASSERT_EQ(loaded->pairStatus.count, 1);
    EXPECT_EQ(loaded->pairStatus[0], 0x56);
}

TEST(ALBox, ArchivedLinksNamingMissingBoxesAreRefused)
{
    eRef<eScene> s = new eScene;
    eRef<eNode> n = new eNode(eString("n"), s);
    new eALBox(n, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eArchive out;
    out.saveBegin(177, false);
    eObject* root = s.get();
    out.serializeObject(root);
    out.saveClose();
    std::vector<unsigned char> bytes(out.data(), out.data() + out.length());
    // The box's x-min coordinate names the high guard (+1) as its next
    // neighbour: point it at the max coordinate of box 9 instead.
    bool patched = false;
    for (size_t i = 0; i + 16 <= bytes.size() && !patched; ++i)
    {
        // value 0.0f, id 0, isMax 0, axis 0, prev -1, next +3 (its own max).
        const unsigned char want[] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0};
        if (std::equal(want, want + 16, bytes.begin() + long(i)))
        {
            bytes[i + 12] = 11;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    eArchive in;
    EXPECT_FATAL(in.loadFromMemory(bytes.data(), bytes.size(), 139, 177, "bad.ar"), "archive bad.ar failed to read.");
}
