// Customisation banks through the project's archive writer and reader, and
// the asset manager's lookups over them.
#include "CustomFixture.h"

#include "engine/app/GlobalSettings.h"
#include "platform/disc/disc.h"
#include "support/ArchiveSupport.h"

#include <cstring>

namespace {

// Builds a w by h bitmap with one byte per pixel and a 1024-byte palette, 256 entries of four
// bytes. The casts wrap modulo 256: with seed 1, palette byte 40 is 281, stored as 25. Two seeds
// that differ give images and palettes that differ in every byte, so a mask cannot pass for its
// source.
eRef<eBitmap> palettised(int w, int h, unsigned char seed, const char* name)
{
    eRef<eBitmap> b(new eBitmap(w, h, eBitmap::PAL8_RGBA8));
    for (int i = 0; i < 1024; ++i)
        b->palette[i] = (unsigned char)(i * 7 + seed);
    for (int i = 0; i < w * h; ++i)
        b->image[i] = (unsigned char)(i * 13 + seed);
    b->setName(eString(name));
    return b;
}

// Adds a choice to the group and returns it as a bare pointer. The group's reference keeps it
// alive once the local one is gone, so the result is good only as long as the group holds it.
eCustomizationPredef* predef(eCustomizationGroup* g, const char* name, int uid)
{
    eRef<eCustomizationPredef> p(new eCustomizationPredef());
    p->name = name;
    p->uid = uid;
    g->predefs.add(p);
    return p;
}

// Same ownership as predef(): the part holds the group, and the caller gets a borrowed pointer.
eCustomizationGroup* group(eCustomizationPart* part, const char* name)
{
    eRef<eCustomizationGroup> g(new eCustomizationGroup());
    g->name = name;
    part->groups.add(g);
    return g;
}

// Three parts: COAT with groups of 2, 0 and 3 choices (uid 11 in the first
// and the third), a layer with a mask and a colour shift; MANE without
// camera or meshes; an empty TAIL. Two actor records.
eRef<eCustomizationBank> fixtureBank()
{
    eRef<eCustomizationBank> bank(new eCustomizationBank());
    bank->name = "fixture";
    bank->assetName = "characters\\Fixture";
    eRef<eCustomizationPart> coat(new eCustomizationPart());
    coat->name = "COAT";
    eCustomizationGroup* a = group(coat, "Plain");
    a->mapChannel = 2;
    eRef<eCustomizationMesh> mesh(new eCustomizationMesh());
    mesh->name = "body";
    mesh->uid = 5;
    a->meshes.add(mesh);
    eCustomizationPredef* bay = predef(a, "Bay", 10);
    predef(a, "Grey", 11)->isPrivate = true;
    group(coat, "Empty");
    eCustomizationGroup* c = group(coat, "Spotted");
    predef(c, "Spots", 20);
    predef(c, "Twin", 11);
    predef(c, "Roan", 22);
    eRef<eCustomizationBitmap> layer(new eCustomizationBitmap());
    layer->name = "coat.tga";
    // The layer's fields get distinct values away from the defaults, so that a field lost or
    // swapped in the archive reads back wrong. The 64 by 32 size is separate from the 16 by 8
    // source image.
    layer->blendMode = 1;
    layer->useMask = true;
    layer->x = 2;
    layer->y = 3;
    layer->width = 64;
    layer->height = 32;
    layer->sourceBitmap = palettised(16, 8, 1, "fixture\\_customization\\coat.tga");
    layer->maskBitmap = palettised(16, 8, 9, "fixture\\_customization\\coat_mask.tga");
    bay->bitmap = layer;
    eRef<eCustomizationHLS> hls(new eCustomizationHLS());
    hls->hue = 30.0f;
    hls->lightness = 120.0f;
    hls->saturation = 80.0f;
    bay->hls = hls;
    bank->parts.add(coat);
    eRef<eCustomizationPart> mane(new eCustomizationPart());
    mane->name = "MANE";
    // Both flags are turned away from the true they have when nothing sets them; otherwise a lost
    // flag would read back as if it had been kept.
    mane->hasCamera = false;
    mane->showsMeshes = false;
    predef(group(mane, "Short"), "Dark", 1);
    bank->parts.add(mane);
    eRef<eCustomizationPart> tail(new eCustomizationPart());
    tail->name = "TAIL";
    bank->parts.add(tail);
    for (int r = 0; r < 2; ++r)
    {
        // Record 0 is My_Avatar with first selection 10 and body scale 90; record 1 is Other with
        // 11 and 91. The other selection slots hold -1.
        eCustomizationActor rec;
        rec.name = r ? "Other" : "My_Avatar";
        rec.prefix = r ? "O_" : "Girl_";
        for (int i = 0; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
            rec.defaultSelection[i] = i == 0 ? 10 + r : -1;
        rec.bodyScale = 90 + r;
        rec.headScale = 110;
        bank->actors.add(rec);
    }
    return bank;
}

// Saves the bank in the layout of the given version and loads those bytes into a new bank. The
// name goes to the reader alone, so a message that contains it came from the load.
eRef<eCustomizationBank> roundTrip(eCustomizationBank* bank, int version, const char* name = "bank.car")
{
    unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    const std::vector<unsigned char> bytes = saveRoot(bank, version);
    // The mode is a global shared by all bitmaps. It is put back before the load, so a fatal error
    // while reading cannot leave it at 1 for later tests.
    eBitmap::_ImageSerializationMode = mode;
    return loadRootAs<eCustomizationBank>(bytes, CUSTOMIZATION_BANK_MIN_VERSION, CUSTOMIZATION_BANK_VERSION, name);
}

// The layer of "Bay", the only choice in the fixture that has one. The pointer is borrowed from
// the bank, which the caller must keep alive.
eCustomizationBitmap* coatLayer(eCustomizationBank* b)
{
    return b->parts[0]->groups[0]->predefs[0]->bitmap;
}

} // namespace

TEST(CustomizationBank, RoundTripAtTheCurrentVersionKeepsEveryField)
{
    eRef<eCustomizationBank> b = roundTrip(fixtureBank(), 177);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::string(b->name), "fixture");
    // The fixture never sets the bank's uid; -2 is what an untouched one reads back as.
    EXPECT_EQ(b->uid, -2);
    EXPECT_EQ(std::string(b->assetName), "characters\\Fixture");
    ASSERT_EQ(b->parts.count, 3);
    eCustomizationPart* coat = b->parts[0];
    EXPECT_TRUE(coat->hasCamera);
    ASSERT_EQ(coat->groups.count, 3);
    EXPECT_EQ(coat->groups[0]->mapChannel, 2);
    ASSERT_EQ(coat->groups[0]->meshes.count, 1);
    EXPECT_EQ(std::string(coat->groups[0]->meshes[0]->name), "body");
    EXPECT_EQ(coat->groups[0]->meshes[0]->uid, 5);
    EXPECT_TRUE(coat->groups[0]->predefs[1]->isPrivate);
    eCustomizationBitmap* layer = coatLayer(b);
    EXPECT_EQ(layer->blendMode, 1);
    EXPECT_TRUE(layer->useMask);
    EXPECT_EQ(layer->x, 2);
    EXPECT_EQ(layer->y, 3);
    EXPECT_EQ(layer->width, 64);
    EXPECT_EQ(layer->height, 32);
    ASSERT_TRUE(layer->sourceBitmap && layer->maskBitmap);
    // The second fixture is held in a local reference because coatLayer() only borrows. From a
    // temporary bank, src would dangle after its own statement.
    eRef<eCustomizationBank> original = fixtureBank();
    eBitmap* src = coatLayer(original)->sourceBitmap;
    // One byte per pixel, so 16 * 8 = 128 bytes cover the whole image.
    EXPECT_EQ(std::memcmp(layer->sourceBitmap->image, src->image, 16 * 8), 0);
    EXPECT_EQ(std::memcmp(layer->sourceBitmap->palette, src->palette, 1024), 0);
    eCustomizationHLS* hls = coat->groups[0]->predefs[0]->hls;
    EXPECT_EQ(hls->hue, 30.0f);
    EXPECT_EQ(hls->lightness, 120.0f);
    EXPECT_EQ(hls->saturation, 80.0f);
    EXPECT_FALSE(b->parts[1]->hasCamera);
    EXPECT_FALSE(b->parts[1]->showsMeshes);
    ASSERT_EQ(b->actors.count, 2);
    EXPECT_EQ(std::string(b->actors[1].name), "Other");
    EXPECT_EQ(std::string(b->actors[1].prefix), "O_");
    EXPECT_EQ(b->actors[1].defaultSelection[0], 11);
    EXPECT_EQ(b->actors[1].defaultSelection[19], -1);
    EXPECT_EQ(b->actors[1].bodyScale, 91);
    EXPECT_EQ(b->actors[1].headScale, 110);
}

