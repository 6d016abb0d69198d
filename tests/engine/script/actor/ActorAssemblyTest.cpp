// Animated actors assembled from a base and clips, all written to a disc
// folder by the engine's own archive writer and read back through it.

#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "engine/anim/AnimClip.h"
#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/core/Factory.h"
#include "engine/core/FS.h"
#include "platform/disc/disc.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorAssembly.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The local reference is dropped on return, so the new transform lives on through its parent alone
// and the pointer handed back is borrowed. The x given here is the rest pose the tests later read
// back.
eTransform* bone(eGroup* parent, const char* name, float x)
{
    eRef<eTransform> t = new eTransform();
    t->setName(name);
    t->localSRP.position = ePoint3(x, 0, 0);
    parent->attachChild(t.get(), -1);
    return t.get();
}

// Only the position part is set, and it carries a default value without keys, so it gives the same
// x at any time. That x serves as a label: the tests read it back to tell which controller ended
// up in a slot.
eCtrl<eSRP>* pose(float x)
{
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    eLeafCtrl<ePoint3Key>* p = new eLeafCtrl<ePoint3Key>();
    p->defaultValue = ePoint3(x, 0, 0);
    c->positionCtrl = p;
    return c;
}

// Each named node gets a controller of its own with the same x, so an x found in an actor points
// to the clip it came from. An empty node list is allowed and gives a clip that has an interval
// but moves nothing. The caller owns the result; here Disc::write takes it over.
eAnimClip* clip(float first, float last, std::initializer_list<const char*> nodes, float x)
{
    eAnimClip* c = new eAnimClip();
    c->interval = eInterval(first, last);
    for (const char* n : nodes)
    {
        eAnimClip::Element e;
        e.nodeName = n;
        e.srpCtrl = pose(x);
        c->elements.add(e);
    }
    return c;
}

// A disc folder for one test; the factory and the file system start clean.
struct Disc
{
    // Declared first so that it is built before the constructor body changes the disc root and
    // destroyed after the destructor body has run. It thus brackets everything done under the
    // temporary folder.
    RestoreDiscRoot restoreRoot;
    explicit Disc(const char* tag) : root(makeTempDir(tag))
    {
        discSetRoot(root.c_str());
        eFS::shutdown();
        // Tests reuse folder and file names such as "hero", so anything still cached from an
        // earlier one could be found in place of the files written here.
        theFactory.purge();
    }
    ~Disc()
    {
        theFactory.purge();
        eFS::shutdown();
    }
    // Saves the object below the folder's media directory and takes over an object nobody refers
    // to yet, so a test can pass a plain new expression. An object the caller holds in an eRef, as
    // in writeBase, survives the call.
    void write(const std::string& path, eObject* object)
    {
        std::vector<unsigned char> bytes = saveRoot(object, 177);
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, bytes.data(), bytes.size()));
        // Taking a reference and letting it go at once deletes an object that had none. Other
        // classes of eObject are not counted and stay with the caller.
        if (object->instanceOf(&eRefCounter::_TypeInfo))
            eRef<eRefCounter> drop(static_cast<eRefCounter*>(object));
    }
    void text(const std::string& path, const std::string& body) { ASSERT_TRUE(writeTestFile(root + "/media/" + path, body)); }
    std::string root;
};

// The bones get x = 1, 2, 3 in the order of the list, so {"Hips", "Head", "Tail"} rest at 1, 2 and
// 3 and a rest pose can be recognised by its number. The tests pass both zero_pos_wii.eskin and
// zero_pos.eskin as the file name, and a base is expected to load under either.
void writeBase(Disc& disc, const std::string& folder, std::initializer_list<const char*> nodes, const char* file)
{
    eRef<Actor> base = new Actor();
    base->setName(folder.c_str());
    float x = 1;
    for (const char* n : nodes)
        bone(base.get(), n, x++);
    disc.write(folder + "/_build/" + file, base.get());
}

