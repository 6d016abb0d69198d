// The quizzes: the registry and the player's progress in persistent floats
// 252 and 253, the information panel that pops up when a watched float
// changes, and the browser's locked and unlocked cells.
#include "FrontEndWorld.h"

#include "core/lang.h"
#include "game/screens/QuizManager.h"
#include "game/screens/UIQuizBrowser.h"
#include "game/screens/UIQuizInfo.h"
#include "game/shell/LevelList.h"
#include "script/vm/ScriptArray.h"
#include "ui/UIArrayArea.h"
#include "ui/UIAsset.h"
#include "ui/UITextArea.h"
#include "ui/UIXrefNode.h"

#include <string>
#include <vector>

namespace
{
eRef<TArray> intArray(std::initializer_list<int> values)
{
    eRef<TArray> a = new TArray(int(values.size()), 1);
    int i = 0;
    for (int v : values)
        setInt(a->data[i++], v);
    return a;
}

std::string narrow(const eStringW& w)
{
    std::string s;
    for (int i = 0; i < w.length(); ++i)
        s += char(w.c_str()[i]);
    return s;
}

class Quizzes : public FrontEnd
{
protected:
    eArray<eLangEntry> savedEntries = theLang.entries;
    float savedFloats[4] = {theGame.getPersistentFloat(252), theGame.getPersistentFloat(253),
                            theGame.getPersistentFloat(200), theGame.getPersistentFloat(201)};

    void SetUp() override
    {
        eArray<eLangEntry> add;
        for (int n = 1; n <= 3; ++n)
        {
            const std::string quiz = "quiz" + std::to_string(n);
            add.add(eLangEntry{eString((quiz + "$title").c_str()), eStringW(("Quiz " + std::to_string(n)).c_str()),
                               0, false});
            for (int i = 0; i < 3; ++i)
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
        outputOf([&] {
            theLang.parseTable("quiz.txt", bytes.table(), unsigned(bytes.count));
            theLang.sort();
        });
        setProgress(0, 0);
        theQuizManager.restart();
    }
    void TearDown() override
    {
        world.reset();
        theLang.entries = savedEntries;
        const int indexes[4] = {252, 253, 200, 201};
        for (int i = 0; i < 4; ++i)
            theGame.setPersistentFloat(indexes[i], savedFloats[i]);
        theQuizManager.restart();
        FrontEnd::TearDown();
    }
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
            eRef<TArray> answers = intArray({2, 0, 3});
            theQuizManager.addQuiz(2, answers.get(), 200 + k);
        }
    }
};
} // namespace

// --- The registry -------------------------------------------------------------------------------

TEST_F(Quizzes, AddQuizFillsTheNextSlotFromTheLanguageTable)
{
    EXPECT_EQ(theQuizManager.getNumSlots(), 1);
    EXPECT_EQ(theQuizManager.getNumQuizzes(), 0);
    addThree();
    ASSERT_EQ(theQuizManager.getNumSlots(), 3);
    EXPECT_EQ(theQuizManager.getNumQuizzes(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(narrow(theQuizManager.getQuiz(k)->title), "Quiz " + std::to_string(k + 1));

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
    theQuizManager.getActiveQuiz();
    theQuizManager.resetQuizzes();
    EXPECT_EQ(theQuizManager.getNumSlots(), 1);
    EXPECT_EQ(theQuizManager.getLastFinishedQuiz(), 0);
    eRef<TArray> one = intArray({1});
    theQuizManager.addQuiz(1, one.get(), 200);
    EXPECT_EQ(narrow(theQuizManager.getQuiz(0)->title), "Quiz 1");
    EXPECT_EQ(theQuizManager.getQuiz(0)->questions.count, 1);
}

TEST_F(Quizzes, AResultFloatOutsideThePoolIsRefusedAndNoArrayAddsNothing)
{
    eRef<TArray> answers = intArray({0, 1});
    for (int index : {-1, 256, 300})
    {
        const std::string out = outputOf([&] { theQuizManager.addQuiz(1, answers.get(), index); });
        EXPECT_NE(out.find("ID <" + std::to_string(index) + "> out of range"), std::string::npos) << out;
    }
    theQuizManager.addQuiz(1, nullptr, 200);
    EXPECT_EQ(theQuizManager.getNumQuizzes(), 0);
    EXPECT_EQ(theQuizManager.getQuiz(0)->questions.count, 0);
}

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
        setProgress(active, 1);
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
    eQuizManager fresh;
    EXPECT_EQ(fresh.getLastFinishedQuiz(), -1);
    fresh.restart();
    EXPECT_EQ(fresh.getLastFinishedQuiz(), 1);
    eQuizManager begun;
    begun.begin(nullptr, nullptr);
    EXPECT_EQ(begun.getLastFinishedQuiz(), 1);
    EXPECT_EQ(begun.getNumSlots(), 1);
    begun.end(nullptr, nullptr);
    // Stored progress is read whole, toward zero.
    setProgress(1.9f, 0);
    EXPECT_EQ(fresh.getActiveQuiz(), 1);
}

// --- The information panel --------------------------------------------------------------------

namespace
{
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

TEST_F(Quizzes, TheInformationPanelPopsUpOnAChangeAndHidesAHundredFramesLater)
{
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
    EXPECT_EQ(narrow(panel->getDesc()->getText()), "Answers found: 3/30");
    EXPECT_EQ(panel->getShownTime(), 0.0f);
    // A second change within the 100 frames starts them again.
    step(60);
    theGame.setPersistentFloat(253, 4.0f);
    step();
    EXPECT_EQ(narrow(panel->getDesc()->getText()), "Answers found: 4/30");
    eUITextArea* desc = panel->getDesc();
    step(100);
    EXPECT_EQ(panel->getShownTime(), 100.0f);
    EXPECT_EQ(desc->getBlendMod(), 1.0f) << "still shown at 100 frames";
    step(6);
    EXPECT_EQ(desc->getBlendMod(), 0.0f) << "hidden past 100 frames";
}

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

class QuizBrowser : public Quizzes
{
protected:
    eUIQuizBrowser* openBrowser()
    {
        const std::string cell = cellLayout(), layout = browserLayout();
        return open<eUIQuizBrowser>("actor A {\n  gadget eUIQuizBrowser quizzes\n"
                                    "  prop quizzes.rootAssetFilename = \"ui/quizzes.exui\"\n}\n",
                                    {{"ui/quizzes.exui", layout.c_str()},
                                     {"ui/quizcell0.exui", cell.c_str()},
                                     {"ui/quizcell1.exui", cell.c_str()},
                                     {"ui/quizcell2.exui", cell.c_str()},
                                     {"ui/quizcell3.exui", cell.c_str()}});
    }
    static eUIArrayArea* cellArea(eUIQuizBrowser* b, int i)
    {
        eUIAsset* doc = static_cast<eUIXrefNode*>(b->getCell(i))->getAsset();
        return doc ? static_cast<eUIArrayArea*>(doc->getNode(0)) : nullptr;
    }
    static std::string cellText(eUIQuizBrowser* b, int i, int child)
    {
        return narrow(static_cast<eUITextArea*>(cellArea(b, i)->getCell(child))->getText());
    }
};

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

TEST_F(QuizBrowser, AFinishedQuizShowsItsPointsAndIsPlayed)
{
    setProgress(1, 0);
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
