// The contest HUD and its boards: the stopwatch, the place readout and the
// end-of-event scoreboard, each shown from a layout on a test disc with the
// texts of the language under the test's hand, and the career's results
// table paging through the contests with a result.
#include "engine/ui/UIScreenWorld.h"
#include "CareerWorld.h"

#include "engine/core/lang.h"
#include "game/career/MissionManager.h"
#include "game/career/UIContestsResults.h"
#include "game/career/UIPosition.h"
#include "game/career/UIScoreboard.h"
#include "game/career/UITimer.h"
#include "game/custom/UICustomizatorMedia.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The std::string is built before the full expression ends, so the bytes are copied while whatever
// toString() returns still exists. Returning the bare pointer instead could leave callers with
// text that has gone.
std::string utf8(const eStringW& s)
{
    return s.toString().c_str();
}

std::string textOf(const eUITextArea* t)
{
    return t ? utf8(t->getText()) : "<none>";
}

// The comparison is exact, component by component and without a tolerance. An expected colour has
// to come out as the very same float as the computed one, so a change in the order of the colour
// arithmetic can fail these tests even when the screen looks alike.
bool sameColour(const ePoint4& a, const ePoint4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Builds one node of the layout. An empty name leaves the _name property out altogether, and inner
// goes in before the closing tag, which is where cells() puts the children. Neither string is
// escaped, so a quote or an angle bracket in a name would break the XML.
std::string item(const char* cls, const std::string& name, const std::string& inner = "")
{
    std::string s = "<item value=\"" + std::string(cls) + "\">";
    if (!name.empty())
        s += "<property name=\"_name\" type=\"string\" value=\"" + name + "\"/>";
    return s + inner + "</item>\n";
}

// The order of the items is the order of the cells. Nameless nodes can be told apart only by that
// position, so reordering the items changes which node plays which part.
std::string cells(const std::string& items)
{
    return "<property name=\"_nodes\" type=\"objectRef[]\">" + items + "</property>";
}

// Wraps the nodes into a whole asset, with one blend effect for each name in effects. An empty
// list still writes the _effects property, just without items.
std::string layout(const std::string& nodes, std::initializer_list<const char*> effects)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
                    "<property name=\"_nodes\" type=\"objectRef[]\">\n" +
                    nodes + "</property>\n<property name=\"_effects\" type=\"objectRef[]\">\n";
    // Each effect points at $._nodes[0], the first node passed in, whatever its name. In a layout
    // with several nodes the effects therefore act on the first one: in the scoreboard layout that
    // is the node "img".
    for (const char* e : effects)
        s += "<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"" + std::string(e) +
             "\"/><property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
             "<property name=\"_duration\" type=\"float\" value=\"4\"/></item>\n";
    return s + "</property>\n</object>\n";
}

// The scoreboard: three right rows of label, value, a spacer and the grade;
// a bottom pane of three texts and three icons, each icon's fourth cell the
// tinted image.
std::string scoreboardLayout()
{
    // Rows and bottom cells are collected apart because each goes into its own array area. The
    // bottom pane is flat: cells 0 to 2 are the texts and cells 3 to 5 the icon areas, so text n
    // belongs to icon area n + 3.
    std::string rows, bottom;
    for (int r = 0; r < 3; ++r)
        rows += item("eUIArrayArea", "",
                     cells(item("eUITextArea", "") + item("eUITextArea", "") + item("eUIImage", "") +
                           item("eUITextArea", "")));
    for (int n = 0; n < 3; ++n)
        bottom += item("eUITextArea", "");
    for (int n = 0; n < 3; ++n)
        bottom += item("eUIArrayArea", "",
                       cells(item("eUIImage", "") + item("eUIImage", "") + item("eUIImage", "") +
                             item("eUIImage", "")));
    return layout(item("eUIImage", "img") + item("eUITextArea", "title") +
                      item("eUIArrayArea", "scores.content", cells(rows)) +
                      item("eUIArrayArea", "bottomPane.content", cells(bottom)),
                  {"show", "show_back"});
}

// Common ground for the HUD tests: it owns the screen's world and puts a small set of texts into
// the shared language table. That table outlives a test, so whatever SetUp() and the tests change
// in it is put back in TearDown().
class ContestHud : public CareerWorld
{
protected:
    std::unique_ptr<ScreenWorld> world;
    // These initialisers run when the fixture is constructed, before SetUp() adds the test's
    // texts, so they hold the state that TearDown() has to bring back. Filling them in after
    // parseTable() would save the test's own texts instead.
    eArray<eLangEntry> savedEntries = theLang.entries;
    eString savedLang = theLang.getLangID();