// Saves the same bank in three older layouts. A field the layout lacks must come back as its
// default, not as the fixture's value, which is why the fixture avoids the defaults.
TEST(CustomizationBank, OlderVersionsReadTheirDefaults)
{
    eRef<eCustomizationBank> at168 = roundTrip(fixtureBank(), 168);
    ASSERT_TRUE(at168);
    eCustomizationBitmap* layer = coatLayer(at168);
    EXPECT_EQ(layer->width, 0);
    EXPECT_EQ(layer->height, 0);
    EXPECT_EQ(layer->blendMode, 0);
    EXPECT_TRUE(layer->maskBitmap); // masks came at 166
    EXPECT_TRUE(at168->parts[0]->groups[0]->predefs[1]->isPrivate);
    // MANE was saved with hasCamera false. The flag is not kept at 168, so the default, true,
    // comes back.
    EXPECT_TRUE(at168->parts[1]->hasCamera);
    EXPECT_EQ(at168->actors.count, 0);
    EXPECT_TRUE(at168->assetName.isEmpty());

    eRef<eCustomizationBank> at165 = roundTrip(fixtureBank(), 165);
    EXPECT_FALSE(coatLayer(at165)->maskBitmap);
    // The fixture sets useMask, but at 165 neither the flag nor the mask bitmap survives.
    EXPECT_FALSE(coatLayer(at165)->useMask);
    EXPECT_FALSE(at165->parts[0]->groups[0]->predefs[1]->isPrivate);

    // At 175 the actor records and their selections are kept but the two scales are not: 90 and
    // 110 come back as 100.
    eRef<eCustomizationBank> at175 = roundTrip(fixtureBank(), 175);
    ASSERT_EQ(at175->actors.count, 2);
    EXPECT_EQ(at175->actors[0].bodyScale, 100);
    EXPECT_EQ(at175->actors[0].headScale, 100);
    EXPECT_EQ(at175->actors[0].defaultSelection[0], 10);
}

