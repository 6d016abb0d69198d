#include "game/screens/UIBook.h"

#include "anim/Animate.h"
#include "app/InputManager.h"
#include "core/EnumMsg.h"
#include "core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "game/screens/QuizManager.h"
#include "render/Bitmap.h"
#include "render/Ortho.h"
#include "render/Sprite2D.h"
#include "script/actor/Actor.h"
#include "scene/Scene.h"
#include "ui/UIAsset.h"
#include "ui/UIImage.h"
#include "ui/UITextArea.h"
#include "ui/UIXrefNode.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eUIBook, eUIRoot, 0xb1b27b8, TYPE_CLASS, eUIBook::handler, nullptr, 0)

namespace
{
constexpr float kGrab = 70.0f;
constexpr float kAnswerX = 60.0f;
constexpr float kLineHeight = 23.625f;

float dist(const ePoint3& a, const ePoint3& b)
{
    return (a - b).length();
}

// p pulled onto the circle of radius r around c when it lies farther.
ePoint3 within(const ePoint3& p, const ePoint3& c, float r)
{
    const ePoint3 d = p - c;
    const float l = d.length();
    return l > r && l > 0.0f ? c + d * (r / l) : p;
}

// The container of a cell's texts (its document root's child 2) and the
// image (child 4).
eUIArrayArea* cellRoot(eUINode* cell)
{
    if (!cell || !cell->instanceOf(&eUIXrefNode::_TypeInfo))
        return nullptr;
    eUIAsset* doc = static_cast<eUIXrefNode*>(cell)->getAsset();
    eUINode* root = doc && doc->getNumNodes() > 0 ? doc->getNode(0) : nullptr;
    return root && root->instanceOf(&eUIArrayArea::_TypeInfo) ? static_cast<eUIArrayArea*>(root) : nullptr;
}

eUINode* childOf(eUIArrayArea* a, int i)
{
    return a && i >= 0 && i < a->getNumCells() ? a->getCell(i) : nullptr;
}

eUITextArea* textOf(eUINode* n)
{
    return n && n->instanceOf(&eUITextArea::_TypeInfo) ? static_cast<eUITextArea*>(n) : nullptr;
}
} // namespace

eUIBook::eUIBook() = default;
eUIBook::~eUIBook()
{
    if (eUINode* area = layoutNode(this, "pages"))
        if (area->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(area)->setCustomDrawChildren(nullptr);
}

int eUIBook::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUIBook::show>(e, "show", t);
        enumMethod<&eUIBook::hide>(e, "hide", t);
        e->enumEvent("notesShowing", nullptr);
        e->enumEvent("notesHiding", nullptr);
        e->enumAutoSProp3("contentPrefix", int(offsetof(eUIBook, contentPrefix)), "horses");
    }
    return eUIRoot::handler(self, msg);
}

void eUIBook::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    leftArrow = layoutNode(this, "left");
    rightArrow = layoutNode(this, "right");
    buttonWasDown = false;
    eUINode* area = layoutNode(this, "pages");
    if (area && area->instanceOf(&eUIArrayArea::_TypeInfo))
    {
        eUIArrayArea* pagesArea = static_cast<eUIArrayArea*>(area);
        pagesArea->setCustomDrawChildren(this);
        for (int i = 0; i < NUM_CELLS; ++i)
            cells[i] = i < pagesArea->getNumCells() ? pagesArea->getCell(i) : nullptr;
    }
    measure();
}

