// The backpack on a layout of the test's own: the album and the map live
// in documents of its cross-reference nodes, the statistics' stars and the
// skills' segments follow the persistent floats, the inventory follows the
// script's entries, and the quest page's map copies the HUD radar.
#include "engine/ui/HudPictures.h"
#include "AlbumLayout.h"
#include "FrontEndWorld.h"

#include "game/screens/UIBackpack.h"
#include "game/screens/UIPhotoViewer.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "game/shell/SaveGame.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRadar.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Wraps ready-made items into a whole document. The items in `nodes` become the top level, so the
// first of them is "$._nodes[0]" in effect paths and getNode(0) in the tests.
std::string doc(const std::string& nodes, const std::string& effects = "")
{
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">"
           "<property name=\"_nodes\" type=\"objectRef[]\">" +
           nodes + "</property><property name=\"_effects\" type=\"objectRef[]\">" + effects +
           "</property></object>\n";
}
// `inner` goes after the name inside the same item, so it must be complete property elements, such
// as the child list that area() passes or the asset that xref() passes.
std::string node(const char* type, const std::string& name, const std::string& inner = "")
{
    return std::string("<item value=\"") + type + "\">" + prop("_name", "string", name) + inner + "</item>";
}
// The order of `cells` is the index order that cell() and the effect paths count by.
std::string area(const std::string& name, const std::string& cells)
{
    return node("eUIArrayArea", name, "<property name=\"_nodes\" type=\"objectRef[]\">" + cells + "</property>");
}
// The node only points at another document; the tests reach what is inside through getAsset(), as
// rowNode() does.
std::string xref(const std::string& name, const std::string& file)
{
    return node("eUIXrefNode", name, prop("_asset", "objectRef", file));
}
// Unlike the album's blends, these spell out the range from 0 to 1. The duration is text because
// it is pasted straight into the document.
std::string blend(const std::string& name, const std::string& target, const char* duration = "4")
{
    return "<item value=\"eUIBlendEffect\">" + prop("_name", "string", name) + prop("_node", "weakPtr", target) +
           prop("_duration", "float", duration) + prop("_start", "float", "0") + prop("_end", "float", "1") +
           "</item>";
}

// A statistics row: a label, a frame, five stars (unlit and lit images).
std::string starsRow(int r)
{
    // The label and the frame take cells 0 and 1, so star k is cell 2 + k, which stars() counts
    // on. Within a star the unlit image is cell 0 and the lit one cell 1.
    std::string stars;
    for (int k = 0; k < 5; ++k)
        stars += area("star" + std::to_string(r) + std::to_string(k),
                      node("eUIImage", "off") + node("eUIImage", "on"));
    return doc(area("row" + std::to_string(r), node("eUITextArea", "label") + node("eUIImage", "frame") + stars));
}

// A skill row: a name, a picture and five segments of four images; the
// effect activate_s lights segment s's first image.
std::string skillRow()
{
    // The path of each effect follows the nesting below: the skill area, its child 2 "bar", the
    // bar's child 0 "segments", then the segment and its first image. For s = 3 it is
    // "$._nodes[0]._nodes[2]._nodes[0]._nodes[3]._nodes[0]". Moving "head" or "pic" would break
    // all five paths.
    std::string segments, effects;
    for (int s = 0; s < 5; ++s)
    {
        segments += area("seg" + std::to_string(s), node("eUIImage", "a") + node("eUIImage", "b") +
                                                       node("eUIImage", "c") + node("eUIImage", "d"));
        // A duration of 1 lets the lit segments be read after the few steps the skill test makes.
        effects += blend("activate_" + std::to_string(s), "$._nodes[0]._nodes[2]._nodes[0]._nodes[" +
                                                              std::to_string(s) + "]._nodes[0]", "1");
    }
    return doc(area("skill", area("head", node("eUIImage", "icon") + node("eUITextArea", "name")) +
                                 node("eUIImage", "pic") + area("bar", area("segments", segments))),
               effects);
}

// The HUD radar and the backpack's own map both load this document. The cells of "dots" carry the
// names "quest" and "horse", the same dot names the test hands to addTarget().
std::string mapLayout()
{
    return doc(node("eUIImage", "map") + node("eUIImage", "background") + node("eUIImage", "point") +
                   area("dots", xref("quest", "ui/dot.exui") + xref("horse", "ui/dot.exui")),
               blend("justMap", "$._nodes[0]") + blend("show", "$._nodes[1]"));
}