// Choices are numbered straight through the groups, and an empty group takes no number: 0 Bay, 1
// Grey, 2 Spots, 3 Twin, 4 Roan. Index 2 is therefore the first choice of the third group, with
// uid 20.
TEST(CustomizationBank, APartEnumeratesItsChoicesOverItsGroups)
{
    eRef<eCustomizationBank> b = fixtureBank();
    eCustomizationPart* coat = b->parts[0];
    EXPECT_EQ(coat->getNumValues(), 5);
    EXPECT_EQ(coat->getIthValue(2), 20);
    EXPECT_EQ(std::string(coat->getIthName(2)), "Spotted / Spots");
    EXPECT_EQ(std::string(coat->getIthName(1)), "Plain / Grey (private)");
    EXPECT_EQ(std::string(coat->getLongName()), "COAT");
    // Five choices make 4 the last index. An index past the end is fatal, while an unknown uid
    // below just gives null.
    EXPECT_FATAL(coat->getGroupPredefPairByIdx(5), "COAT: getPredefByIdx(): FAILED for ith=5");
    // A uid in two groups: the earlier group's choice.
    EXPECT_EQ(std::string(coat->getPredefByUid(11)->name), "Grey");
    EXPECT_EQ(coat->getPredefByUid(99), nullptr);
    EXPECT_EQ(b->getPartIdxByName("MANE"), 1);
    // Part names, and the bank's own search for actor records, are case sensitive, unlike the
    // asset manager's search by actor name.
    EXPECT_EQ(b->getPartIdxByName("mane"), -1);
    EXPECT_TRUE(b->getCustomizationActorByName(eString("Other")));
    EXPECT_FALSE(b->getCustomizationActorByName(eString("other")));
    EXPECT_FATAL(eCustomizationBitmap::loadBitmap(eString("x"), false, false),
                 "eCustomizationBitmap::loadBitmap: implemented only on PC.");
}

// The limit is tested from both sides: 21 parts are refused and 20 pass.
TEST(CustomizationBank, MoreThanTwentyPartsAreRefusedNamingTheFile)
{
    eRef<eCustomizationBank> b = fixtureBank();
    while (b->parts.count < 21)
        b->parts.add(eRef<eCustomizationPart>(new eCustomizationPart()));
    // The save accepts 21 parts; the refusal comes from the load, since only the load is given
    // this file name.
    const std::string text = FATAL_TEXT(roundTrip(b, 177, "characters/big/_customization/bank.car"));
    EXPECT_NE(text.find("characters/big/_customization/bank.car"), std::string::npos) << text;
    EXPECT_NE(text.find("21 parts"), std::string::npos) << text;
    // Setting count by hand releases nothing, so the reference in the last slot is cleared before
    // the slot drops out of the range.
    b->parts[20] = nullptr;
    b->parts.count = 20;
    EXPECT_TRUE(roundTrip(b, 177));
}

