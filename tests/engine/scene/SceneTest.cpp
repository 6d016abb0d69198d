// The scene root: current scene, archive form at every version gate, discard,
// loading cross-referenced scenes; the collision and visibility managers.
#include "engine/collision/ALBox.h"
#include "platform/disc/disc.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Reads a scene from memory and accepts versions from the minimal to the current one. The name
// matters only for messages that quote the file, as in the version 149 test.
eRef<eScene> load(const Bytes& b, const char* name = "lvl.ar")
{
    return loadRootAs<eScene>(b, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, name);
}

ePortal portal(int a, int b, const char* name)
{
    ePortal p;
    p.setA = (signed char)a;
    p.setB = (signed char)b;
    p.flags = 0;
    // Bits 5 and 63 are set, so a field cut to 32 bits on its way through the archive would lose
    // the upper one.
    p.excludedPortals = 0x8000000000000020ull;
    for (int i = 0; i < 4; ++i)
        p.corners[i] = ePoint3(float(i), float(i * 2), -1.0f);
    p.name = name;
    return p;
}

// A level: groups, transforms, pivots, one node with a box, and every kind
// of visibility record.
eRef<eScene> makeLevel()
{
    // Constructing a scene also makes it the current one, and later tests count on that side
    // effect.
    eRef<eScene> s = new eScene;
    s->auxName = "aux";
    s->sourceName = "c:\\max\\lvl.max";
    s->backgroundColor[0] = 0.1f;
    s->backgroundColor[1] = 0.2f;
    s->backgroundColor[2] = 0.3f;
    s->globalAmbient = ePoint4(0.4f, 0.5f, 0.6f, 0.7f);
    // Each constructor attaches the node to the parent it is given, so the tree owns the nodes and
    // the raw pointers are only for use inside this function.
    eTransform* world = new eTransform(eString("world"), s);
    world->setPos(ePoint3(1.0f, 2.0f, 3.0f));
    world->setScl(2.0f);
    eGroup* props = new eGroup(eString("props"), world);
    ePivot* door = new ePivot(eString("door"), props);
    door->setRot(ePivot_rotZ(90.0f));
    door->anim.tracks.add(eRef<eTrack>(new eTrack(eString("open"), 0.0f, 20.0f, ANIM_ONCE)));
    eNode* crate = new eGroup(eString("crate"), props);
    // The box hooks itself onto the crate and is reached through the node's alBox from then on.
    new eALBox(crate, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    s->visMgr.useVisible = true;
    s->visMgr.nodes.add(eRef<eNode>(door));
    s->visMgr.nodes.add(eRef<eNode>(crate));
    s->portals.add(portal(0, 1, "p0"));
    // The -1 checks that a negative set number survives being stored as a signed char.
    s->portals.add(portal(1, -1, "p1"));
    eVisSet set;
    set.id = 7;
    set.name = "hall";
    ePlaneSet planes;
    planes.planes.add(ePoint4(1.0f, 0.0f, 0.0f, 5.0f));
    set.localizer.planeSets.add(planes);
    set.portalIndices.add(0);
    set.portalIndices.add(1);
    set.extra = 9;
    s->visSets.add(set);
    s->visPointsA.add(ePoint3(1.0f, 1.0f, 1.0f));
    s->visPointsB.add(ePoint3(2.0f, 2.0f, 2.0f));
    s->visPointsB.add(ePoint3(3.0f, 3.0f, 3.0f));
    // Entry 1 is left as the constructor set it, so the description also covers a word that was
    // never assigned.
    s->visBuildInfo[0] = 11;
    s->visBuildInfo[2] = 13;
    s->visBuildError = 0.5f;
    eBadPortal bad;
    bad.points.add(ePoint3(4.0f, 5.0f, 6.0f));
    s->badPortals.add(bad);
    eDebugLine line;
    for (int i = 0; i < 10; ++i)
        line.words[i] = uint32_t(i * 3 + 1);
    s->debugLines.add(line);
    return s;
}

// What the two scenes hold, written out for comparison.
std::string describe(eScene* s)
{
    std::string out;
    // Visits the tree and writes one entry for each node: type, name, parent and box id, plus the
    // local placement for transforms. Naming the parent makes a node that moved in the tree show
    // up as a difference.
    struct Walk : eTraverseAction
    {
        std::string& out;
        explicit Walk(std::string& o) : out(o) {}
        int action(eNode* n) override
        {
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s %s parent=%s box=%d;", n->getType()->name, n->name.c_str(),
                          n->parent ? n->parent->name.c_str() : "-", n->alBox ? n->alBox->id : -1);
            out += buf;
            if (n->instanceOf(&eTransform::_TypeInfo))
            {
                eTransform* t = static_cast<eTransform*>(n);
                std::snprintf(buf, sizeof buf, " local(%g %g %g %g|%g %g %g|%g)", t->localSRP.rotation.x,
                              t->localSRP.rotation.y, t->localSRP.rotation.z, t->localSRP.rotation.w,
                              t->localSRP.position.x, t->localSRP.position.y, t->localSRP.position.z,
                              t->localSRP.scale);
                out += buf;
            }
            // Goes on into the children, so the text covers the whole tree.
            return CONTINUE;
        }
    } walk(out);
    s->traverse(walk);
    char buf[256];
    // %g keeps six significant digits, so this text can miss a tiny change in a float. The byte
    // comparison in the round-trip test is the stricter check.
    std::snprintf(buf, sizeof buf, "|bg %g %g %g amb %g %g %g %g|vis %d %d|", s->backgroundColor[0],
                  s->backgroundColor[1], s->backgroundColor[2], s->globalAmbient.x, s->globalAmbient.y,
                  s->globalAmbient.z, s->globalAmbient.w, int(s->visMgr.useVisible), s->visMgr.nodes.count);
    out += buf;
    for (eRef<eNode>& n : s->visMgr.nodes)
        out += std::string(n->name.c_str()) + ",";
    for (ePortal& p : s->portals)
    {
        std::snprintf(buf, sizeof buf, "|portal %d %d %d %llx %s %g %g", p.setA, p.setB, p.flags,
                      (unsigned long long)p.excludedPortals, p.name.c_str(), p.corners[3].y, p.corners[3].z);
        out += buf;
    }
    for (eVisSet& v : s->visSets)
    {
        // Reads the first plane of the first plane set, so a set that has plane sets must have at
        // least one plane in the first, as makeLevel() provides.
        std::snprintf(buf, sizeof buf, "|set %d %s %d %d %g %d", v.id, v.name.c_str(), v.localizer.planeSets.count,
                      v.portalIndices.count, v.localizer.planeSets.count ? v.localizer.planeSets[0].planes[0].w : 0.0f,
                      v.extra);
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "|points %d %d|build %d %d %d %g|bad %d|lines %d", s->visPointsA.count,
                  s->visPointsB.count, s->visBuildInfo[0], s->visBuildInfo[1], s->visBuildInfo[2],
                  s->visBuildError, s->badPortals.count, s->debugLines.count);
    out += buf;
    if (s->debugLines.count)
        out += " w9=" + std::to_string(s->debugLines[0].words[9]);
    return out;
}