// The children of the returned controller are indexed like the player's tracks: slot i is what
// moves the node while track i plays. The name must belong to an eTransform, because the node is
// cast to one to reach its controller.
eMultiSRPCtrl* srpMulti(Actor* a, const char* name)
{
    eNode* n = a->findNode(eString(name));
    EXPECT_NE(n, nullptr) << name;
    eCtrl<eSRP>* c = static_cast<eTransform*>(n)->srpCtrl.get();
    EXPECT_TRUE(c && c->instanceOf(&eMultiSRPCtrl::_TypeInfo)) << name;
    return static_cast<eMultiSRPCtrl*>(c);
}
} // namespace

TEST(ActorAssembly, TracksFramesAndRestPoseSlots)
{
    Disc disc("assembly");
    writeBase(disc, "hero", {"Hips", "Head", "Tail"}, "zero_pos_wii.eskin");
    // Tail carries an animation of its own before any clip.
    disc.write("hero/_build/walk.eclip", clip(10, 40, {"Hips", "Missing"}, 5));
    disc.write("hero/_build/a_trot.eclip", clip(0, 20, {"Head", "Tail"}, 6));
    disc.write("hero/_build/b_trot.eclip", clip(0, 20, {"Head"}, 7));
    // With two models declared, the $(Model) line is expanded once for each, to a_trot and b_trot,
    // so two track lines give three tracks. The two numbers after a clip name are start and end
    // frames counted from the clip's own start.
    disc.text("hero/hero.pva", "models = a, b\nscale = 2\nwalk | walk 5 20\ntrot | $(Model)_trot\n");

    // This form takes base and list in one string parted by '|'; the two-argument call further
    // down takes the same parts separately. The walk clip also names a node "Missing" that the
    // base lacks, and the load must succeed regardless.
    eRef<eRefCounter> r = loadActorFromBaseAndClips0("hero|hero/hero.pva");
    ASSERT_TRUE(r && r->instanceOf(&Actor::_TypeInfo));
    Actor* a = static_cast<Actor*>(r.get());

    eAnimate* player = a->getAnimate();
    ASSERT_EQ(player->numTracks(), 3);
    struct Want
    {
        const char* name;
        bool clipFlag;
        float first, last;
    };
    // The walk clip covers 10 to 40 and the list asks for frames 5 to 20 of it, hence 10 + 5 = 15
    // and 10 + 20 = 30. The trot lines give no frames and keep the whole clip. Both trot tracks
    // share one name, and the flag is set on these per-model tracks only.
    const Want want[] = {{"walk", false, 15, 30}, {"trot", true, 0, 20}, {"trot", true, 0, 20}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(player->tracks[i]->name, want[i].name);
        EXPECT_EQ(player->tracks[i]->clipFlag, want[i].clipFlag);
        EXPECT_EQ(player->tracks[i]->interval.min, want[i].first) << i;
        EXPECT_EQ(player->tracks[i]->interval.max, want[i].last) << i;
    }
    // The list's "scale = 2" must reach both the current transform and the initial scale the actor
    // remembers.
    EXPECT_EQ(a->localSRP.scale, 2.0f);
    EXPECT_EQ(a->getInitialScl(), 2.0f);
    ASSERT_EQ(a->modelNames.count, 2);

    // Hips: the walk clip at 0, one shared rest-pose constant at 1 and 2.
    eMultiSRPCtrl* hips = srpMulti(a, "Hips");
    // One slot for each track, although only the walk clip moves this node.
    ASSERT_EQ(hips->children.count, 3);
    EXPECT_EQ(hips->children[0]->getValue(0.0f).position.x, 5.0f);
    EXPECT_EQ(hips->children[1].get(), hips->children[2].get());
    EXPECT_TRUE(hips->children[1]->instanceOf(&eSRPCombineCtrl::_TypeInfo));
    EXPECT_EQ(hips->children[1]->getValue(0.0f).position.x, 1.0f); // its local pose
    // Head: each model's trot clip; the rest pose where walk does not move it.
    eMultiSRPCtrl* head = srpMulti(a, "Head");
    EXPECT_EQ(head->children[1]->getValue(0.0f).position.x, 6.0f);
    EXPECT_EQ(head->children[2]->getValue(0.0f).position.x, 7.0f);
    // Head was written second by writeBase, so its rest pose is x = 2.
    EXPECT_EQ(head->children[0]->getValue(0.0f).position.x, 2.0f);
    // The clips' controllers are shared, not copied: a second assembly of the
    // same list refers to the same ones.
    eRef<Actor> again = loadActorFromBaseAndClips("hero", "hero/hero.pva");
    // Both actors are still alive here, so equal addresses mean one shared object and not memory
    // that was used again.
    EXPECT_EQ(srpMulti(again.get(), "Head")->children[2].get(), head->children[2].get());
}