// The names given here are the ones the tests look up with findNode(). "skillsArr" starts without
// cells, so every row counted in it later was put there by the skills page, with "skillsItem" as
// the template.
std::string backpackLayout()
{
    std::string items, rows;
    for (int i = 0; i < 3; ++i)
        items += xref("inventoryItem" + std::to_string(i), "ui/inv" + std::to_string(i) + ".exui");
    for (int r = 0; r < 3; ++r)
        rows += xref("statsItem" + std::to_string(r), "ui/stars" + std::to_string(r) + ".exui");
    rows += xref("statsItem3", "ui/stars3.exui");
    // The long duration of 30 gives the closing test room to look while the effect is still
    // running after 2 steps, and to get past it with 40.
    std::string effects = blend("show", "$._nodes[0]", "30");
    for (const char* e : {"show_photos", "show_inventory", "show_quest", "show_stats", "show_skills",
                          "move_skill_down"})
        effects += blend(e, "$._nodes[0]._nodes[0]");
    return doc(area("backpack", xref("photoViewer", "ui/album.exui") + xref("radar", "ui/map.exui") +
                                    area("statsArr", rows) + area("inventory", items) + area("skillsArr", "") +
                                    xref("skillsItem", "ui/skill.exui") + node("eUITextArea", "q.title") +
                                    node("eUITextArea", "q.desc")),
               effects);
}

// The fixture swaps several globals: the save root, the memory card, the loaded base name, the map
// pointers and the persistent floats. Except for the map pointers, which are simply nulled, their
// old values are kept in the members and put back in TearDown().
class Backpack : public FrontEnd
{
protected:
    // Both are looked up in the world once it has begun, so they are null until near the end of
    // SetUp() and of no use after the world is gone.
    eUIBackpack* pack = nullptr;
    eUIRadar* hud = nullptr;
    // The initialisers of the saved members run when the fixture is constructed, before SetUp()
    // replaces the globals they read.
    eString savedBase = theGlobalSettings.getLoadedBaseName();
    std::string savedRoot = saveGetRoot();
    eRef<eMemoryCard> savedMC = theMC;
    eRef<eMemoryCardWII> device;
    float savedFloats[eLevelList::NUM_PERSISTENT_FLOATS];

