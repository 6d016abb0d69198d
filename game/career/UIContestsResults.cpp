/*
 * Shows the recorded contest results as a table that is turned page by page. begin() builds the
 * frame, a fixed set of rows, the arrows, the OK button and the effects; readResults() then fills
 * the rows from theResultsManager. An arrow or its key reaches processAction(), which changes the
 * page and plays "hideTable"; that effect's "readResults" action refills the same rows and plays
 * "showTable". OK plays the opening backwards, and its "closed" action is passed on to the actor.
 */
#include "game/career/UIContestsResults.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/career/LayoutNodes.h"
#include "game/career/ResultsManager.h"
#include "engine/render/Material.h"
#include "engine/script/actor/Actor.h"
#include "engine/render/Sprite2D.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <algorithm>

E_TYPE_IMPL(eUIContestsResults, eUIRoot, 0x67406a0, TYPE_CLASS, eUIContestsResults::handler, nullptr, 0)

namespace
{
// Indexed by the medal number of a record, so the order must stay gold, silver, bronze.
const char* const kMedalFiles[3] = {"ui/hud/medals/gold.tga", "ui/hud/medals/silver.tga",
                                    "ui/hud/medals/bronze.tga"};
// The disciplines of an event in listing order.
const char kDisciplineLetters[3] = {'d', 'j', 'c'};

eUIImage* newImage(const char* file)
{
    return new eUIImage(createMaterialForDrawProxy(file, eMaterial::TM_BLEND, false));
}

eUITextArea* newText(eUIArrayArea* parent, const ePoint2& pos, const ePoint2& space, eUINode::AlignmentType align)
{
    eUITextArea* t = new eUITextArea();
    addAlignedCell(parent, t, pos, space, align);
    // The rows' texts at the size of the menus' entries: at 0.3 this
    // disc's font draws them some 6 pixels high, too small to read.
    t->setFontSize(0.5f);
    t->setForceFitInOneLine(true);
    return t;
}

// An arrow or button the pointer and pad choose: size in pixels, placed in
// the frame, drawn past the frame's drawing area.
void placeButton(eUIArrayArea* frame, eUIImage* image, const ePoint2& size, const ePoint2& pos,
                 const ePoint2& space)
{
    addAlignedCell(frame, image, pos, space, eUINode::CENTER);
    image->setSize(size, true);
    image->setIgnoreDrawingArea(true);
}
} // namespace

eUIContestsResults::eUIContestsResults() = default;
eUIContestsResults::~eUIContestsResults() = default;

int eUIContestsResults::handler(eObject* self, eMsg* msg)
{
    // Declares the event that processAction() sends to the actor when the table has closed.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumEvent("closed", nullptr);
    return eUIRoot::handler(self, msg);
}