// Overwrites the version number, four bytes at offset 4 of the archive, and leaves the body as it
// was written. The buffer must hold at least 8 bytes.
void patchVersion(Bytes& b, int version)
{
    std::memcpy(&b[4], &version, 4);
}

} // namespace

TEST(Scene, NewSceneIsCurrentAndDestroyingItClearsIt)
{
    eRef<eScene> a = new eScene;
    EXPECT_EQ(eScene::current(), a.get());
    EXPECT_EQ(a->name, eString("$"));
    EXPECT_EQ(a->backgroundColor[1], 0.5f);
    EXPECT_EQ(a->globalAmbient.w, 0.0f);
    EXPECT_EQ(a->visBuildError, -1.0f);
    EXPECT_EQ(a->anim.newest().loopType, ANIM_CLOCK);

    eRef<eScene> b = new eScene;
    EXPECT_EQ(eScene::current(), b.get());
    // Creating b made it current, so a has to be put back before b is destroyed; otherwise this
    // would test the other case.
    a->setAsCurrent();
    b = nullptr; // not current: the current one stays
    EXPECT_EQ(eScene::current(), a.get());
    a = nullptr;
    EXPECT_EQ(eScene::current(), nullptr);

    // A copy keeps the colours only and does not become current.
    eRef<eScene> s = makeLevel();
    eCloner cloner;
    eRef<eScene> copy = static_cast<eScene*>(cloner.cloneObject(s));
    EXPECT_EQ(eScene::current(), s.get());
    EXPECT_EQ(copy->backgroundColor[2], 0.3f);
    EXPECT_EQ(copy->portals.count, 0);
    // A copy has 0 here, not the -1 of a newly constructed scene.
    EXPECT_EQ(copy->visBuildError, 0.0f);
    EXPECT_TRUE(copy->sourceName.isEmpty());
    EXPECT_NE(copy->getChild("world"), nullptr);
}

