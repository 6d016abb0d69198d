/*
 * Shows one quest at a time and changes quests in two steps. The callback updateQuest only notes
 * the new quest as pending and starts hiding the panel; update takes it over once the hide effect
 * has ended and lets showQuest fill the rows. After that, update compares each task's counter with
 * the value in recorded, refreshes rows that differ and may pop the panel up again, while clock
 * measures the time until the automatic hide. begin has to come first, since it registers the
 * listener and looks up the nodes.
 */
#include "game/career/UIQuestTracker.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "game/shell/LevelList.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UITextArea.h"

#include <algorithm>

E_TYPE_IMPL(eUIQuestTracker, eUIRoot, 0xa1d2e57c, TYPE_CLASS, eUIQuestTracker::handler, nullptr, 0)

eUIQuestTracker::eUIQuestTracker() = default;

// Covers a panel destroyed without end. The comparison spares a listener that registered after
// this one.
eUIQuestTracker::~eUIQuestTracker()
{
    if (theQuestTracker.getListener() == this)
        theQuestTracker.setListener(nullptr);
}

int eUIQuestTracker::handler(eObject* self, eMsg* msg)
{
    return eUIRoot::handler(self, msg);
}

void eUIQuestTracker::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    theQuestTracker.setListener(this);
    rows.empty();
    for (int n = 0; n < NUM_ROWS; ++n)
    {
        Task row;
        row.check = layoutNode(this, numberedName("check", n));
        row.text = layoutText(this, numberedName("task", n));
        row.hidden = true;
        rows.add(row);
    }
    lt = layoutNode(this, "lt");
    lb = layoutNode(this, "lb");
    l = layoutNode(this, "l");
    c = layoutNode(this, "c");
    tracker = layoutNode(this, "tracker");
    title = layoutText(this, "title");
    tasks = layoutNode(this, "tasks");
}

// The tracker outlives the panel: it must not call a panel that ended.
void eUIQuestTracker::end(Actor* a, State* s)
{
    if (theQuestTracker.getListener() == this)
        theQuestTracker.setListener(nullptr);
    eUIRoot::end(a, s);
}

// A second call before update takes over replaces the first, so only the latest quest is shown.
// "No quest" is carried by hasPending, not by id 0. Clearing visible keeps the timeout in update
// from starting the hide a second time.
void eUIQuestTracker::updateQuest()
{
    pending = true;
    const eQuestTracker::Quest* q = theQuestTracker.getActiveQuest();
    hasPending = q != nullptr;
    pendingId = q ? q->id : 0;
    visible = false;
    playLayoutEffect(this, "show", false);
}

eQuestTracker::Quest* eUIQuestTracker::shownQuest()
{
    return hasShown ? theQuestTracker.getQuestById(shownId) : nullptr;
}

int eUIQuestTracker::counterValue(const eQuestTracker::Task& task)
{
    // Counters are checked when the task is added; this guards a record
    // written by other code.
    if (task.counter < 0 || task.counter >= eQuestTracker::NUM_COUNTERS)
        return 0;
    // Truncated toward zero; a value past the int range saturates.
    return eStoredFloatToInt(theGame.getPersistentFloat(task.counter));
}

// Callers keep j below taskCount; only the description index is bounded here. The counter appears
// for kind 0 when the place fits the quest: a hub quest in the hub, another quest outside it.
eStringW eUIQuestTracker::rowText(const eQuestTracker::Quest& quest, int j)
{
    eStringW text = j < eQuestTracker::MAX_LINES ? quest.description[j] : eStringW();
    const eQuestTracker::Task& task = quest.tasks[j];
    const bool inHub = theGame.getCurrentLevelDiskName() == "hub";
    if (task.kind == 0 && inHub == quest.hub)
    {
        eStringW counter;
        counter.printf(" ( %d/%d )", counterValue(task), task.target);
        text += counter;
    }
    return text;
}

void eUIQuestTracker::clearRow(int n)
{
    Task& row = rows[n];
    if (row.text)
        row.text->setText(eStringW());
    if (row.check)
        row.check->setBlendMod(0.0f);
    row.hidden = true;
}

void eUIQuestTracker::setRow(int n, const eStringW& text, bool checked)
{
    Task& row = rows[n];
    if (row.text)
        row.text->setText(text);
    row.hidden = false;
    if (row.check)
        row.check->setBlendMod(checked ? 1.0f : 0.0f);
}

void eUIQuestTracker::showQuest()
{
    visible = true;
    clock = 0.0f;
    recorded.empty();
    const eQuestTracker::Quest* q = shownQuest();
    if (!q || q->completed)
        return;
    if (title)
        title->setText(q->title);
    const int n = std::min(q->taskCount, int(NUM_ROWS));
    for (int j = 0; j < n && j < rows.count; ++j)
    {
        setRow(j, rowText(*q, j), false);
        recorded.add(counterValue(q->tasks[j]));
    }
    setTrackerSize(float(PANEL_WIDTH));
    for (int j = n; j < rows.count; ++j)
        clearRow(j);
    playLayoutEffect(this, "show", true);
}