    // Order matters here: old values are kept first, the temporary save root is in place before
    // the card's init(), and all layout files are written before the world begins and its gadgets
    // need them.
    void SetUp() override
    {
        for (int i = 0; i < eLevelList::NUM_PERSISTENT_FLOATS; ++i)
            savedFloats[i] = theGame.getPersistentFloat(i);
        saveSetRoot(makeTempDir("backpack_saves").c_str());
        device = new eMemoryCardWII();
        theMC = device.get();
        outputOf([&] { device->init(); });
        theSaveGame.clearPhotos();
        // The props name documents that do not exist yet; they are written below, ahead of the
        // explicit world->begin().
        world = std::make_unique<ScreenWorld>("actor Hud {\n  gadget eUIRadar hud\n"
                                              "  prop hud.rootAssetFilename = \"ui/map.exui\"\n"
                                              "  gadget eUIBackpack pack\n"
                                              "  prop pack.rootAssetFilename = \"ui/backpack.exui\"\n}\n",
                                              false);
        const std::string media = discGetRoot() + std::string("/media/");
        // A failed write is reported but does not stop the setup, so later failures may only be a
        // consequence of the first one.
        auto write = [&](const std::string& name, const std::string& text) {
            EXPECT_TRUE(writeTestFile(media + name, text.c_str()));
        };
        write("ui/backpack.exui", backpackLayout());
        write("ui/album.exui", albumLayout());
        for (int k = 0; k < 9; ++k)
            write("ui/cell" + std::to_string(k) + ".exui", cellLayout(k));
        write("ui/map.exui", mapLayout());
        write("ui/dot.exui", doc(node("eUIImage", "d"), blend("appear", "$._nodes[0]")));
        // Four files, one for each of "statsItem0" to "statsItem3"; the fourth has the same five
        // stars as the others, and what differs on screen is the backpack's doing.
        for (int r = 0; r < 4; ++r)
            write("ui/stars" + std::to_string(r) + ".exui", starsRow(r));
        for (int i = 0; i < 3; ++i)
            write("ui/inv" + std::to_string(i) + ".exui",
                  doc(area("item" + std::to_string(i), node("eUIImage", "bg") + node("eUIImage", "pic"))));
        write("ui/skill.exui", skillRow());
        writeHudPicture(media, "ui/radar/radar_alpha", 16, 16);
        writeHudPicture(media, "ui/radar/placeholder", 16, 16);
        // The folder "lv" matches the base name set below.
        write("lv/misc.ini", "fog = 1\n");
        theMapManager.map = nullptr;
        theMapManager.hubMap = nullptr;
        theGlobalSettings.setLoadedBaseName("lv");
        applyPlatform();
        outputOf([&] { world->begin(); });
        pack = world->gadget<eUIBackpack>();
        hud = world->gadget<eUIRadar>();
        // A fatal failure in SetUp() keeps the test body from running with null pointers, while
        // TearDown() still restores the globals.
        ASSERT_NE(pack, nullptr);
        ASSERT_NE(hud, nullptr);
        world->actor->addListener(nullptr, logFrontEndEvent, nullptr, nullptr);
        // Cleared after begin(), so that events() reports only what the test itself causes; the
        // album test relies on an empty log at its first "exit".
        theFrontEndEvents.clear();
    }
    void TearDown() override
    {
        // The base class is torn down first, before the card, the save root and the other globals
        // the world ran with are changed back.
        FrontEnd::TearDown();
        theMapManager.map = nullptr;
        theMapManager.hubMap = nullptr;
        theGlobalSettings.setLoadedBaseName(savedBase);
        for (int i = 0; i < eLevelList::NUM_PERSISTENT_FLOATS; ++i)
            theGame.setPersistentFloat(i, savedFloats[i]);
        theSaveGame.clearPhotos();
        theMC = savedMC;
        saveSetRoot(savedRoot.c_str());
    }
    // The printed output is captured and dropped. A test that wants to check the text calls
    // processAction() inside its own outputOf().
    void act(const char* a)
    {
        outputOf([&] { pack->processAction(eString(a)); });
    }
    // Returns the top node of the document behind a cross-reference, not the reference itself.
    // Nothing is checked for null, so `name` must be an xref() of the layout whose file has been
    // written.
    eUINode* rowNode(const char* name) { return static_cast<eUIXrefNode*>(pack->findNode(name))->getAsset()->getNode(0); }
    // The cast is unchecked: `n` must be an array area, as everything built with area() is.
    static eUINode* cell(eUINode* n, int i) { return static_cast<eUIArrayArea*>(n)->getCell(i); }
    // The lit stars of a row, as their images show.
    std::string stars(const char* row)
    {
        // One character per star: '-' when the whole star is blended out, '*' when its lit image
        // is fully shown, 'o' otherwise. The comparisons are exact, so a lit image caught halfway
        // through a blend would read as 'o'.
        std::string s;
        for (int k = 0; k < 5; ++k)
        {
            eUINode* star = cell(rowNode(row), 2 + k);
            s += star->getBlendMod() == 0.0f ? '-' : cell(star, 1)->getBlendMod() == 1.0f ? '*' : 'o';
        }
        return s;
    }
};
} // namespace

TEST(BackpackRules, StarsAndSkillSegments)
{
    // The whole part counts, held between 0 and 5: 2.9 gives 2, 7.5 gives 5 and -1 gives 0. NaN,
    // the infinity and -1e30 are there because none of them can be converted to an int directly.
    const struct
    {
        float value;
        int stars;
    } stars[] = {{7.5f, 5},
                 {5.0f, 5},
                 {2.9f, 2},
                 {0.5f, 0},
                 {-1.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 5},
                 {-1e30f, 0}};
    for (const auto& c : stars)
        EXPECT_EQ(eUIBackpack::starsFor(c.value), c.stars) << c.value;
    // Any value above zero lights at least one segment, so 0.01 of 10 gives 1. A quarter is still
    // one segment while 2.6 of 10 gives 2; 7.6 gives 4, and the rows with five are at or above the
    // maximum. A maximum of 0 must give 0 and not a division by zero.
    const struct
    {
        float value, maximum;
        int lit;
    } skills[] = {{10.0f, 10.0f, 5}, {0.01f, 10.0f, 1}, {0.0f, 0.0f, 0}, {0.0f, 10.0f, 0},
                  {2.5f, 10.0f, 1}, {2.6f, 10.0f, 2}, {7.6f, 10.0f, 4}, {12.0f, 10.0f, 5}};
    for (const auto& c : skills)
        EXPECT_EQ(eUIBackpack::segmentsFor(c.value, c.maximum), c.lit) << c.value << " of " << c.maximum;
    // Ids 161 and 167 have a text of their own, while 168, the first of the statistics floats,
    // gets the empty string.
    EXPECT_STREQ(eUIBackpack::skillTooltip(161), "tooltip_rider_unlock");
    EXPECT_STREQ(eUIBackpack::skillTooltip(167), "tooltip_jockey_unlock");
    EXPECT_STREQ(eUIBackpack::skillTooltip(168), "");
}

