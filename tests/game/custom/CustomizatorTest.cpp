// The customiser gadgets on actors dressed from the demo disc's banks, with
// their selections in the level list's named buffers.
#include "CustomFixture.h"

#include "engine/core/Msg.h"
#include "game/custom/Customizator.h"
#include "game/custom/MultiCustomizator.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"

#include <climits>
#include <vector>

namespace {

// Counts the "avatarCustomized" messages it sends.
struct SpyCustomizator : eCustomizator
{
    int customizedEvents = 0;
    // The count goes up before the base class sends, so the message still travels on to its target
    // as it would without the spy.
    int send(eObject* target, eMsg* msg) override
    {
        if (msg->equals("avatarCustomized"))
            ++customizedEvents;
        return eCustomizator::send(target, msg);
    }
};

std::vector<unsigned char> buffer(const char* name)
{
    // getBufferExact writes through the raw pointer and knows only the byte count it is given, so
    // the vector has its full size before the call.
    std::vector<unsigned char> bytes(eCustomizator::SAVE_BYTES);
    bool created = false;
    // A read that fails and one that reports the buffer as created both give an empty vector. It
    // can never equal the SAVE_BYTES long result of selectionBytes, so a missing buffer is not
    // mistaken for a selection of zeros.
    if (!theGame.buffers.getBufferExact(name, bytes.data(), unsigned(bytes.size()), &created) || created)
        return {};
    return bytes;
}

// Builds the expected bytes with the class's own encoder, so the tests compare selections without
// spelling out the stored format. Values are listed by part: {0, 2, 0, 0, 0} means that part 1
// holds uid 2.
std::vector<unsigned char> selectionBytes(std::initializer_list<int> values)
{
    // The array starts uninitialised, so the encoding relies on fillSelection giving a value to
    // every slot, also to those past the end of the list.
    int sel[CUSTOMIZATION_SELECTION_SIZE];
    fillSelection(sel, values);
    std::vector<unsigned char> bytes(eCustomizator::SAVE_BYTES);
    eCustomizator::encodeSelection(sel, bytes.data());
    return bytes;
}

// Parts "Outfit.Top" (group Summer), "Outfit.Bottom" (Summer, Winter) and
// two parts named from a '.' at their first character; no meshes.
eRef<eCustomizationBank> outfitBank()
{
    eRef<eCustomizationBank> bank(new eCustomizationBank());
    auto part = [&](const char* name, std::initializer_list<const char*> groups) {
        eRef<eCustomizationPart> p(new eCustomizationPart());
        p->name = name;
        p->hasCamera = false;
        // The uid runs on across the groups of one part. Outfit.Bottom therefore has 0 and 1 in
        // Summer, 2 and 3 in Winter, while Outfit.Top has only 0 and 1.
        int uid = 0;
        for (const char* g : groups)
        {
            eRef<eCustomizationGroup> group(new eCustomizationGroup());
            group->name = g;
            for (int k = 0; k < 2; ++k)
            {
                eRef<eCustomizationPredef> c(new eCustomizationPredef());
                c->uid = uid++;
                group->predefs.add(c);
            }
            p->groups.add(group);
        }
        bank->parts.add(p);
    };
    part("Outfit.Top", {"Summer"});
    part("Outfit.Bottom", {"Summer", "Winter"});
    // Both dotted parts have the same group "A", so only their names can keep them from being
    // connected.
    part(".x", {"A"});
    part(".y", {"A"});
    return bank;
}

struct Customizator : ::testing::Test
{
    void SetUp() override
    {
        addDemoBanksToManager();
        // The manager keeps its banks from one test to the next, so the outfit bank is added only
        // when the lookup finds none.
        if (!theCustomisationManager.lookup(eString("characters\\outfit_test")))
            theCustomisationManager.addBank(outfitBank().get(), eString("characters\\outfit_test"));
        // The buffers are global too: a selection left by an earlier test under the same name
        // would be read in place of the bank's record.
        theGame.buffers.clear();
    }
    // Returns a gadget that has already begun. The id and the bank must be set before begin, which
    // finds the bank and reads or writes the buffer; launch and end are left to the test.
    eRef<eCustomizator> gadget(Actor* a, const char* savegameId, const char* bank)
    {
        eRef<eCustomizator> g(new eCustomizator());
        g->savegameId = savegameId;
        g->bankName = bank;
        g->begin(a, nullptr);
        return g;
    }
};

} // namespace