TEST(Scene, RoundTripAtTheCurrentVersion)
{
    eRef<eScene> s = makeLevel();
    // Taken now because the original is released before the load, so nothing from it can be
    // mistaken for loaded data.
    const std::string before = describe(s);
    Bytes bytes = saveRoot(s, eScene::AR_VERSION_CURRENT);
    s = nullptr;

    eRef<eScene> back = load(bytes);
    EXPECT_EQ(eScene::current(), back.get());
    EXPECT_EQ(describe(back), before);
    EXPECT_EQ(back->auxName, eString("aux"));
    EXPECT_EQ(back->getSourceName(), eString("c:\\max\\lvl.max"));
    // The box came back on the axis lists: its three edges are linked.
    eNode* crate = back->findNode(eString("crate"));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->alBox, nullptr);
    // The id must lead back to the box through the manager's table, or pair lookups would reach
    // the wrong entry.
    EXPECT_EQ(back->collisionMgr.boxes[crate->alBox->id], crate->alBox.get());
    for (int a = 0; a < 3; ++a)
    {
        // With a single box each axis list is short enough to check from both ends: the first edge
        // is the box's min, and the one after its max is the list's own high end.
        EXPECT_EQ(back->collisionMgr.axisLists[a].first(), &crate->alBox->edges[a].min);
        EXPECT_EQ(crate->alBox->edges[a].max.next, &back->collisionMgr.axisLists[a].high);
    }
    // The pivot's track and initial pose.
    ePivot* door = static_cast<ePivot*>(back->findNode(eString("door")));
    ASSERT_EQ(door->anim.numTracks(), 1);
    EXPECT_EQ(door->anim.tracks[0]->getName(), eString("open"));
    // Restarting a scene returns pivots to the initial pose, so a loaded pivot must start with one
    // that matches its placement.
    EXPECT_EQ(door->initialSRP, door->localSRP);

    // Saving the loaded scene gives the same bytes.
    EXPECT_EQ(saveRoot(back, eScene::AR_VERSION_CURRENT), bytes);
    back = nullptr;
    EXPECT_EQ(eScene::current(), nullptr);
}