void eUIContestsResults::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    eUIParallelEffect* restartEffect = _restartEffect.get();

    eUIArrayArea* root = new eUIArrayArea();
    eUIFactory::setup43Screen(this, root);
    eUIFactory::eUIBigFrame* frame =
        new eUIFactory::eUIBigFrame(restartEffect, root, true, ePoint2(0.05f, 0.1f), ePoint2(0.9f, 0.8f));
    eUIArrayArea* titleArea = new eUIArrayArea();
    root->addFloatingCell(titleArea, ePoint2(0.2f, 0.05f), ePoint2(0.5f, 0.1f), eUINode::CENTER);
    eUIFactory::eUISmallFrameWithText* title = new eUIFactory::eUISmallFrameWithText(
        restartEffect, titleArea, theLang.convert("room_results_2"), true, ePoint2(-1.0f, -1.0f), 0.45f, 3);

    const float bounce = 0.73f;
    upArrow = newImage("ui\\buttons\\up.tga");
    placeButton(frame, upArrow.get(), ePoint2(30.0f, 30.0f), ePoint2(0.89f, 0.12f), ePoint2(0.1f, 0.1f));
    // The name "back" ties the arrow, the key link below and the branch in processAction()
    // together; readResults() uses it too, to switch the arrow off on the first page.
    observe("back", upArrow.get(), eUIFactory::createBouncingEffect(upArrow.get(), bounce, 1.22f), true,
            PLAY_FORWARD_BACKWARD, "", "");
    addKeyLink(BUTTON_UP, "back");
    downArrow = newImage("ui\\buttons\\down.tga");
    placeButton(frame, downArrow.get(), ePoint2(30.0f, 30.0f), ePoint2(0.89f, 0.67f), ePoint2(0.1f, 0.1f));
    observe("next", downArrow.get(), eUIFactory::createBouncingEffect(downArrow.get(), bounce, 1.22f), true,
            PLAY_FORWARD_BACKWARD, "", "");
    addKeyLink(BUTTON_DOWN, "next");

    eUIArrayArea* table = new eUIArrayArea();
    frame->addFloatingCell(table, ePoint2(0.0f, 0.11f), ePoint2(0.9f, 0.66f), eUINode::CENTER);
    // Heights are fractions of the table. With five rows, for example, each gets 0.2: they start
    // at 0.01, 0.21, 0.41 and so on, and are 0.18 high, which leaves a gap of 0.02.
    const float rowH = 1.0f / float(NUM_ROWS);
    for (int i = 0; i < NUM_ROWS; ++i)
    {
        const float y = 0.01f + float(i) * rowH;
        eUIArrayArea* left = new eUIArrayArea();
        eUIArrayArea* right = new eUIArrayArea();
        // The blocks are kept because the effects fade whole blocks, while readResults() shows or
        // hides the texts and the medal inside them.
        leftBlocks[i] = left;
        rightBlocks[i] = right;
        table->addFloatingCell(left, ePoint2(0.01f, y), ePoint2(0.78f, rowH - 0.02f), eUINode::CENTER);
        table->addFloatingCell(right, ePoint2(0.79f, y), ePoint2(0.2f, rowH - 0.02f), eUINode::CENTER);
        eventTexts[i] = newText(left, ePoint2(0.1f, 0.0f), ePoint2(0.7f, 1.0f), eUINode::LEFT);
        // This cell overlaps the event's name, from 0.4 to 0.8 of the block. One text is aligned
        // left and the other right, so they share the width from opposite ends.
        disciplineTexts[i] = newText(left, ePoint2(0.4f, 0.0f), ePoint2(0.57f, 1.0f), eUINode::RIGHT);
        // Has no picture yet; readResults() gives it the material of the medal won.
        medalImages[i] = new eUIImage();
        addAlignedCell(left, medalImages[i].get(), ePoint2(0.0f, 0.0f), ePoint2(0.1f, 1.0f), eUINode::CENTER);
        resultTexts[i] = newText(right, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), eUINode::CENTER);
        for (eUINode* n : {static_cast<eUINode*>(left), static_cast<eUINode*>(right)})
        {
            n->setBlendMod(0.0f);
            // The rows start hidden, and this zero-length effect hides them again when the restart
            // effect plays, so that a later opening also begins from an empty table.
            new eUIBlendEffect(restartEffect, n, 0.0f, 0.0f, 0.0f);
        }
    }

    okButton = newImage("ui\\loadGame\\ok_button.tga");
    placeButton(frame, okButton.get(), ePoint2(64.0f, 64.0f), ePoint2(0.835f, 0.825f), ePoint2(64.0f, 48.0f));
    observe("ok", okButton.get(), eUIFactory::createBouncingEffect(okButton.get(), bounce, 1.1f), true,
            PLAY_FORWARD_BACKWARD, "", "");
    for (eUINode* n : {static_cast<eUINode*>(upArrow.get()), static_cast<eUINode*>(downArrow.get()),
                       static_cast<eUINode*>(okButton.get())})
    {
        n->setBlendMod(0.0f);
        new eUIBlendEffect(restartEffect, n, 0.0f, 0.0f, 0.0f);
    }

    // The rows one after another, the arrows alongside; forwards or
    // backwards the same shape.
    auto tableEffect = [this](eUIMultiEffect* parent, float from, float to) {
        // With a parent the effect becomes a part of it, as in the opening; with null it stands
        // alone and can be registered under its own name.
        eUIParallelEffect* all = new eUIParallelEffect(parent);
        eUISerialEffect* rows = new eUISerialEffect(all);
        for (int i = 0; i < NUM_ROWS; ++i)
        {
            // Both blocks of a row fade together for 0.1 seconds, and the serial parent starts the
            // next row after that. The arrows take 0.9 seconds beside them, whatever the number of
            // rows.
            eUIParallelEffect* row = new eUIParallelEffect(rows);
            new eUIBlendEffect(row, leftBlocks[i].get(), 0.1f, from, to);
            new eUIBlendEffect(row, rightBlocks[i].get(), 0.1f, from, to);
        }
        new eUIBlendEffect(all, upArrow.get(), 0.9f, from, to);
        new eUIBlendEffect(all, downArrow.get(), 0.9f, from, to);
        return all;
    };
    eUISerialEffect* show = new eUISerialEffect();
    eUIParallelEffect* frames = new eUIParallelEffect(show);
    // The big frame's own show waits 0.4 seconds before it unfolds.
    frames->addEffect(title->getShowEffect());
    frames->addEffect(frame->getShowEffect());
    // The second child of a serial effect: the rows and the OK button appear only after both
    // frames have finished.
    eUIParallelEffect* contents = new eUIParallelEffect(show);
    tableEffect(contents, 0.0f, 1.0f);
    new eUIBlendEffect(contents, okButton.get(), 0.9f, 0.0f, 1.0f);
    // The opening blocks the input: a press while the table unfolds then
    // finishes it and acts on the unfolded table (an early click on OK
    // closes it instead of being lost).
    addEffect("show", show, "", "closed", true);
    addEffect("showTable", tableEffect(nullptr, 0.0f, 1.0f), "", "", false);
    // The refill hangs on this effect's action so that the texts change while the rows are faded
    // out, not in view.
    addEffect("hideTable", tableEffect(nullptr, 1.0f, 0.0f), "readResults", "", false);

    // The translated texts are fetched once here, and readResults() uses only the stored strings.
    jumpingText = theLang.convert("jumping");
    crossCountryText = theLang.convert("cross_country");
    dressageText = theLang.convert("dressage");
    pointsText = theLang.convert("multiplayer_points");
    secondsText = theLang.convert("results_seconds");
    faultsText = theLang.convert("results_faults");
    // The names are numbered from 0 and the events from 1, so event 1 shows "eventName_0". The
    // eight entries are the upper limit for NUM_EVENTS.
    for (int n = 0; n < 8; ++n)
    {
        eString tag;
        tag.printf("eventName_%d", n);
        eventNames[n] = theLang.convert(tag);
    }
    // The three materials are made once and shared by the rows, so turning a page creates none.
    for (int m = 0; m < 3; ++m)
        medalMaterials[m] = createMaterialForDrawProxy(kMedalFiles[m], eMaterial::TM_BLEND, false);
    page = 0;
    // Has to come last, as it uses the rows, arrows, texts and materials made above.
    readResults();
}