TEST_F(Customizator, ANewGameStartsFromTheRecordAndTheSaveKeepsTheChoice)
{
    eRef<Actor> a = riderActor("My_Avatar");
    eRef<eCustomizator> g = gadget(a, "$(Name)", "characters\\Girl_avatar");
    EXPECT_EQ(std::string(g->getExpandedSavegameId()), "My_Avatar");
    // begin alone has already stored the record's selection, with uid 1 in part 3, before anything
    // is dressed.
    EXPECT_EQ(buffer("My_Avatar"), selectionBytes({0, 0, 0, 1, 0}));
    // While the gadget is begun, the record found by the prefix "Girl_" points to this actor; the
    // end below clears it again.
    EXPECT_EQ(theCustomisationManager.getRegisteredActorByPrefix(eString("Girl_"))->registeredActor.get(), a.get());
    EXPECT_EQ(g->getNumValues(), 5);
    EXPECT_EQ(std::string(g->getIthName(3)), "Outfit.Bottom");
    g->launch();
    EXPECT_TRUE(meshOf(a, "rider_jacket")->isEnabled());
    EXPECT_TRUE(textureOf(a, "rider_jacket"));
    // The top's Summer group brought the bottom's Summer choice.
    EXPECT_EQ(buffer("My_Avatar"), selectionBytes({0, 0, 0, 0, 0}));
    // The selection is changed directly and nothing is dressed afterwards, so the 2 found in the
    // buffer below was stored by end itself.
    g->state.selection[1] = 2;
    g->end(a, nullptr);
    EXPECT_FALSE(theCustomisationManager.getRegisteredActorByPrefix(eString("Girl_"))->registeredActor);
    EXPECT_EQ(buffer("My_Avatar"), selectionBytes({0, 2, 0, 0, 0}));

    // The second gadget finds a buffer under the actor's name and takes the selection from it:
    // part 1 starts at 2, where the record would give 0.
    eRef<eCustomizator> again = gadget(a, "$(Name)", "characters\\Girl_avatar");
    EXPECT_EQ(again->state.selection[1], 2);
    again->end(a, nullptr);
}