// Begun and restarted with its state, the backpack is on the quest page;
// the four statistics rows follow the floats 168 to 171 whenever the page
// is built.
TEST_F(Backpack, StatisticsShowStarsOfThePersistentFloats)
{
    EXPECT_EQ(pack->page, eUIBackpack::PAGE_QUEST);
    // The fourth row differs from the other three: its first two stars are hidden, leaving three,
    // and a fraction counts as a star. There 0.5 shows "--*oo", whereas starsFor(0.5) is 0.
    const struct
    {
        float a, b, c, d;
        const char *rowA, *rowB, *rowC, *extra;
    } cases[] = {
        {7.5f, 2.9f, -1.0f, 3.0f, "*****", "**ooo", "ooooo", "--***"},
        {0.0f, 5.0f, 1.0f, 2.0f, "ooooo", "*****", "*oooo", "--**o"},
        {0.0f, 0.0f, 0.0f, 0.5f, "ooooo", "ooooo", "ooooo", "--*oo"},
    };
    for (const auto& c : cases)
    {
        theGame.setPersistentFloat(168, c.a);
        theGame.setPersistentFloat(169, c.b);
        theGame.setPersistentFloat(170, c.c);
        theGame.setPersistentFloat(171, c.d);
        // From the second case on, the page is already the statistics page, so this also checks
        // that the same action builds the rows again from the new floats.
        act("stats");
        EXPECT_EQ(stars("statsItem0"), c.rowA);
        EXPECT_EQ(stars("statsItem1"), c.rowB);
        EXPECT_EQ(stars("statsItem2"), c.rowC);
        EXPECT_EQ(stars("statsItem3"), c.extra) << c.d;
    }
}