// Writes each generated bank to an archive and walks the copy read back. Only the number of parts
// is compared with the original; below that, the test checks that each layer came back with its
// pixels and palette.
TEST(CustomizationBank, TheDemoBanksReadBackWhole)
{
    for (eDemoBankKind k : {DEMO_BANK_GIRL, DEMO_BANK_BOY, DEMO_BANK_HORSE})
    {
        eRef<eCustomizationBank> made = makeDemoBank(k, 64);
        const std::vector<unsigned char> bytes = demoBankArchive(made, 177);
        eRef<eCustomizationBank> b = loadRootAs<eCustomizationBank>(bytes, 139, 177);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->parts.count, made->parts.count);
        for (int p = 0; p < b->parts.count; ++p)
            for (int g = 0; g < b->parts[p]->groups.count; ++g)
                for (int c = 0; c < b->parts[p]->groups[g]->predefs.count; ++c)
                {
                    eCustomizationBitmap* layer = b->parts[p]->groups[g]->predefs[c]->bitmap;
                    // A choice may have no layer, so null is passed over here.
                    if (layer)
                    {
                        EXPECT_TRUE(layer->sourceBitmap && layer->sourceBitmap->image && layer->sourceBitmap->palette)
                            << demoBankFolder(k) << " " << b->parts[p]->name.c_str();
                    }
                }
    }
}

// --- The asset manager -----------------------------------------------------------

namespace {

// Registers a bank made of (name, prefix) records under the folder. The returned pointer outlives
// the local reference because the manager holds the bank, so it must not be used after the manager
// is gone.
eCustomizationBank* bankWith(eCustomisationAssetManager& m, const char* folder,
                             std::initializer_list<std::pair<const char*, const char*>> records)
{
    eRef<eCustomizationBank> b(new eCustomizationBank());
    for (const auto& r : records)
    {
        eCustomizationActor a;
        a.name = r.first;
        a.prefix = r.second;
        b->actors.add(a);
    }
    // The asset name differs from the folder, so a lookup that returned the folder instead would
    // show.
    b->assetName = eString(folder) + "_asset";
    m.addBank(b, eString(folder));
    return b;
}

} // namespace

// Folders match whatever the case and the kind of slash, and actor names match whatever the case;
// prefixes must match exactly.
TEST(CustomisationAssetManager, LooksUpBanksAndRecords)
{
    eCustomisationAssetManager m;
    eCustomizationBank* girl = bankWith(m, "characters\\Girl_avatar", {{"My_Avatar", "Girl_"}});
    eCustomizationBank* horse = bankWith(m, "characters\\Rivuz", {{"My_Horse", "Rivuz_"}, {"Rival", "Rival_"}});
    EXPECT_EQ(m.lookup(eString("CHARACTERS/girl_avatar")), girl);
    EXPECT_EQ(m.lookup(eString("characters\\rivuz")), horse);
    // The whole folder name has to match: a registered name that merely begins the one asked for
    // is not enough.
    EXPECT_EQ(m.lookup(eString("characters\\Rivuz2")), nullptr);
    eCustomisationAssetManager::BankAndActor r = m.translateActorNameToBankAndActor(eString("my_horse"));
    EXPECT_EQ(r.bank, horse);
    ASSERT_TRUE(r.actor);
    EXPECT_EQ(std::string(r.actor->name), "My_Horse");
    eString asset, prefix;
    m.translateActorNameToAssetNameAndPrefix(eString("RIVAL"), asset, prefix);
    EXPECT_EQ(std::string(asset), "characters\\Rivuz_asset");
    EXPECT_EQ(std::string(prefix), "Rival_");
    // Both strings still hold Rival's values here, so this shows that a failed lookup empties them
    // instead of leaving them alone.
    m.translateActorNameToAssetNameAndPrefix(eString("nobody"), asset, prefix);
    EXPECT_TRUE(asset.isEmpty() && prefix.isEmpty());
    EXPECT_TRUE(m.getRegisteredActorByPrefix(eString("Rival_")));
    EXPECT_FALSE(m.getRegisteredActorByPrefix(eString("rival_")));

    eRef<Actor> a(new Actor()), b(new Actor());
    m.registerActor(eString("MY_HORSE"), a);
    EXPECT_EQ(m.getRegisteredActorByPrefix(eString("Rivuz_"))->registeredActor.get(), a.get());
    // The same actor now stands in two records, My_Horse and Rival.
    m.registerActor(eString("Rival"), a);
    // One call clears one record, the earlier one. An actor registered twice has to be
    // unregistered twice, hence the second call below.
    m.unregisterActor(a);
    EXPECT_FALSE(m.getRegisteredActorByPrefix(eString("Rivuz_"))->registeredActor);
    EXPECT_EQ(m.getRegisteredActorByPrefix(eString("Rival_"))->registeredActor.get(), a.get());
    m.unregisterActor(a);

    m.registerExtraRtcActor(eString("extra"), a);
    // A second registration under the same prefix replaces the first: the list stays at one entry,
    // now with b.
    m.registerExtraRtcActor(eString("extra"), b);
    ASSERT_EQ(m.extraRtcActors.size(), 1u);
    EXPECT_EQ(m.getRegisteredExtraRtcActorByPrefix(eString("extra")), b.get());
}