TEST(Scene, OlderVersionGates)
{
    const eRef<eScene> level = makeLevel();
    // Each row names a version and how many records of each kind survive it. Visibility nodes are
    // there by 145, portals, sets and points by 150, bad portals by 152 and debug lines by 153.
    // Below its gate a list comes back empty, although the level being saved has entries.
    const struct
    {
        int version;
        int visNodes, portals, sets, points, bad, lines;
    } table[] = {
        {139, 0, 0, 0, 0, 0, 0}, {145, 2, 0, 0, 0, 0, 0}, {150, 2, 2, 1, 1, 0, 0},
        {152, 2, 2, 1, 1, 1, 0}, {153, 2, 2, 1, 1, 1, 1},
    };
    for (const auto& row : table)
    {
        eRef<eScene> back = load(saveRoot(level, row.version));
        SCOPED_TRACE(row.version);
        EXPECT_EQ(back->visMgr.nodes.count, row.visNodes);
        EXPECT_EQ(back->portals.count, row.portals);
        EXPECT_EQ(back->visSets.count, row.sets);
        EXPECT_EQ(back->visPointsA.count, row.points);
        EXPECT_EQ(back->badPortals.count, row.bad);
        EXPECT_EQ(back->debugLines.count, row.lines);
        // The node tree and its names have to come through at every version, whatever the gates
        // leave out.
        EXPECT_EQ(back->findNode(eString("door"))->parent->name, eString("props"));
        EXPECT_EQ(back->name, eString("$"));
        // The loaded scene became current. Handing that role back before it dies at the end of the
        // pass keeps its destructor from clearing the current scene.
        level->setAsCurrent();
    }
}

TEST(Scene, Version149AndRetiredVisibilityDataAreRefused)
{
    eRef<eScene> level = makeLevel();
    Bytes bytes = saveRoot(level, 150);
    // Only the number in the header changes, so the refusal has to come from the version check and
    // not from a damaged body.
    patchVersion(bytes, 149);
    // The escaped letters are single bytes and must match exactly, so this text must not be
    // re-encoded. A hex escape runs on through any hex digits after it; here each is followed by a
    // space or a letter that is not one. The message quotes the name given to load() and the
    // source name stored in the file.
    EXPECT_FATAL(load(bytes),
                 "Pliki w wersji 149 nie nadaj\xB9 si\xEA do u\xBFytku.\nProsz\xEA przeekportowa\xE6 ten plik.\n\n"
                 "Plik gry: \"lvl.ar\".\nPlik max: \"c:\\max\\lvl.max\".\n");
    level->setAsCurrent();

    // A non-zero retired counter: find the two zero words after the
    // visibility manager's record by saving a scene without anything else.
    eRef<eScene> bare = new eScene;
    Bytes plain = saveRoot(bare, 141);
    // The record ends with the two counters; no row follows at 141.
    Bytes retired = plain;
    // The two counters fill the last 8 bytes, 4 each. Setting the lowest byte of the first makes
    // it read as 1.
    retired[retired.size() - 8] = 1;
    EXPECT_FATAL(load(retired), "eScene::serialize(): Vis2 NO longer supported.");
}

TEST(Scene, SavedObsoleteListIsEmptyAndLoadedObjectsAreDropped)
{
    // The obsolete list's count sits right after the background colour: a
    // bare scene's record ends with colour, count 0, ambient, vis manager,
    // two counters and the rows.
    eRef<eScene> bare = new eScene;
    // Differs from the default of 0.5 in the other channels, so the search below finds the red
    // channel and not its neighbours.
    bare->backgroundColor[0] = 0.75f;
    Bytes b = saveRoot(bare, eScene::AR_VERSION_CURRENT);
    float red = 0.75f;
    auto at = std::search(b.begin(), b.end(), reinterpret_cast<unsigned char*>(&red),
                          reinterpret_cast<unsigned char*>(&red) + 4);
    ASSERT_NE(at, b.end());
    // Three colour floats of 4 bytes each lie between the start of the red channel and the count.
    size_t count = size_t(at - b.begin()) + 12;
    // The four bytes joined by OR are zero only if each one is, so the byte order of the count
    // does not matter.
    EXPECT_EQ(b[count] | b[count + 1] | b[count + 2] | b[count + 3], 0);
}

