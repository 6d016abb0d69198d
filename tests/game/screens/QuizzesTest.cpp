// The quizzes: the registry and the player's progress in persistent floats
// 252 and 253, the information panel that pops up when a watched float
// changes, and the browser's locked and unlocked cells.
#include "FrontEndWorld.h"

#include "engine/core/lang.h"
#include "game/screens/QuizManager.h"
#include "engine/core/Random.h"
#include "game/career/LayoutNodes.h"
#include "game/screens/UIBook.h"
#include "game/screens/UIQuiz.h"
#include "game/screens/UIQuizBrowser.h"
#include "game/screens/UIQuizInfo.h"
#include "game/shell/LevelList.h"
#include "engine/app/Video.h"
#include "platform/video/video.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/app/Registration.h"
#include "support/FrameSupport.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIImage.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Builds a script int array whose length is the number of values given; the length counts because
// the quiz manager makes one question per cell. The caller holds the counted reference, so it must
// stay alive for as long as a raw get() of it is in use.
eRef<TArray> intArray(std::initializer_list<int> values)
{
    eRef<TArray> a = new TArray(int(values.size()), 1);
    int i = 0;
    for (int v : values)
        setInt(a->data[i++], v);
    return a;
}

// Brings a wide text down to bytes so it can be compared with plain literals. The cast keeps the
// low byte of each character: ASCII comes through unchanged, but 0x142 would come out as 0x42,
// 'B'. Expected texts therefore have to stay within ASCII.
std::string narrow(const eStringW& w)
{
    std::string s;
    for (int i = 0; i < w.length(); ++i)
        s += char(w.c_str()[i]);
    return s;
}

// Gives each test three made-up quizzes in the language table, an empty registry and zero
// progress, and puts the shared state back afterwards. The language table, the persistent floats
// and theQuizManager are globals, so what a test leaves in them would reach the next one.
class Quizzes : public FrontEnd
{
protected:
    // These initialisers run when the fixture is constructed, before SetUp() replaces the table
    // and zeroes the progress, so they hold the state from before the test.
    eArray<eLangEntry> savedEntries = theLang.entries;
    // The order 252, 253, 200, 201 has to match the indexes array in TearDown(), which writes the
    // values back by position.
    float savedFloats[4] = {theGame.getPersistentFloat(252), theGame.getPersistentFloat(253),
                            theGame.getPersistentFloat(200), theGame.getPersistentFloat(201)};

    // The texts are not put into theLang directly: they are formatted to table bytes and parsed
    // back, so the quizzes read what the table parser produced. The progress is zeroed before the
    // manager restarts, because the restart is what reads it.
    void SetUp() override
    {
        eArray<eLangEntry> add;
        for (int n = 1; n <= 3; ++n)
        {
            // Quiz numbers in the tags start at 1 and question numbers at 0. The second question
            // of quiz 2 is "quiz2.1$?" with the text "Q2.1", and its third answer is "quiz2.1$c"
            // with the text "c2.1". The distinct texts let a test see which entry was picked up.
            const std::string quiz = "quiz" + std::to_string(n);
            add.add(eLangEntry{eString((quiz + "$title").c_str()), eStringW(("Quiz " + std::to_string(n)).c_str()),
                               0, false});
            // Six questions for each quiz, because the notes book tests use a quiz of six. Quizzes
            // made from a shorter array use the first of them and leave the rest unread.
            for (int i = 0; i < 6; ++i)
            {
                const std::string q = quiz + "." + std::to_string(i) + "$";
                const std::string tag = std::to_string(n) + "." + std::to_string(i);
                add.add(eLangEntry{eString((q + "?").c_str()), eStringW(("Q" + tag).c_str()), 0, false});
                add.add(eLangEntry{eString((q + "info").c_str()), eStringW(("I" + tag).c_str()), 0, false});
                for (const char* letter : {"a", "b", "c", "d"})
                    add.add(eLangEntry{eString((q + letter).c_str()), eStringW((letter + tag).c_str()), 0, false});
            }
        }
        add.add(eLangEntry{eString("bpd_answers"), eStringW("Answers found:"), 0, false});
        eArray<unsigned char> bytes = eLang::formatTable(add, true);
        // The disc's own quizzes and caption (loaded by an earlier screen)
        // make way for the tests' texts.
        eArray<eLangEntry> kept;
        for (int i = 0; i < theLang.entries.count; ++i)
        {
            // rfind with start position 0 can match at the beginning alone, so this is a "starts
            // with" test: "quiz1$title" gives 0 and is dropped, while a tag with "quiz" further in
            // gives npos and is kept.
            const std::string tag = theLang.entries[i].tag.c_str();
            if (tag.rfind("quiz", 0) != 0 && tag != "bpd_answers")
                kept.add(theLang.entries[i]);
        }
        theLang.entries = kept;
        outputOf([&] {
            theLang.parseTable("quiz.txt", bytes.table(), unsigned(bytes.count));
            theLang.sort();
        });
        // In this order the restart sees 0 in float 252 and the manager starts with no finished
        // quiz (-1).
        setProgress(0, 0);
        theQuizManager.restart();
    }
    // The world goes first, so its gadgets are gone before the table and the floats they read
    // change under them. The base class's own clean-up comes last.
    void TearDown() override
    {
        world.reset();
        theLang.entries = savedEntries;
        const int indexes[4] = {252, 253, 200, 201};
        for (int i = 0; i < 4; ++i)
            theGame.setPersistentFloat(indexes[i], savedFloats[i]);
        // Restarted only after the floats are back, so the manager picks up the restored progress
        // and drops the test's quizzes.
        theQuizManager.restart();
        FrontEnd::TearDown();
    }
    // Writes the two floats and nothing else. The manager goes on with the progress it last read,
    // so a test that needs getLastFinishedQuiz() to follow calls getActiveQuiz() or restart()
    // afterwards.
    static void setProgress(float active, float info)
    {
        theGame.setPersistentFloat(252, active);
        theGame.setPersistentFloat(253, info);
    }
    // Quizzes 1 to 3, three questions each, asking two; results in 200 to 202.
    static void addThree()
    {
        for (int k = 0; k < 3; ++k)
        {
            // The array is released at the end of each pass while the tests read the right answers
            // later, so a quiz must not rely on the caller keeping its array.
            eRef<TArray> answers = intArray({2, 0, 3});
            theQuizManager.addQuiz(2, answers.get(), 200 + k);
        }
    }
};
} // namespace

// --- The registry -------------------------------------------------------------------------------