TEST(ActorAssembly, EarlierControllerKeepsTracksWithoutClipAndRangesAreReported)
{
    Disc disc("assembly2");
    eRef<Actor> base = new Actor();
    eTransform* tail = bone(base.get(), "Tail", 1);
    // This has to be set before the base is written, since the actor under test is assembled from
    // what is read back from the disc and not from this object.
    tail->srpCtrl = pose(9);
    disc.write("rider/_build/zero_pos_wii.eskin", base.get());
    // A clip without nodes gives a track in which Tail is moved by nothing but the controller it
    // already had.
    disc.write("rider/_build/idle.eclip", clip(0, 10, {}, 0));
    disc.write("rider/_build/wag.eclip", clip(0, 10, {"Tail"}, 3));

    ePvaFile list;
    const char* text = "idle | idle\nwag | wag 12\nlate | idle 8 4\n";
    // The list is parsed from memory; no rider.pva is written to the disc folder.
    loadPvaText(list, "rider.pva", text, unsigned(std::strlen(text)));
    // Both streams are captured and joined, so the checks do not depend on which of them a message
    // goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    eRef<Actor> a = loadActorFromBaseAndPva("rider", list);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // The wag clip runs from 0 to 10, so a start frame of 12 lies beyond its end.
    EXPECT_NE(out.find("startFrame (12) is outside range (10) in anim track 'wag'.(scriptAnimName = 'wag')."),
              std::string::npos)
        << out;
    // The message names both the clip ('idle') and the name the list gives the track ('late'),
    // which differ here because two lines use the same clip.
    EXPECT_NE(out.find("endFrame (4) is lower than startFrame (8) in anim track 'idle'.(scriptAnimName = 'late')."),
              std::string::npos)
        << out;
    // The tracks are made all the same, with their out-of-range intervals.
    ASSERT_EQ(a->getAnimate()->numTracks(), 3);
    // The idle clip starts at 0, so start frame 8 gives 0 + 8, even though the end frame 4 lies
    // before it.
    EXPECT_EQ(a->getAnimate()->tracks[2]->interval.min, 8.0f);

    eMultiSRPCtrl* m = srpMulti(a.get(), "Tail");
    ASSERT_EQ(m->children.count, 3);
    // Slots 0 and 2 belong to the two tracks made from the empty idle clip. Both keep the base's
    // own controller with x = 9, as one shared object, while slot 1 takes x = 3 from the wag clip.
    EXPECT_EQ(m->children[0]->getValue(0.0f).position.x, 9.0f);
    EXPECT_EQ(m->children[2].get(), m->children[0].get());
    EXPECT_EQ(m->children[1]->getValue(0.0f).position.x, 3.0f);

    // A base or clip of another class is fatal.
    disc.write("rider/_build/bad.eclip", new eTransform());
    const char* bad = "bad | bad\n";
    loadPvaText(list, "rider.pva", bad, unsigned(std::strlen(bad)));
    // The file was found and read, but its root is an eTransform. The path in the message has
    // backslashes, although the test wrote the file with forward slashes.
    EXPECT_FATAL(loadActorFromBaseAndPva("rider", list), "rider\\_build\\bad.eclip: Not an 'eAnimClip'.");
}

