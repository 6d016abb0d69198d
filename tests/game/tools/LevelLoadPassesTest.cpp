// The passes that adapt a loaded level: proxies by the disc's action files,
// instances' visibility cells, water, collision-only and default materials,
// and asset names.
#include "engine/app/GlobalSettings.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"
#include "game/tools/LevelLoadPasses.h"

#include <string>

namespace
{
// A controller whose value is the identity at whatever time it is asked for. The visibility test
// hangs it on nodes to make them count as animated: it is the presence of a controller that
// matters there, since this one moves nothing.
class eFixedSRPCtrl : public eCtrl<eSRP>
{
    E_TYPE(eFixedSRPCtrl)
public:
    eSRP getValue(float) override { return eSRP(eCtorIDENTITY); }
};
E_TYPE_IMPL(eFixedSRPCtrl, eCtrl<eSRP>, 0x7E57A2C1, TYPE_CLASS, nullptr, nullptr, 0)

eProxy* proxy(eGroup* parent, const char* name, const char* target)
{
    // The parent takes the new proxy in, so the returned pointer is just for looking at it and
    // lasts as long as the tree holds the node. Position -1 appends, which lets the tests find
    // children by index in the order they were made.
    eProxy* p = new eProxy();
    p->setName(name);
    p->setTargetName(target);
    p->attachTo(parent, -1);
    return p;
}

// Parses action lines straight from a string, without a disc file. The length comes from strlen,
// so text with a zero byte inside has to go to the parser directly, as the table of hostile files
// does.
eArray<eConvertLn> ops(const char* text)
{
    eArray<eConvertLn> out;
    appendConvertOpsFromText(out, "misc\\lowActions.txt", text, unsigned(std::strlen(text)));
    return out;
}

// A disc folder of its own, with the console's settings.
struct Passes : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    std::string root;
    // Read while the fixture is constructed, before SetUp changes the flags, so that TearDown can
    // put back what the process had.
    bool wii = theGlobalSettings.wiiSim, ps2 = theGlobalSettings.ps2Sim, low = theGlobalSettings.low;
    eScene* before = eScene::current();

    void SetUp() override
    {
        root = makeTempDir("passesdisc");
        discSetRoot(root.c_str());
        // Done after the root has changed, and again in TearDown, so that file access in one test
        // does not go on with the state of another.
        eFS::shutdown();
        theGlobalSettings.wiiSim = true;
        theGlobalSettings.ps2Sim = false;
        // This is the flag that brings lowActions.txt into play: with it off, the pass reads
        // nothing although wiiSim stays on.
        theGlobalSettings.low = true;
    }
    void TearDown() override
    {
        theGlobalSettings.wiiSim = wii;
        theGlobalSettings.ps2Sim = ps2;
        theGlobalSettings.low = low;
        // The scenes made by a test are held by its local references and are gone by now, so the
        // current scene must not stay pointed at one of them.
        eScene::currentScene = before;
        eFS::shutdown();
    }
    void putFile(const char* path, const std::string& text)
    {
        // A failed ASSERT leaves this helper but not the test that called it. Callers give the
        // path in lower case, while messages of the parser spell it lowActions.txt.
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, text));
    }
};
} // namespace