TEST_F(Quizzes, AddQuizFillsTheNextSlotFromTheLanguageTable)
{
    // An empty registry still has one slot, unfilled. The first addQuiz fills that slot instead of
    // adding another, which is why three quizzes give three slots and not four.
    EXPECT_EQ(theQuizManager.getNumSlots(), 1);
    EXPECT_EQ(theQuizManager.getNumQuizzes(), 0);
    addThree();
    ASSERT_EQ(theQuizManager.getNumSlots(), 3);
    EXPECT_EQ(theQuizManager.getNumQuizzes(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(narrow(theQuizManager.getQuiz(k)->title), "Quiz " + std::to_string(k + 1));

    // Slot 1 is the second quiz added: its result index is 200 + 1 = 201 and its texts carry the
    // number 2, since slots count from 0 and tags from 1.
    const eQuizManager::Quiz* q = theQuizManager.getQuiz(1);
    EXPECT_EQ(q->numQuestionsToAsk, 2);
    EXPECT_EQ(q->resultFloatIndex, 201);
    ASSERT_EQ(q->questions.count, 3);
    const int right[3] = {2, 0, 3}; // c, a, d
    for (int i = 0; i < 3; ++i)
    {
        const eQuizManager::Question& question = q->questions[i];
        const std::string tag = "2." + std::to_string(i);
        EXPECT_EQ(question.rightAnswer, right[i]);
        EXPECT_EQ(narrow(question.text), "Q" + tag);
        EXPECT_EQ(narrow(question.info), "I" + tag);
        ASSERT_EQ(question.answers.count, 4);
        EXPECT_EQ(narrow(question.answers[2]), "c" + tag);
    }

    // Adding again after a reset refills from quiz 1; the progress stays.
    setProgress(1, 2);
    // Called for its effect: it reads the progress of 1 just written, so the last finished quiz
    // becomes 0. The reset that follows must leave that value alone while it empties the slots.
    theQuizManager.getActiveQuiz();
    theQuizManager.resetQuizzes();
    EXPECT_EQ(theQuizManager.getNumSlots(), 1);
    EXPECT_EQ(theQuizManager.getLastFinishedQuiz(), 0);
    eRef<TArray> one = intArray({1});
    // One cell in the array gives one question, although the table holds six for quiz 1: the
    // array's length decides, not the texts available.
    theQuizManager.addQuiz(1, one.get(), 200);
    EXPECT_EQ(narrow(theQuizManager.getQuiz(0)->title), "Quiz 1");
    EXPECT_EQ(theQuizManager.getQuiz(0)->questions.count, 1);
}

// The demo disc's quizzes: the horse-care quiz of three questions and the
// show-jumping quiz of one, in English and German.
TEST_F(Quizzes, TheDiscHoldsTheDemoQuizzesInBothLanguages)
{
    // The disc root is shared by the whole program, so it is kept here and put back at the end.
    // The file system is shut down straight after each change, so that nothing it holds from one
    // root is used with the other.
    const std::string savedRoot = discGetRoot();
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
    const struct
    {
        const char* lang;
        const char* title;
        const char* question;
        const char* right;
    } cases[] = {{"en", "Horse care", "When are the hooves cleaned?", "Before and after every ride"},
                 {"de", "Pferdepflege", "Wann werden die Hufe gereinigt?", "Vor und nach jedem Ritt"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lang);
        outputOf([&] { theLang.reload(c.lang); });
        // Empties the registry between the languages. Without it the second pass would add slots 3
        // and 4, and slot 0 would still show the English quiz while the German one is expected.
        theQuizManager.restart();
        eRef<TArray> first = intArray({0, 1, 2}), second = intArray({2});
        theQuizManager.addQuiz(3, first.get(), 200);
        theQuizManager.addQuiz(1, second.get(), 201);
        ASSERT_EQ(theQuizManager.getNumQuizzes(), 2);
        const eQuizManager::Quiz* q = theQuizManager.getQuiz(0);
        // The German samples contain no umlauts, so narrow() returns them unchanged. A case with
        // one would need a comparison of wide texts.
        EXPECT_EQ(narrow(q->title), c.title);
        ASSERT_EQ(q->questions.count, 3);
        EXPECT_EQ(narrow(q->questions[1].text), c.question);
        // The right answer is looked up through the index from the array: question 1 has the value
        // 1, so the text compared is answers[1], the "b" entry. This checks that the array and the
        // disc's texts agree.
        EXPECT_EQ(narrow(q->questions[1].answers[q->questions[1].rightAnswer]), c.right);
        EXPECT_EQ(theQuizManager.getQuiz(1)->questions.count, 1);
    }
    discSetRoot(savedRoot.c_str());
    eFS::shutdown();
}

// The refusals must leave the registry as it was: after the three bad indexes, the null array and
// the array of strings, there is still no quiz and the first slot is empty.
TEST_F(Quizzes, AResultFloatOutsideThePoolIsRefusedAndNoArrayAddsNothing)
{
    eRef<TArray> answers = intArray({0, 1});
    // One index below the pool and two above it; 256 is the lowest of the upper ones refused. The
    // message names the index, as in "ID <256> out of range".
    for (int index : {-1, 256, 300})
    {
        const std::string out = outputOf([&] { theQuizManager.addQuiz(1, answers.get(), index); });
        EXPECT_NE(out.find("ID <" + std::to_string(index) + "> out of range"), std::string::npos) << out;
    }
    theQuizManager.addQuiz(1, nullptr, 200);
    // An array of strings holds no answers either.
    eRef<TStrArray> words = new TStrArray(2, false);
    theQuizManager.addQuiz(1, words.get(), 200);
    EXPECT_EQ(theQuizManager.getNumQuizzes(), 0);
    EXPECT_EQ(theQuizManager.getQuiz(0)->questions.count, 0);
}

// Traces a quiz of three questions: with 2 pieces stored, the next one makes 3, so float 252 goes
// from 0 to 1 and float 253 returns to 0. The last finished quiz is then 1 - 1 = 0.
TEST_F(Quizzes, TheLastPieceOfInformationFinishesTheActiveQuiz)
{
    addThree();
    EXPECT_EQ(theQuizManager.getLastFinishedQuiz(), -1);
    EXPECT_TRUE(theQuizManager.hasMoreQuizzes());
    setProgress(0, 2);
    EXPECT_EQ(theQuizManager.getInfoInActiveQuiz(), 2);
    theQuizManager.informationReceived();
    EXPECT_EQ(theGame.getPersistentFloat(252), 1.0f);
    EXPECT_EQ(theGame.getPersistentFloat(253), 0.0f);
    EXPECT_EQ(theQuizManager.getLastFinishedQuiz(), 0);
    EXPECT_FALSE(theQuizManager.hasMoreQuizzes());
    // One piece short of the next quiz counts only the piece.
    theQuizManager.informationReceived();
    EXPECT_EQ(theGame.getPersistentFloat(252), 1.0f);
    EXPECT_EQ(theGame.getPersistentFloat(253), 1.0f);

    // Past the filled slots, or below them from a damaged save, nothing
    // changes.
    for (float active : {3.0f, -2.0f, 40.0f})
    {
        // With three slots filled the highest index is 2, so 3 is the first past the end and -2
        // lies below the start.
        setProgress(active, 1);
        // The results of these two reads are not looked at. They are called because they have to
        // cope with an active index that has no slot behind it, before informationReceived() has
        // to do the same.
        theQuizManager.getActiveQuiz();
        theQuizManager.getInfoInActiveQuiz();
        theQuizManager.informationReceived();
        EXPECT_EQ(theGame.getPersistentFloat(252), active);
        EXPECT_EQ(theGame.getPersistentFloat(253), 1.0f);
    }
}

TEST_F(Quizzes, ProgressIsReadWhenTheManagerBeginsOrRestartsNotWhenItIsMade)
{
    setProgress(2, 1);
    // A manager of the test's own, apart from theQuizManager. Float 252 already holds 2, yet the
    // new manager reports -1: construction does not read the floats. restart() does, giving 2 - 1
    // = 1.
    eQuizManager fresh;
    EXPECT_EQ(fresh.getLastFinishedQuiz(), -1);
    fresh.restart();
    EXPECT_EQ(fresh.getLastFinishedQuiz(), 1);
    eQuizManager begun;
    // begin() is the second way in: it reads the progress as restart() does and leaves the one
    // empty slot. Each begin() here is matched by an end() before the manager goes out of scope.
    begun.begin(nullptr, nullptr);
    EXPECT_EQ(begun.getLastFinishedQuiz(), 1);
    EXPECT_EQ(begun.getNumSlots(), 1);
    begun.end(nullptr, nullptr);
    // Stored progress is read whole, toward zero.
    setProgress(1.9f, 0);
    // 1.9 becomes 1, not 2. The earlier value was 2, so this also shows that getActiveQuiz() reads
    // the float again on each call instead of returning what restart() found.
    EXPECT_EQ(fresh.getActiveQuiz(), 1);
}

// --- The information panel --------------------------------------------------------------------

namespace
{
// The panel's document: a text "desc" that starts invisible and an effect "show" that blends it
// from 0 to 1. The effect finds its node by position, $._nodes[0], so the text has to stay first.
// The short duration lets a test see a fade through in six frames.
const char* const kInfoLayout =
    "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
    "<property name=\"_nodes\" type=\"objectRef[]\">\n"
    "<item value=\"eUITextArea\"><property name=\"_name\" type=\"string\" value=\"desc\"/>"
    "<property name=\"_startInvisible\" type=\"bool\" value=\"1\"/></item>\n"
    "</property>\n<property name=\"_effects\" type=\"objectRef[]\">\n"
    "<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"show\"/>"
    "<property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
    "<property name=\"_duration\" type=\"float\" value=\"0.1\"/>"
    "<property name=\"_start\" type=\"float\" value=\"0\"/><property name=\"_end\" type=\"float\" value=\"1\"/>"
    "</item>\n"
    "</property>\n</object>\n";
} // namespace

// A script hands its int[] over as it stands: the call compiles and the
// cells are the right answers.
TEST_F(Quizzes, AScriptAddsAQuizWithItsIntArray)
{
    // The game's global gadgets, theQuizManager among them, as scripts name
    // them.
    horseRegistration();
    // The registration above has to come before this call, because the script is compiled here and
    // refers to theQuizManager by name. The default state is entered during open() as well: the
    // quiz is checked straight afterwards without a step.
    open<eUIQuizInfo>("actor A {\n  gadget eUIQuizInfo info\n"
                      "  prop info.rootAssetFilename = \"ui/quizinfo.exui\"\n  int[] _right\n"
                      "  default state S {\n    enter {\n      _right = new int[2]\n      _right[0] = 3\n"
                      "      _right[1] = 1\n      theQuizManager.addQuiz(2, _right, 201)\n    }\n  }\n}\n",
                      {{"ui/quizinfo.exui", kInfoLayout}});
    ASSERT_EQ(theQuizManager.getNumQuizzes(), 1);
    const eQuizManager::Quiz* q = theQuizManager.getQuiz(0);
    ASSERT_EQ(q->questions.count, 2);
    EXPECT_EQ(q->questions[0].rightAnswer, 3);
    EXPECT_EQ(q->questions[1].rightAnswer, 1);
    EXPECT_EQ(q->resultFloatIndex, 201);
}

// Follows float 253 through a start value, a change and a second change. The hiding rule is "more
// than 100 frames since the last change", so the frame counts on both sides of 100 matter.
TEST_F(Quizzes, TheInformationPanelPopsUpOnAChangeAndHidesAHundredFramesLater)
{
    // Stored before the panel is opened, so 2 is the value the panel starts from. Written
    // afterwards it would count as a change and pop the panel up.
    setProgress(0, 2);
    eUIQuizInfo* panel = open<eUIQuizInfo>("actor A {\n  gadget eUIQuizInfo info\n"
                                           "  prop info.rootAssetFilename = \"ui/quizinfo.exui\"\n}\n",
                                           {{"ui/quizinfo.exui", kInfoLayout}});
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getDesc(), nullptr);
    eUIAsset* root = panel->getRootAsset();
    ASSERT_NE(root, nullptr);
    // No change, no pop-up.
    step(20);
    EXPECT_FALSE(root->isPlayingEffect("show"));
    EXPECT_EQ(panel->getDesc()->getBlendMod(), 0.0f);
    EXPECT_EQ(narrow(panel->getDesc()->getText()), "");

    theGame.setPersistentFloat(253, 3.0f);
    step();
    // The text is the caption from the language table followed by the new value. The 30 does not
    // come from the registry, as no quiz has been added in this test.
    EXPECT_EQ(narrow(panel->getDesc()->getText()), "Answers found: 3/30");
    EXPECT_EQ(panel->getShownTime(), 0.0f);
    // A second change within the 100 frames starts them again.
    step(60);
    // Sixty frames into the first showing. The change sets the shown time back to 0, so 100
    // further frames read exactly 100; had the count gone on, it would read 60 + 1 + 100 = 161 and
    // the text would already be hidden.
    theGame.setPersistentFloat(253, 4.0f);
    step();
    EXPECT_EQ(narrow(panel->getDesc()->getText()), "Answers found: 4/30");
    eUITextArea* desc = panel->getDesc();
    step(100);
    EXPECT_EQ(panel->getShownTime(), 100.0f);
    EXPECT_EQ(desc->getBlendMod(), 1.0f) << "still shown at 100 frames";
    // The first of these frames takes the shown time past 100 and starts the hiding; the others
    // give the short fade time to reach 0.
    step(6);
    EXPECT_EQ(desc->getBlendMod(), 0.0f) << "hidden past 100 frames";
}

// The property keeps the value 300 as the script set it, but a panel watching that index sees no
// change. Float 253 is changed to show that the panel does not fall back to the usual one.
TEST_F(Quizzes, AWatchedFloatOutsideThePoolIsRefusedAndNeverPopsUp)
{
    eUIQuizInfo* panel = open<eUIQuizInfo>("actor A {\n  gadget eUIQuizInfo info\n  prop info.infoPf = 300\n"
                                           "  prop info.rootAssetFilename = \"ui/quizinfo.exui\"\n}\n",
                                           {{"ui/quizinfo.exui", kInfoLayout}});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->infoPf, 300);
    theGame.setPersistentFloat(253, 7.0f);
    step(5);
    EXPECT_EQ(narrow(panel->getDesc()->getText()), "");
    EXPECT_EQ(panel->getDesc()->getBlendMod(), 0.0f);
}