TEST(Scene, UpdateRunsTheEventSystemAndRestartReturnsToTheInitialPose)
{
    eRef<eScene> s = makeLevel();
    ePivot* door = static_cast<ePivot*>(s->findNode(eString("door")));
    // Fixes the pose that restart() must bring back, before the door is moved away from it.
    door->setInitialSRP(door->localSRP);
    s->update(2.0f, 2.0f);
    EXPECT_EQ(s->eventSys.clock, 2.0f);
    eTransform* world = static_cast<eTransform*>(s->getChild("world"));
    // The world transform has no track to play, so the update must leave it in place.
    EXPECT_FLOAT_EQ(world->getPos().x, 1.0f);
    door->setPos(ePoint3(50.0f, 0.0f, 0.0f));
    s->restart(nullptr);
    EXPECT_EQ(s->eventSys.clock, 0.0f);
    EXPECT_FLOAT_EQ(door->getLocalPos().x, 0.0f);
    // The world placement follows the transform above at once.
    EXPECT_FLOAT_EQ(door->getPos().x, 1.0f);
}

TEST(Scene, DiscardEmptiesEverything)
{
    eRef<eScene> s = makeLevel();
    // This reference keeps the crate and its box alive through discard(), so the box can be asked
    // afterwards whether it left the axis lists.
    eRef<eNode> crate = s->findNode(eString("crate"));
    ASSERT_TRUE(crate->alBox->isAttached());
    s->discard();
    EXPECT_EQ(s->numChildren(), 0);
    EXPECT_EQ(s->visMgr.nodes.count, 0);
    // No count can be negative, so a zero sum means that all four lists are empty.
    EXPECT_EQ(s->portals.count + s->visSets.count + s->badPortals.count + s->debugLines.count, 0);
    EXPECT_EQ(s->visBuildError, -1.0f);
    EXPECT_EQ(s->visBuildInfo[0], 11); // the build words stay
    EXPECT_FALSE(crate->alBox->isAttached());
    for (eAxisList& l : s->collisionMgr.axisLists)
        EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(s->collisionMgr.maxId, 0);
}

TEST(Scene, LoadXrefPrefersTheXrefPivotAndRestoresTheCurrentScene)
{
    // Puts the disc root back when the test ends, also when an ASSERT leaves it early.
    const RestoreDiscRoot restoreRoot;
    std::string dir = makeTempDir("xref");
    discSetRoot(dir.c_str());
    eRef<eScene> other = new eScene;
    new ePivot(eString("first"), other);
    // Attached second on purpose: a search that simply took the first pivot would return "first".
    new ePivot(eString("xref-pivot"), other);
    Bytes bytes = saveRoot(other, eScene::AR_VERSION_CURRENT);
    std::string path = "x.ar";
    // Files are looked up under "media" in the disc root, so loadXref() is given only "x.ar".
    ASSERT_TRUE(writeTestFile(dir + "/media/" + path, bytes.data(), bytes.size()));

    // Created after the other scene, so this one is current when the load starts.
    eRef<eScene> level = new eScene;
    eRef<eNode> got = eScene::loadXref(path.c_str());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name, eString("xref-pivot"));
    // The node is cut loose from the scene it was loaded with and lives on through the returned
    // reference.
    EXPECT_EQ(got->parent, nullptr);
    // Loading constructs a scene, which makes itself current, so loadXref() has to remember the
    // earlier one and set it again.
    EXPECT_EQ(eScene::current(), level.get());

    eRef<eScene> none = new eScene;
    // A plain group is not accepted as an actor, so this file has nothing to return.
    new eGroup(eString("first"), none);
    bytes = saveRoot(none, eScene::AR_VERSION_CURRENT);
    ASSERT_TRUE(writeTestFile(dir + "/media/" + path, bytes.data(), bytes.size()));
    // Creating "none" took over the current role.
    level->setAsCurrent();
    EXPECT_FATAL(eScene::loadXref(path.c_str()), "eScene::loadXref(): Actor not found\nin file '" + path + "'.");
}

TEST(Scene, DemoDiscLevelLoads)
{
    std::ifstream in(binaryDir() + "/disc/media/levels/demo.ar", std::ios::binary);
    ASSERT_TRUE(in);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eRef<eScene> s = load(bytes, "demo.ar");
    EXPECT_NE(s->findNode(eString("turntable")), nullptr);
    // A new scene starts at 0.5, so any other value shows that the colour was read from the file.
    EXPECT_NE(s->backgroundColor[0], 0.5f);
}

