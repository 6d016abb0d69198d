// eUIQuiz: the screen on which the player plays one quiz of theQuizManager.
// After a ready prompt ("yes" plays, "no" gives up) it asks questions drawn
// at random without repetition from the engine's shared generator, each
// against a 45-second clock; a right answer in time earns 10 points. A
// question is shown (phase 1), answered, skipped, abandoned for the notes or
// timed out while the clock runs (phase 2 -> 3, the OK button shown), and
// "ok" takes it away (phase 4) before the next one (phase 0). At the end the
// points go to the quiz's result float, whatever it held, and getResult
// answers them; "no" answers "gaveUp" and leaves the float alone.
//
// The screen also draws two areas of its layout itself: "icoQuiz", the icon
// above the quiz giver's head that says a quiz is waiting (it shrinks with
// the camera's distance and is gone beyond 4000 units), and "zegar", the
// clock, whose progress image fills as a pie from 12 o'clock clockwise.
//
// A play asks at most as many questions as the quiz holds and at most ten
// (the layout's progress marks), so it always ends. Showing the last
// finished quiz when there is none, or playing a quiz index outside the
// filled quizzes, answers "gaveUp" at once and shows nothing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "game/screens/QuizManager.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class eObject;
class eUIAsset;
class eUIImage;
class eUINode;
class eUITextArea;

class eUIQuiz : public eUIRoot, public eUIArrayArea::ICustomDrawChildren
{
    E_TYPE(eUIQuiz)
    E_HANDLER(eUIQuiz)
public:
    enum
    {
        POINTS_PER_ANSWER = 10,
        MAX_MARKS = 10
    };
    static constexpr float TIME_PER_Q = 45.0f;   // seconds
    static constexpr float FPS_MODIFIER = 30.0f; // clock frames a second
    static constexpr float ICON_RANGE = 4000.0f; // the icon is gone beyond this distance

    eUIQuiz();
    ~eUIQuiz() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    // --- Script interface -----------------------------------------------------------
    bool isWorking() const { return working; }
    void show(bool visible);
    eString getResult() const { return result; }
    void playQuiz(int index);
    void setActionTarget(eObject* target) { actionTarget = target; }

    // The waiting icon's scale at a distance from the camera.
    static float iconScale(float distance);

    int getPhase() const { return phase; }
    int getNumAsked() const { return numAsked; }
    int getEarnedPoints() const { return earnedPoints; }
    int getCurrentQuestion() const { return currentQuestion; }
    float getQuestionClock() const { return questionClock; }
    bool isIconShown() const { return iconShown; }
    const eQuizManager::Quiz& getPlayedQuiz() const { return playedQuiz; }
    eUITextArea* getAnswerText(int i) const;
    eUIAsset* getAnswerDocument(int i) const;

    bool showIco = false;
    int quizNo = -1;

private:
    bool start(int index, bool resetMarks, bool visible);
    int questionsToAsk() const;
    void showQuestion(int q);
    void answer(int j);
    void playMark(bool right);
    void drawIcon(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend);
    void drawClock(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend);

    eString result;
    bool working = false;
    bool waitingForReady = false;
    int phase = 0;
    int clockRunning = 0;
    int numAsked = 0;
    int earnedPoints = 0;
    float questionClock = 0.0f;
    int currentQuestion = -1;
    eQuizManager::Quiz playedQuiz;
    eArray<bool> asked;
    bool iconShown = false;

    eRef<eUITextArea> qtext, qTitle, points, maxPoints, grade;
    eRef<eUINode> answers[4];
    eRef<eUINode> icoQuiz, zegar, zegarProgress, zegarIndicator;
    eObject* actionTarget = nullptr; // not owned; null: the hero
};

extern unsigned int eUIQuiz_ClassID;