// --- The browser ------------------------------------------------------------------------------

namespace
{
// A cell's document: five texts in an area ("lock" fades the area to half),
// the fourth and fifth the points and the most.
std::string cellLayout()
{
    // The tests read these texts by position through cellText(), 3 for the points and 4 for the
    // most, so a text put in before them would shift what is checked.
    std::string texts;
    for (int i = 0; i < 5; ++i)
        texts += "<item value=\"eUITextArea\"><property name=\"_name\" type=\"string\" value=\"t" + std::to_string(i) +
                 "\"/></item>\n";
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
           "<property name=\"_nodes\" type=\"objectRef[]\">\n<item value=\"eUIArrayArea\">"
           "<property name=\"_name\" type=\"string\" value=\"cell\"/>"
           "<property name=\"_nodes\" type=\"objectRef[]\">\n" +
           texts +
           "</property></item>\n</property>\n<property name=\"_effects\" type=\"objectRef[]\">\n"
           "<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"lock\"/>"
           "<property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
           "<property name=\"_duration\" type=\"float\" value=\"0.1\"/>"
           "<property name=\"_start\" type=\"float\" value=\"1\"/><property name=\"_end\" type=\"float\" "
           "value=\"0.5\"/></item>\n</property>\n</object>\n";
}

// "titles" with four cells, each its own document.
std::string browserLayout()
{
    // Four cells while the tests add at most three quizzes, so there is a cell with no quiz behind
    // it. The asset paths have to match the ones openBrowser() supplies.
    std::string cells;
    for (int i = 0; i < 4; ++i)
        cells += "<item value=\"eUIXrefNode\"><property name=\"_asset\" type=\"objectRef\" value=\"ui/quizcell" +
                 std::to_string(i) + ".exui\"/></item>\n";
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
           "<property name=\"_nodes\" type=\"objectRef[]\">\n<item value=\"eUIArrayArea\">"
           "<property name=\"_name\" type=\"string\" value=\"titles\"/>"
           "<property name=\"_nodes\" type=\"objectRef[]\">\n" +
           cells +
           "</property></item>\n</property>\n<property name=\"_effects\" type=\"objectRef[]\">\n"
           "<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"show\"/>"
           "<property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>"
           "<property name=\"_duration\" type=\"float\" value=\"0.1\"/></item>\n</property>\n</object>\n";
}
} // namespace

// Opens the browser over a registry the test has prepared. The tests add the quizzes and have the
// progress read before openBrowser(), then call show(true) and step six frames so that the "lock"
// fades are finished. A blend of 0.5 then means locked and 1.0 unlocked.
class QuizBrowser : public Quizzes
{
protected:
    eUIQuizBrowser* openBrowser()
    {
        // The pointers in the list below belong to these two strings, so they have to live until
        // open() returns. One text serves the four cell paths, yet each cell is loaded under a
        // path of its own.
        const std::string cell = cellLayout(), layout = browserLayout();
        return open<eUIQuizBrowser>("actor A {\n  gadget eUIQuizBrowser quizzes\n"
                                    "  prop quizzes.rootAssetFilename = \"ui/quizzes.exui\"\n}\n",
                                    {{"ui/quizzes.exui", layout.c_str()},
                                     {"ui/quizcell0.exui", cell.c_str()},
                                     {"ui/quizcell1.exui", cell.c_str()},
                                     {"ui/quizcell2.exui", cell.c_str()},
                                     {"ui/quizcell3.exui", cell.c_str()}});
    }
    // Goes from the cell, a reference node, to its loaded document and on to that document's first
    // node. Returns null when the cell has no document. The casts are unchecked and rest on the
    // layout from cellLayout().
    static eUIArrayArea* cellArea(eUIQuizBrowser* b, int i)
    {
        eUIAsset* doc = static_cast<eUIXrefNode*>(b->getCell(i))->getAsset();
        return doc ? static_cast<eUIArrayArea*>(doc->getNode(0)) : nullptr;
    }
    // Needs a cell whose document is loaded and a child from 0 to 4: the null that cellArea() can
    // return is not checked here.
    static std::string cellText(eUIQuizBrowser* b, int i, int child)
    {
        return narrow(static_cast<eUITextArea*>(cellArea(b, i)->getCell(child))->getText());
    }
};

// With progress 0 the last finished quiz is -1, so even the first cell is locked, and so is the
// fourth, which has no quiz. Pressing a locked cell must send no event to the actor.
TEST_F(QuizBrowser, NoFinishedQuizLocksEveryCellAndChoosesNothing)
{
    addThree();
    eUIQuizBrowser* b = openBrowser();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->getNumCells(), 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(cellArea(b, i), nullptr) << i;
    b->show(true);
    step(6);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cellArea(b, i)->getBlendMod(), 0.5f) << i;
        EXPECT_EQ(cellText(b, i, 3), "") << i;
    }
    outputOf([&] { b->processAction(eString("quiz0")); });
    EXPECT_EQ(events(), "");
}