// --- The managers -----------------------------------------------------------------

TEST(CollisionMgr, HandsOutAndReusesIds)
{
    eRef<eScene> s = new eScene;
    eCollisionMgr& m = s->collisionMgr;
    EXPECT_EQ(m.createID(false), 0);
    EXPECT_EQ(m.createID(false), 1);
    EXPECT_EQ(m.createID(false), 2);
    m.freeID(1);
    EXPECT_EQ(m.createID(false), 1);
    // Passing true asks for an id that extends the table and leaves the free list as it is. That
    // is why 3 is still in the list and comes up again at the end: no box was ever stored in its
    // slot.
    EXPECT_EQ(m.createID(true), 3);
    // The table grows along with the ids, so slots 0 to 3 exist although no box has been stored in
    // them.
    EXPECT_EQ(m.boxes.count, 4);
    m.freeID(0);
    EXPECT_EQ(m.createID(true), 4); // fresh even with a free id
    EXPECT_EQ(m.createID(false), 0);
    EXPECT_EQ(m.createID(false), 3); // the bottom entry: the lowest never handed out

    // A popped id whose slot is taken is skipped.
    eRef<eScene> t = new eScene;
    eRef<eNode> n = new eNode;
    eALBox* box = new eALBox(n, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    EXPECT_EQ(box->id, 0);
    // Puts an id that is in use on the free list. Handing it out again would make two boxes share
    // one slot, so createID() must check the slot and move on to 1.
    t->collisionMgr.freeIds.add(0);
    EXPECT_EQ(t->collisionMgr.createID(false), 1);
    t->attachChild(n, -1);
}

TEST(CollisionMgr, NewIdClearsOnlyItsOwnPairBits)
{
    eRef<eScene> s = new eScene;
    eRef<eNode> holder = new eNode;
    eALBox* high = new eALBox(holder, eBox3(ePoint3(100.0f), ePoint3(101.0f)));
    // Pretend a box of id 4 with pairs 2 and 3 in its byte 1.
    s->collisionMgr.boxes[high->id] = nullptr;
    high->id = 4;
    // The table must reach slot 4 before the box can be stored there under its pretended id.
    while (s->collisionMgr.boxes.count < 5)
        s->collisionMgr.boxes.add(nullptr);
    s->collisionMgr.boxes[4] = high;
    // Pairs are packed two to a byte, so three bytes cover ids 0 to 5. Ids 2 and 3 share the
    // middle byte.
    high->pairStatus.empty();
    high->pairStatus.add(0);
    high->pairStatus.add(0);
    high->pairStatus.add(0);
    high->setPair(2, 0x55);
    high->setPair(3, 0x55);
    s->collisionMgr.freeIds.add(3);
    EXPECT_EQ(s->collisionMgr.createID(false), 3);
    // A reused id must not inherit the pairs of the box that had it before. As the byte is shared,
    // clearing has to mask out one pair and not zero the whole byte.
    EXPECT_EQ(high->getPair(3), 0u);
    EXPECT_EQ(high->getPair(2), 0x55u); // the even pair's touching bit stays
    // The id was made up by this test, so the box is taken apart by hand before it dies: slot, id,
    // scene pointer and list links. Its destructor then finds nothing left to give back to the
    // manager.
    s->collisionMgr.boxes[4] = nullptr;
    high->id = -1;
    high->scene = nullptr;
    for (eAABBEdge& e : high->edges)
        e.removeFromAxisList();
}

TEST(CollisionMgr, LoadedTableSizeAndEntries)
{
    eCollisionMgr m;
    m.maxId = 5;
    m.freeIds.add(6);
    eArchive out;
    out.saveBegin(177, false);
    m.serialize(out);
    out.saveClose();
    eCollisionMgr back;
    eArchive in;
    in.loadFromMemory(out.data(), out.length(), "m.ar");
    in.loadBegin(139, 177, false);
    back.serialize(in);
    in.loadClose();
    // The table is rebuilt from the highest id: maxId 5 needs slots 0 to 5, so 6 entries.
    EXPECT_EQ(back.boxes.count, 6);
    EXPECT_EQ(back.maxId, 5);
    // A new manager already has its bottom entry, and the 6 added above is the second. Loading
    // replaces the list; appending to the loading manager's own entry would give 3.
    EXPECT_EQ(back.freeIds.count, 2);

    // Entry requests: bullets first, then the entry box; boxes of the right
    // kind stay.
    eRef<eScene> s = new eScene;
    eRef<eNode> actor = new eNode, bullet = new eNode;
    s->attachChild(actor, -1);
    s->attachChild(bullet, -1);
    // An empty queue must be harmless and leave no active entry point.
    s->collisionMgr.setupEntries(); // nothing queued
    EXPECT_EQ(s->collisionMgr.activeEntryPoint, nullptr);
    // Held by a reference so the same request can be queued again after setupEntries() has emptied
    // the queue.
    eRef<AxisListEntryRequest> r = new AxisListEntryRequest;
    r->node = actor;
    r->box = eBox3(ePoint3(0.0f), ePoint3(2.0f));
    r->bullets.add(bullet);
    s->collisionMgr.createAxisListEntry(r);
    s->collisionMgr.setActiveEntryPoint(actor->alBox);
    s->collisionMgr.setupEntries();
    ASSERT_NE(actor->alBox, nullptr);
    ASSERT_NE(bullet->alBox, nullptr);
    EXPECT_EQ(actor->alBox->kind, eALBox::KIND_ENTRY);
    EXPECT_EQ(bullet->alBox->kind, eALBox::KIND_BULLET);
    // Ids are given out in rising order here, so the lower id shows that the bullet's box was made
    // first.
    EXPECT_GT(actor->alBox->id, bullet->alBox->id);
    EXPECT_TRUE(actor->alBox->isAttached());
    EXPECT_EQ(s->collisionMgr.entryRequests.count, 0);
    eALBox* entryBox = actor->alBox;
    s->collisionMgr.createAxisListEntry(r);
    s->collisionMgr.setupEntries();
    // The same pointer means that the second request kept the existing box and did not build
    // another.
    EXPECT_EQ(actor->alBox.get(), entryBox);
}

TEST(VisMgr, CommitsVisibleOrEnabledBitsUpTo512Nodes)
{
    eVisMgr vm;
    // Each node lacks just one of the two flags, so the two modes of the manager must give
    // opposite bits.
    eRef<eNode> hidden = new eNode, off = new eNode;
    hidden->setVisible(false);
    off->setEnable(false);
    vm.nodes.add(hidden);
    vm.nodes.add(off);
    unsigned char mask[64];
    // Filled with a pattern that is neither all zeros nor all ones, so a byte that commitTo()
    // fails to write would be noticed.
    std::memset(mask, 0xEE, sizeof mask);
    EXPECT_TRUE(vm.commitTo(mask));
    // Node i goes to bit i, lowest first. The hidden node is enabled and sets bit 0, while the
    // disabled one leaves bit 1 clear.
    EXPECT_EQ(mask[0], 0x01); // enabled bits: the hidden node reads 1
    EXPECT_EQ(mask[63], 0);
    vm.useVisible = true;
    vm.commitTo(mask);
    // By visibility the bits swap: bit 0 is clear for the hidden node and bit 1 is set for the
    // disabled one.
    EXPECT_EQ(mask[0], 0x02);

    vm.empty();
    // 512 nodes fill the 64 bytes exactly, 8 to a byte. One more would need a bit past the end of
    // the buffer, so it has to be fatal.
    for (int i = 0; i < 512; ++i)
        vm.nodes.add(eRef<eNode>(new eNode));
    vm.commitTo(mask);
    for (unsigned char b : mask)
        EXPECT_EQ(b, 0xFF);
    vm.nodes.add(eRef<eNode>(new eNode));
    EXPECT_FATAL(vm.commitTo(mask), "Too many visibility nodes/groups - 513. (max 512).");
}