TEST(ActorAssembly, MergedBasesWarnAboutDuplicatesAndLinkIntoGroups)
{
    Disc disc("assembly3");
    writeBase(disc, "a", {"Hips", "Head"}, "zero_pos.eskin");
    writeBase(disc, "b", {"Hips"}, "zero_pos.eskin");
    writeBase(disc, "c", {"Hat"}, "zero_pos.eskin");
    // Only folder a has a clip. The merged actor takes its tracks from the list alone, so b and c
    // need none.
    disc.write("a/_build/idle.eclip", clip(0, 1, {}, 0));

    ePvaFile list;
    // No .pva file exists in this test: the '?' form names a clip directly and yields a list for
    // it.
    loadPva(list, "?a\\_build\\idle");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Commas part the bases, and "Head:c" hangs base c below the group Head instead of below the
    // actor itself.
    eRef<Actor> merged = loadActorFromBaseAndPva("a,b,Head:c", list);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("WARNING: [multiasset: 'a,b,Head:c']: Duplicate eTransform 'Hips' found in asset a' (also "
                       "found in asset 'b')"),
              std::string::npos)
        << out;
    // The second Hips is reported but still added, so a gives two children and b one. Hat from c
    // is not counted here because it went below Head.
    ASSERT_EQ(merged->numChildren(), 3); // Hips, Head, Hips
    // Children keep the order of the asset list, so index 1 is the second bone of a.
    eNode* head = merged->getIthChild(1);
    EXPECT_EQ(head->getName(), "Head");
    ASSERT_EQ(static_cast<eGroup*>(head)->numChildren(), 1);
    EXPECT_EQ(static_cast<eGroup*>(head)->getIthChild(0)->getName(), "Hat");

    // The link group must exist in what has been assembled so far. Base a has only Hips and Head,
    // and unlike a duplicate bone this ends the load.
    EXPECT_FATAL(loadActorFromBaseAndPva("a,Neck:c", list),
                 "LinkTo group 'Neck' not found in 'a,Neck:c' (while loading 'c')");
    // An unknown customisable character is left out.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The '@' entry is looked up as a customisable character. When that fails the load only
    // reports it and goes on with the two bones of a.
    eRef<Actor> partial = loadActorFromBaseAndPva("a,@nobody", list);
    const std::string err = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GameActor '@nobody' not found in theCustomisationManager."), std::string::npos) << err;
    EXPECT_EQ(partial->numChildren(), 2);

    // The limit counts the dots: 17 characters and "..." make 20. The next case shows that a text
    // of exactly 20 characters is cut too, so only shorter ones come back whole.
    EXPECT_EQ(shortenStr("abcdefghijklmnopqrstuvwxy", 20), "abcdefghijklmnopq...");
    EXPECT_EQ(shortenStr("abcdefghijklmnopqrst", 20), "abcdefghijklmnopq...");
    EXPECT_EQ(shortenStr("abc", 20), "abc");
}