// Progress 1 makes quiz 0 the last finished one, so cell 0 is open and cell 1 still locked. The
// same kind of press is tried on both: "quiz1" sends nothing, "quiz0" stores the id and sends
// "playQuiz".
TEST_F(QuizBrowser, AFinishedQuizShowsItsPointsAndIsPlayed)
{
    setProgress(1, 0);
    // Called to make the manager read the progress just stored; its result is not needed.
    theQuizManager.getActiveQuiz();
    addThree();
    theGame.setPersistentFloat(200, 20.0f);
    eUIQuizBrowser* b = openBrowser();
    ASSERT_NE(b, nullptr);
    b->show(true);
    step(6);
    EXPECT_EQ(cellArea(b, 0)->getBlendMod(), 1.0f);
    EXPECT_EQ(cellText(b, 0, 3), "20");
    EXPECT_EQ(cellText(b, 0, 4), "/20"); // two questions asked, ten points each
    EXPECT_EQ(cellArea(b, 1)->getBlendMod(), 0.5f);
    EXPECT_EQ(cellText(b, 1, 3), "");

    outputOf([&] { b->processAction(eString("quiz1")); });
    EXPECT_EQ(events(), "");
    outputOf([&] { b->processAction(eString("quiz0")); });
    EXPECT_EQ(b->getQuizId(), 0);
    EXPECT_EQ(events(), "playQuiz");
}

// Progress 40 says that 39 is the last finished quiz while one slot is filled. The four cells
// therefore count as unlocked, with a blend of 1.0, but cells 1 to 3 have no quiz to read and must
// stay without texts.
TEST_F(QuizBrowser, ADamagedProgressReadsNoCellPastTheFilledQuizzes)
{
    eRef<TArray> answers = intArray({0, 1});
    theQuizManager.addQuiz(2, answers.get(), 200);
    theGame.setPersistentFloat(200, 10.0f);
    setProgress(40, 0);
    theQuizManager.getActiveQuiz();
    eUIQuizBrowser* b = openBrowser();
    ASSERT_NE(b, nullptr);
    b->show(true);
    step(6);
    EXPECT_EQ(cellText(b, 0, 3), "10");
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(cellArea(b, i)->getBlendMod(), 1.0f) << i;
        EXPECT_EQ(cellText(b, i, 3), "") << i;
        EXPECT_EQ(cellText(b, i, 4), "") << i;
    }
}

// --- The quiz screen ---------------------------------------------------------------------------

namespace
{
// Writes one blend effect as document text. The node is given as a path such as "$._nodes[0]", so
// what the effect fades depends on the order of nodes in the document it goes into.
std::string blendEffect(const std::string& name, const std::string& node, float from = 0.0f, float to = 1.0f)
{
    return "<item value=\"eUIBlendEffect\"><property name=\"_name\" type=\"string\" value=\"" + name +
           "\"/><property name=\"_node\" type=\"weakPtr\" value=\"" + node +
           "\"/><property name=\"_duration\" type=\"float\" value=\"0.1\"/>"
           "<property name=\"_start\" type=\"float\" value=\"" +
           std::to_string(from) + "\"/><property name=\"_end\" type=\"float\" value=\"" + std::to_string(to) +
           "\"/></item>\n";
}

// The inner text is put in unchanged after the name, so it has to be complete property elements.
// This is how an area gets its child nodes.
std::string namedItem(const char* cls, const std::string& name, const std::string& inner = "")
{
    return "<item value=\"" + std::string(cls) + "\"><property name=\"_name\" type=\"string\" value=\"" + name +
           "\"/>" + inner + "</item>\n";
}

std::string document(const std::string& nodes, const std::string& effects)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
           "<property name=\"_nodes\" type=\"objectRef[]\">\n" +
           nodes + "</property>\n<property name=\"_effects\" type=\"objectRef[]\">\n" + effects +
           "</property>\n</object>\n";
}

// An answer's document: an area of a button picture and the answer's text;
// "show" fades the area in, the verdicts fade in their own marks.
std::string answerLayout(const std::string& k)
{
    // The order here fixes the child indexes: button 0, text 1, right mark 2, wrong mark 3. The
    // two verdict effects below refer to 2 and 3 by number, so the order and the paths have to
    // change together. The letter in each name keeps the four answers' nodes apart.
    const std::string cells = "<property name=\"_nodes\" type=\"objectRef[]\">" + namedItem("eUIImage", "btn" + k) +
                              namedItem("eUITextArea", "txt" + k) + namedItem("eUIImage", "ok" + k) +
                              namedItem("eUIImage", "ko" + k) + "</property>";
    return document(namedItem("eUIArrayArea", "answer" + k,
                              "<property name=\"_startInvisible\" type=\"bool\" value=\"1\"/>" + cells),
                    blendEffect("show", "$._nodes[0]") + blendEffect("verified_true", "$._nodes[0]._nodes[2]") +
                        blendEffect("verified_false", "$._nodes[0]._nodes[3]"));
}

// Builds the main document with the nodes and effects under the names the quiz screen looks for.
// The effects here all fade node 0, the question text: they need to exist and to run to their end,
// not to look like the real screen.
std::string quizLayout()
{
    std::string nodes = namedItem("eUITextArea", "qtext");
    for (const char* k : {"a", "b", "c", "d"})
        nodes += namedItem("eUIXrefNode", k,
                           "<property name=\"_asset\" type=\"objectRef\" value=\"ui/answer" + std::string(k) +
                               ".exui\"/>");
    for (const char* t : {"qTitle", "points", "maxPoints", "grade"})
        nodes += namedItem("eUITextArea", t);
    nodes += namedItem("eUIArrayArea", "icoQuiz",
                       "<property name=\"_nodes\" type=\"objectRef[]\">" + namedItem("eUIImage", "icon") +
                           "</property>");
    nodes += namedItem("eUIArrayArea", "zegar",
                       "<property name=\"_nodes\" type=\"objectRef[]\">" + namedItem("eUIImage", "zegar.bg") +
                           namedItem("eUIImage", "zegar.progress") + namedItem("eUIImage", "zegar.indicator") +
                           namedItem("eUIImage", "zegar.glass") + "</property>");
    std::string effects;
    for (const char* e : {"show", "show_ready", "show_summary", "show_ok", "show_timer", "show_skip", "show_question",
                          "show_progress", "show_record", "blink_record"})
        effects += blendEffect(e, "$._nodes[0]");
    // Twenty effects, "v1t" and "v1f" up to "v10t" and "v10f": a right and a wrong mark for each
    // of ten positions.
    for (int k = 1; k <= 10; ++k)
        for (const char* v : {"t", "f"})
            effects += blendEffect("v" + std::to_string(k) + v, "$._nodes[0]");
    return document(nodes, effects);
}
} // namespace

// Plays one quiz through the screen's actions. A test registers a quiz, usually with
// finishedQuiz(), opens the screen, calls show(true), answers "yes" to the ready prompt, and then
// goes from question to question with untilQuestion(). Phase 2 is a question waiting for its
// answer, phase 3 one that has been settled.
class QuizScreen : public Quizzes
{
protected:
    // The random seed is a global that the questions are drawn from, so a test that sets it must
    // not change the numbers later tests get.
    uint32_t savedSeed = eRnd::randomSeed;
    std::string layoutText = quizLayout();
    std::string answerTexts[4] = {answerLayout("a"), answerLayout("b"), answerLayout("c"), answerLayout("d")};

    void TearDown() override
    {
        eRnd::randomSeed = savedSeed;
        Quizzes::TearDown();
    }
    eUIQuiz* openQuiz()
    {
        return open<eUIQuiz>("actor A {\n  gadget eUIQuiz quiz\n  prop quiz.rootAssetFilename = \"ui/quiz.exui\"\n}\n",
                             {{"ui/quiz.exui", layoutText.c_str()},
                              {"ui/answera.exui", answerTexts[0].c_str()},
                              {"ui/answerb.exui", answerTexts[1].c_str()},
                              {"ui/answerc.exui", answerTexts[2].c_str()},
                              {"ui/answerd.exui", answerTexts[3].c_str()}});
    }
    // Steps until the question is on and its clock runs; false when it
    // never comes.
    bool untilQuestion(eUIQuiz* quiz)
    {
        // Gives up after 60 frames, so a screen that never gets there fails the test instead of
        // hanging it. When phase 2 is already on, it returns without a step, and the question's
        // clock is not moved.
        for (int i = 0; i < 60 && quiz->getPhase() != 2; ++i)
            step();
        return quiz->getPhase() == 2 && quiz->isWorking();
    }
    void act(eUIQuiz* quiz, const char* action)
    {
        outputOf([&] { quiz->processAction(eString(action)); });
    }
    // Quiz 1 (three questions, right answers c, a, d) asking `ask`, with
    // progress past it; results in float 200.
    void finishedQuiz(int ask)
    {
        // The number to ask may be larger than the three questions held. The progress of 1 makes
        // this quiz, slot 0, the last finished one, and getActiveQuiz() has the manager read it;
        // without that, show() would find nothing to play.
        eRef<TArray> answers = intArray({2, 0, 3});
        theQuizManager.addQuiz(ask, answers.get(), 200);
        setProgress(1, 0);
        theQuizManager.getActiveQuiz();
    }
};

