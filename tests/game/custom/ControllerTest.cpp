// The customisation controller on actors built of named meshes and bones,
// dressed from the demo disc's horse bank.
#include "CustomFixture.h"

#include "engine/core/TempArea.h"
#include "game/custom/CustomisationController.h"

#include <cstring>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so the horse and the controller c start afresh
// every time. SetUp lists the horse's meshes before any dress; a mesh or bone that a test adds
// comes after that listing.
struct Controller : ::testing::Test
{
    eRef<eCustomizationBank> bank = namedDemoBank(DEMO_BANK_HORSE);
    eRef<Actor> horse = horseActor();
    eCustomisationController c;

    void SetUp() override
    {
        c.setProjectPath(bank->name);
        c.makeMeshesList(horse);
    }
    // COAT, MANE, TAIL, EYES, LEG_PATTERN, HEAD_PATTERN, COAT_PATTERN.
    void dress(std::initializer_list<int> values, bool final = true, bool fast = false)
    {
        // Values not given become -1, so a short list leaves the later parts unchosen while the
        // full selection size is still passed on.
        int sel[CUSTOMIZATION_SELECTION_SIZE];
        fillSelection(sel, values);
        // customize takes fast before final, the reverse of dress; both are bool, so a swap would
        // compile unnoticed.
        c.customize(bank, horse, sel, CUSTOMIZATION_SELECTION_SIZE, fast, final);
    }
    // The mesh must exist: meshOf's result is used without a null check.
    bool shown(const char* mesh) { return meshOf(horse, mesh)->isEnabled(); }
};

// Counts instead of finding the first, so that a node made twice shows up as 2. Asking for the
// base type eNode lets transforms match too.
int countNamed(eNode* root, const char* name)
{
    eArray<eNode*> found;
    collectNodesByNameAndType(found, root, eString(name), &eNode::_TypeInfo);
    return found.count;
}

} // namespace

TEST_F(Controller, ChoicesShowMeshesAndMinusOneHidesThem)
{
    struct Case
    {
        std::initializer_list<int> values;
        bool body, mane, tail, eyes;
    };
    // The cases run in turn on one horse, so they also test changes back: the mane goes at the
    // second case and returns at the fourth, the body goes at the third and returns.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, true, true, true, true},
        {{0, -1, 0, 0, 0, 0, 0}, true, false, true, true},
        {{-1, 0, -1, 0, 1, 1, 1}, false, true, false, true}, // patterns show no meshes
        {{3, 1, 1, 9, 0, 0, 0}, true, true, true, false},    // uid 9 is no choice
    };
    for (const Case& k : cases)
    {
        dress(k.values);
        EXPECT_EQ(shown("horse_body"), k.body);
        EXPECT_EQ(shown("horse_mane"), k.mane);
        EXPECT_EQ(shown("horse_tail"), k.tail);
        EXPECT_EQ(shown("horse_eyes"), k.eyes);
        // Shown meshes are committed: a restart keeps them so.
        EXPECT_EQ((meshOf(horse, "horse_body")->flags & eNode::ENABLED_ON_RESTART) != 0, k.body);
    }
    // A selection that ends before the bank's last part leaves every mesh
    // hidden and builds nothing.
    eBitmap* before = textureOf(horse, "horse_body");
    // Three values reach only coat, mane and tail of the bank's seven parts. The last case left
    // those three meshes shown, so finding them hidden is a real change.
    int sel[3] = {0, 0, 0};
    c.customize(bank, horse, sel, 3, false, true);
    for (const char* m : {"horse_body", "horse_mane", "horse_tail", "horse_eyes"})
        EXPECT_FALSE(shown(m)) << m;
    EXPECT_EQ(textureOf(horse, "horse_body"), before);
}