    void SetUp() override
    {
        CareerWorld::SetUp();
        eArray<eLangEntry> add;
        const std::pair<const char*, const char*> texts[] = {
            {"place1", "st"},
            {"place2", "nd"},
            {"place3", "rd"},
            {"placen", "th"},
            {"skill_increased_3", "Cross-country skill increased"},
            {"unlocked", "unlocked"},
            {"multiplayer_points", " pts"},
            {"results_seconds", " s"},
            {"results_faults", " faults"},
            {"jumping", "Show jumping"},
            {"dressage", "Dressage"},
            {"cross_country", "Cross-country"},
            {"eventName_0", "Spring Meeting"},
            {"eventName_1", "Meadow Cup"},
        };
        for (const auto& t : texts)
            add.add(eLangEntry{eString(t.first), eStringW(t.second), 0, false});
        // The entries go through the table format and back through parseTable() rather than
        // straight into theLang, so the texts take the parser's way in. The work runs inside
        // outputOf(), which captures what it prints.
        eArray<unsigned char> bytes = eLang::formatTable(add, true);
        outputOf([&] {
            theLang.parseTable("hud.txt", bytes.table(), unsigned(bytes.count));
            theLang.sort();
        });
    }
    void TearDown() override
    {
        // The screen goes first, while the language table and the base fixture it was built on are
        // still in place. The base's TearDown() comes last, the reverse of the order in SetUp().
        world.reset();
        theLang.entries = savedEntries;
        theLang.setLangID(savedLang);
        CareerWorld::TearDown();
    }
    template <class G>
    G* open(const char* cls, const std::string& layoutText)
    {
        // The world is made from a small actor script whose gadget class is cls and whose layout
        // is ui/hud.exui. The layout file is written after this and before begin(), so it is on
        // the disc by the time the screen starts.
        world = std::make_unique<ScreenWorld>(std::string("actor Hud {\n  gadget ") + cls +
                                                  " screen\n  prop screen.rootAssetFilename = \"ui/hud.exui\"\n}\n",
                                              false);
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/hud.exui", layoutText));
        outputOf([&] { world->begin(); });
        G* g = world->gadget<G>();
        // An ASSERT cannot be used here because it returns without a value and this function
        // returns a pointer. A missing gadget is recorded as a failure and null is handed back, so
        // callers must check it before they use it.
        EXPECT_NE(g, nullptr);
        return g;
    }
    void step(int n = 1)
    {
        outputOf([&] { world->step(n); });
    }
};
} // namespace

// --- The stopwatch ----------------------------------------------------------------------------