// The action names of the answers by index, so kLetter[rightAnswer] is the press that answers
// correctly: 2 gives "c".
const char* const kLetter[4] = {"a", "b", "c", "d"};

// The new result replaces the stored 50 although 30 is less: the float keeps the latest result,
// not the best one.
TEST_F(QuizScreen, ThreeRightAnswersInTimeStoreThirtyOverALargerResult)
{
    finishedQuiz(3);
    theGame.setPersistentFloat(200, 50.0f);
    // A fixed seed makes the questions come in the same order on each run. The checks do not
    // depend on that order: they go by getCurrentQuestion().
    eRnd::randomSeed = 18;
    eUIQuiz* quiz = openQuiz();
    ASSERT_NE(quiz, nullptr);
    quiz->show(true);
    EXPECT_TRUE(quiz->isWorking());
    step(3);
    EXPECT_EQ(quiz->getNumAsked(), 0) << "the ready prompt waits";
    act(quiz, "yes");
    std::vector<int> shown;
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(untilQuestion(quiz)) << n;
        const int q = quiz->getCurrentQuestion();
        shown.push_back(q);
        EXPECT_EQ(narrow(quiz->getAnswerText(0)->getText()), "a1." + std::to_string(q));
        step(30); // a second on the clock
        // The right answer belongs to the question shown, not to the turn n, since the questions
        // are drawn in random order.
        act(quiz, kLetter[quiz->getPlayedQuiz().questions[q].rightAnswer]);
        EXPECT_EQ(quiz->getPhase(), 3);
        // Each right answer is worth ten points: 10, 20, 30. The second of thinking time takes
        // nothing off.
        EXPECT_EQ(quiz->getEarnedPoints(), 10 * (n + 1));
        // A second answer to the same question counts nothing.
        act(quiz, kLetter[quiz->getPlayedQuiz().questions[q].rightAnswer]);
        EXPECT_EQ(quiz->getEarnedPoints(), 10 * (n + 1));
        step();
        act(quiz, "ok");
    }
    std::vector<int> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2})) << "never one question twice";
    // The quiz goes on for some frames after the last "ok" before it is over. The limit of 20
    // keeps a screen that never ends from hanging the test.
    for (int i = 0; i < 20 && quiz->isWorking(); ++i)
        step();
    EXPECT_FALSE(quiz->isWorking());
    EXPECT_EQ(std::string(quiz->getResult().c_str()), "30");
    EXPECT_EQ(theGame.getPersistentFloat(200), 30.0f);
    eUITextArea* most = static_cast<eUITextArea*>(layoutNode(quiz, eString("maxPoints")));
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(narrow(most->getText()), "/30");
}

// The clock runs at 30 frames a second, so the 45 seconds are 1350 frames. untilQuestion() returns
// with the clock at 1; 1348 more make 1349, or 44.97 s, and the next frame reaches 1350.
TEST_F(QuizScreen, AnUnansweredQuestionTimesOutWrongAndLaterAnswersAreIgnored)
{
    finishedQuiz(1);
    eUIQuiz* quiz = openQuiz();
    ASSERT_NE(quiz, nullptr);
    quiz->show(true);
    act(quiz, "yes");
    ASSERT_TRUE(untilQuestion(quiz));
    EXPECT_EQ(quiz->getQuestionClock(), 1.0f) << "the clock counts from the frame it starts";
    step(1348);
    EXPECT_EQ(quiz->getPhase(), 2) << "44.97 s on the clock";
    step();
    EXPECT_EQ(quiz->getPhase(), 3) << "45 s: time is up";
    const int q = quiz->getCurrentQuestion();
    // The right answer, given one frame too late. The question is already settled as wrong, so it
    // earns nothing, and the quiz ends with the result "0", not "gaveUp".
    act(quiz, kLetter[quiz->getPlayedQuiz().questions[q].rightAnswer]);
    EXPECT_EQ(quiz->getEarnedPoints(), 0);
    act(quiz, "ok");
    for (int i = 0; i < 20 && quiz->isWorking(); ++i)
        step();
    EXPECT_EQ(std::string(quiz->getResult().c_str()), "0");
}

// "no" during a question ends the quiz at once with "gaveUp", where a quiz played to its end gives
// a number. The extra frames afterwards make sure that no later step writes over the stored 20.
TEST_F(QuizScreen, GivingUpLeavesTheStoredResult)
{
    finishedQuiz(3);
    theGame.setPersistentFloat(200, 20.0f);
    eUIQuiz* quiz = openQuiz();
    ASSERT_NE(quiz, nullptr);
    quiz->show(true);
    act(quiz, "yes");
    ASSERT_TRUE(untilQuestion(quiz));
    act(quiz, "no");
    EXPECT_FALSE(quiz->isWorking());
    EXPECT_EQ(std::string(quiz->getResult().c_str()), "gaveUp");
    step(5);
    EXPECT_EQ(theGame.getPersistentFloat(200), 20.0f);
}

TEST_F(QuizScreen, NothingToPlayAnswersGaveUpAtOnce)
{
    eRef<TArray> answers = intArray({2, 0, 3});
    theQuizManager.addQuiz(3, answers.get(), 200);
    eUIQuiz* quiz = openQuiz();
    ASSERT_NE(quiz, nullptr);
    // The quiz is registered, but the progress is still 0, so there is no last finished quiz for
    // show() to pick.
    quiz->show(true); // no finished quiz yet
    EXPECT_FALSE(quiz->isWorking());
    EXPECT_EQ(std::string(quiz->getResult().c_str()), "gaveUp");
    // One slot is filled, so 1 is the first index past the end. A refused index must leave the
    // screen idle with a result already set, not waiting for a player.
    for (int index : {-1, 1, 7})
    {
        quiz->playQuiz(index);
        EXPECT_FALSE(quiz->isWorking()) << index;
        EXPECT_EQ(std::string(quiz->getResult().c_str()), "gaveUp") << index;
    }
    // playQuiz() takes a quiz by its index and does not ask whether it has been finished, so it
    // starts the one that show() would not.
    quiz->playQuiz(0);
    EXPECT_TRUE(quiz->isWorking());
}

// Five questions are asked for and three exist. The quiz must stop when the questions run out:
// three are asked, each one skipped earns nothing, and the result is "0".
TEST_F(QuizScreen, MoreQuestionsAskedThanTheQuizHoldsStillEnds)
{
    finishedQuiz(5);
    eUIQuiz* quiz = openQuiz();
    ASSERT_NE(quiz, nullptr);
    quiz->show(true);
    act(quiz, "yes");
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(untilQuestion(quiz)) << n;
        act(quiz, "skip"); // lost, and on to the next
    }
    for (int i = 0; i < 20 && quiz->isWorking(); ++i)
        step();
    EXPECT_FALSE(quiz->isWorking());
    EXPECT_EQ(quiz->getNumAsked(), 3);
    EXPECT_EQ(std::string(quiz->getResult().c_str()), "0");
}

TEST_F(QuizScreen, AnEmptyFourthAnswerIsHiddenAndNotesLoseTheQuestion)
{
    // A fourth quiz whose question has no fourth answer.
    eArray<eLangEntry> add;
    // Each piece is both the end of the tag and the text itself, so "quiz4.0$b" reads "b". The
    // fourth answer is added separately with an empty text.
    for (const char* piece : {"?", "info", "a", "b", "c"})
        add.add(eLangEntry{eString((std::string("quiz4.0$") + piece).c_str()), eStringW(piece), 0, false});
    add.add(eLangEntry{eString("quiz4.0$d"), eStringW(""), 0, false});
    eArray<unsigned char> bytes = eLang::formatTable(add, true);
    outputOf([&] {
        theLang.parseTable("quizd.txt", bytes.table(), unsigned(bytes.count));
        theLang.sort();
    });
    // The three usual quizzes have to come first: the texts are chosen by slot, so the next quiz
    // added takes slot 3 and reads the "quiz4" tags.
    addThree();
    eRef<TArray> one = intArray({1});
    theQuizManager.addQuiz(1, one.get(), 201);
    // Progress 4 makes slot 3 the last finished quiz, and that is the one show() plays.
    setProgress(4, 0);
    theQuizManager.getActiveQuiz();
    eUIQuiz* quiz = openQuiz();
    ASSERT_NE(quiz, nullptr);
    // Without a target the screen's events have nowhere to go; with it, "showNotes" arrives at the
    // actor, where events() picks it up.
    quiz->setActionTarget(world->actor);
    quiz->show(true);
    act(quiz, "yes");
    ASSERT_TRUE(untilQuestion(quiz));
    step(6);
    for (int i = 0; i < 4; ++i)
    {
        eUIAsset* doc = quiz->getAnswerDocument(i);
        ASSERT_NE(doc, nullptr) << i;
        // The answer areas start invisible, so the three with a text have been faded in to 1 by
        // their "show" effect, while the fourth has had none and stays at 0.
        EXPECT_EQ(doc->getNode(0)->getBlendMod(), i < 3 ? 1.0f : 0.0f) << kLetter[i];
    }
    EXPECT_EQ(narrow(quiz->getAnswerText(3)->getText()), "");
    // Reads off the events sent so far, so that the check below sees what "notes" alone sends.
    events();
    act(quiz, "notes");
    EXPECT_EQ(quiz->getPhase(), 3);
    EXPECT_EQ(events(), "showNotes");
}