// Names and prefixes are compared without regard to case, within a bank as well as across banks.
// "Twin" and "twin" clash inside A, so the message names A twice; "A_" and "a_" clash between A
// and B. The spelling met first is the one printed.
TEST(CustomisationAssetManager, ReportsDuplicateNamesAndPrefixes)
{
    eCustomisationAssetManager m;
    bankWith(m, "characters\\A", {{"Twin", "A_"}, {"twin", "B_"}});
    bankWith(m, "characters\\B", {{"Other", "a_"}});
    const std::string out = printedBy([&] { m.checkDuplicates(); });
    const std::string a = std::string(bankName("characters\\A"));
    const std::string b = std::string(bankName("characters\\B"));
    EXPECT_NE(out.find("Customization Actor 'Twin' already in use. (In bank '" + a + "' and bank '" + a + "')."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Customization Prefix 'A_' already in use. (In bank '" + a + "' and bank '" + b + "')."),
              std::string::npos)
        << out;
    // Each clash is reported once, not again from the other record's side.
    EXPECT_EQ(countOf(out, "already in use"), 2);
}

// Loads a bank from a temporary disc root, with wiiSim choosing the file: bank_low.car when on,
// bank.car when off. The root and the flag are global, so both are saved first and put back at the
// end.
TEST(CustomisationAssetManager, LoadsBankFilesFromTheDisc)
{
    const std::string saved = discGetRoot();
    const bool wiiSim = theGlobalSettings.wiiSim;
    const std::string root = makeTempDir("banks");
    discSetRoot(root.c_str());
    // The file system is shut down after each change of root, here and again once the old root is
    // back.
    eFS::shutdown();
    eRef<eCustomizationBank> made = makeDemoBank(DEMO_BANK_HORSE, 64);
    const std::vector<unsigned char> bytes = demoBankArchive(made, 177);
    // The file is stored in lower case with forward slashes under media, while loadBank() is given
    // "characters\Rivuz"; the load has to map one to the other.
    ASSERT_TRUE(writeTestFile(root + "/media/characters/rivuz/_customization/bank_low.car", bytes.data(), bytes.size()));
    eCustomisationAssetManager m;
    theGlobalSettings.wiiSim = true;
    eCustomizationBank* b = nullptr;
    const std::string out = printedBy([&] { b = m.loadBank(eString("characters\\Rivuz")); });
    EXPECT_NE(out.find(" LOAD CUSTOMISATION BANK characters\\Rivuz\\_customization\\bank_low.car\n"), std::string::npos)
        << out;
    ASSERT_TRUE(b);
    EXPECT_EQ(std::string(b->name), std::string(bankName("characters\\Rivuz")));
    // loadBank() registers the bank itself, so the folder can be looked up without a call to
    // addBank().
    EXPECT_EQ(m.lookup(eString("Characters/Rivuz")), b);
    theGlobalSettings.wiiSim = false;
    // Only bank_low.car was written, so with the flag off the load stops on the missing bank.car.
    // It goes to the disc although this folder already has a bank registered.
    const std::string missing = FATAL_TEXT(m.loadBank(eString("characters\\Rivuz")));
    EXPECT_NE(missing.find("bank.car"), std::string::npos) << missing;
    // The failed load added nothing; the first bank is still the only one.
    EXPECT_EQ(m.banks.count, 1);
    theGlobalSettings.wiiSim = wiiSim;
    discSetRoot(saved.c_str());
    eFS::shutdown();
}