void eUIContestsResults::restart()
{
    eUIRoot::restart();
    page = 0;
    // The arrows exist only after begin(). Before that there are no rows either, and readResults()
    // would follow null pointers.
    if (upArrow)
        readResults();
}

// A dressage result is its points; the total of a timed one adds the faults
// to the time, so the row gives the time and the faults apart.
eStringW eUIContestsResults::resultText(bool dressage, const eResultsManager::Record* r) const
{
    eStringW text;
    if (dressage || !r)
    {
        // A missing record reads as 0.00 points, whatever the discipline.
        text.printf("%.2f", r ? double(r->total) : 0.0);
        text += pointsText;
        return text;
    }
    // A run of 61.23 seconds with 4 faults shows 61.23 and 4, each followed by its unit; the
    // stored total of 65.23 is not shown.
    text.printf("%.2f", double(r->time));
    text += secondsText;
    eStringW faults;
    faults.printf(", %d", r->score);
    text += faults;
    text += faultsText;
    return text;
}

// Walks through all events even when the page is already full, because the page count needs the
// number of results.
void eUIContestsResults::readResults()
{
    int listed = 0;
    int row = 0;
    const int first = NUM_ROWS * page;
    for (int n = 1; n <= NUM_EVENTS; ++n)
        for (int k = 0; k < 3; ++k)
        {
            eString level;
            // Gives d1, j1, c1, d2 and so on. Rows are sorted by event first, then by discipline.
            level.printf("%c%d", kDisciplineLetters[k], n);
            if (!theResultsManager.isResultSet(level))
                continue;
            // Counts the results found, not the rows filled. With five rows to a page, page 1
            // skips indices 0 to 4 and puts index 5 into row 0.
            const int index = listed++;
            if (index < first || row >= NUM_ROWS)
                continue;
            const eResultsManager::Record* r = theResultsManager.recordNamed(level, false);
            eventTexts[row]->setText(eventNames[n - 1]);
            // The tests on k follow the order of kDisciplineLetters; if one changes, the other
            // must too.
            disciplineTexts[row]->setText(k == 0 ? dressageText : k == 1 ? jumpingText : crossCountryText);
            const int medal = r ? r->medal : 3;
            eUIImage* image = medalImages[row].get();
            if (medal >= 0 && medal < 3)
            {
                image->setImage(medalMaterials[medal].get());
                image->setSize(ePoint2(22.0f, 22.0f), true);
                // The row may have been blended out by an earlier, shorter page, so it has to be
                // made visible again, as the texts are below.
                image->setBlend(1.0f);
            }
            else
                image->setImage(nullptr);
            resultTexts[row]->setText(resultText(k == 0, r));
            for (eUITextArea* t : {eventTexts[row].get(), disciplineTexts[row].get(), resultTexts[row].get()})
                t->setBlend(1.0f);
            ++row;
        }
    resultCount = listed;
    // With five rows to a page, 5 results give one page and 6 give two. An empty list still counts
    // as one page, which keeps both arrows off.
    pageCount = std::max(1, (listed - 1) / NUM_ROWS + 1);
    // Row goes on from the last one filled. The unused rows are hidden through their contents
    // because the effects fade the blocks of every row in, used or not.
    for (; row < NUM_ROWS; ++row)
        for (eUINode* n : {static_cast<eUINode*>(eventTexts[row].get()),
                           static_cast<eUINode*>(disciplineTexts[row].get()),
                           static_cast<eUINode*>(resultTexts[row].get()), static_cast<eUINode*>(medalImages[row].get())})
            n->setBlend(0.0f);
    const bool up = page > 0, down = page < pageCount - 1;
    upArrow->setBlend(up ? 1.0f : 0.0f);
    downArrow->setBlend(down ? 1.0f : 0.0f);
    // A hidden arrow cannot be chosen either.
    setObservedActive("back", up);
    // Switches off the "next" action on the last page, in step with the blend set above.
    setObservedActive("next", down);
}

void eUIContestsResults::processAction(const eString& name)
{
    if (name == "next")
    {
        if (page < pageCount - 1)
        {
            // The page changes at once, but the old rows stay until "hideTable" asks for the
            // refill. The table must not be refilled here, or the new texts would show during the
            // fade-out.
            page = std::min(page + 1, pageCount - 1);
            playEffect("hideTable", FORWARD, true);
        }
    }
    else if (name == "back")
    {
        if (page > 0)
        {
            page = std::max(page - 1, 0);
            playEffect("hideTable", FORWARD, true);
        }
    }
    else if (name == "readResults")
    {
        // The fade-in is started and the rows are refilled in the same call, so the new page comes
        // in with its own texts.
        playEffect("showTable", FORWARD, true);
        if (upArrow)
            readResults();
    }
    else if (name == "ok")
        playEffect("show", BACKWARD, false);
    else if (name == "closed")
    {
        // The event is sent only if there is an actor to receive it; the table closes either way.
        if (actor)
            sendv(actor, "closed");
    }
    // The base class gets each action as well, including those handled above.
    eUIRoot::processAction(name);
}
