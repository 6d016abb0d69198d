/*
 * Builds quizzes from a script's answer arrays and language-table texts, and counts the player's
 * progress through them. addQuiz fills slots in call order, and that order gives a quiz its
 * number. informationReceived raises the stored count and moves on to the next quiz when the count
 * matches the active quiz's questions, so the quizzes have to be added before it is called.
 * Progress is kept in theGame's persistent floats, with activeQuiz and infoInActiveQuiz as cached
 * copies.
 */
#include "game/screens/QuizManager.h"

#include "engine/app/Registration.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/shell/LevelList.h"
#include "engine/script/vm/ScriptArray.h"

E_TYPE_IMPL(eQuizManager, Gadget, 0x89359dc, TYPE_CLASS, eQuizManager::handler, nullptr, 0)

// The game's one quiz registry; lives from start-up to exit.
eQuizManager theQuizManager;

void installQuizManager()
{
    thePackageHooks.quizManager = &theQuizManager;
}

namespace
{
// A stored progress number: whole, read back with truncation toward zero,
// with room left for the counting done on it.
int storedWhole(int index)
{
    return eStoredFloatToInt(theGame.getPersistentFloat(index), -2000000000, 2000000000);
}

eStringW quizText(int n, int i, const char* piece)
{
    // A negative i picks the key without a question number. Quiz numbers start at 1 and question
    // numbers at 0, so (2, 0, "a") looks up "quiz2.0$a".
    eString key;
    if (i < 0)
        key.printf("quiz%d$%s", n, piece);
    else
        key.printf("quiz%d.%d$%s", n, i, piece);
    return theLang.convert(key);
}
} // namespace

eQuizManager::eQuizManager()
{
    setName("theQuizManager");
    // The progress is read when the manager begins or restarts: the save
    // that holds it is not loaded while the program starts.
}

eQuizManager::~eQuizManager() = default;

int eQuizManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eQuizManager::addQuiz>(e, "addQuiz", t);
        enumMethod<&eQuizManager::informationReceived>(e, "informationReceived", t);
        enumMethod<&eQuizManager::getInfoInActiveQuiz>(e, "getInfoInActiveQuiz", t);
        enumMethod<&eQuizManager::getActiveQuiz>(e, "getActiveQuiz", t);
        enumMethod<&eQuizManager::hasMoreQuizzes>(e, "hasMoreQuizzes", t);
        enumMethod<&eQuizManager::getLastFinishedQuiz>(e, "getLastFinishedQuiz", t);
        enumMethod<&eQuizManager::resetQuizzes>(e, "resetQuizzes", t);
        enumMethod<&eQuizManager::unlockAll>(e, "unlockAll", t);
    }
    return Gadget::handler(self, msg);
}

void eQuizManager::readProgress()
{
    activeQuiz = storedWhole(PF_ACTIVE_QUIZ);
    infoInActiveQuiz = storedWhole(PF_INFO_IN_ACTIVE_QUIZ);
}

void eQuizManager::clearQuizzes()
{
    quizzes.empty();
    // One blank slot is put back, so getQuiz(0) is not null even before the first quiz is added;
    // with numQuizzes at 0, addQuiz fills that slot instead of adding one.
    quizzes.add(Quiz());
}

void eQuizManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    clearQuizzes();
    readProgress();
}

void eQuizManager::restart()
{
    readProgress();
    clearQuizzes();
    numQuizzes = 0;
}

void eQuizManager::resetQuizzes()
{
    // Only the quizzes are dropped here; unlike restart, this does not reread the progress.
    clearQuizzes();
    numQuizzes = 0;
}

eQuizManager::Quiz* eQuizManager::getQuiz(int index)
{
    // The pointer leads into the array itself, so it must not be kept across clearQuizzes.
    return index >= 0 && index < quizzes.count ? &quizzes[index] : nullptr;
}

void eQuizManager::addQuiz(int numQuestionsToAsk, eRefCounter* answers, int resultFloatIndex)
{
    // Only an array of plain cells holds answers (not one of references or
    // strings).
    if (!answers || !answers->instanceOf(&TArray::_TypeInfo) || answers->instanceOf(&TRefArray::_TypeInfo) ||
        answers->instanceOf(&TStrArray::_TypeInfo))
        return;
    TArray* rightAnswers = static_cast<TArray*>(answers);
    if (resultFloatIndex < 0 || resultFloatIndex >= NUM_PERSISTENT_FLOATS)
    {
        cerror("ID <%i> out of range. Valid range is [0..%i>", resultFloatIndex, int(NUM_PERSISTENT_FLOATS));
        return;
    }
    // The checks above return before this point, so a refused quiz uses up no number and the next
    // accepted one gets it.
    const int k = numQuizzes;
    const int n = k + 1;
    if (k >= quizzes.count)
        quizzes.add(Quiz());
    Quiz& quiz = quizzes[k];
    quiz.questions.empty();
    quiz.title = quizText(n, -1, "title");
    quiz.resultFloatIndex = resultFloatIndex;
    // The script's integer array: 32-bit cells, one right answer each.
    const Cell* cells = rightAnswers->data;
    // width is the distance in cells between elements: at width 2, element 3 is read from
    // cells[6].
    const int width = rightAnswers->width > 0 ? rightAnswers->width : 1;
    for (int i = 0; cells && i < rightAnswers->count; ++i)
    {
        Question q;
        q.rightAnswer = cells[i * width].i;
        q.text = quizText(n, i, "?");
        q.info = quizText(n, i, "info");
        static const char* const kLetters[NUM_ANSWERS] = {"a", "b", "c", "d"};
        for (const char* letter : kLetters)
            q.answers.add(quizText(n, i, letter));
        quiz.questions.add(q);
    }
    quiz.numQuestionsToAsk = numQuestionsToAsk;
    numQuizzes = k + 1;
}

void eQuizManager::informationReceived()
{
    // Once the last quiz is finished, activeQuiz equals the slot count and further pieces are
    // ignored.
    if (activeQuiz < 0 || activeQuiz >= quizzes.count)
        return;
    theGame.setPersistentFloat(PF_INFO_IN_ACTIVE_QUIZ, float(infoInActiveQuiz + 1));
    infoInActiveQuiz = storedWhole(PF_INFO_IN_ACTIVE_QUIZ);
    // With three questions, the third piece makes the count 3: the active index goes up by one and
    // the count returns to 0. Both values are stored first and then read back, so the cached
    // copies match what is stored.
    if (infoInActiveQuiz == quizzes[activeQuiz].questions.count)
    {
        theGame.setPersistentFloat(PF_ACTIVE_QUIZ, float(activeQuiz + 1));
        activeQuiz = storedWhole(PF_ACTIVE_QUIZ);
        theGame.setPersistentFloat(PF_INFO_IN_ACTIVE_QUIZ, 0.0f);
        infoInActiveQuiz = storedWhole(PF_INFO_IN_ACTIVE_QUIZ);
    }
}

int eQuizManager::getInfoInActiveQuiz()
{
    infoInActiveQuiz = storedWhole(PF_INFO_IN_ACTIVE_QUIZ);
    return infoInActiveQuiz;
}

int eQuizManager::getActiveQuiz()
{
    // The reread also refreshes the cached copy that hasMoreQuizzes and getLastFinishedQuiz rely
    // on, as they do not read the stored value themselves.
    activeQuiz = storedWhole(PF_ACTIVE_QUIZ);
    return activeQuiz;
}