void eUIBook::end(Actor* a, State* s)
{
    if (eUINode* area = layoutNode(this, "pages"))
        if (area->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(area)->setCustomDrawChildren(nullptr);
    eUIRoot::end(a, s);
}

void eUIBook::restart()
{
    eUIRoot::restart();
    animDuration = 15.0f;
    currentPage = 0;
    direction = 1;
    visible = buttonWasDown = dragging = animating = holding = peeking = false;
    flipPending = snapping = buttonFlip = opening = openingHint = openPending = reopenRequested = false;
    leftTurnAllowed = rightTurnAllowed = true;
}

void eUIBook::measure()
{
    eUINode* c0 = cells[0].get();
    if (!c0)
        return;
    const ePoint2 space = c0->getMaxSpace(), scale = c0->getScale();
    pageW = space.x * scale.x;
    pageH = space.y * scale.y;
    const ePoint2 lt = c0->getLeftTop();
    leftCorner = ePoint3(lt.x, lt.y, 0.0f);
    rightCorner = ePoint3(lt.x + 2.0f * pageW, lt.y, 0.0f);
}

void eUIBook::show()
{
    if (isLayoutEffectPlaying(this, "show"))
    {
        reopenRequested = true;
        return;
    }
    if (actor)
        sendv(actor, "notesShowing");
    visible = true;
    flipPending = false;
    playLayoutEffect(this, "show", true);

    pages.empty();
    const int n = theQuizManager.getInfoInActiveQuiz();
    const eQuizManager::Quiz* quiz = theQuizManager.getQuiz(0);
    const int total = quiz ? quiz->questions.count : 0;
    for (int i = 0; i < n && i < total; ++i)
    {
        if (i % 2 == 0)
            pages.add(Page());
        const eQuizManager::Question& q = quiz->questions[i];
        eStringW note;
        note.printf("(%d/%d) ", i + 1, total);
        note += q.text;
        const eStringW answer =
            q.rightAnswer >= 0 && q.rightAnswer < q.answers.count ? q.answers[q.rightAnswer] : eStringW();
        Page& page = pages[pages.count - 1];
        (i % 2 == 0 ? page.upperText : page.lowerText) = note;
        (i % 2 == 0 ? page.upperAnswer : page.lowerAnswer) = answer;
    }
    currentPage = 0;
    animTime = 0.0f;
    for (int c = 0; c < NUM_CELLS; ++c)
        fillCell(c, -1);
    animating = false;
    openPending = opening = true;
}

void eUIBook::hide()
{
    if (actor)
        sendv(actor, "notesHiding");
    visible = animating = opening = openPending = openingHint = peeking = false;
    currentPage = 0;
    animDuration = 15.0f;
    animTime = 0.0f;
    playLayoutEffect(this, "show", false);
}

void eUIBook::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    if (openPending && !isLayoutEffectPlaying(this, "show"))
    {
        measure();
        direction = 0;
        curlPoint = rightCorner;
        openPending = false;
        opening = true;
        setTextOnPages();
        animDuration = 5.0f;
        animate(rightCorner, rightCorner + ePoint3(-50.0f, 50.0f, 0.0f), 0.0f);
    }
    if (reopenRequested && !isLayoutEffectPlaying(this, "show"))
    {
        reopenRequested = false;
        show();
    }
    setUsingCursor(visible);
}

void eUIBook::animate(const ePoint3& from, const ePoint3& to, float hold)
{
    animating = true;
    holding = false;
    animTime = 0.0f;
    animFrom = from;
    animTo = to;
    animHold = hold;
}

void eUIBook::processAction(const eString& name)
{
    if (name == "right")
    {
        if (!animating)
        {
            flipPending = buttonFlip = true;
            direction = 1;
            animate(rightCorner, leftCorner, 2.0f);
            if (pages.count < currentPage + 4 && rightArrow)
                rightArrow->setBlendMod(0.0f);
        }
    }
    else if (name == "left")
    {
        if (!animating)
        {
            direction = 0;
            flipPending = buttonFlip = true;
            animate(leftCorner, rightCorner, 2.0f);
            if (currentPage <= 3 && leftArrow)
                leftArrow->setBlendMod(0.0f);
        }
    }
    else if (name == "back")
        hide();
    eUIRoot::processAction(name);
}