// A damaged or hand-edited save may hold NaN or an infinity where the
// statistics are kept: read back from the save image, each row lights no
// star, or all five.
TEST_F(Backpack, ASaveHoldingNaNShowsStatisticsInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One value for each row, in the order of the floats 168 to 171; the last NaN goes to the row
    // of three visible stars.
    const float stored[4] = {nan, inf, -inf, nan};
    for (int i = 0; i < 4; ++i)
        theGame.setPersistentFloat(168 + i, stored[i]);
    theSaveGame.beginSave();
    ASSERT_EQ(theGame.serialize(theSaveGame), 1);
    theSaveGame.endSave();
    // Overwriting the floats with 1 makes sure that what is read afterwards came from the save
    // image and was not simply left in memory.
    for (int i = 0; i < 4; ++i)
        theGame.setPersistentFloat(168 + i, 1.0f);
    int loaded = 0;
    bool ended = false;
    outputOf([&] {
        // A failed ASSERT inside the lambda leaves only the lambda. `loaded` then stays 0, and the
        // check after it ends the test.
        ASSERT_TRUE(theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
        loaded = theGame.serialize(theSaveGame);
        ended = theSaveGame.endLoad();
    });
    ASSERT_EQ(loaded, 1);
    EXPECT_TRUE(ended);
    // The NaN comes through loading unchanged, so it is the statistics page that has to cope with
    // it.
    EXPECT_TRUE(std::isnan(theGame.getPersistentFloat(168)));
    act("stats");
    EXPECT_EQ(stars("statsItem0"), "ooooo");
    EXPECT_EQ(stars("statsItem1"), "*****");
    EXPECT_EQ(stars("statsItem2"), "ooooo");
    EXPECT_EQ(stars("statsItem3"), "--ooo");
}

// Owned items take their tooltip, actions and the red background; others
// are greyed out. Skills are rows cloned from the template, coloured and lit
// by the ratio of their float to their maximum; bad ids are refused.
TEST_F(Backpack, InventoryAndSkillPages)
{
    // The items fill the slots in the order they are added: item 1 appears in "inventoryItem0".
    // The flag says whether it is owned, so only the middle slot is greyed out.
    outputOf([&] {
        pack->addInventoryItem(1, "tip_rope", true);
        pack->addInventoryItem(2, "tip_map", false);
        pack->addInventoryItem(3, "tip_brush", true);
    });
    act("inventory");
    EXPECT_EQ(pack->page, eUIBackpack::PAGE_INVENTORY);
    eUINode* rope = pack->findNode("inventoryItem0");
    EXPECT_EQ(rope->getTooltip(), "tip_rope");
    // The action names carry the slot's index, not the item's id: item 3 in slot 2 gets
    // "selectedInv2".
    EXPECT_EQ(rope->_selectAction, "selectedInv0");
    EXPECT_EQ(rope->_deselectAction, "deselectedInv0");
    EXPECT_EQ(rope->_pressedAction, "p");
    EXPECT_EQ(pack->findNode("inventoryItem2")->_selectAction, "selectedInv2");
    EXPECT_TRUE(pack->findNode("inventoryItem1")->_selectAction.isEmpty());
    // Gives the background and the picture of a slot, which are cells 0 and 1 of its document's
    // top area.
    auto images = [&](const char* name) {
        eUINode* first = static_cast<eUIXrefNode*>(pack->findNode(name))->getAsset()->getNode(0);
        return std::make_pair(static_cast<eUIImage*>(cell(first, 0)), static_cast<eUIImage*>(cell(first, 1)));
    };
    EXPECT_FLOAT_EQ(images("inventoryItem0").first->getColor().x, 0.76f);
    EXPECT_FLOAT_EQ(images("inventoryItem0").second->_blend, 1.0f);
    EXPECT_FLOAT_EQ(images("inventoryItem1").first->getColor().x, 1.0f);
    EXPECT_FLOAT_EQ(images("inventoryItem1").second->_blend, 0.0f);

    // The three floats cover a full skill, the smallest visible amount and an empty one whose
    // maximum is also 0.
    theGame.setPersistentFloat(161, 10.0f);
    theGame.setPersistentFloat(162, 0.01f);
    theGame.setPersistentFloat(200, 0.0f);
    // Five are offered and three kept: 256 and -1 lie outside the accepted ids and must leave no
    // entry behind.
    std::string out = outputOf([&] {
        pack->addSkill(161, "skill_rider", 10.0f);
        pack->addSkill(162, "skill_trainer", 10.0f);
        pack->addSkill(200, "skill_none", 0.0f);
        pack->addSkill(256, "skill_bad", 1.0f);
        pack->addSkill(-1, "skill_bad", 1.0f);
    });
    EXPECT_EQ(pack->skillEntries.count, 3);
    EXPECT_NE(out.find("skill id 256"), std::string::npos) << out;
    act("skills");
    // The segments are lit by effects, so a few steps have to pass before their blend can be read.
    step(4);
    eUIArrayArea* skills = static_cast<eUIArrayArea*>(pack->findNode("skillsArr"));
    ASSERT_EQ(skills->getNumCells(), 3);
    const int expectLit[3] = {5, 1, 0};
    const char* tips[3] = {"tooltip_rider_unlock", "tooltip_trainer_unlock", ""};
    for (int i = 0; i < 3; ++i)
    {
        eUINode* row = skills->getCell(i);
        // Rows are stacked 42 apart from the template's clones: 0, 42 and 84.
        EXPECT_EQ(row->getLocalPosition().y, 42.0f * float(i));
        eUINode* first = static_cast<eUIXrefNode*>(row)->getAsset()->getNode(0);
        EXPECT_EQ(first->getTooltip(), tips[i]);
        // Child 2 of the skill area is "bar", and its only cell is the "segments" area.
        eUINode* segments = cell(cell(first, 2), 0);
        int lit = 0;
        // Only the first image of a segment is looked at, since that is the one its effect blends;
        // the threshold of one half does not demand a finished blend.
        for (int s = 0; s < 5; ++s)
            lit += cell(cell(segments, s), 0)->getBlendMod() > 0.5f ? 1 : 0;
        EXPECT_EQ(lit, expectLit[i]) << "skill row " << i;
    }
    // Each row must be a node of its own, or all of them would show the last skill written.
    EXPECT_NE(skills->getCell(0), skills->getCell(1));
    // Emptied with "clear": the page keeps its last rows.
    outputOf([&] { pack->clear(); });
    act("skills");
    EXPECT_EQ(skills->getNumCells(), 3);
}

// The quest page's map holds the HUD radar's targets only; the album's
// "exit" first returns a centred photo; closing releases the album's
// photos once the hide effect has played, also when "show" came during it.
TEST_F(Backpack, QuestMapAlbumAndClosing)
{
    eRef<eTransform> foal = new eTransform(), door = new eTransform(), extra = new eTransform();
    // The extra point goes straight to the backpack's map and not to the HUD, so it is the one
    // that has to disappear when the quest page is built.
    outputOf([&] {
        hud->addTarget(foal.get(), "horse", false);
        hud->addTarget(door.get(), "quest", false);
        pack->addQuestPoint(extra.get(), "quest", true);
    });
    EXPECT_EQ(pack->mapRadar->getNumTargets(), 1);
    act("quest");
    // An ASSERT, because the lines below index the targets. Two and not three shows that the copy
    // replaces the earlier list, keeping the HUD's order.
    ASSERT_EQ(pack->mapRadar->getNumTargets(), 2);
    EXPECT_EQ(pack->mapRadar->getTarget(0).target, foal.get());
    EXPECT_EQ(pack->mapRadar->getTarget(1).target, door.get());
    EXPECT_EQ(pack->mapRadar->getTarget(1).dotName, "quest");

    // DXT1 takes half a byte per pixel, so 512 x 336 pixels are the 86016 bytes filled below.
    eRef<eBitmap> photo = new eBitmap(512, 336, eBitmap::DXT1);
    std::memset(photo->getImage(), 0x55, 86016);
    ASSERT_TRUE(theSaveGame.savePhoto(3, photo.get()));
    act("photos");
    EXPECT_EQ(pack->page, eUIBackpack::PAGE_PHOTOS);
    ASSERT_NE(pack->photoViewer->photoOf(3), nullptr);
    EXPECT_FALSE(pack->photoViewer->scaleForAspectRatio);
    // Picks the photo in slot 3 and brings it to the centre; without this, the following "exit"
    // would have no centred photo to return.
    act("depressed3");
    EXPECT_EQ(pack->photoViewer->centred, 3);
    std::string out = outputOf([&] { pack->processAction("exit"); });
    EXPECT_NE(out.find("hide photos"), std::string::npos) << out;
    EXPECT_TRUE(pack->photoViewer->returning);
    // The first "exit" is used up by the photo's way back, so nothing has told the script that the
    // backpack is closed.
    EXPECT_EQ(events(), "");
    step(10);
    // Asking to show while the photo is still returning must not throw the player off the album
    // page.
    outputOf([&] { pack->show(); });
    EXPECT_EQ(pack->page, eUIBackpack::PAGE_PHOTOS);
    // Enough steps for the photo to be back in its cell, so that the next "exit" really closes the
    // backpack.
    step(40);
    act("exit");
    EXPECT_EQ(events(), "backpackClosed");
    EXPECT_TRUE(pack->closing);
    step(2);
    EXPECT_TRUE(pack->closing);
    EXPECT_NE(pack->photoViewer->photoOf(3), nullptr) << "released when the hide effect is over";
    // Reopening in the middle of the hide effect must not cancel the pending release: `closing`
    // stays set until the effect is over, and only then are the photos let go.
    outputOf([&] { pack->show(); });
    step(2);
    EXPECT_TRUE(pack->closing) << "still set while the opening plays";
    step(40);
    EXPECT_FALSE(pack->closing);
    // The photo is gone from the viewer although the backpack is open again.
    EXPECT_EQ(pack->photoViewer->photoOf(3), nullptr);
    // The next "photos" loads them again: "show" on the album page opens it anew.
    act("stats");
    act("photos");
    EXPECT_NE(pack->photoViewer->photoOf(3), nullptr);
}
