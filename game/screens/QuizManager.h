// eQuizManager: the registry of the game's quizzes and the keeper of the
// player's progress through them. A quiz is a title and a set of
// multiple-choice questions, each with four answers, the index of the
// right one and the piece of information that answers it; its texts come
// from the language table under keys built from the quiz's and the
// question's number ("quiz1$title", "quiz1.0$?", "quiz1.0$info",
// "quiz1.0$a".."$d"), its right answers from the script that adds it.
//
// The player first gathers the active quiz's information in the world
// (informationReceived); once every question's piece is in, the quiz is
// finished, unlocked for play, and the next one becomes active. The two
// progress numbers live in the level list's persistent floats 252 (the
// active quiz, which is the number of finished quizzes) and 253 (pieces
// gathered for it), so they travel with the save; the manager keeps cached
// copies and reads them in begin and restart, never while the program
// starts, when no save is loaded yet.
//
// The texts live only in memory: scripts add the quizzes again, quiz 1
// first, after every begin, restart or resetQuizzes. A quiz's stored
// points live in the persistent float its resultFloatIndex names; an index
// outside the pool (0..255) is refused where it enters.
//
// theQuizManager is the one the game uses: a global gadget entered among
// the named gadgets by the screens' registration.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/String.h"

class eRefCounter;

class eQuizManager : public Gadget
{
    E_TYPE(eQuizManager)
    E_HANDLER(eQuizManager)
public:
    enum
    {
        PF_ACTIVE_QUIZ = 252,
        PF_INFO_IN_ACTIVE_QUIZ = 253,
        NUM_PERSISTENT_FLOATS = 256,
        NUM_ANSWERS = 4
    };

    struct Question
    {
        eStringW text;
        eStringW info;
        eArray<eStringW> answers; // a, b, c, d
        int rightAnswer = 0;      // 0 = a .. 3 = d
    };
    struct Quiz
    {
        eStringW title;
        eArray<Question> questions;
        int numQuestionsToAsk = 0;
        int resultFloatIndex = 0;
    };

    eQuizManager();
    ~eQuizManager() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;

    // --- Script interface ---------------------------------------------------------
    // rightAnswers is a script's int[]: scripts pass an array of plain cells
    // as an object reference, so the native side takes any object and uses
    // it only when it is such an array.
    void addQuiz(int numQuestionsToAsk, eRefCounter* rightAnswers, int resultFloatIndex);
    void informationReceived();
    int getInfoInActiveQuiz();
    int getActiveQuiz();
    bool hasMoreQuizzes() const { return activeQuiz < 1; }
    int getLastFinishedQuiz() const { return activeQuiz > 0 ? activeQuiz - 1 : -1; }
    void resetQuizzes();
    void unlockAll() {}

    // --- Native -----------------------------------------------------------------------
    // The quiz in slot index; null outside the slots.
    Quiz* getQuiz(int index);
    int getNumSlots() const { return quizzes.count; }
    // How many slots addQuiz has filled since the last reset.
    int getNumQuizzes() const { return numQuizzes; }

private:
    void readProgress();
    void clearQuizzes();

    eArray<Quiz> quizzes;
    int activeQuiz = 0;
    int infoInActiveQuiz = 0;
    int numQuizzes = 0;
};

extern eQuizManager theQuizManager;

// Enters theQuizManager among the named global gadgets.
void installQuizManager();