// Measures line counts, so the texts must be set before the call. A row takes 20 units plus 15 for
// each further line. Three one-line rows and a one-line title give 60 + 23 + 10 = 93; l then gets
// 93 - 64 = 29 and lb 32. Without rows the sum is 33, so the minimum of 64 applies and l shrinks
// to 0.
void eUIQuestTracker::setTrackerSize(float w)
{
    float y = 0.0f;
    for (const Task& row : rows)
    {
        if (row.hidden)
            continue;
        if (row.text)
            row.text->setLocalPosition(ePoint2(20.0f, y));
        if (row.check)
            row.check->setLocalPosition(ePoint2(0.0f, y));
        const int lines = row.text ? row.text->getNumLines() : 1;
        y += 20.0f + 15.0f * float(lines - 1);
    }
    const int titleLines = title ? title->getNumLines() : 1;
    const float h = std::max(y + 23.0f * float(titleLines) + 10.0f, 64.0f);
    if (tracker)
        tracker->setMaxSpace(ePoint2(w, h));
    if (l)
        l->setMaxSpace(ePoint2(32.0f, std::max(h - 64.0f, 0.0f)));
    if (lb)
        lb->setMaxSpace(ePoint2(32.0f, std::min(h - 32.0f, 32.0f)));
    if (c)
        c->setMaxSpace(ePoint2(w - 32.0f, h));
    if (tasks)
        tasks->setLocalPosition(titleLines > 1 ? ePoint2(51.0f, 45.0f) : ePoint2(51.0f, 30.0f));
}

void eUIQuestTracker::update(eAnimate* animate)
{
    eUIRoot::update(animate);
    // Compared with the last state so that the effect starts once per change, not on each frame.
    const bool down = theQuestTracker.getMoveDown();
    if (down != moveDownState)
    {
        playLayoutEffect(this, "move_down", down);
        moveDownState = down;
    }
    if (pending && (!started || !isLayoutEffectPlaying(this, "show")))
    {
        // The first quest shows at once; later ones wait until the panel
        // has finished hiding.
        started = true;
        pending = false;
        hasShown = hasPending;
        shownId = pendingId;
        showQuest();
    }
    clock += animate ? animate->getDelta() : 0.0f;
    if (clock > SHOWN_FRAMES && visible)
    {
        visible = false;
        playLayoutEffect(this, "show", false);
    }
    // While a new quest waits for the hide to end, the old quest's counters must not pop the panel
    // up again.
    if (!started || pending)
        return;
    eQuestTracker::Quest* q = shownQuest();
    if (!q)
        return;
    if (q->completed)
    {
        playLayoutEffect(this, "show", false);
        visible = false;
        clock = 0.0f;
    }
    for (int j = 0; j < q->taskCount && j < rows.count; ++j)
    {
        const eQuestTracker::Task& task = q->tasks[j];
        const int value = counterValue(task);
        if (recorded.count == 0)
            break;
        if (j >= recorded.count)
            recorded.add(value);
        if (value == recorded[j])
            continue;
        // recorded holds the value from showQuest or the last pop-up, not from the last frame, so
        // small gains add up. Targets up to 15 react to any change; with target 100 and 10
        // recorded, 30 is not enough (20 > 20 fails) but 31 is. The row is rewritten either way,
        // which keeps a hidden panel's text current.
        if (!visible && (task.target <= 15 || value - recorded[j] > task.target / 5))
        {
            recorded[j] = value;
            playLayoutEffect(this, "show", true);
            visible = true;
            clock = 0.0f;
        }
        setRow(j, rowText(*q, j), value >= task.target);
    }
}

void eUIQuestTracker::restart()
{
    eUIRoot::restart();
    // With started cleared, the next quest shows at once. recorded may keep old values, because
    // hasShown is false and showQuest empties it.
    pending = started = false;
    hasShown = hasPending = false;
    clock = 0.0f;
    visible = false;
    moveDownState = false;
    for (int n = 0; n < rows.count; ++n)
        clearRow(n);
}

void eUIQuestTracker::processAction(const eString& name)
{
    if (name == "btnSelected" && !visible)
    {
        const eQuestTracker::Quest* q = shownQuest();
        if (!q || q->completed)
        {
            // Makes shownQuest return null, so update leaves the rows alone and does not overwrite
            // the notice. The next updateQuest with an active quest brings the panel back to
            // normal.
            hasShown = false;
            if (title)
                title->setTag(eString("bpt_no_quest"));
            if (rows.count > 0)
            {
                if (rows[0].text)
                    rows[0].text->setTag(eString("bpd_no_quest"));
                rows[0].hidden = false;
            }
            for (int n = 1; n < rows.count; ++n)
                clearRow(n);
            setTrackerSize(float(PANEL_WIDTH));
        }
        playLayoutEffect(this, "show", true);
        visible = true;
        clock = 0.0f;
    }
    eUIRoot::processAction(name);
}
