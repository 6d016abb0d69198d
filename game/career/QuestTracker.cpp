/*
 * Keeps a list of quests with their title, description lines, tasks and marks, which scripts fill
 * and change by quest id. The setters and addTask create a quest on first mention, so they may
 * come in any order, while completing or removing an unknown id does nothing. A single listener is
 * told when a quest is activated or removed, but not when texts or tasks change.
 */
#include "game/career/QuestTracker.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"

E_TYPE_IMPL(eQuestTracker, Gadget, 0xa1d2dee0, TYPE_CLASS, eQuestTracker::handler, nullptr, 0)

// The game's one quest table; lives from start-up to exit.
eQuestTracker theQuestTracker;

eQuestTracker::eQuestTracker()
{
    setName("theQuestTracker");
}

eQuestTracker::~eQuestTracker() = default;

int eQuestTracker::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eQuestTracker::setTitle>(e, "setTitle", t);
        enumMethod<&eQuestTracker::setDesc>(e, "setDesc", t);
        enumMethod<&eQuestTracker::addTask>(e, "addTask", t);
        enumMethod<&eQuestTracker::activateQuest>(e, "activateQuest", t);
        enumMethod<&eQuestTracker::completeQuest>(e, "completeQuest", t);
        enumMethod<&eQuestTracker::removeQuest>(e, "removeQuest", t);
        enumMethod<&eQuestTracker::setMoveTrackerDown>(e, "setMoveTrackerDown", t);
        enumMethod<&eQuestTracker::setIsHubQuest>(e, "setIsHubQuest", t);
    }
    return Gadget::handler(self, msg);
}

void eQuestTracker::end(Actor* a, State* s)
{
    // Cleared so that no later notify calls a listener that may be gone by then.
    listener = nullptr;
    Gadget::end(a, s);
}

void eQuestTracker::restart()
{
    quests.empty();
}

// The index holds only until the next removal, since removeQuest moves the last quest into the
// gap.
int eQuestTracker::findQuestById(int id) const
{
    for (int i = 0; i < quests.count; ++i)
        if (quests[i].id == id)
            return i;
    return -1;
}

eQuestTracker::Quest* eQuestTracker::getActiveQuest()
{
    for (Quest& q : quests)
        if (q.active)
            return &q;
    return nullptr;
}

// The reference points into the quests array, so use it at once and do not keep it across another
// add or remove.
eQuestTracker::Quest& eQuestTracker::findOrCreate(int id)
{
    const int i = findQuestById(id);
    if (i >= 0)
        return quests[i];
    Quest q;
    q.id = id;
    return quests[quests.add(q)];
}

void eQuestTracker::notify()
{
    if (listener)
        listener->updateQuest();
}

void eQuestTracker::setTitle(int id, eStringW title)
{
    findOrCreate(id).title = title;
}

// Lines 0 and 1 end at the first and second "|"; line 2 takes the rest, so
// a text with more separators keeps them there. Lines the text does not
// reach keep what they held.
void eQuestTracker::setDesc(int id, eStringW text)
{
    Quest& q = findOrCreate(id);
    int start = 0;
    for (int line = 0; line < MAX_LINES; ++line)
    {
        const int bar = line < MAX_LINES - 1 ? text.findChar(u'|', start) : -1;
        if (bar < 0)
        {
            q.description[line] = text.mid(start, text.length() - start);
            return;
        }
        q.description[line] = text.mid(start, bar - start);
        start = bar + 1;
    }
}

void eQuestTracker::addTask(int id, int kind, int counter, int target)
{
    // Checked before findOrCreate, so a refused task does not leave an empty quest behind.
    if (counter < 0 || counter >= NUM_COUNTERS)
    {
        cerror("ID <%i> out of range. Valid range is [0..%i>", counter, int(NUM_COUNTERS));
        return;
    }
    Quest& q = findOrCreate(id);
    if (q.taskCount > 0)
    {
        // Only the last task is compared: repeating a call adds nothing, but the same task after a
        // different one is added again. As this precedes the limit test, a repeat on a full quest
        // gives no warning.
        const Task& last = q.tasks[q.taskCount - 1];
        if (last.kind == kind && last.counter == counter && last.target == target)
            return;
    }
    if (q.taskCount >= MAX_TASKS)
    {
        warn("quest %d already has %d tasks; the task on counter %d is ignored.", id, int(MAX_TASKS), counter);
        return;
    }
    Task& t = q.tasks[q.taskCount++];
    t.kind = kind;
    t.counter = counter;
    t.target = target;
}

void eQuestTracker::activateQuest(int id)
{
    // An unknown id gives -1, which matches no quest, so all of them become inactive.
    const int index = findQuestById(id);
    for (int i = 0; i < quests.count; ++i)
        quests[i].active = i == index;
    notify();
}

void eQuestTracker::completeQuest(int id)
{
    // The quest stays in the list with its active mark unchanged, and the listener is not told.
    if (Quest* q = getQuestById(id))
        q->completed = true;
}

void eQuestTracker::removeQuest(int id)
{
    const int i = findQuestById(id);
    if (i < 0)
        return;
    // The last quest fills the gap, so the order is not kept: removing 4 from 4, 7, 9 leaves 9, 7.
    if (i != quests.count - 1)
        quests[i] = quests[quests.count - 1];
    quests.pop();
    notify();
}

void eQuestTracker::setIsHubQuest(int id, bool hub)
{
    findOrCreate(id).hub = hub;
}