void eUIBook::fillCell(int cell, int page)
{
    eUIArrayArea* root = cellRoot(cells[cell].get());
    eUIArrayArea* texts = nullptr;
    if (eUINode* n = childOf(root, 2); n && n->instanceOf(&eUIArrayArea::_TypeInfo))
        texts = static_cast<eUIArrayArea*>(n);
    eUINode* imageNode = childOf(root, 4);
    eUIImage* image =
        imageNode && imageNode->instanceOf(&eUIImage::_TypeInfo) ? static_cast<eUIImage*>(imageNode) : nullptr;
    eUITextArea* t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = textOf(childOf(texts, i));
    const bool inside = page >= 0 && page < pages.count;
    if (!inside)
    {
        for (eUITextArea* x : t)
            if (x)
                x->setText(eStringW());
        if (image)
            image->setBitmap(eRef<eBitmap>());
        return;
    }
    const Page& p = pages[page];
    if (p.image)
    {
        if (image)
            image->setBitmap(p.image);
        return;
    }
    if (image)
        image->setBitmap(eRef<eBitmap>());
    const eStringW* values[4] = {&p.upperText, &p.upperAnswer, &p.lowerText, &p.lowerAnswer};
    for (int i = 0; i < 4; ++i)
        if (t[i])
            t[i]->setText(*values[i]);
    // Each answer directly below its note.
    for (int note = 0; note < 4; note += 2)
        if (t[note] && t[note + 1])
        {
            const ePoint2 at = t[note]->getLocalPosition();
            t[note + 1]->setLocalPosition(ePoint2(kAnswerX, at.y + kLineHeight * float(t[note]->getNumLines())));
        }
}

void eUIBook::setTextOnPages()
{
    if (pages.count == 0)
    {
        leftTurnAllowed = rightTurnAllowed = false;
        return;
    }
    fillCell(1, currentPage);
    fillCell(4, currentPage + 1);
    fillCell(5, currentPage + 2);
    fillCell(3, currentPage + 3);
    fillCell(2, currentPage - 1);
    fillCell(0, currentPage - 2);
    rightTurnAllowed = currentPage + 2 < pages.count;
    if (rightArrow)
        rightArrow->setBlendMod(rightTurnAllowed ? 1.0f : 0.0f);
    leftTurnAllowed = currentPage >= 2;
    if (leftArrow)
        leftArrow->setBlendMod(leftTurnAllowed ? 1.0f : 0.0f);
}

void eUIBook::finishAnimation()
{
    animating = snapping = false;
    // The opening: the first sheet lies turned onto the right; it turns to
    // the left, and then the next corner lifts once.
    if (opening && !openingHint && animDuration == 5.0f)
    {
        animDuration = 15.0f;
        openingHint = rightTurnAllowed;
        if (!openingHint)
            opening = false;
        animate(curlPoint, leftCorner, 0.0f);
        return;
    }
    if (opening && openingHint)
    {
        opening = false;
        direction = 1;
        animate(rightCorner, rightCorner + ePoint3(-kGrab, kGrab, 0.0f), 3.0f);
        return;
    }
    if (openingHint)
    {
        openingHint = false;
        peeking = true;
    }
    if (animTo.x == rightCorner.x && animTo.y == rightCorner.y && flipPending && direction == 0)
    {
        flipPending = buttonFlip = false;
        currentPage -= 2;
        setTextOnPages();
    }
    else if (animTo.x == leftCorner.x && animTo.y == leftCorner.y && flipPending && direction == 1)
    {
        flipPending = buttonFlip = leftTurnAllowed = rightTurnAllowed = false;
        currentPage += 2;
        setTextOnPages();
    }
}