// A load replaces the game the selection of a customiser that began before
// it came from (the front end's new rider, dressed by default while the
// player chooses a slot): its end leaves the loaded selection in the
// buffer, so the next save keeps the slot's look. A customiser dressed anew
// after the load shows the player's choice, and that is kept.
TEST_F(Customizator, ALoadIsNotUndoneByACustomiserThatBeganBeforeIt)
{
    // The slot's look differs from the record's in part 1, 2 against 0, so the buffer shows which
    // of the two it holds.
    const std::vector<unsigned char> slot = selectionBytes({0, 2, 0, 1, 0});
    ASSERT_TRUE(theGame.buffers.setBufferExact("My_Avatar", slot.data(), unsigned(slot.size())));
    theSaveGame.beginSave();
    ASSERT_EQ(theGame.serialize(theSaveGame), 1);
    theSaveGame.endSave();
    // With the look now held by the save alone, both gadgets below begin as in a new game.
    theGame.buffers.clear();

    eRef<Actor> a = riderActor("My_Avatar"), b = riderActor("My_Avatar");
    eRef<eCustomizator> stale = gadget(a, "$(Name)", "characters\\Girl_avatar");
    eRef<eCustomizator> dressed = gadget(b, "$(Name)", "characters\\Girl_avatar");
    // Only one of the two is launched. It stores its own default look, and the next check makes
    // sure that the buffer differs from the slot before the load.
    stale->launch();
    ASSERT_NE(buffer("My_Avatar"), slot);
    // An ASSERT inside the lambda leaves only the lambda, so the buffer comparison after it is
    // what proves that the load took effect.
    printedBy([&] {
        ASSERT_TRUE(theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
        ASSERT_EQ(theGame.serialize(theSaveGame), 1);
        ASSERT_TRUE(theSaveGame.endLoad());
    });
    EXPECT_EQ(buffer("My_Avatar"), slot);
    stale->end(a, nullptr);
    EXPECT_EQ(buffer("My_Avatar"), slot);

    // This gadget also began before the load, but performCustomization runs after it, so its end
    // may store. Part 3 goes from the record's 1 to 0, as it did after the launch in the first
    // test.
    dressed->state.selection[1] = 1;
    dressed->performCustomization(false, true);
    dressed->end(b, nullptr);
    EXPECT_EQ(buffer("My_Avatar"), selectionBytes({0, 1, 0, 0, 0}));
}

TEST_F(Customizator, SavedValuesThatAreNoChoiceBecomeTheFirstChoice)
{
    // Parts 0, 1 and 4 hold values that no item has. Parts 2 and 3 are the connected ones and are
    // not counted, which makes 3 of 5 in the warning.
    const std::vector<unsigned char> hostile = selectionBytes({INT_MIN, 70, INT_MAX, -1, 2});
    ASSERT_TRUE(theGame.buffers.setBufferExact("Rider", hostile.data(), unsigned(hostile.size())));
    eRef<Actor> a = riderActor("Rider");
    eRef<eCustomizator> g;
    // The damaged buffer is named once, with the first value that is no
    // choice (the connected parts follow their group, whatever they hold).
    std::string out = printedBy([&] { g = gadget(a, "Rider", "characters\\Girl_avatar"); });
    EXPECT_NE(out.find("WARNING: buffer \"Rider\": 3 of 5 choices name nothing of bank"), std::string::npos) << out;
    EXPECT_NE(out.find("(the first, part 0: -2147483648)"), std::string::npos) << out;
    // begin only reports the bad value and leaves it in the selection; the launch below replaces
    // it with the first choice.
    EXPECT_EQ(g->state.selection[0], INT_MIN);
    g->launch();
    EXPECT_EQ(g->state.selection[0], 0);
    EXPECT_EQ(g->state.selection[1], 0);
    EXPECT_EQ(g->state.selection[4], 0);
    // Connected parts are only mended by a group switch of the other part:
    // none happened, so they show nothing.
    EXPECT_EQ(g->state.selection[2], INT_MAX);
    EXPECT_EQ(g->state.selection[3], -1);
    EXPECT_FALSE(meshOf(a, "rider_top")->isEnabled());
    EXPECT_FALSE(meshOf(a, "rider_bottom")->isEnabled());
    EXPECT_TRUE(meshOf(a, "rider_hair")->isEnabled());
    // Mended and stored back: the next begin says nothing.
    g->end(a, nullptr);
    // The buffer now holds 0, 0, INT_MAX, -1, 0. The two values that are still no choice belong to
    // the connected parts, so there is nothing to warn about.
    out = printedBy([&] { g = gadget(a, "Rider", "characters\\Girl_avatar"); });
    EXPECT_EQ(out.find("WARNING: buffer"), std::string::npos) << out;
}

TEST_F(Customizator, ConnectedPartsFollowEachOthersGroup)
{
    eRef<Actor> a = riderActor("Girl");
    eRef<eCustomizator> g = gadget(a, "", "characters\\Girl_avatar");
    // Parts 2 and 3, the top and the bottom, form the one connected group and share index 0; a
    // part outside any such group has -1.
    EXPECT_EQ(g->state.groupCount, 1);
    EXPECT_EQ(g->state.partLinks[2].group, 0);
    EXPECT_EQ(g->state.partLinks[3].group, 0);
    EXPECT_EQ(g->state.partLinks[1].group, -1);
    g->launch();
    g->state.selection[3] = 1; // Breeches, a Winter choice
    // Choosing uid 1 for the bottom switches the shared group from Summer to Winter, and
    // performCustomization then moves the top to its own first Winter item, uid 2.
    g->performCustomization(false, true);
    EXPECT_EQ(g->state.selection[2], 2); // the top's first Winter choice
    EXPECT_EQ(std::string(g->state.connectedGroups[0].groupName), "Winter");

    // The actor has no meshes: this half looks only at the links and the selection.
    eRef<Actor> b = actorWithMeshes("outfit", {});
    eRef<eCustomizator> o = gadget(b, "", "characters\\outfit_test");
    EXPECT_EQ(o->state.groupCount, 1);
    EXPECT_EQ(o->state.partLinks[2].group, -1); // ".x" is not connected
    EXPECT_EQ(o->state.partLinks[3].group, -1);
    o->launch();
    o->state.selection[1] = 3; // the bottom's Winter
    o->performCustomization(false, true);
    // When the other part has no group of the wanted name, its selection becomes -1, no choice,
    // instead of keeping a Summer item.
    EXPECT_EQ(o->state.selection[0], -1); // the top has no Winter group
}

TEST_F(Customizator, BorrowingAnotherLookAndGivingItBack)
{
    eRef<Actor> a = riderActor("My_Avatar"), b = riderActor("Model");
    eRef<eCustomizator> mine = gadget(a, "$(Name)", "characters\\Girl_avatar");
    eRef<eCustomizator> other = gadget(b, "", "characters\\Girl_avatar");
    mine->launch();
    other->state.selection[0] = 2;
    // Borrowing copies the other's selection and stops this gadget from being persistent, so a
    // borrowed look does not replace the player's own in the buffer.
    mine->customizeFromOther(other);
    EXPECT_EQ(mine->state.selection[0], 2);
    EXPECT_FALSE(mine->isPersistentToSavegame());
    other->state.selection[0] = 1;
    // A second borrow while the first still stands changes nothing: part 0 stays 2 although the
    // other now holds 1. Otherwise the look to give back could be lost.
    mine->customizeFromOther(other);
    EXPECT_EQ(mine->state.selection[0], 2);
    // The gadget's own look returns, and the buffer still holds it as the launch had stored it.
    mine->uncustomizeFromOther();
    EXPECT_EQ(mine->state.selection[0], 0);
    EXPECT_EQ(buffer("My_Avatar"), selectionBytes({0, 0, 0, 0, 0}));

    mine->customizeByActorName(eString("My_Avatar"));
    // The lookup by actor name respects case, so the lower-case spelling is reported as not found.
    const std::string out = printedBy([&] { mine->customizeByActorName(eString("my_avatar")); });
    EXPECT_NE(out.find("Customization actor 'my_avatar' not found."), std::string::npos) << out;
    mine->end(a, nullptr);
}

TEST_F(Customizator, PreviewsTellTheActorLaunchDoesNot)
{
    eRef<Actor> a = riderActor("Girl");
    // The spy is built by hand because the fixture's gadget() makes a plain eCustomizator, which
    // counts nothing.
    eRef<SpyCustomizator> g(new SpyCustomizator());
    g->bankName = "characters\\Girl_avatar";
    g->begin(a, nullptr);
    g->launch();
    EXPECT_EQ(g->customizedEvents, 0);
    // With true as its first argument performCustomization makes the half size texture, 32 instead
    // of 64 pixels wide, and sends the message once; the launch before it sent none.
    g->performCustomization(true, false);
    EXPECT_EQ(g->customizedEvents, 1);
    EXPECT_EQ(textureOf(a, "rider_jacket")->getWidth(), 32); // half size
}

TEST_F(Customizator, RandomDressesPublicChoicesSavesAndTellsNoOne)
{
    eRef<Actor> a = riderActor("My_Avatar");
    eRef<SpyCustomizator> g(new SpyCustomizator());
    g->savegameId = "$(Name)";
    g->bankName = "characters\\Girl_avatar";
    g->begin(a, nullptr);
    g->launch();
    // The pointer is kept to show that later dressings write into the same bitmap instead of
    // making a new one.
    eBitmap* before = textureOf(a, "rider_jacket");
    // The choice is random, so a single draw could miss the private jacket by luck; every one of
    // the 20 is checked.
    for (int i = 0; i < 20; ++i)
    {
        g->random();
        ASSERT_NE(g->state.selection[1], 3) << "the private Gala jacket";
        // random stores its result at once: the buffer matches the selection after each call,
        // without waiting for end.
        ASSERT_EQ(buffer("My_Avatar"), selectionBytes({g->state.selection[0], g->state.selection[1],
                                                       g->state.selection[2], g->state.selection[3],
                                                       g->state.selection[4]}));
    }
    EXPECT_EQ(g->customizedEvents, 0);
    EXPECT_EQ(textureOf(a, "rider_jacket"), before); // final size, the same output
    EXPECT_EQ(textureOf(a, "rider_jacket")->getWidth(), 64);
    g->end(a, nullptr);
}

TEST_F(Customizator, RandomDefaultsAvoidPrivateChoices)
{
    eRef<Actor> a = riderActor("Girl");
    eRef<eCustomizator> g = gadget(a, "", "characters\\Girl_avatar");
    // The demo's jackets: uids 0 to 12, the Gala jacket (3) private.
    bool seen[13] = {};
    // Twelve jackets are public, so an even draw would give each about 50 of the 600 turns; one
    // that never turns up is hardly chance.
    for (int i = 0; i < 600; ++i)
    {
        g->setRandomOrZeroState(true);
        const int jacket = g->state.selection[1];
        ASSERT_TRUE(jacket >= 0 && jacket < 13) << jacket;
        ASSERT_NE(jacket, 3) << "the private Gala jacket";
        seen[jacket] = true;
    }
    // Each uid but 3 must have been seen, so the draw neither offers the private jacket nor leaves
    // out the items that follow it.
    for (int uid = 0; uid < 13; ++uid)
        EXPECT_EQ(seen[uid], uid != 3) << uid;
    // With false there is no draw, and the part starts at uid 0.
    g->setRandomOrZeroState(false);
    EXPECT_EQ(g->state.selection[1], 0);
}

TEST_F(Customizator, BuffersAreMatchedByExactName)
{
    // "Horse" is the tail of "My_Horse", so a match on part of the name would bring this
    // selection, with 3 in part 0, to the wrong horse.
    const std::vector<unsigned char> mine = selectionBytes({3, 1, 1, 1, 0, 0, 0});
    ASSERT_TRUE(theGame.buffers.setBufferExact("My_Horse", mine.data(), unsigned(mine.size())));
    eRef<Actor> h = horseActor("Horse");
    eRef<eCustomizator> g = gadget(h, "$(Name)", "characters\\Rivuz");
    // Beginning the actor "Horse" has given it a buffer apart from the stored one.
    EXPECT_NE(theGame.buffers.findExact("Horse"), theGame.buffers.findExact("My_Horse"));
    EXPECT_EQ(buffer("My_Horse"), mine);
    EXPECT_EQ(g->state.selection[0], 0);

    // This name has 33 characters, past the 27 that a buffer name may have.
    eRef<Actor> far = horseActor("Horse_with_a_name_of_thirty_chars");
    std::string out = printedBy([&] { gadget(far, "$(Name)", "characters\\Rivuz"); });
    EXPECT_NE(out.find("longer than 27 characters"), std::string::npos) << out;
}

TEST_F(Customizator, UnknownActorsAndBanksStop)
{
    eRef<Actor> a = riderActor("Girl");
    eRef<eCustomizator> g(new eCustomizator());
    // A gadget finds its bank by actorName, as here, or by bankName, as the second one does. Both
    // ways stop with a message that names what was looked for.
    g->actorName = "Nobody";
    std::string text = FATAL_TEXT(g->begin(a, nullptr));
    EXPECT_NE(text.find("Customization Actor 'Nobody' not found in any bank."), std::string::npos) << text;
    eRef<eCustomizator> h(new eCustomizator());
    h->bankName = "characters\\Nowhere";
    text = FATAL_TEXT(h->begin(a, nullptr));
    EXPECT_NE(text.find("Customization Bank for asset 'characters\\Nowhere' not found."), std::string::npos) << text;
}

TEST_F(Customizator, ARecordBindsSelectionAndScales)
{
    eRef<Actor> a = riderActor("Boy");
    eRef<eCustomizator> g(new eCustomizator());
    // With actorName in place of bankName the selection comes from that record, so part 2 starts
    // at 2 instead of 0.
    g->actorName = "boy_avatar";
    g->begin(a, nullptr);
    EXPECT_EQ(g->state.selection[2], 2);
    EXPECT_EQ(g->getNumValues(), 0); // no editable fields through a record
    EXPECT_TRUE(g->controller.scalesApplied);
    g->end(a, nullptr);
}

TEST_F(Customizator, MultiCustomizatorDressesEveryAtEntry)
{
    // Part 1 is saved as -1, no choice, and that is what leaves the Rivuz mane switched off below
    // while the Rival mane shows.
    const std::vector<unsigned char> saved = selectionBytes({1, -1, 0, 0, 0, 0, 0});
    ASSERT_TRUE(theGame.buffers.setBufferExact("My_Horse", saved.data(), unsigned(saved.size())));
    eRef<Actor> a(new Actor());
    a->setName(eString("pair"));
    addMesh(a, "plain_mesh");
    // One actor carries the meshes of both horses, told apart only by their prefixes, so each
    // entry has to dress its own set.
    for (const char* prefix : {"Rivuz_", "Rival_"})
        for (const char* m : {"horse_body", "horse_mane", "horse_tail", "horse_eyes"})
            addMesh(a, (std::string(prefix) + m).c_str());
    eBitmap* plain = textureOf(a, "plain_mesh");
    eRef<eMultiCustomizator> m(new eMultiCustomizator());
    m->begin(a, nullptr);
    // The entry without '@' leaves its mesh and texture alone, two entries name known actors, and
    // the last names none and is reported.
    const std::string out = printedBy([&] { m->dressEntries(eString("plain,@My_Horse,@Rival_Horse,@Nobody")); });
    EXPECT_NE(out.find("GameActor '@Nobody' not found in theCustomisationManager."), std::string::npos) << out;
    EXPECT_FALSE(meshOf(a, "Rivuz_horse_mane")->isEnabled()); // from the saved selection
    EXPECT_TRUE(meshOf(a, "Rival_horse_mane")->isEnabled());
    EXPECT_TRUE(meshOf(a, "Rival_horse_body")->isEnabled());
    EXPECT_NE(textureOf(a, "Rivuz_horse_body"), textureOf(a, "Rival_horse_body"));
    EXPECT_EQ(textureOf(a, "plain_mesh"), plain);
    // Dressing from a saved selection leaves it as it was, and the Rival horse, which has no saved
    // one, gets no buffer.
    EXPECT_EQ(buffer("My_Horse"), saved);
    EXPECT_TRUE(buffer("Rival_Horse").empty());

    // Without a saved selection the same entry starts from the defaults and stores them, all zeros
    // in the seven parts.
    theGame.buffers.clear();
    m->dressEntries(eString("@My_Horse"));
    EXPECT_EQ(buffer("My_Horse"), selectionBytes({0, 0, 0, 0, 0, 0, 0}));
    m->launch();
    EXPECT_TRUE(m->launched);
}
