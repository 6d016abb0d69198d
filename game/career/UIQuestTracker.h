// eUIQuestTracker: the in-game quest panel. It shows the quest tracker's
// active quest: its title and one row per task with the task's text, an
// optional progress counter ("desc ( 2/3 )") and a check mark. It pops up
// when the active quest changes or a task counter moves far enough, hides
// itself 100 frames after showing, grows and shrinks with the number of text
// lines, and is called up with the action "btnSelected" (which says "no
// quest" when there is none).
//
// The panel listens to theQuestTracker. It keeps the shown and the pending
// quest by id and looks the record up each time, since the tracker's table
// moves its records when quests are added or removed; a quest removed while
// shown is simply no longer shown. A task added after the quest was shown
// gets its counter recorded when first seen.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "game/career/QuestTracker.h"
#include "engine/ui/UIRoot.h"

class eUINode;
class eUITextArea;

class eUIQuestTracker : public eUIRoot, public eQuestListener
{
    E_TYPE(eUIQuestTracker)
    E_HANDLER(eUIQuestTracker)
public:
    enum
    {
        NUM_ROWS = 5,
        PANEL_WIDTH = 350
    };
    static constexpr float SHOWN_FRAMES = 100.0f;

    struct Task
    {
        eRef<eUINode> check;
        eRef<eUITextArea> text;
        bool hidden = false;
    };

    eUIQuestTracker();
    ~eUIQuestTracker() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;
    void updateQuest() override;

    void showQuest();
    void setTrackerSize(float width);
    // The text of row j of a quest, with its counter where it is shown.
    static eStringW rowText(const eQuestTracker::Quest& quest, int j);
    static int counterValue(const eQuestTracker::Task& task);

    // The shown quest's record, or null (it may have been removed).
    eQuestTracker::Quest* shownQuest();
    bool isVisible() const { return visible; }
    bool isStarted() const { return started; }
    bool isPending() const { return pending; }
    float getClock() const { return clock; }
    const eArray<int>& getRecordedCounters() const { return recorded; }
    const Task& getRow(int n) const { return rows[n]; }

private:
    void clearRow(int n);
    void setRow(int n, const eStringW& text, bool checked);

    bool pending = false;
    bool started = false;
    bool hasShown = false;
    int shownId = 0;
    bool hasPending = false;
    int pendingId = 0;
    float clock = 0.0f;
    bool visible = false;
    eArray<int> recorded;
    bool moveDownState = false;
    eArray<Task> rows;
    eRef<eUINode> lt, lb, l, c, tracker, tasks;
    eRef<eUITextArea> title;
};

extern unsigned int eUIQuestTracker_ClassID;
