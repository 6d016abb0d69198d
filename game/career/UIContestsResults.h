// eUIContestsResults: the career's results table. It lists, nine rows to a
// page, every championship contest with a recorded result - event by event
// (1 to 7), dressage, jumping and cross-country in turn - with the event's
// name, the discipline, the medal won and the result (a dressage test's
// points; a timed round's time and faults, whose sum the manager keeps as
// its total, is no number of points), and pages
// through them with its up and down arrows ("back", "next"; pad up and
// down). Paging fades the rows out ("hideTable"), refills them and fades
// them in again ("showTable"); "ok" plays "show" backwards, after which the
// owning actor hears "closed". A press while "show" unfolds the table
// finishes the unfolding and acts on the unfolded table, so an early click
// on OK is not lost.
//
// Whether a contest has a result is the results manager's one rule
// (isResultSet). The pages cover the listed results only, so no page of
// empty rows follows the last one, and the hub's eighth event, which is no
// part of the results manager's championship, is never listed.
//
// The screen builds its whole node tree and its effects in code and offers
// its arrows and OK button through the screen base's observation, so the
// pointer and the pad both reach them.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"
#include "game/career/ResultsManager.h"

class eMaterial;
class eUIArrayArea;
class eUIImage;
class eUITextArea;

class eUIContestsResults : public eUIRoot
{
    E_TYPE(eUIContestsResults)
    E_HANDLER(eUIContestsResults)
public:
    enum
    {
        NUM_ROWS = 9,
        NUM_EVENTS = 7 // of the championship
    };

    eUIContestsResults();
    ~eUIContestsResults() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void processAction(const eString& name) override;

    // Counts the listed results, sets the page count and fills the page.
    void readResults();

    int getPage() const { return page; }
    int getPageCount() const { return pageCount; }
    int getResultCount() const { return resultCount; }
    eUITextArea* getEventText(int row) const { return eventTexts[row].get(); }
    eUITextArea* getDisciplineText(int row) const { return disciplineTexts[row].get(); }
    eUITextArea* getResultText(int row) const { return resultTexts[row].get(); }
    eUIImage* getMedalImage(int row) const { return medalImages[row].get(); }
    eMaterial* getMedalMaterial(int medal) const { return medalMaterials[medal].get(); }
    eUIImage* getUpArrow() const { return upArrow.get(); }
    eUIImage* getDownArrow() const { return downArrow.get(); }
    eUIImage* getOkButton() const { return okButton.get(); }

    eRef<eUITextArea> eventTexts[NUM_ROWS];
    eRef<eUITextArea> disciplineTexts[NUM_ROWS];
    eRef<eUITextArea> resultTexts[NUM_ROWS];
    eRef<eUIImage> medalImages[NUM_ROWS];
    eStringW jumpingText, crossCountryText, dressageText, pointsText, secondsText, faultsText;
    eStringW eventNames[8];
    eRef<eMaterial> medalMaterials[3];
    int page = 0;
    int pageCount = 1;
    int resultCount = 0;
    eRef<eUIImage> upArrow;
    eRef<eUIImage> downArrow;

private:
    eStringW resultText(bool dressage, const eResultsManager::Record* record) const;

    eRef<eUIImage> okButton;
    eRef<eUIArrayArea> leftBlocks[NUM_ROWS];
    eRef<eUIArrayArea> rightBlocks[NUM_ROWS];
};

extern unsigned int eUIContestsResults_ClassID;