TEST_F(Passes, ProxiesOfAWrittenSceneAreKeptKilledOrLowered)
{
    eRef<eScene> written = new eScene();
    proxy(written, "tree", "a_tree");
    proxy(written, "rock", "b_rock");
    eGroup* keep = new eGroup(eString("+keep"), written);
    proxy(keep, "kept", "b_rock2");
    proxy(written, "house", "c_house");
    // Saving and loading gives the pass proxies as they come out of an archive, not the ones built
    // by hand above.
    eRef<eScene> scene = loadRootAs<eScene>(saveRoot(written, eScene::AR_VERSION_CURRENT), eScene::AR_VERSION_MINIMAL,
                                            eScene::AR_VERSION_CURRENT);
    written = nullptr;
    ASSERT_EQ(scene->numChildren(), 4);

    // Traced by target: c_house meets "low c*" first and is lowered; a_tree fails that line and is
    // kept by "skip a*"; b_rock falls through to "kill *". The order matters, as "kill *" on top
    // would take all three. b_rock2 would match it too, but sits under a "+" group, which the pass
    // does not enter.
    putFile("misc/lowactions.txt", "low c*\nskip a*  ; the trees stay\nkill *\n");
    testing::internal::CaptureStderr();
    convertProxiesToSpecificPlatform(scene);
    const std::string printed = testing::internal::GetCapturedStderr();

    ASSERT_EQ(scene->numChildren(), 3); // the rock is gone
    EXPECT_EQ(static_cast<eProxy*>(scene->getIthChild(0))->getTargetName(), "a_tree");
    EXPECT_EQ(scene->getIthChild(1)->getName(), "+keep");
    EXPECT_EQ(static_cast<eProxy*>(static_cast<eGroup*>(scene->getIthChild(1))->getIthChild(0))->getTargetName(),
              "b_rock2");
    // Lowering keeps the node and appends ".low" to its target name.
    EXPECT_EQ(static_cast<eProxy*>(scene->getIthChild(2))->getTargetName(), "c_house.low");
    // Seen targets sorted; nothing of the "+" subtree.
    EXPECT_NE(printed.find("removeProxiesFromList: 1 killed\nlist of all proxies: \n"
                           "           - a_tree\n           - b_rock\n           - c_house\n"),
              std::string::npos)
        << printed;
}

TEST_F(Passes, FirstMatchingLineDecidesAndUnmatchedProxiesStay)
{
    eRef<eGroup> g = new eGroup();
    proxy(g, "p1", "a_tree");
    proxy(g, "p2", "b_rock");
    proxy(g, "p3", "B_ROCK");
    proxy(g, "p4", "b_rock"); // listed once
    eArray<eString> seen;
    // Commands in any letter case; patterns match as the wildcard match of
    // the core does, letter case included.
    EXPECT_EQ(convertProxies(g, ops("skip a*\nKILL b*\nlow b_rock\n"), seen), 2);
    // Both b_rock proxies are killed by the second line, so "low b_rock" never gets a say. B_ROCK
    // matches neither "b*" nor "b_rock" and stays beside a_tree.
    ASSERT_EQ(g->numChildren(), 2);
    EXPECT_EQ(g->getIthChild(1)->getName(), "p3");
    EXPECT_EQ(static_cast<eProxy*>(g->getIthChild(1))->getTargetName(), "B_ROCK");
    ASSERT_EQ(seen.count, 2); // once in any letter case, matched or not
    EXPECT_EQ(seen[1], "b_rock");
}