TEST_F(Controller, FinalTexturesArePackedCachedAndReused)
{
    c.useDxt1 = true;
    dress({0, 0, 0, 0, 1, 1, 1});
    eBitmap* body = textureOf(horse, "horse_body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getFormat(), eBitmap::DXT1);
    EXPECT_EQ(body->getWidth(), 64);
    // Halving stops at 16: 64 gives 32 and 16, two levels below the full size.
    EXPECT_EQ(body->mipLevelCount, 2);
    EXPECT_EQ(std::string(body->getName()), "Customization");
    EXPECT_NE(body, textureOf(horse, "horse_mane"));
    // The next outfit differs in every part, yet the number of live bitmaps must not grow and the
    // body must keep the very same bitmap object.
    const int bitmaps = eBitmap::_InstanceCount;
    dress({1, 1, 1, 1, 0, 0, 0});
    EXPECT_EQ(eBitmap::_InstanceCount, bitmaps);
    EXPECT_EQ(textureOf(horse, "horse_body"), body);

    c.useDxt1 = false;
    // The cache still holds DXT1 textures from the outfits above, so they are let go before the
    // other format is asked for.
    c.detachAllBitmapsFromCache();
    dress({0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(textureOf(horse, "horse_body")->getFormat(), eBitmap::RGBA8);
}

TEST_F(Controller, MeshesSharingTheirFirstLayerShareOneTexture)
{
    eCustomizationPart* mane = bank->parts[1];
    eCustomizationPart* tail = bank->parts[2];
    // Every tail item gets the mane's bitmap, so whichever one is picked starts from the same
    // first layer.
    for (int i = 0; i < tail->groups[0]->predefs.count; ++i)
        tail->groups[0]->predefs[i]->bitmap = mane->groups[0]->predefs[0]->bitmap;
    c.useDxt1 = false;
    // Mane 0 and tail 1 are different values, so the shared texture must come from the common
    // bitmap and not from equal choices.
    dress({0, 0, 1, 0, 0, 0, 0});
    ASSERT_TRUE(textureOf(horse, "horse_mane"));
    EXPECT_EQ(textureOf(horse, "horse_mane"), textureOf(horse, "horse_tail"));
    EXPECT_NE(textureOf(horse, "horse_mane"), textureOf(horse, "horse_body"));
}

TEST_F(Controller, MaterialsAndTexturesSharedElsewhereAreNeverChanged)
{
    eTriMesh* body = meshOf(horse, "horse_body");
    // This reference keeps the old material, and with it the original bitmap, alive for the
    // comparisons after the body has been given another.
    eRef<eMaterial> shared = body->getMaterial();
    eTriMesh* other = addMesh(horse, "elsewhere");
    other->setMaterial(shared);
    eBitmap* original = shared->getMapBitmap(0);
    dress({0, 0, 0, 0, 0, 0, 0});
    EXPECT_NE(body->getMaterial(), shared.get());
    EXPECT_EQ(shared->getMapBitmap(0), original);
    EXPECT_NE(body->getMaterial()->getMapBitmap(0), original);
}

TEST_F(Controller, HiddenPartsStayHiddenUntilShown)
{
    dress({0, 0, 0, 0, 0, 0, 0});
    // Hiding a part outlasts the next dress, even one that chooses another mane. Part names match
    // in either case: "mane" hides it and "MANE" brings it back.
    c.enablePart(horse, bank, eString("mane"), false);
    EXPECT_FALSE(shown("horse_mane"));
    dress({0, 1, 0, 0, 0, 0, 0});
    EXPECT_FALSE(shown("horse_mane"));
    EXPECT_TRUE(shown("horse_tail"));
    c.enablePart(horse, bank, eString("MANE"), true);
    EXPECT_TRUE(shown("horse_mane"));
    // With -1 chosen, lifting the hiding must not show the mesh: it needs both an enabled part and
    // a choice.
    dress({0, -1, 0, 0, 0, 0, 0});
    c.enablePart(horse, bank, eString("MANE"), false);
    c.enablePart(horse, bank, eString("MANE"), true);
    EXPECT_FALSE(shown("horse_mane")); // not in the current selection
}

TEST_F(Controller, APreviewKeepsItsPixelsWhenTheScratchAreaIsReused)
{
    // Not final and fast: the fast merge halves each side, so the 64-pixel bank gives a 32-pixel
    // preview.
    dress({0, 0, 0, 0, 1, 1, 1}, false, true);
    eBitmap* preview = textureOf(horse, "horse_body");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->getWidth(), 32);
    EXPECT_FALSE(tempArea_isPtrInside(preview->image));
    const std::vector<unsigned char> before(preview->image, preview->image + 32 * 32 * 4);
    // Another user takes a megabyte of the scratch area and overwrites it. Preview pixels still
    // lying there would turn to 0xAB and differ from the copy taken before.
    tempArea_lock("photoCamera");
    std::memset(tempArea_alloc(1 << 20), 0xAB, 1 << 20);
    tempArea_unlock("photoCamera");
    EXPECT_EQ(std::vector<unsigned char>(preview->image, preview->image + 32 * 32 * 4), before);
}

TEST_F(Controller, LayerAndMeshLimitsKeepTheFirstAndWarnOnce)
{
    // Thirteen layers on the coat's mesh: the first ten are merged.
    eCustomizationPart* pattern = bank->parts[6];
    // Adds COAT_PATTERN nine more times, from 7 parts to 16. The coat, its three patterns and
    // these nine make 13 layers, so three are over the limit but only one warning may appear.
    while (bank->parts.count < 16)
        bank->parts.add(pattern);
    const std::string out = printedBy([&] { dress({0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}); });
    EXPECT_EQ(countOf(out, "more than 10 layers on one mesh"), 1) << out;
    EXPECT_NE(out.find("'horse'"), std::string::npos) << out;
}

TEST_F(Controller, CollisionMeshesAreNeverCustomisable)
{
    // "body" matches as a prefix, so "bodyguard" is found too. The four collision names differ in
    // case, in a leading + and in language.
    eRef<Actor> a = actorWithMeshes("a", {"body", "collision_box", "+Collision2", "+KOLIZJA_x", "Kolizja", "bodyguard"});
    eArray<eNode*> found;
    eCustomisationController::collectCustomisableTriMeshes(found, a, eString("body"));
    ASSERT_EQ(found.count, 2);
    EXPECT_EQ(std::string(found[0]->getName()), "body");
    EXPECT_EQ(std::string(found[1]->getName()), "bodyguard");
    // empty() clears the array here, so the next count is of the second call alone.
    found.empty();
    // With no name given, the two ordinary meshes of the six are still the only ones collected.
    eCustomisationController::collectCustomisableTriMeshes(found, a, eString());
    EXPECT_EQ(found.count, 2);
}

TEST_F(Controller, BoneScalesMakeTheirNodesOnce)
{
    eTransform* mover = new eTransform(eString("xform of E_ctrl_supermover"), horse);
    eTransform* pelvis = new eTransform(eString("E_B_pelvis"), mover);
    new eTransform(eString("E_B_head"), pelvis);
    // 100 means unscaled, and while nothing has been scaled yet no helper nodes are made.
    c.applyScales(horse, 100, 100);
    EXPECT_EQ(countNamed(horse, "#E_B_pelvis.scale"), 0);
    c.applyScales(horse, 90, 120);
    // Going back to 100 keeps the nodes made for 90 and 120 and sets them to 1.0; a second set
    // would make the counts below 2.
    c.applyScales(horse, 100, 100);
    for (const char* n : {"#xform of E_ctrl_supermover.scale", "#E_B_pelvis.scale", "#E_B_head.scale"})
        EXPECT_EQ(countNamed(horse, n), 1) << n;
    // The scale node is put in between: the bone becomes its child, so the scale reaches the bone
    // through its parent.
    eNode* head = findNode(horse, eString("#E_B_head.scale"));
    EXPECT_EQ(findNode(head, eString("E_B_head"))->getParent(), head);
    EXPECT_EQ(static_cast<eTransform*>(head)->getLocalScl(), 1.0f);

    eCustomisationController fresh;
    eRef<Actor> bare = horseActor();
    const std::string out = printedBy([&] { fresh.applyScales(bare, 90, 90); });
    EXPECT_NE(out.find("WARNING: 'E_B_pelvis' not found.\n"), std::string::npos) << out;
}

TEST_F(Controller, DumpsAndResetsItsStatistics)
{
    // The counters are static and may hold the work of earlier tests; this first dump resets them,
    // so the next one reports just the two dresses.
    eCustomisationController::dumpProcessingTime();
    dress({0, 0, 0, 0, 0, 0, 0});
    dress({0, 0, 0, 0, 0, 0, 0});
    const std::string out = printedBy([] { eCustomisationController::dumpProcessingTime(); });
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the text.
    EXPECT_EQ(out.rfind("INFO: eCustomisationController.dumpProcessingTime(): 2 customizations, ", 0), 0u) << out;
    EXPECT_NE(out.find("for preUploadTexturesCB).\n"), std::string::npos) << out;
    EXPECT_EQ(eCustomisationController::_NumCustomizations, 0);
}