// The demo disc's hero: a skinned base whose bones the clips move, so two
// frames of "idle" bend the mesh apart.
TEST(ActorAssembly, DemoDiscHero)
{
    // This test reads a ready-made folder next to the test binary, so it does without Disc and
    // repeats that helper's clean start and end by hand.
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
    theFactory.purge();
    eRef<Actor> hero = loadActorFromBaseAndClips("hero", "hero/hero.pva");
    eAnimate* player = hero->getAnimate();
    ASSERT_EQ(player->numTracks(), 2);
    EXPECT_EQ(player->tracks[0]->name, "idle");
    EXPECT_EQ(player->tracks[1]->name, "look");
    EXPECT_EQ(player->tracks[1]->interval.max, 30.0f);
    // "idle" leaves nothing of the torso's rest pose to stand in.
    eMultiSRPCtrl* torso = srpMulti(hero.get(), "torso");
    // One slot for "idle" and one for "look". Both must hold a moving controller, not a constant
    // rest pose.
    ASSERT_EQ(torso->children.count, 2);
    EXPECT_TRUE(torso->children[0]->isAnimated());
    EXPECT_TRUE(torso->children[1]->isAnimated());

    eNode* body = hero->findNode(eString("body"));
    ASSERT_TRUE(body && body->instanceOf(&eTriMesh::_TypeInfo));
    eModifier* modifier = static_cast<eTriMesh*>(body)->getModifier();
    ASSERT_TRUE(modifier && modifier->instanceOf(&ePhyTriMesh::_TypeInfo));
    ePhyTriMesh* skin = static_cast<ePhyTriMesh*>(modifier);
    ASSERT_EQ(skin->getNumBones(), 3);
    // The skin has to refer to the nodes of this very actor. If its bones pointed anywhere else,
    // playing a track would move the nodes and leave the mesh still.
    EXPECT_EQ(skin->bones[1].bone.get(), hero->findNode(eString("torso")));
    EXPECT_EQ(skin->bones[2].bone.get(), hero->findNode(eString("arm")));

    // The palette at the clip's start and half way through it.
    eMatrix4 palette[2][3];
    const float frames[2] = {0.0f, 30.0f};
    for (int k = 0; k < 2; ++k)
    {
        // The order matters: play picks track 0 and the frame, update carries the pose to the
        // nodes, and only then can evalState build the bone matrices from them. Both updates get
        // zero times, so the frame stays where play put it.
        player->play(0, 0.0f, frames[k], 0.0f);
        hero->update(nullptr, 0.0f, 0.0f, nullptr, false);
        skin->evalState(nullptr);
        // The palette is static and shared by the whole class, so it must be copied out before the
        // next evalState overwrites it.
        for (int b = 0; b < 3; ++b)
            palette[k][b] = ePhyTriMesh::_Palette[b];
    }
    float pelvisMoved = 0.0f, torsoMoved = 0.0f, armMoved = 0.0f;
    // Adds up the absolute differences over all 16 matrix entries, so movements in opposite
    // directions cannot cancel out.
    for (int i = 0; i < 16; ++i)
    {
        pelvisMoved += std::fabs(palette[0][0].m[i] - palette[1][0].m[i]);
        torsoMoved += std::fabs(palette[0][1].m[i] - palette[1][1].m[i]);
        armMoved += std::fabs(palette[0][2].m[i] - palette[1][2].m[i]);
    }
    // An exact zero is sound here because the same calculation runs twice on a bone the clip
    // leaves alone. The other two only need to exceed a threshold.
    EXPECT_EQ(pelvisMoved, 0.0f);
    EXPECT_GT(torsoMoved, 0.1f);
    EXPECT_GT(armMoved, 0.5f);
    // The skin's bone entries point back at nodes of the actor that contains the skin, so they are
    // let go before the actor itself is.
    ePhyTriMesh::unrefPhysiqueBones(hero.get());
    theFactory.purge();
    eFS::shutdown();
}

// ---------------------------------------------------------------------------
// Actors loaded from a script path whose misc section names a mesh.