TEST_F(Passes, WithoutAPlatformFlagNothingIsReadOrPrinted)
{
    // "burn" is no command, so reading this file would end in a fatal. That none comes shows the
    // file was not parsed.
    putFile("misc/lowactions.txt", "burn *\n");
    theGlobalSettings.low = false;
    eRef<eGroup> g = new eGroup();
    proxy(g, "p", "x");
    testing::internal::CaptureStderr();
    // The harness gives this text when no fatal was raised, so the line expects the call to return
    // normally.
    EXPECT_FATAL(convertProxiesToSpecificPlatform(g), "<no fatal error>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g->numChildren(), 1);
}

TEST_F(Passes, AMissingActionFileReadsAsEmpty)
{
    eRef<eGroup> g = new eGroup();
    proxy(g, "p", "x");
    testing::internal::CaptureStderr();
    convertProxiesToSpecificPlatform(g);
    // Without operations even the list of proxies is left out, though there is one proxy to list.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g->numChildren(), 1);
}

TEST_F(Passes, HostileActionFilesAreCommandsOrAFatalNamingFileAndLine)
{
    // What the rows pin down: a command needs a pattern, so a bare "kill" is refused. A zero byte
    // ends its line but not the file; the explicit length 16 keeps it in the string. A line with
    // "$" ends the reading, so the bad "burn" after it does no harm. Comments and blank lines add
    // nothing. "skip " with 1019 letters is 1024 characters and fits the buffer of 1025 with its
    // terminator, while 1030 do not.
    struct Case
    {
        std::string text;
        std::string fatal; // empty: no fatal
        int lines;
    } cases[] = {
        {"kill a\nburn b\n", "\nmisc\\lowActions.txt(2): Unrecognized command 'burn b'.\nExpected one of: kill, skip, low\n", 0},
        {"kill", "\nmisc\\lowActions.txt(1): Unrecognized command 'kill'.\nExpected one of: kill, skip, low\n", 0},
        {"\x01\xfe kill x", "\nmisc\\lowActions.txt(1): Unrecognized command '\x01\xfe kill x'.\nExpected one of: kill, skip, low\n", 0},
        {std::string("kill a\0zz\nskip b", 16), "", 2},
        {"low x\n$\nburn\n", "", 1},
        {"// nothing\n\n   \n", "", 0},
        {std::string(1030, 'k'), "\nmisc\\lowActions.txt(1): buffer overflow (maxSize = 1025)\n", 0},
        {"skip " + std::string(1019, 'p'), "", 1},
    };
    for (const Case& c : cases)
    {
        eArray<eConvertLn> out;
        // Data and size are passed instead of a C string so that the row with the zero byte
        // arrives whole.
        const std::string fatal = FATAL_TEXT(
            appendConvertOpsFromText(out, "misc\\lowActions.txt", c.text.data(), unsigned(c.text.size())));
        EXPECT_EQ(fatal, c.fatal.empty() ? "<no fatal error>" : c.fatal) << c.text.substr(0, 40);
        // After a fatal the count is not checked: lines ahead of the bad one, such as "kill a" in
        // the first row, may already have been added.
        if (c.fatal.empty())
        {
            EXPECT_EQ(out.count, c.lines) << c.text.substr(0, 40);
        }
    }
}

TEST_F(Passes, ABadLineInTheDiscFileStopsNamingIt)
{
    putFile("misc/lowactions.txt", "skip a\n\nnuke *\n");
    eRef<eGroup> g = new eGroup();
    const std::string fatal = FATAL_TEXT(convertProxiesToSpecificPlatform(g));
    EXPECT_NE(fatal.find("lowActions.txt(3): Unrecognized command 'nuke *'."), std::string::npos) << fatal;
}

// Two cells along y: 0..10 and 10..20.
TEST_F(Passes, InstancesTakeTheCellsTheirSpheresTouch)
{
    eRef<eScene> scene = new eScene();
    for (int i = 0; i < 2; ++i)
    {
        scene->visSets.add(eVisSet());
        ePlaneSet box;
        box.planes.add(ePoint4(1, 0, 0, 50));
        box.planes.add(ePoint4(-1, 0, 0, 50));
        box.planes.add(ePoint4(0, 0, 1, 50));
        box.planes.add(ePoint4(0, 0, -1, 50));
        // The planes face inwards: a point is inside where normal * point + w is not negative. For
        // i = 1 the pair gives y - 10 >= 0 and 20 - y >= 0, so y runs from 10 to 20. The four
        // planes above bound x and z at 50 either way.
        box.planes.add(ePoint4(0, 1, 0, -10.0f * i));
        box.planes.add(ePoint4(0, -1, 0, 10.0f * (i + 1)));
        scene->visSets[i].localizer.planeSets.add(box);
    }
    // These nodes have no geometry to get a sphere from, so it is set by hand, centred on the y
    // axis along which the cells lie.
    auto sphere = [](eNode* n, float y, float r) { n->setSphBound(eSphere(ePoint3(0, y, 0), r)); };
    eProxy* inFirst = proxy(scene, "first", "x");
    sphere(inFirst, 5, 1);
    eProxy* across = proxy(scene, "across", "x");
    // Reaches from 8 to 12 and so into both cells.
    sphere(across, 10, 2);
    // Differs from "first" in its name alone: the leading "$" is what keeps its mask untouched.
    eProxy* hero = proxy(scene, "$hero01", "x");
    sphere(hero, 5, 1);
    eProxy* animated = proxy(scene, "animated", "x");
    sphere(animated, 5, 1);
    animated->setSRPCtrl(new eFixedSRPCtrl());
    eProxy* stale = proxy(scene, "stale", "x"); // no children: its fresh sphere is empty
    sphere(stale, 5, 1);
    // Marks the sphere as out of date, so the pass has to compute it anew before use and the one
    // set by hand is lost.
    stale->flags |= eNode::SPH_DIRTY;
    // The proxy below a transform keeps its full mask, while the one below the plain group further
    // down is reached.
    eTransform* holder = new eTransform(eString("holder"), scene);
    eProxy* inside = proxy(holder, "inside", "x");
    sphere(inside, 5, 1);
    eGroup* plain = new eGroup(eString("plain"), scene);
    eProxy* inGroup = proxy(plain, "inGroup", "x");
    sphere(inGroup, 15, 1);
    Actor* actor = new Actor();
    actor->setName("actor");
    actor->attachTo(scene, -1);
    // Gets no sphere of its own here: its mask follows from the sphere of the actor.
    eNode* child = new eNode(eString("child"), actor);
    sphere(actor, 15, 1);
    Actor* moved = new Actor();
    moved->setName("moved");
    moved->attachTo(scene, -1);
    sphere(moved, 15, 1);
    moved->setOuterSRPCtrl(new eFixedSRPCtrl());

    testing::internal::CaptureStderr();
    // Takes no scene but works on the current one. The test never calls setAsCurrent and relies on
    // a new eScene becoming current, here and for the bare scene at the end.
    buildVis3_computeVisMasksForInstances();
    const std::string printed = testing::internal::GetCapturedStderr();

    // Cell i is bit i of the mask: 1 for the first cell, 2 for the second, 3 for both.
    EXPECT_EQ(inFirst->visMask, 1u);
    EXPECT_EQ(across->visMask, 3u);
    EXPECT_EQ(inGroup->visMask, 2u);
    EXPECT_EQ(child->visMask, 2u);
    EXPECT_EQ(actor->visMask, 0xFFFFFFFFu); // its children stand for it
    for (eNode* kept : {static_cast<eNode*>(hero), static_cast<eNode*>(animated), static_cast<eNode*>(stale),
                        static_cast<eNode*>(inside), static_cast<eNode*>(moved)})
        EXPECT_EQ(kept->visMask, 0xFFFFFFFFu) << kept->getName().c_str();
    EXPECT_FALSE(stale->isSphBoundDirty());
    EXPECT_NE(printed.find("buildVis3_computeVisMasksForInstances: 0.0s\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Wczytany"), std::string::npos);

    // The artists' warnings, in their own words (the log writes them in UTF-8).
    scene->visBuildError = 0.0f;
    // One bad portal is enough to bring up the warning.
    scene->badPortals.add(eBadPortal());
    testing::internal::CaptureStderr();
    buildVis3_computeVisMasksForInstances();
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("celkę/celki, która/które nie są wypukłe."), std::string::npos);
    EXPECT_NE(warned.find("Zaznaczone je POMARAŃCZOWYM obwolutą."), std::string::npos);

    // A scene without cells is left alone.
    eRef<eScene> bare = new eScene();
    eProxy* lone = proxy(bare, "lone", "x");
    sphere(lone, 5, 1);
    testing::internal::CaptureStderr();
    buildVis3_computeVisMasksForInstances();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lone->visMask, 0xFFFFFFFFu);
}