void eUIBook::stepFrame(const ePoint2& pointer, bool buttonDown, float dt)
{
    measure();
    const ePoint3 P(pointer.x, pointer.y, 0.0f);
    const float spine = leftCorner.x + pageW;
    const float top = leftCorner.y, bottom = leftCorner.y + pageH;
    const float R = kGrab * std::sqrt(2.0f);
    const bool pressed = buttonDown && !buttonWasDown;

    if (!dragging && !opening)
    {
        if (P.x >= spine && P.x <= rightCorner.x && P.y >= top && rightTurnAllowed)
        {
            if (pressed && dist(P, rightCorner) <= R + 20.0f && !snapping)
            {
                dragging = true;
                peeking = animating = false;
            }
            if (!animating && !peeking && !opening)
                direction = 1;
        }
        else if (P.x >= leftCorner.x && P.x <= spine && leftTurnAllowed)
        {
            if (pressed && dist(P, leftCorner) <= R + 20.0f && !snapping)
            {
                dragging = true;
                peeking = animating = false;
            }
            if (!animating && !peeking && !opening)
                direction = 0;
        }
        const bool inRight = P.x >= spine + 50.0f && P.x <= rightCorner.x && P.y >= top && P.y <= bottom - 100.0f &&
                             !snapping && !dragging && direction == 1 && rightTurnAllowed && !buttonFlip;
        const bool inLeft = P.x >= leftCorner.x && P.x < spine - 50.0f && P.y >= top && P.y <= bottom - 100.0f &&
                            !snapping && !dragging && direction == 0 && leftTurnAllowed && !buttonFlip;
        if (inRight || inLeft)
        {
            const ePoint3& corner = inRight ? rightCorner : leftCorner;
            const ePoint3 target = within(P, corner, R);
            if (!peeking)
            {
                animate(animating ? curlPoint : corner, target, 0.0f);
                peeking = true;
            }
            else
                animTo = target;
        }
        else if (peeking && !dragging)
        {
            animate(curlPoint, direction == 0 ? leftCorner : rightCorner, 0.0f);
            peeking = false;
        }
        if (peeking && !animating)
            curlPoint = within(P, direction == 0 ? leftCorner : rightCorner, R);
    }

    if (animating)
    {
        animTime += dt;
        const float f = std::min(animTime, animDuration) / animDuration;
        curlPoint = animFrom * (1.0f - f) + animTo * f;
        if (animTime > animDuration)
            holding = true;
        if (animTime > animDuration + animHold)
            finishAnimation();
    }

    if (dragging)
        curlPoint = ePoint3(std::min(std::max(P.x, leftCorner.x), rightCorner.x), std::max(P.y, top), 0.0f);

    if (dragging || peeking)
    {
        // The sheet cannot stretch past its own size from the spine.
        const ePoint3 spineBottom(spine, bottom, 0.0f), spineTop(spine, top, 0.0f);
        const float reach = dist(rightCorner, spineBottom);
        if (dist(curlPoint, spineBottom) > reach)
            curlPoint = within(curlPoint, spineBottom, reach);
        const float width = dist(leftCorner, spineTop);
        if (dist(curlPoint, spineTop) > width)
            curlPoint = within(curlPoint, spineTop, width);
    }

    if (!buttonDown && buttonWasDown && dragging && !animating)
    {
        const bool toLeft = dist(curlPoint, leftCorner) <= dist(curlPoint, rightCorner);
        const ePoint3 target = toLeft ? leftCorner : rightCorner;
        snapping = true;
        animate(curlPoint, target, 5.0f);
        flipPending = (direction == 1 && toLeft) || (direction == 0 && !toLeft);
    }
    if (!buttonDown)
        dragging = false;
    buttonWasDown = buttonDown;
}

void eUIBook::drawCell(eDrawContext* dc, int i, const ePoint4& clip, float blend)
{
    if (eUINode* c = cells[i].get())
    {
        c->draw(dc, clip, blend);
        drawnCells.add(i);
    }
}

void eUIBook::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>&, const ePoint4& clip, float blend)
{
    drawnCells.empty();
    if (!visible)
        return;
    const ePadDevice& pad = eInputManager::pad[0];
    const eScene* scene = eScene::current();
    stepFrame(ePoint2(pad.cur.cursor.x * ORTHO_W, pad.cur.cursor.y * ORTHO_H), pad.cur.buttons[BUTTON_ACCEPT] != 0,
              scene ? scene->anim.getDelta() : 1.0f);
    if (!dragging && !animating && !peeking && !opening)
    {
        drawCell(dc, 1, clip, blend);
        drawCell(dc, 4, clip, blend);
        return;
    }
    // A sheet turns: the pages beneath, the page that stays, the turning
    // sheet's front and, unless the book is still fading in, its back.
    if (!opening)
        drawCell(dc, 0, clip, blend);
    drawCell(dc, 3, clip, blend);
    drawCell(dc, direction == 1 ? 1 : 4, clip, blend);
    drawCell(dc, direction == 1 ? 4 : 1, clip, blend);
    if (!isLayoutEffectPlaying(this, "show"))
        drawCell(dc, direction == 1 ? 5 : 2, clip, blend);
}