namespace
{
// A script "Prop" whose misc section holds the given entries (a text, or
// an int when it reads as a number).
eRef<Script> propScript(std::initializer_list<std::pair<const char*, const char*>> misc)
{
    eRef<Script> s = new Script();
    s->name = "Prop";
    s->sourceName = "prop.def";
    for (const auto& [key, value] : misc)
    {
        // Keys and texts are kept as indices into the string pool, and a property stores its key's
        // index as a short.
        Property* p = new Property(short(Script::addString(key)));
        // The first character alone decides: "4" becomes the int 4, while "hero/hero.pva" stays a
        // text, and so would "-1".
        if (value[0] >= '0' && value[0] <= '9')
            p->setIntValue(std::atoi(value));
        else
            p->setStringValue(Script::addString(value));
        s->properties.add(eRef<Property>(p));
    }
    // Actor::load("prop.def") finds the script under this name without a file on the disc. A later
    // call replaces the entry, which lets one test run through several scripts under the same
    // path.
    cacheScript("prop.def", s);
    return s;
}

// The archive of a mesh folder as the disc holds it.
std::string archiveOf(const char* mesh)
{
    // The engine's path has backslashes; the test writes its files with forward slashes, so they
    // are turned round before the path is used below the media folder.
    std::string p = Actor::getActorFilePath(mesh).c_str();
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// An object archive whose root holds one actor "body", or a plain pivot
// named as the node an archive gives in place of an actor.
void writeMeshArchive(Disc& disc, const char* mesh, bool actor)
{
    eGroup* root = new eGroup();
    eTransform* body = actor ? new Actor() : new ePivot();
    body->setName(actor ? "body" : "xref-pivot");
    root->attachChild(body, -1);
    // The constructor attaches the pivot to its parent, so the pointer need not be kept. A "wheel"
    // found later proves that a loaded actor brought its children along.
    new ePivot(eString("wheel"), body);
    disc.write(archiveOf(mesh), root);
}
} // namespace

TEST(ActorLoad, EachLoadGetsItsOwnCopyOfTheMeshActor)
{
    Disc disc("actorload");
    // Assembled from a base and its animation list.
    writeBase(disc, "hero", {"Hips", "Head"}, "zero_pos_wii.eskin");
    disc.write("hero/_build/walk.eclip", clip(0, 10, {"Hips"}, 5));
    disc.text("hero/#pva/hero.pva", "walk | walk\n");
    // With both "mesh" and "pva" given, the actor is assembled from base and clips. The list is
    // written under hero/#pva, yet the script names it without that folder.
    eRef<Script> s = propScript({{"mesh", "hero"}, {"pva", "hero/hero.pva"}, {"stat", "4"}});
    // Set to a known value to show that the loads put back the open context they found.
    eFS::setOpenContext("level");
    eRef<eNode> one = Actor::load("prop.def");
    eRef<eNode> two = Actor::load("prop.def");
    EXPECT_EQ(eFS::getOpenContext(), "level");
    ASSERT_TRUE(one && one->instanceOf(&Actor::_TypeInfo) && two);
    EXPECT_NE(one.get(), two.get());
    for (eNode* n : {one.get(), two.get()})
    {
        Actor* a = static_cast<Actor*>(n);
        // The nodes are separate copies, but both refer to the one cached script.
        EXPECT_EQ(a->script.get(), s.get());
        // The node's name comes from the script and not from the mesh folder.
        EXPECT_EQ(a->getName(), "Prop");
        EXPECT_EQ(a->scriptPath, "prop.def");
        EXPECT_EQ(a->lightEnvIndex, 4);
        ASSERT_EQ(a->getAnimate()->numTracks(), 1);
        EXPECT_EQ(a->getAnimate()->tracks[0]->name, "walk");
        EXPECT_TRUE(a->findNode(eString("Head")));
    }

    // From the mesh folder's archive: its actor, copied.
    writeMeshArchive(disc, "props/cart", true);
    eRef<Script> cartScript = propScript({{"mesh", "props/cart"}});
    eRef<eNode> cart = Actor::load("prop.def");
    eRef<eNode> cart2 = Actor::load("prop.def");
    ASSERT_TRUE(cart && cart->instanceOf(&Actor::_TypeInfo) && cart2);
    EXPECT_NE(cart.get(), cart2.get());
    EXPECT_TRUE(static_cast<Actor*>(cart.get())->findNode(eString("wheel")));
    // This script has no "stat" entry, so the default index 3 stands.
    EXPECT_EQ(static_cast<Actor*>(cart.get())->lightEnvIndex, 3);

    // An archive whose node is no actor.
    writeMeshArchive(disc, "props/stone", false);
    eRef<Script> stoneScript = propScript({{"mesh", "props/stone"}});
    const std::string stone = Actor::getActorFilePath("props/stone").c_str();
    EXPECT_FATAL(Actor::load("prop.def"), "prop.def / " + stone + ": actor not found");
    // The context must be back even though the load ended in a fatal error half way.
    EXPECT_EQ(eFS::getOpenContext(), "level");
}

TEST(ActorLoad, XrefActorsDrawASharedSubScene)
{
    Disc disc("actorxref");
    eScene* fence = new eScene();
    new ePivot(eString("post"), fence);
    disc.write(archiveOf("props/fence"), fence);
    eRef<eScene> level = new eScene();
    // The level becomes the current scene through a global, which is why the end of the test
    // clears it again.
    level->setAsCurrent();
    eRef<Script> s = propScript({{"mesh", "props/fence"}, {"xref", "1"}, {"stat", "6"}});

    eRef<eNode> n = Actor::load("prop.def");
    ASSERT_TRUE(n && n->instanceOf(&Actor::_TypeInfo));
    Actor* a = static_cast<Actor*>(n.get());
    // The mesh's own nodes are not copied under the actor; its one child is a proxy that leads to
    // the sub-scene.
    ASSERT_EQ(a->numChildren(), 1);
    ASSERT_TRUE(a->getIthChild(0)->instanceOf(&eXRefProxy::_TypeInfo));
    eXRefTarget* target = static_cast<eXRefProxy*>(a->getIthChild(0))->getTarget();
    ASSERT_TRUE(target && target->getScene());
    EXPECT_TRUE(target->getScene()->findNode(eString("post")));
    // The "stat" entry goes to two places: the shared target and the actor itself.
    EXPECT_EQ(target->statIndex, 6);
    EXPECT_EQ(a->lightEnvIndex, 6);
    EXPECT_EQ(a->getAnimate()->numTracks(), 0); // the clock runs free, without a "default" track

    // A second actor shares the loaded sub-scene.
    eRef<eNode> m = Actor::load("prop.def");
    EXPECT_EQ(static_cast<eXRefProxy*>(static_cast<Actor*>(m.get())->getIthChild(0))->getTarget(), target);

    // "-noxrefs": the mesh is copied as an ordinary actor archive, which
    // this one is not.
    g_actorXRefs.off = true;
    // The text is caught first and checked later, so that the global switch is back before a
    // failing check can get in the way.
    const std::string said = FATAL_TEXT(Actor::load("prop.def"));
    g_actorXRefs.off = false;
    // rfind with position 0 matches at the start only, so this tests for a prefix.
    EXPECT_EQ(said.rfind("eScene::loadXref(): Actor not found", 0), 0u) << said;

    // An animated billboard cannot be shared this way.
    target->getScene()->attachChild(new eAnimBillboardProxy(), -1);
    // The billboard was added to the loaded sub-scene itself. This load can only notice it because
    // it shares that scene instead of reading the archive again.
    EXPECT_FATAL(Actor::load("prop.def"),
                 "misc.xref not allowed with eAnimBillboardProxy.\nPlease remove 'misc.xref'\nScript: prop.def.");
    n = nullptr;
    m = nullptr;
    level = nullptr;
    // Clears the global so that no later test finds this level as the current scene.
    eScene::currentScene = nullptr;
}

TEST(ActorLoad, LightSwitchAndModelName)
{
    Disc disc("actorlight");
    eScene* lights = new eScene();
    lights->globalAmbient = ePoint4(0.5f, 0.5f, 0.5f, 1.0f);
    eDirectionalLight* sun = new eDirectionalLight(eString("Direct01"), lights);
    sun->diffuse = ePoint4(1, 1, 1, 1);
    disc.write("fx/actor_misc_light_env/_build/_output_wii.ar", lights); // the disc holds names in lower case
    writeMeshArchive(disc, "props/cart", true);
    // "wagon" is in lower case on purpose, to differ from the model name "Wagon" added below.
    eRef<Script> s = propScript({{"mesh", "props/cart"}, {"light", "1"}, {"model", "wagon"}});

    eRef<eNode> n = Actor::load("prop.def");
    ASSERT_TRUE(n);
    Actor* a = static_cast<Actor*>(n.get());
    // The actor's own children went under its private environment.
    ASSERT_EQ(a->numChildren(), 1);
    ASSERT_TRUE(a->getIthChild(0)->instanceOf(&eEnvironment::_TypeInfo));
    eEnvironment* env = static_cast<eEnvironment*>(a->getIthChild(0));
    // The archive holds a single light node, yet the environment lists two lights; the sun is the
    // first of them.
    EXPECT_EQ(env->lights.length(), 2);
    EXPECT_EQ(env->lights[0]->diffuse.x, 1.0f);
    EXPECT_TRUE(env->findNode(eString("wheel")));

    // The misc "model" picks the model by name, ignoring case, at begin.
    a->modelNames.add("Cart");
    a->modelNames.add("Wagon");
    a->begin();
    EXPECT_EQ(a->modelIndex, 1);
    a->end();
    // Takes "Wagon" away and resets the index, so that the next begin has nothing to match and a 1
    // left over from before cannot pass for a result.
    a->modelNames.cutByIndex(1);
    a->modelIndex = 0;
    testing::internal::CaptureStdout();
    a->begin();
    const std::string said = testing::internal::GetCapturedStdout();
    // A model that is not found is only reported, and the index stays as it was.
    EXPECT_EQ(a->modelIndex, 0);
    EXPECT_NE(said.find("prop.def / " + std::string(Actor::getActorFilePath("props/cart").c_str()) +
                        ": model 'wagon' not found\n(defined by .pva: 'models = Cart')."),
              std::string::npos)
        << said;
    a->end();
}