TEST_F(Passes, WaterBlendsCollisionOnlyHidesAndBareMeshesGetTheirColour)
{
    eRef<eGroup> g = new eGroup();
    const eBox3 box(ePoint3(0.0f), ePoint3(1.0f));
    eMaterial* waterMtl = new eMaterial(new eBitmap(4, 4, eBitmap::RGBA8));
    waterMtl->physicProp.surface = 0x10000001u;
    eTriMesh* water = new eTriMesh(eString("pond"), g, waterMtl, box);
    eMaterial* wallMtl = new eMaterial(new eBitmap(4, 4, eBitmap::RGBA8));
    eTriMesh* wall = new eTriMesh(eString("wall"), g, wallMtl, box);
    wall->setCollisionOnly(true);
    eTriMesh* bare = new eTriMesh(eString("bare"), g, nullptr, box);
    eGeoSet* geo = new eGeoSet();
    // Gives the count of texture coordinates to expect once the mesh gets its texture.
    geo->setVertexCount(3);
    bare->setGeoSet(geo);
    // Red is in the lowest byte: 0x99, 0x66, 0x33, then alpha 0. The texture checked below has the
    // same colour with alpha raised to 0xFF.
    bare->overallColor = 0x00336699u;
    bare->setVisible(false);

    testing::internal::CaptureStdout(); // warnings go to the log
    attachWaterModifiers(g);
    const std::string warned = testing::internal::GetCapturedStdout();
    EXPECT_NE(warned.find("Materiał wody musi mieć w 3dsMax 2 kanały - teraz ma 1.\n\nMesh '"),
              std::string::npos)
        << warned;
    // The missing second map draws a warning but does not stop the pass: the material still blends
    // and the mesh moves to the D2 pass.
    EXPECT_EQ(waterMtl->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_EQ(water->flags & eNode::DRAW_PASSES, unsigned(eNode::D2));

    applyGrayMaterialToCollisionOnlyMeshes(g);
    EXPECT_EQ(wallMtl->getNumMaps(), 0);
    EXPECT_EQ(wall->flags & eNode::DRAW_PASSES, 0u);
    // With this flag the draw passes stay as set by hand, so the blending material given next does
    // not bring any back.
    EXPECT_TRUE(wall->flags & eNode::MANUAL_DRAW_PASS);
    wall->setMaterial(waterMtl); // a later material changes no pass
    EXPECT_EQ(wall->flags & eNode::DRAW_PASSES, 0u);

    convertNoMaterialToDiffuseTexture(g);
    eMaterial* made = bare->getMaterial();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getNumMaps(), 1);
    eBitmap* b = made->getMapBitmap(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getWidth(), 4);
    EXPECT_EQ(b->getHeight(), 4);
    EXPECT_EQ(b->getFormat(), eBitmap::RGBA8);
    // The far corner, to show that the fill reaches the end of the bitmap.
    const eColor4ub c = b->getPixel(3, 3, false, false);
    EXPECT_EQ((int(c.r) << 24) | (int(c.g) << 16) | (int(c.b) << 8) | int(c.a), int(0x996633FF));
    EXPECT_EQ(made->getTranspMode(), eMaterial::TM_OPAQUE);
    // The colour now lives in the texture, so the one on the mesh is cleared.
    EXPECT_EQ(bare->overallColor, 0u);
    EXPECT_TRUE(bare->isVisible());
    // The mesh had no coordinates for its new map, so the pass adds one array with an entry per
    // vertex. Zero serves for each, as the bitmap has one colour.
    EXPECT_EQ(geo->getNumTexCoordArrays(), 1);
    ASSERT_NE(geo->getTexCoordArray(0), nullptr);
    ASSERT_EQ(geo->getTexCoordArray(0)->count, 3);
    EXPECT_EQ((*geo->getTexCoordArray(0))[2].x, 0.0f);
    EXPECT_EQ(water->getMaterial(), waterMtl); // meshes with a material keep it
}

// The last part of the path is dropped, then an _animations folder in any letter case. What is
// left must go deeper than the root: "objects\tree.max" leaves just "objects" and gives an empty
// name. The root must also be one the function accepts, in any letter case: "LEVELS\x\y" gives
// "LEVELS\x" with its spelling kept, but "sounds\a\b" gives nothing.
TEST(AssetName, FolderOfTheAssetUnderItsRoot)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"levels\\town\\_animations\\x.ani", "levels\\town"},
        {"objects\\tree.max", ""},
        {"sounds\\a\\b", ""},
        {"LEVELS\\x\\y", "LEVELS\\x"},
        {"fx\\fire\\_ANIMATIONS\\a.max", "fx\\fire"},
        {"bullets\\a\\b\\c.max", "bullets\\a\\b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generateAssetName(c.path), c.name) << c.path;
}
