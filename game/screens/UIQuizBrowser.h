// eUIQuizBrowser: the list of the quizzes, one cell of the layout's array
// area "titles" per quiz of theQuizManager, in order. A cell shows a
// document of its own (a cross-reference node): its effect "lock" plays
// forwards on a quiz the player has not finished gathering, backwards on a
// finished one, whose texts 3 and 4 show its stored points and the most it
// can earn ("/" and ten a question asked). Choosing an unlocked quiz
// ("quiz" and its number) remembers it (getQuizId) and tells the owning
// actor "playQuiz"; "notes" asks the hero to open the notes book.
//
// Only cells of quizzes the scripts filled are refreshed, whatever the
// stored progress says, so a damaged save cannot make the browser read a
// quiz that is not there.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eUINode;

class eUIQuizBrowser : public eUIRoot
{
    E_TYPE(eUIQuizBrowser)
    E_HANDLER(eUIQuizBrowser)
public:
    eUIQuizBrowser();
    ~eUIQuizBrowser() override;

    void begin(Actor* actor, State* state) override;
    void processAction(const eString& name) override;

    // --- Script interface -----------------------------------------------------------
    void show(bool visible);
    int getQuizId() const { return quizId; }

    int getNumCells() const { return cells.count; }
    eUINode* getCell(int i) const { return cells[i].get(); }

    eArray<eRef<eUINode>> cells;
    int quizId = 0;
};

extern unsigned int eUIQuizBrowser_ClassID;