// The scale falls evenly from 1 at distance 0 to 0 at 4000, which is 1 - distance / 4000: 1000
// gives 0.75. Beyond that it is held at 0, where the formula would turn negative.
TEST(QuizIcon, TheWaitingIconShrinksWithDistanceAndIsGoneBeyond4000)
{
    const struct
    {
        float distance, scale;
    } cases[] = {{0.0f, 1.0f}, {1000.0f, 0.75f}, {2000.0f, 0.5f}, {4000.0f, 0.0f}, {4001.0f, 0.0f}, {9000.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(eUIQuiz::iconScale(c.distance), c.scale) << c.distance;
}

// --- The notes book ----------------------------------------------------------------------------

namespace
{
// A page's document: two pictures, the four note texts in a container, a
// picture and the page's image.
std::string pageLayout(int k)
{
    std::string texts;
    for (int i = 0; i < 4; ++i)
        texts += namedItem("eUITextArea", "note" + std::to_string(k) + "_" + std::to_string(i),
                           "<property name=\"_leftTop\" type=\"float2\" value=\"10," + std::to_string(20 + 80 * i) +
                               "\"/><property name=\"_maxSpace\" type=\"float2\" value=\"180,60\"/>");
    // Two places depend on this order: note() reads the texts from child 2, and the drawn test
    // paints child 0, the paper.
    const std::string cells = "<property name=\"_nodes\" type=\"objectRef[]\">" +
                              namedItem("eUIImage", "paper" + std::to_string(k)) +
                              namedItem("eUIImage", "edge" + std::to_string(k)) +
                              namedItem("eUIArrayArea", "notes" + std::to_string(k),
                                        "<property name=\"_nodes\" type=\"objectRef[]\">" + texts + "</property>") +
                              namedItem("eUIImage", "mark" + std::to_string(k)) +
                              namedItem("eUIImage", "picture" + std::to_string(k)) + "</property>";
    return document(namedItem("eUIArrayArea", "page" + std::to_string(k), cells), "");
}

// "pages": six cells of 200 x 250, the left page's at (100, 100), the right
// page's at (300, 100); the arrows; "show" fades the pages in.
std::string bookLayout()
{
    std::string cells;
    for (int k = 0; k < 6; ++k)
    {
        // Cells 0 to 2 are left pages and 3 to 5 right pages. In each group the middle one, 1 and
        // 4, is the spread at rest; the others come into view while a sheet turns.
        const bool right = k >= 3;
        cells += "<item value=\"eUIXrefNode\"><property name=\"_leftTop\" type=\"float2\" value=\"" +
                 std::string(right ? "200" : "0") +
                 ",0\"/><property name=\"_maxSpace\" type=\"float2\" value=\"200,250\"/>"
                 "<property name=\"_asset\" type=\"objectRef\" value=\"ui/page" +
                 std::to_string(k) + ".exui\"/></item>\n";
    }
    const std::string nodes =
        namedItem("eUIArrayArea", "pages",
                  "<property name=\"_leftTop\" type=\"float2\" value=\"100,100\"/>"
                  "<property name=\"_maxSpace\" type=\"float2\" value=\"400,250\"/>"
                  "<property name=\"_nodes\" type=\"objectRef[]\">" +
                      cells + "</property>") +
        namedItem("eUIImage", "left") + namedItem("eUIImage", "right");
    return document(nodes, blendEffect("show", "$._nodes[0]"));
}
} // namespace

// Opens the notes book over a quiz of six questions and drives it with a pointer. gathered() comes
// before openBook(), and after show() the opening has to be played through before pages are
// turned, as a new book first turns its opening sheet.
class NotesBook : public Quizzes
{
protected:
    // The book's pictures as the demo disc's builder made them.
    static eRef<eBitmap> discPicture(const char* name)
    {
        const std::string path = binaryDir() + "/disc/media/ui/quiz/" + name + ".tga";
        std::ifstream in(path, std::ios::binary);
        // The extra brackets around the first iterator are needed: without them the line would
        // declare a function called bytes instead of reading the file.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An EXPECT, because an ASSERT can stand only in a function that returns void.
        EXPECT_FALSE(bytes.empty()) << path;
        return eRef<eBitmap>(tgaParse(name, reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size())));
    }
    std::string layoutText = bookLayout();
    std::string pageTexts[6] = {pageLayout(0), pageLayout(1), pageLayout(2),
                                pageLayout(3), pageLayout(4), pageLayout(5)};

    eUIBook* openBook()
    {
        // Set before open(), so the pictures are there when the book is loaded.
        pictures = {{"ui/quiz/material", discPicture("material")},
                    {"ui/quiz/shadow", discPicture("shadow")},
                    {"ui/quiz/notes_alpha_clean", discPicture("notes_alpha_clean")}};
        return open<eUIBook>("actor A {\n  gadget eUIBook book\n  prop book.rootAssetFilename = \"ui/book.exui\"\n}\n",
                             {{"ui/book.exui", layoutText.c_str()},
                              {"ui/page0.exui", pageTexts[0].c_str()},
                              {"ui/page1.exui", pageTexts[1].c_str()},
                              {"ui/page2.exui", pageTexts[2].c_str()},
                              {"ui/page3.exui", pageTexts[3].c_str()},
                              {"ui/page4.exui", pageTexts[4].c_str()},
                              {"ui/page5.exui", pageTexts[5].c_str()}});
    }
    // Frames with the pointer at p and the button as given: the screen's
    // update and the book's drawn-frame step.
    void frames(eUIBook* book, int n, const ePoint2& p = ePoint2(0.0f, 0.0f), bool down = false)
    {
        // Each pass runs both halves of a frame in the same order, the screen's update first. The
        // default pointer (0, 0) with the button up lies outside the spread, which starts at (100,
        // 100), so plain waiting grabs no corner.
        for (int i = 0; i < n; ++i)
        {
            step();
            book->stepFrame(p, down, 1.0f);
        }
    }
    // Quiz 1 with six questions (right answers a, b, c, d, a, b) and `notes`
    // of them gathered.
    void gathered(int notes, std::initializer_list<int> rights = {0, 1, 2, 3, 0, 1})
    {
        // Float 253 holds how many notes there are while quiz 0 is still active, so `notes` of the
        // six questions show in the book.
        eRef<TArray> answers = intArray(rights);
        theQuizManager.addQuiz(6, answers.get(), 200);
        setProgress(0, float(notes));
    }
    static std::string note(eUIBook* book, int cell, int i)
    {
        // Goes from the cell to its document, to the page's area and to the note container, which
        // is child 2 of the page. In the container the texts come in pairs: even places hold a
        // question and odd ones its right answer.
        eUIXrefNode* x = static_cast<eUIXrefNode*>(book->getCell(cell));
        eUIArrayArea* root = static_cast<eUIArrayArea*>(x->getAsset()->getNode(0));
        eUIArrayArea* texts = static_cast<eUIArrayArea*>(root->getCell(2));
        return narrow(static_cast<eUITextArea*>(texts->getCell(i))->getText());
    }
    // Opens the book and plays its opening through.
    void openAndSettle(eUIBook* book)
    {
        book->show();
        // Eighty frames cover the opening with notes in the book, so a corner can be grabbed or an
        // arrow pressed straight afterwards.
        frames(book, 80);
    }
};

// Two notes fit a page, so five give pages of 2, 2 and 1. The first spread shows pages 0 and 1 in
// cells 1 and 4; the arrow moves on by two, so page 2 stands on the left with an empty right page.
TEST_F(NotesBook, FiveNotesMakeThreePagesTurnedByTheArrow)
{
    gathered(5);
    eUIBook* book = openBook();
    ASSERT_NE(book, nullptr);
    book->show();
    EXPECT_EQ(events(), "notesShowing");
    ASSERT_EQ(book->getPages().count, 3);
    EXPECT_TRUE(book->isOpening());
    frames(book, 80);
    EXPECT_FALSE(book->isOpening());
    // The number counts the notes from 1 over the quiz's six questions, while the question's own
    // text counts from 0, so note 1 is "Q1.0".
    EXPECT_EQ(note(book, 1, 0), "(1/6) Q1.0");
    EXPECT_EQ(note(book, 1, 1), "a1.0");
    EXPECT_EQ(note(book, 1, 2), "(2/6) Q1.1");
    EXPECT_EQ(note(book, 1, 3), "b1.1");
    EXPECT_EQ(note(book, 4, 2), "(4/6) Q1.3");
    EXPECT_EQ(note(book, 4, 3), "d1.3");
    EXPECT_TRUE(book->canTurnRight());
    EXPECT_FALSE(book->canTurnLeft());

    outputOf([&] { book->processAction(eString("right")); });
    ASSERT_TRUE(book->isAnimating());
    frames(book, 5);
    // Pressed five frames into the turn. The checks below show a single turn: the current page is
    // 2.
    outputOf([&] { book->processAction(eString("right")); }); // ignored while the page turns
    frames(book, 20);
    EXPECT_EQ(book->getCurrentPage(), 2);
    EXPECT_EQ(note(book, 1, 0), "(5/6) Q1.4");
    EXPECT_EQ(note(book, 1, 2), "");
    EXPECT_EQ(note(book, 4, 0), "");
    EXPECT_FALSE(book->canTurnRight());
    EXPECT_TRUE(book->canTurnLeft());
}

TEST_F(NotesBook, NoNotesStillTurnTheOpeningSheetWithoutAHint)
{
    gathered(0);
    eUIBook* book = openBook();
    ASSERT_NE(book, nullptr);
    book->show();
    EXPECT_EQ(book->getPages().count, 0);
    frames(book, 40);
    EXPECT_FALSE(book->isOpening());
    EXPECT_FALSE(book->canTurnLeft());
    EXPECT_FALSE(book->canTurnRight());
    EXPECT_FALSE(book->isPeeking());
    EXPECT_FALSE(book->isAnimating());
    // The opening sheet has come to rest on the left: the curl point is exactly the left corner,
    // so nothing of a turning sheet is left in the middle.
    const ePoint3 c = book->getCurlPoint(), l = book->getLeftCorner();
    EXPECT_EQ(c.x, l.x);
    EXPECT_EQ(c.y, l.y);
}

TEST_F(NotesBook, ADragReleasedNearItsOwnSideSpringsBack)
{
    gathered(5);
    eUIBook* book = openBook();
    ASSERT_NE(book, nullptr);
    openAndSettle(book);
    const ePoint3 r = book->getRightCorner();
    // The spread is 400 wide with the spine 200 from the right corner. The grab is 10 inside the
    // corner; the first drag ends 120 in, still short of the spine, so the sheet springs back. The
    // second ends 350 in, past it, and turns.
    const ePoint2 grab(r.x - 10.0f, r.y + 10.0f), moved(r.x - 120.0f, r.y + 60.0f);
    frames(book, 1, grab, true);
    EXPECT_TRUE(book->isDragging());
    frames(book, 5, moved, true);
    EXPECT_EQ(book->getCurlPoint().x, moved.x);
    frames(book, 1, moved, false);
    EXPECT_TRUE(book->isAnimating());
    frames(book, 30, ePoint2(0.0f, 0.0f), false);
    EXPECT_EQ(book->getCurrentPage(), 0);
    // Dragged past the spine and let go, the page turns.
    frames(book, 1, grab, true);
    frames(book, 5, ePoint2(r.x - 350.0f, r.y + 20.0f), true);
    frames(book, 1, ePoint2(r.x - 350.0f, r.y + 20.0f), false);
    frames(book, 30, ePoint2(0.0f, 0.0f), false);
    EXPECT_EQ(book->getCurrentPage(), 2);
}

TEST_F(NotesBook, ShowWhileFadingWaitsAndAWrongRightAnswerShowsNothing)
{
    // The second question's right answer is 7, outside the four answers. Its question still shows,
    // but the line for its answer, place 3 on the page, has to stay empty.
    gathered(2, {0, 7, 2, 3, 0, 1});
    eUIBook* book = openBook();
    ASSERT_NE(book, nullptr);
    openAndSettle(book);
    EXPECT_EQ(note(book, 1, 3), "") << "right answer 7 is no answer";
    events();
    book->hide();
    // The fade-out is still running, so only "notesHiding" has been sent at this point.
    // "notesShowing" follows within the next ten frames, once the book has gone.
    book->show(); // still fading out: deferred
    EXPECT_EQ(events(), "notesHiding");
    frames(book, 10);
    EXPECT_EQ(events(), "notesShowing");
    EXPECT_EQ(book->getPages().count, 1);
}

TEST_F(NotesBook, AtRestOnlyTheSpreadIsDrawnAndTheOpeningHidesTheLeftPageBeneath)
{
    gathered(5);
    eUIBook* book = openBook();
    ASSERT_NE(book, nullptr);
    eUIArrayArea* pagesArea = static_cast<eUIArrayArea*>(layoutNode(book, eString("pages")));
    ASSERT_NE(pagesArea, nullptr);
    eArray<eRef<eUINode>> none;
    const ePoint4 clip(0.0f, 0.0f, 640.0f, 480.0f);
    book->show();
    frames(book, 4);
    ASSERT_TRUE(book->isOpening());
    // A null draw context is passed: the test wants the list of cells the book chose, which is
    // filled in without one.
    book->drawChildren(nullptr, none, clip, 1.0f);
    EXPECT_EQ(book->getDrawnCells().find(0), -1) << "no left page beneath during the opening";
    frames(book, 80);
    book->drawChildren(nullptr, none, clip, 1.0f);
    const eArray<int>& drawn = book->getDrawnCells();
    // Just the resting pair, left page before right. The cells used while a sheet turns must not
    // be drawn when nothing moves.
    ASSERT_EQ(drawn.count, 2);
    EXPECT_EQ(drawn[0], 1);
    EXPECT_EQ(drawn[1], 4);
}

// The page curl's geometry on a spread from (100, 50), pages 150 x 200.
namespace
{
// The spread is 300 wide, two pages of 150, so the spine stands at x = 250.
const ePoint3 kLeft(100.0f, 50.0f, 0.0f), kRight(400.0f, 50.0f, 0.0f);

// Takes a point in the flap's own frame to the screen: the origin is the dragged corner P, and
// flapX and flapY are its two axes as they lie there.
ePoint3 inFlap(const eUIBook::Curl& k, float x, float y)
{
    return k.P + k.flapX * x + k.flapY * y;
}

// Compares x and y and leaves z out, with a tolerance for rounding.
void expectNear(const ePoint3& a, const ePoint3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

// Whether v lies on C's side of the fold, where the mask hides the sheet.
float maskSide(const eUIBook::Curl& k, const ePoint3& v)
{
    // % is the dot product. d points from the fold towards C, so a positive value is the hidden
    // side, a negative one the side that stays, and 0 lies on the fold itself.
    return (v - k.M) % k.d;
}
} // namespace

TEST(BookCurl, ACornerAtRestHidesNothingAndCastsAFullShadow)
{
    for (int direction : {0, 1})
    {
        SCOPED_TRACE(direction);
        const ePoint3 C = direction == 1 ? kRight : kLeft;
        const eUIBook::Curl k = eUIBook::computeCurl(C, kLeft, 150.0f, 200.0f, direction, 4.0f / 3.0f);
        // The dragged corner is still at C, so the direction of the drag has no length. It has to
        // come out as zero and not as the result of a division by zero.
        EXPECT_EQ(k.d.norm(), 0.0f);
        for (const ePoint3& v : k.mask)
            expectNear(v, k.M, "the mask covers nothing");
        EXPECT_EQ(k.castAlpha, 1.0f);
        EXPECT_FALSE(k.frontShadow);
        EXPECT_FALSE(k.flap);
    }
}

TEST(BookCurl, AFullyTurnedSheetCoversTheOtherPageWithItsBack)
{
    // direction, the free corner's page corners, the flap page's far corner
    // in the frame, where it lands.
    struct Case
    {
        int direction;
        ePoint3 P, frontCorners[2], otherCorner;
        // The sign follows the side the sheet lands on: turned to the left, its back runs 150 to
        // the right of P as far as the spine; turned to the right, it runs 150 to the left.
        float flapFarX;
        ePoint3 flapFarLands;
    };
    const Case cases[] = {
        {1, kLeft, {ePoint3(400, 50, 0), ePoint3(400, 250, 0)}, ePoint3(100, 250, 0), 150.0f, ePoint3(250, 250, 0)},
        {0, kRight, {ePoint3(100, 50, 0), ePoint3(100, 250, 0)}, ePoint3(400, 250, 0), -150.0f, ePoint3(250, 250, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        const eUIBook::Curl k = eUIBook::computeCurl(c.P, kLeft, 150.0f, 200.0f, c.direction, 16.0f / 9.0f);
        // The fold passes halfway between the corner's start and its present place: (400 + 100) /
        // 2 = 250. The cast shadow is gone at the same moment, as the corner has travelled the
        // full 300.
        expectNear(k.M, ePoint3(250, 50, 0), "the fold lies on the spine");
        EXPECT_EQ(k.castAlpha, 0.0f);
        EXPECT_FALSE(k.frontShadow);
        for (const ePoint3& v : c.frontCorners)
            EXPECT_GT(maskSide(k, v), 0.0f) << "the front page is hidden";
        EXPECT_LT(maskSide(k, c.otherCorner), 0.0f) << "the page that stays shows";
        // The mask reaches the spread's far edge: 2000 units out, 1000 along.
        EXPECT_NEAR(std::fabs(k.mask[2].x - 250.0f), 2000.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(k.mask[0].y - k.mask[1].y), 2000.0f, 1e-3f);
        ASSERT_TRUE(k.flap);
        expectNear(inFlap(k, 0, 0), c.P, "the back page's outer top corner");
        expectNear(inFlap(k, c.flapFarX, 200), c.flapFarLands, "its inner bottom corner on the spine");
    }
}

TEST(BookCurl, MidTurnTheFlapIsTheSheetMirroredInTheFold)
{
    for (int direction : {0, 1})
    {
        SCOPED_TRACE(direction);
        const ePoint3 P = direction == 1 ? ePoint3(300, 120, 0) : ePoint3(200, 120, 0);
        const eUIBook::Curl k = eUIBook::computeCurl(P, kLeft, 150.0f, 200.0f, direction, 16.0f / 10.0f);
        const ePoint3 C = direction == 1 ? kRight : kLeft;
        const float travel = (P - C).length();
        // For direction 1 the corner moved by (-100, 70), about 122.07 units, so the shadow is 1 -
        // 122.07 / 300, about 0.593.
        EXPECT_NEAR(k.castAlpha, 1.0f - travel / 300.0f, 1e-5f);
        EXPECT_TRUE(k.frontShadow);
        ASSERT_TRUE(k.flap);
        // The fold meets the top edge where (X - M) . d = 0 on y = 50.
        const float foldTopX = k.M.x + (k.M.y - 50.0f) * k.d.y / k.d.x;
        const ePoint3 foldTop(foldTopX, 50.0f, 0.0f);
        // For direction 1, M is (350, 85) and the fold meets the top edge at x = 350 - 35 * 0.7 =
        // 325.5. The piece of the edge from there to C is 74.5 long, and it must have the same
        // length on the flap, measured from P.
        const float along = std::fabs(foldTopX - C.x);
        expectNear(inFlap(k, direction == 1 ? along : -along, 0), foldTop, "the top edge runs to the fold");
        // The free corner's bottom lands on its mirror image in the fold.
        const ePoint3 bottom(C.x, 250.0f, 0.0f);
        // Reflects the point in the fold by going back twice its distance along d, which needs d
        // to have length 1. For direction 1, (400, 250) lands near (487.9, 188.5), which is 200
        // from P, the page's height.
        const ePoint3 mirrored = bottom - k.d * (2.0f * ((bottom - k.M) % k.d));
        expectNear(inFlap(k, 0, 200), mirrored, "the bottom corner mirrored");
        EXPECT_GT(maskSide(k, C), 0.0f);
        EXPECT_LT(maskSide(k, P), 0.0f) << "the flap lies on the near side of the fold";
    }
}

namespace
{
// Draws the book's pages as the array area would, in the overlay's frame.
class PagesNode : public eNode
{
public:
    // A plain pointer: the node does not keep the book alive, so the overlay that holds it has to
    // go before the book does.
    eUIBook* book;
    // D1 has to be among the flags, since the test draws with a pass mask of D1.
    explicit PagesNode(eUIBook* b) : book(b) { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext* dc) override
    {
        eArray<eRef<eUINode>> none;
        book->drawChildren(dc, none, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    }
};
} // namespace

// The curl drawn by the graphics layer: each page a plain colour, the
// right-hand sheet dragged to mid-spread. The mask must hide the lifted part
// of the front page, the flap show the sheet's back between the fold and
// the corner, the pages beneath show through where the sheet has gone.
TEST_F(NotesBook, TheCurlDrawnMidTurn)
{
    // Kept because the test makes a draw context of its own, and the one current before has to be
    // put back at the end.
    eDrawContext* previous = eDrawContext::_Current;
    gfxInit();
    drawInit();
    gathered(6);
    eUIBook* book = openBook();
    ASSERT_NE(book, nullptr);
    openAndSettle(book);
    const eColor4ub colours[6] = {{200, 60, 60, 255},  {240, 230, 200, 255}, {60, 60, 200, 255},
                                  {60, 170, 60, 255}, {230, 210, 140, 255}, {200, 120, 40, 255}};
    for (int k = 0; k < 6; ++k)
    {
        // A small picture of one colour is enough: the paper is told to fill its 200 by 250 space,
        // so the colour covers the page and shows which cell each part of the frame came from.
        eRef<eBitmap> b = new eBitmap(8, 8, eBitmap::RGBA8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                b->setPixel(x, y, colours[k]);
        eUIXrefNode* x = static_cast<eUIXrefNode*>(book->getCell(k));
        eUIArrayArea* root = static_cast<eUIArrayArea*>(x->getAsset()->getNode(0));
        eUIImage* paper = static_cast<eUIImage*>(root->getCell(0));
        eRef<eMaterial> m = createMaterial(b.get(), eMaterial::TM_BLEND, eTexture::CLAMP, false);
        paper->setImage(m.get());
        paper->setMaxSpace(ePoint2(200.0f, 250.0f));
        paper->setFitToMaxSpace(true);
        paper->setColor(ePoint3(1.0f, 1.0f, 1.0f));
    }
    // Grab the right corner and drag it in and down, then on to the far
    // corner, where the sheet's back covers the left page.
    const ePoint3 corner = book->getRightCorner(), far = book->getLeftCorner();
    // Over the corner with the button up first and then down, so that the book sees a press begin
    // there. That is what starts a drag.
    book->stepFrame(ePoint2(corner.x - 5.0f, corner.y + 5.0f), false, 1.0f);
    book->stepFrame(ePoint2(corner.x - 5.0f, corner.y + 5.0f), true, 1.0f);
    ASSERT_TRUE(book->isDragging());
    const int W = 600, H = 450;
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eOrtho2D> overlay = new eOrtho2D();
    overlay->attachChild(new PagesNode(book), -1);
    dc->passMask = eNode::D1;
    const struct
    {
        ePoint2 to;
        const char* name;
    } shots[] = {{ePoint2(corner.x - 150.0f, corner.y + 90.0f), "book_curl_frame"},
                 {ePoint2(far.x, far.y), "book_turned_frame"}};
    for (const auto& shot : shots)
    {
        // The drawn frame steps the book with the pad's pointer held down.
        ScreenWorld::point(shot.to.x, shot.to.y);
        ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
        // Puts the curl at its new place before the frame is drawn.
        book->stepFrame(shot.to, true, 1.0f);
        setOrthoFrame(W, H);
        clearFrame(W, H, gfxColor{255, 255, 255, 255});
        dc->beginFrame(nullptr);
        overlay->innerDraw(dc);
        dc->endFrame();
        // Still dragging after the draw, so the step taken while drawing saw the button held down
        // and did not let go of the sheet.
        EXPECT_TRUE(book->isDragging());
        // An empty text means the frame matches the stored picture. The frame as drawn has its
        // path in the build directory.
        EXPECT_EQ(compareRgb(grabRgb(W, H), W, H, sourceDir() + "/tests/game/screens/data/" + shot.name + ".png",
                             binaryDir() + "/screens_actual/" + shot.name + ".png"),
                  "");
    }
    // The button is released, and the overlay goes before the context and well before the book its
    // node points to. The earlier context and the display mode are put back for the tests that
    // follow.
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
    overlay = nullptr;
    dc = nullptr;
    eDrawContext::_Current = previous;
    DEMOSetRenderMode(nullptr);
}
