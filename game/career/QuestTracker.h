// eQuestTracker: the quests the scripts open, describe, activate, complete
// and remove while the player explores. A quest has a title, up to three
// description lines and up to three tasks, each counted in a persistent
// float of the level list against a target. One quest at a time is active;
// the quest panel (eUIQuestTracker) shows it and is told through its
// listener whenever the active quest may have changed.
//
// The table lives only in memory (it is not saved) and is emptied by
// restart. Records move when others are removed, so a holder keeps a
// quest's id and looks the record up again (findQuestById).
//
// A record holds three tasks and three lines: a fourth distinct task is
// ignored with a warning, and a description with more than two "|" keeps
// the rest, separators included, in line 2. A task counter outside the
// persistent-float pool (0..255) is refused where it enters (addTask).
//
// theQuestTracker is the one the game uses: a global gadget entered among
// the named gadgets by the career's registration.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/String.h"

class eQuestListener
{
public:
    virtual ~eQuestListener() = default;
    virtual void updateQuest() = 0;
};

class eQuestTracker : public Gadget
{
    E_TYPE(eQuestTracker)
    E_HANDLER(eQuestTracker)
public:
    enum
    {
        MAX_TASKS = 3,
        MAX_LINES = 3,
        NUM_COUNTERS = 256
    };

    struct Task
    {
        int kind = 0; // 0: the counter is shown beside the text
        int counter = 0;
        int target = 0;
    };
    struct Quest
    {
        int id = 0;
        Task tasks[MAX_TASKS];
        eStringW title;
        eStringW description[MAX_LINES];
        int taskCount = 0;
        bool completed = false;
        bool active = false;
        bool hub = false;
    };

    eQuestTracker();
    ~eQuestTracker() override;

    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    // Empties the table.
    void restart() override;

    // --- Script interface ---------------------------------------------------------
    void setTitle(int id, eStringW title);
    void setDesc(int id, eStringW text);
    void addTask(int id, int kind, int counter, int target);
    void activateQuest(int id);
    void completeQuest(int id);
    void removeQuest(int id);
    void setMoveTrackerDown(bool down) { moveDown = down; }
    void setIsHubQuest(int id, bool hub);

    // --- Native ----------------------------------------------------------------------
    int findQuestById(int id) const;
    // The first active quest in table order, or null. The pointer is good
    // until the table next changes.
    Quest* getActiveQuest();
    Quest* getQuest(int index) { return index >= 0 && index < quests.count ? &quests[index] : nullptr; }
    Quest* getQuestById(int id) { return getQuest(findQuestById(id)); }
    int getNumQuests() const { return quests.count; }
    bool getMoveDown() const { return moveDown; }
    void setListener(eQuestListener* l) { listener = l; }
    eQuestListener* getListener() const { return listener; }

    eArray<Quest> quests;
    eQuestListener* listener = nullptr;
    bool moveDown = false;

private:
    Quest& findOrCreate(int id);
    void notify();
};

extern eQuestTracker theQuestTracker;
extern unsigned int eQuestTracker_ClassID;