TEST_F(ContestHud, TheTimerShowsFramesAsMinutesSecondsAndHundredths)
{
    eUITimer* timer = open<eUITimer>("eUITimer", layout(item("eUITextArea", "time"), {"show"}));
    ASSERT_NE(timer, nullptr);
    eUITextArea* text = timer->getTimeNode();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->_font.get(), theDigitsFont.get());
    EXPECT_EQ(textOf(text), "");

    // Time is counted at 30 frames a second: 2745 / 30 = 91.5 seconds, shown as 01:31.50.
    // Hundredths are cut off, not rounded: 29 / 30 = 0.9666 gives 96, and 179999 frames stay at
    // 99:59.96 rather than turning over to 100 minutes.
    const std::pair<float, const char*> times[] = {
        {2745.0f, "01:31.50"}, {0.0f, "00:00.00"}, {29.0f, "00:00.96"}, {1800.0f, "01:00.00"},
        {179999.0f, "99:59.96"}, {1.0e30f, "N"}, // far out of range: no overflow, whatever it shows
    };
    for (const auto& t : times)
    {
        timer->setTime(t.first);
        // A text starting with 'N' marks a case whose display is left unchecked. The stored time
        // is still compared, so even 1.0e30 has to come back from getTime() unchanged.
        if (t.second[0] != 'N')
        {
            EXPECT_EQ(textOf(text), t.second) << t.first;
        }
        EXPECT_EQ(timer->getTime(), t.first);
    }

    // Counting up: frames, not seconds; a stopped timer keeps its text.
    timer->setTime(0.0f);
    timer->startTimer();
    // One update adds one frame, so 45 updates are 45 / 30 = 1.5 seconds. The ten updates after
    // stopTimer() must leave both the time and the text alone.
    step(45);
    EXPECT_EQ(timer->getTime(), 45.0f);
    EXPECT_EQ(textOf(text), "00:01.50");
    timer->stopTimer();
    step(10);
    EXPECT_EQ(timer->getTime(), 45.0f);
    EXPECT_EQ(textOf(text), "00:01.50");

    // restart empties the text until the timer is set or runs.
    timer->restart();
    EXPECT_EQ(textOf(text), "");
    EXPECT_EQ(timer->getTime(), 0.0f);
    // The timer is stopped at this point, and an update of a stopped timer must not write the zero
    // time back into the emptied text.
    step(3);
    EXPECT_EQ(textOf(text), "");
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(ContestHud, ACountdownStopsAtZeroAndTurnsRedWhileRunning)
{
    eUITimer* timer = open<eUITimer>("eUITimer", layout(item("eUITextArea", "time"), {"show"}));
    ASSERT_NE(timer, nullptr);
    eUITextArea* text = timer->getTimeNode();
    timer->setCountdown(true);
    timer->setTime(15.0f);
    timer->startTimer();
    // Fifteen updates use up the fifteen frames, and the text already reads zero while the colour
    // is still white. Red comes with the next update, which also has to hold the time at 0 instead
    // of going to -1. Reaching zero does not stop the timer, so the owner has to do that.
    step(15);
    EXPECT_EQ(textOf(text), "00:00.00");
    EXPECT_TRUE(sameColour(text->getFontColor(), ePoint4(1.0f, 1.0f, 1.0f, 1.0f)));
    step();
    EXPECT_EQ(timer->getTime(), 0.0f);
    EXPECT_EQ(textOf(text), "00:00.00");
    EXPECT_TRUE(sameColour(text->getFontColor(), ePoint4(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(timer->isRunning());
}

// --- The place -----------------------------------------------------------------------------------

TEST_F(ContestHud, ThePlaceShowsItsOrdinalFromGreenToRed)
{
    eUIPosition* position = open<eUIPosition>("eUIPosition", layout(item("eUITextArea", "position.txt"), {}));
    ASSERT_NE(position, nullptr);
    eUITextArea* text = position->getTextNode();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(position->getPosition(), 0);
    // With eight places the colour is fully red from the fourth on, not just at the last. Places
    // below 1 are no error: they take the general ending "th" and the same red, so 0 reads "0th"
    // and -2 reads "-2th".
    const struct
    {
        int place;
        const char* shown;
        ePoint4 colour;
    } cases[] = {
        {1, "1st", ePoint4(0.0f, 1.0f, 0.0f, 1.0f)},   {2, "2nd", ePoint4(0.5f, 1.0f, 0.0f, 1.0f)},
        {3, "3rd", ePoint4(1.0f, 0.5f, 0.0f, 1.0f)},   {4, "4th", ePoint4(1.0f, 0.0f, 0.0f, 1.0f)},
        {0, "0th", ePoint4(1.0f, 0.0f, 0.0f, 1.0f)},   {-2, "-2th", ePoint4(1.0f, 0.0f, 0.0f, 1.0f)},
    };
    for (const auto& c : cases)
    {
        position->setPosition(c.place, 8);
        EXPECT_EQ(textOf(text), c.shown);
        EXPECT_TRUE(sameColour(text->getFontColor(), c.colour)) << c.place;
        EXPECT_EQ(position->getPosition(), c.place);
    }
    position->setPosition(3, 8);
    // Restarting clears what is displayed but not the stored place: getPosition() still answers 3
    // afterwards.
    position->restart();
    EXPECT_EQ(textOf(text), "");
    EXPECT_EQ(position->getPosition(), 3);
}

// --- The scoreboard --------------------------------------------------------------------------

namespace
{
class Scoreboard : public ContestHud
{
protected:
    eUIScoreboard* board = nullptr;
    std::string printed;

    void SetUp() override
    {
        ContestHud::SetUp();
        board = open<eUIScoreboard>("eUIScoreboard", scoreboardLayout());
        // A fatal failure in SetUp() keeps the test body from running, so the tests below can use
        // board without checking it again.
        ASSERT_NE(board, nullptr);
    }
    // The lines are laid out, and the warnings about full panes printed, during show(true). What
    // it prints is kept in printed for the tests to search, and each call replaces the text of the
    // one before.
    void show()
    {
        printed = outputOf([&] { board->show(true); });
    }
    // The second index picks the label (0), the value (1) or the grade (2). The spacer cell of the
    // row is not counted, so grade 2 is the fourth cell in the layout.
    std::string right(int row, int which) const { return textOf(board->rightText(row, which)); }
    ePoint4 rightColour(int row, int which) const { return board->rightText(row, which)->getFontColor(); }
};
} // namespace

TEST_F(Scoreboard, TheRightPaneShowsEachKindInItsWay)
{
    const ePoint4 white(1.0f, 1.0f, 1.0f, 1.0f);
    // Kind 0 reads its value as frames, kind 1 cuts 4.9 down to 4, and kind 2 is a place with its
    // own colours for the first three. The graded colours of kind 8 fit red = 2 * (1 - v / 100)
    // and green = 2 * v / 100, each capped at 1: 60 gives red 0.8 and green 1.2, capped to 1. The
    // case of 75 stays white instead.
    const struct
    {
        int kind;
        float value;
        const char* lang;
        const char* label;
        const char* value_;
        const char* grade;
        ePoint4 colour; // of the label and value, or of the grade for kind 8
    } cases[] = {
        {0, 2745.0f, "en", "Line", "01:31.50", "", white},
        {1, 4.9f, "en", "Line", "4", "", white},
        {2, 1.0f, "en", "Line", "1st", "", ePoint4(0.918f, 0.886f, 0.0f, 1.0f)},
        {2, 2.0f, "en", "Line", "2nd", "", ePoint4(0.801f, 0.81f, 0.88f, 1.0f)},
        {2, 3.0f, "en", "Line", "3rd", "", ePoint4(0.65f, 0.49f, 0.24f, 1.0f)},
        {2, 5.0f, "en", "Line", "5th", "", white},
        {3, 7.0f, "en", "Line", "", "", white},
        {8, 60.0f, "de", "", "", "3+", ePoint4(0.8f, 1.0f, 0.0f, 1.0f)},
        {8, 60.0f, "en", "", "", "C+", ePoint4(0.8f, 1.0f, 0.0f, 1.0f)},
        {8, 0.0f, "de", "", "", "6", ePoint4(1.0f, 0.0f, 0.0f, 1.0f)},
        {8, 100.0f, "en", "", "", "A+", ePoint4(0.0f, 1.0f, 0.0f, 1.0f)},
        {8, 75.0f, "de", "", "", "", white},
    };
    for (const auto& c : cases)
    {
        // The language is set before the board is shown because the grade depends on it: the same
        // 60 reads "3+" under "de" and "C+" under "en".
        theLang.setLangID(c.lang);
        board->addScore(eStringW("Line"), c.kind, c.value);
        show();
        EXPECT_EQ(right(0, 0), c.label) << c.kind << " " << c.value;
        EXPECT_EQ(right(0, 1), c.value_) << c.kind << " " << c.value;
        EXPECT_EQ(right(0, 2), c.grade) << c.kind << " " << c.value;
        // For kind 8 the colour belongs to the grade, for the other kinds to the value, and there
        // the label is checked for the same colour as well.
        EXPECT_TRUE(sameColour(rightColour(0, c.kind == 8 ? 2 : 1), c.colour)) << c.kind << " " << c.value;
        if (c.kind != 8)
        {
            EXPECT_TRUE(sameColour(rightColour(0, 0), c.colour)) << c.kind;
        }
        // The unused rows are emptied and white.
        EXPECT_EQ(right(1, 0) + right(1, 1) + right(2, 2), "");
        EXPECT_EQ(printed.find("Too many"), std::string::npos);
        // The action "back" empties the list of scores. Without it the next case would land in row
        // 1 instead of row 0, and after three cases the pane would be full.
        outputOf([&] { board->processAction("back"); });
        EXPECT_EQ(board->getNumScores(), 0);
    }
}

TEST_F(Scoreboard, FullPanesSkipTheirExtraLinesWithAWarning)
{
    // Four lines meet three rows. The first three keep their places, "Fence 2" with its value 2 in
    // the last row, and "Fence 3" is dropped with the warning.
    for (int i = 0; i < 4; ++i)
        board->addScore(eStringW(("Fence " + std::to_string(i)).c_str()), 1, float(i));
    // The four jackets go to the bottom pane, which has three texts of its own, so the two panes
    // fill up and warn independently. Kind 5 adds the "unlocked" text after the name and leaves
    // the icon blended out.
    for (int i = 0; i < 4; ++i)
        board->addScore(eStringW("Jacket"), 5, 0.0f);
    show();
    EXPECT_EQ(right(2, 0), "Fence 2");
    EXPECT_EQ(right(2, 1), "2");
    EXPECT_NE(printed.find("Too many items in right pane of Scoreboard, some of those items may not be displayed"),
              std::string::npos);
    EXPECT_NE(printed.find("Too many items in bottom pane of Scoreboard, some of those items may not be displayed"),
              std::string::npos);
    EXPECT_EQ(textOf(board->bottomText(2)), "Jacket unlocked");
    EXPECT_EQ(board->bottomIcon(2)->getBlendMod(), 0.0f);
}

TEST_F(Scoreboard, AWrappedSmallLabelTakesTwoRows)
{
    std::string longLabel;
    for (int i = 0; i < 40; ++i)
        longLabel += "word ";
    // The wrapped label holds rows 0 and 1 however many lines it really has, so "Faults" moves to
    // row 2 and "Place" finds no row left. Three lines are therefore enough to bring up the
    // warning for a pane of three rows.
    board->addScore(eStringW(longLabel.c_str()), 7, 0.0f);
    board->addScore(eStringW("Faults"), 1, 4.0f);
    board->addScore(eStringW("Place"), 2, 1.0f);
    show();
    ASSERT_GT(board->rightText(0, 0)->getNumLines(), 1);
    EXPECT_EQ(board->rightText(0, 0)->getFontSize(), 0.4f);
    EXPECT_EQ(right(2, 0), "Faults");
    EXPECT_EQ(right(2, 1), "4");
    EXPECT_NE(printed.find("Too many items in right pane"), std::string::npos);
}

TEST_F(Scoreboard, SkillIncreasesAreNamedAndTintedInTheSkillsColour)
{
    // A skill colour as the customisation media keep it.
    theUICustomizatorMedia.load();
    // The colour is taken by value while the media are loaded, since they are freed before the
    // checks. They must also stay loaded through show(), which is when the icon gets its tint.
    const ePoint3 colour = theUICustomizatorMedia.getColorForSkill(0xa7);
    // The skill is the value divided by 5: 10 / 5 = 2, and its text is found under the number one
    // higher, "skill_increased_3". The text given to addScore() is then not used. 45 / 5 = 9
    // matches no skill, so the given text is shown and the icon image is black.
    board->addScore(eStringW("ignored"), 4, 10.0f); // s = 2
    board->addScore(eStringW("Mystery"), 4, 45.0f); // s = 9: no such skill
    board->addScore(eStringW("Note"), 6, 0.0f);
    show();
    theUICustomizatorMedia.free();
    EXPECT_EQ(textOf(board->bottomText(0)), "Cross-country skill increased");
    ASSERT_NE(board->bottomIconImage(0), nullptr);
    const ePoint3 tint = board->bottomIconImage(0)->getColor();
    EXPECT_TRUE(tint.x == colour.x && tint.y == colour.y && tint.z == colour.z);
    EXPECT_EQ(board->bottomIcon(0)->getBlendMod(), 1.0f);
    // A line with an icon has its text moved 35 to the right, while a line without one starts at
    // 0. The lines of the pane lie 30 apart, which gives y = 30 and y = 60 for the second and
    // third.
    EXPECT_EQ(board->bottomText(0)->getLocalPosition().x, 35.0f);

    EXPECT_EQ(textOf(board->bottomText(1)), "Mystery");
    const ePoint3 black = board->bottomIconImage(1)->getColor();
    EXPECT_TRUE(black.x == 0.0f && black.y == 0.0f && black.z == 0.0f);
    EXPECT_EQ(board->bottomText(1)->getLocalPosition().y, 30.0f);

    EXPECT_EQ(textOf(board->bottomText(2)), "Note");
    EXPECT_EQ(board->bottomIcon(2)->getBlendMod(), 0.0f);
    EXPECT_EQ(board->bottomText(2)->getLocalPosition().x, 0.0f);
    EXPECT_EQ(board->bottomText(2)->getLocalPosition().y, 60.0f);
}

TEST_F(Scoreboard, ThePictureComesFromTheMissionPicturesFirst)
{
    eRef<eBitmap> picture = new eCheckerboard(8, 8, 4, 4, eBitmap::RGBA8, 0xFF0000FFu, 0xFFFFFFFFu);
    // The slot belongs to the shared mission manager, so its old bitmap and name are kept and put
    // back straight after show(), before the picture is checked.
    eBitmap* savedBitmap = theMissionManager.bitmaps[3];
    const eString savedName = theMissionManager.bitmapNames[3];
    // No file of that name exists: the resource cache would not find it.
    theMissionManager.bitmaps[3] = picture.get();
    theMissionManager.bitmapNames[3] = "ui\\events\\j1.tga";
    board->setBitmap("ui\\events\\j1.tga");
    board->setTitle(eStringW("Show jumping"));
    show();
    theMissionManager.bitmaps[3] = savedBitmap;
    theMissionManager.bitmapNames[3] = savedName;
    EXPECT_EQ(board->getImage()->getBitmap(), picture.get());
    // Showing the board uses up the picture's name. That is why the second show() below, with no
    // setBitmap() before it, has no picture.
    EXPECT_TRUE(board->bitmapName.isEmpty());
    EXPECT_EQ(textOf(board->title.get()), "Show jumping");
    // The next board without a picture shows none.
    show();
    EXPECT_EQ(board->getImage()->getBitmap(), nullptr);
    // A picture on neither list nor disc stops the game with the file's
    // name, as every missing resource does; the lines are built by then.
    board->setBitmap("ui\\events\\missing.tga");
    board->addScore(eStringW("Time"), 0, 30.0f);
    std::string fatal;
    // The stop is caught as text so that the test can go on. The name was set with backslashes but
    // is reported with forward slashes, and the time line of 30 frames, one second, is already in
    // its row.
    outputOf([&] { fatal = FATAL_TEXT(board->show(true)); });
    EXPECT_NE(fatal.find("ui/events/missing"), std::string::npos) << fatal;
    EXPECT_EQ(right(0, 1), "00:01.00");
}

// --- The results table -----------------------------------------------------------------------

namespace
{
// Names of the messages heard, in order of arrival. The list is shared by the tests of this file
// and is not emptied by the fixture, so a test has to clear it before it starts to listen.
std::vector<std::string> theHeard;
int hear(eObject*, eMsg* msg)
{
    theHeard.push_back(msg->name.c_str());
    return -1;
}

// The table reads its rows from the shared results manager. The fixture saves the records, empties
// them so that a test sees just the results it adds itself, and restores them afterwards.
class ResultsTable : public ContestHud
{
protected:
    eResultsManager::Record savedRecords[eResultsManager::NUM_RECORDS];
    eUIContestsResults* table = nullptr;

    void SetUp() override
    {
        ContestHud::SetUp();
        for (int i = 0; i < eResultsManager::NUM_RECORDS; ++i)
        {
            savedRecords[i] = theResultsManager.records[i];
            theResultsManager.records[i] = eResultsManager::Record();
        }
    }
    void TearDown() override
    {
        // The table is destroyed before the records it shows are put back. The base's TearDown()
        // resets the world once more, which does nothing on a pointer that is already empty.
        world.reset();
        theGlobalSettings.controlType = 0;
        for (int i = 0; i < eResultsManager::NUM_RECORDS; ++i)
            theResultsManager.records[i] = savedRecords[i];
        ContestHud::TearDown();
    }
    void result(const char* level, int medal, float total)
    {
        // The index of a level in theGame is also the index of its record. An unknown level fails
        // the test, but the ASSERT leaves just this helper, so the test itself runs on without
        // that result.
        const int i = theGame.find(level);
        ASSERT_GE(i, 0) << level;
        eResultsManager::Record& r = theResultsManager.records[i];
        r.time = 50.0f;
        r.score = 0;
        r.total = total;
        r.medal = medal;
    }
    // Opens the table and lets it unfold for that many updates.
    void openTable(int unfold = 120)
    {
        // The old world has to be gone before the next is made: assigning the new one directly
        // would build it while the old was still alive. Nodes taken from an earlier table are
        // invalid after this call.
        world.reset();
        world = std::make_unique<ScreenWorld>("actor Results {\n  gadget eUIContestsResults screen\n}\n", false);
        // The table is shown from the disc in the build directory, not from a layout written by
        // the test, so the root is switched after the world is made and before begin() starts the
        // screen.
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        outputOf([&] { world->begin(); });
        table = world->gadget<eUIContestsResults>();
        ASSERT_NE(table, nullptr);
        outputOf([&] {
            world->step();
            table->playEffect("show", eUIRoot::FORWARD, true);
            world->step(unfold);
        });
    }
    float up() const { return table->getUpArrow()->_blend; }
    float down() const { return table->getDownArrow()->_blend; }
    // A row counts when its event text is at exactly full strength. Rows that are still fading in
    // or out are not counted.
    int shownRows() const
    {
        int n = 0;
        for (int r = 0; r < eUIContestsResults::NUM_ROWS; ++r)
            n += table->getEventText(r)->_blend == 1.0f ? 1 : 0;
        return n;
    }
    void act(const char* action)
    {
        outputOf([&] { table->processAction(action); });
    }
};
} // namespace

TEST_F(ResultsTable, WithNoResultThereIsOneEmptyPageAndNoArrows)
{
    // Results of levels outside the contests add nothing either.
    result("gp_j1", 0, 10.0f);
    result("gp_t2", 1, 10.0f);
    result("C8", 0, 10.0f); // the hub's eighth event, outside the championship
    openTable();
    EXPECT_EQ(table->getPageCount(), 1);
    EXPECT_EQ(table->getResultCount(), 0);
    EXPECT_EQ(shownRows(), 0);
    EXPECT_EQ(up(), 0.0f);
    EXPECT_EQ(down(), 0.0f);
    // The number of effects played shows that an action was ignored: a page change would play at
    // least "hideTable", so an equal count and page 0 mean that neither "next" nor "back" did
    // anything.
    const int played = table->getNumPlayedEffects();
    act("next");
    act("back");
    EXPECT_EQ(table->getNumPlayedEffects(), played);
    EXPECT_EQ(table->getPage(), 0);
}

TEST_F(ResultsTable, TenResultsMakeTwoPagesInEventAndDisciplineOrder)
{
    // Events 1 to 4 in full (twelve would be too many): d1 j1 c1 d2 j2 c2 d3
    // j3 c3 | d4.
    for (int n = 1; n <= 4; ++n)
        for (const char* d : {"d", "j", "c"})
            if (n < 4 || std::string(d) == "d")
                result((d + std::to_string(n)).c_str(), n == 1 && std::string(d) == "c" ? 3 : 1, 12.345f * float(n));
    // A timed round shows its time and faults, not their sum as points.
    eResultsManager::Record& jumped = theResultsManager.records[theGame.find("j1")];
    jumped.time = 44.13f;
    jumped.score = 4;
    jumped.total = 48.13f;
    openTable();
    EXPECT_EQ(table->getResultCount(), 10);
    EXPECT_EQ(table->getPageCount(), 2);
    EXPECT_EQ(shownRows(), 9);
    EXPECT_EQ(up(), 0.0f);
    EXPECT_EQ(down(), 1.0f);
    EXPECT_EQ(textOf(table->getEventText(0)), "Spring Meeting");
    EXPECT_EQ(textOf(table->getDisciplineText(0)), "Dressage");
    EXPECT_EQ(textOf(table->getDisciplineText(1)), "Show jumping");
    EXPECT_EQ(textOf(table->getDisciplineText(2)), "Cross-country");
    // Row 3 is the first of the second event, whose name is stored under eventName_1: the names
    // count from 0, the levels from 1.
    EXPECT_EQ(textOf(table->getEventText(3)), "Meadow Cup");
    // Points are shown with two decimals: 12.345 becomes 12.35 for the first event, and the
    // fourth's 4 * 12.345 gives the 49.38 on the second page.
    EXPECT_EQ(textOf(table->getResultText(0)), "12.35 pts");
    EXPECT_EQ(textOf(table->getResultText(1)), "44.13 s, 4 faults");
    EXPECT_EQ(table->getMedalImage(0)->getImage(), table->getMedalMaterial(1));
    // Medal 3: the row shows, without a medal.
    EXPECT_EQ(table->getMedalImage(2)->getImage(), nullptr);
    EXPECT_EQ(table->getEventText(2)->_blend, 1.0f);

    act("next");
    EXPECT_EQ(table->getPage(), 1);
    // The rows fade out first; the new page comes once "hideTable" ends.
    EXPECT_EQ(shownRows(), 9);
    outputOf([&] { world->step(60); });
    EXPECT_EQ(shownRows(), 1);
    EXPECT_EQ(textOf(table->getDisciplineText(0)), "Dressage");
    EXPECT_EQ(textOf(table->getResultText(0)), "49.38 pts");
    EXPECT_EQ(up(), 1.0f);
    EXPECT_EQ(down(), 0.0f);

    // Nothing past the last page.
    outputOf([&] { world->step(60); });
    const int played = table->getNumPlayedEffects();
    act("next");
    EXPECT_EQ(table->getNumPlayedEffects(), played);
    EXPECT_EQ(table->getPage(), 1);
    act("back");
    outputOf([&] { world->step(60); });
    EXPECT_EQ(table->getPage(), 0);
    EXPECT_EQ(shownRows(), 9);
}

TEST_F(ResultsTable, TheArrowsAndOkAreChosenByPadAndPointer)
{
    // Four events of three disciplines give twelve results, nine on the first page and three on
    // the second, so there is a page to turn to in each direction.
    for (int n = 1; n <= 4; ++n)
        for (const char* d : {"d", "j", "c"})
            result((d + std::to_string(n)).c_str(), 0, 1.0f);
    // Under button control the pad's down and up keys page.
    theGlobalSettings.controlType = 1;
    openTable();
    ASSERT_EQ(table->getPageCount(), 2);
    // The key is down for a single update, and the 60 updates after its release let the old page
    // fade out and the new one arrive. Down has to come first, as up has nowhere to go from page
    // 0.
    for (int key : {eUIRoot::BUTTON_DOWN, eUIRoot::BUTTON_UP})
    {
        ScreenWorld::hold(key, true);
        outputOf([&] { world->step(); });
        ScreenWorld::hold(key, false);
        outputOf([&] { world->step(60); });
        EXPECT_EQ(table->getPage(), key == eUIRoot::BUTTON_DOWN ? 1 : 0);
    }

    // The pointer on the down arrow and A.
    theGlobalSettings.controlType = 0;
    openTable();
    // Aims at the middle of the node, its left top corner plus half its space. The pointer gets an
    // update of its own before the button goes down, so the node is already under it when the
    // press is seen.
    auto press = [this](eUINode* n) {
        const ePoint2 corner = n->getLeftTopBasePlusMod();
        const ePoint2 space = n->getMaxSpace();
        ScreenWorld::point(corner.x + 0.5f * space.x, corner.y + 0.5f * space.y);
        outputOf([&] { world->step(); });
        ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
        outputOf([&] { world->step(); });
        ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
        outputOf([&] { world->step(60); });
    };
    press(table->getDownArrow());
    EXPECT_EQ(table->getPage(), 1);
    // OK closes: "show" backwards, then the owner hears "closed".
    theHeard.clear();
    // Every openTable() makes a new world with a new actor, so the listener has to be added after
    // the last call, to the actor that will send the message.
    world->actor->addListener(nullptr, hear, nullptr, nullptr);
    press(table->getOkButton());
    outputOf([&] { world->step(200); });
    EXPECT_NE(std::find(theHeard.begin(), theHeard.end(), "closed"), theHeard.end());
}

// A click on OK while the table still unfolds is not lost: it finishes the
// unfolding and closes the table.
TEST_F(ResultsTable, OkPressedWhileTheTableUnfoldsClosesIt)
{
    result("j1", 0, 1.0f);
    openTable();
    // The table is first opened in full just to measure where OK comes to rest. The position is
    // kept as plain numbers, because the second openTable() destroys the button it was read from.
    const ePoint2 corner = table->getOkButton()->getLeftTopBasePlusMod();
    const ePoint2 space = table->getOkButton()->getMaxSpace();
    // Five updates leave the table in the middle of unfolding. The press then aims at the place
    // where OK will end up, and the 200 updates after it leave time both to finish the unfolding
    // and to close.
    openTable(5);
    theHeard.clear();
    world->actor->addListener(nullptr, hear, nullptr, nullptr);
    ScreenWorld::point(corner.x + 0.5f * space.x, corner.y + 0.5f * space.y);
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
    outputOf([&] { world->step(); });
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
    outputOf([&] { world->step(200); });
    EXPECT_NE(std::find(theHeard.begin(), theHeard.end(), "closed"), theHeard.end());
}
