/*
 * Builds a book of quiz notes and turns its pages by folding a sheet along a straight line. show
 * collects the notes and starts the layout's effect; update waits for the effect to end, fills the
 * cells and starts the opening animation. From then on drawChildren drives the book: stepFrame
 * moves curlPoint from the pointer or the animation, and drawCurl paints the geometry that
 * computeCurl derives from that point. Arrows, drags and hovers share animate and finishAnimation;
 * a page turns when flipPending is set and the target was the far corner.
 */
#include "game/screens/UIBook.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "game/screens/QuizManager.h"
#include "engine/core/MemoryTracker.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "engine/script/actor/Actor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eUIBook, eUIRoot, 0xb1b27b8, TYPE_CLASS, eUIBook::handler, nullptr, 0)

namespace
{
// Side of the square whose diagonal, about 99 units, is how far a hovered corner can lift.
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
    // With r = 100 and p 200 units away the factor is 0.5, so the result lies halfway; a point
    // inside the circle comes back unchanged.
    const ePoint3 d = p - c;
    const float l = d.length();
    return l > r && l > 0.0f ? c + d * (r / l) : p;
}

// The container of a cell's texts (its document root's child 2) and the
// image (child 4).
eUIArrayArea* cellRoot(eUINode* cell)
{
    // The casts are unchecked, so the type is tested before each one; a layout of another shape
    // gives null, which childOf and textOf pass on.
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
    // begin gave the area this object as its drawer, so the area has to let go before the object
    // is gone.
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
        // Registered by byte offset. The default repeats the class's initialiser, so the two have
        // to change together.
        e->enumAutoSProp3("contentPrefix", int(offsetof(eUIBook, contentPrefix)), "horses");
    }
    return eUIRoot::handler(self, msg);
}

namespace
{
// A shadow: the shadow picture darkened only where the page-shaped opacity
// of the second layer lets it.
eMaterial* shadowMaterialOf()
{
    // Without the opacity bitmap or the shader the material is still returned, with the parts that
    // could be loaded.
    eMaterial* m = createMaterialForDrawProxy("ui\\quiz\\shadow.tga", eMaterial::TM_BLEND, false);
    if (eRef<eBitmap> alpha = theFactory_getBitmap("ui\\quiz\\notes_alpha_clean.tga"))
        m->addMap(new eTexture(alpha.get()));
    m->flags |= eMaterial::SEPARATE_OPACITY;
    if (theShaderFactory)
        if (eShaderDesc* d = theShaderFactory->getShaderByName("SeparateOpacity1"))
            m->setShaderData(new eShaderData(d));
    return m;
}
} // namespace

void eUIBook::begin(Actor* a, State* s)
{
    E_MEMORY_SCOPE("eUIBook::begin ");
    eUIRoot::begin(a, s);
    leftArrow = layoutNode(this, "left");
    rightArrow = layoutNode(this, "right");
    buttonWasDown = false;
    eUINode* area = layoutNode(this, "pages");
    if (area && area->instanceOf(&eUIArrayArea::_TypeInfo))
    {
        eUIArrayArea* pagesArea = static_cast<eUIArrayArea*>(area);
        pagesArea->setCustomDrawChildren(this);
        // A layout with fewer cells leaves the rest null; the code that reads cells checks for
        // that.
        for (int i = 0; i < NUM_CELLS; ++i)
            cells[i] = i < pagesArea->getNumCells() ? pagesArea->getCell(i) : nullptr;
    }
    measure();
    if (!pageMaterial)
    {
        pageMaterial = createMaterialForDrawProxy("ui\\quiz\\material.tga", eMaterial::TM_BLEND, false);
        shadowMaterial = shadowMaterialOf();
        foldShadowMaterial = shadowMaterialOf();
    }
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
    // These values match the member initialisers, so a restarted book begins like a new one.
    // Pages, cells and materials are left alone here.
    animDuration = 15.0f;
    currentPage = 0;
    direction = 1;
    visible = buttonWasDown = dragging = animating = holding = peeking = false;
    flipPending = snapping = buttonFlip = opening = openingHint = openPending = reopenRequested = false;
    leftTurnAllowed = rightTurnAllowed = true;
}

void eUIBook::measure()
{
    // With cell 0 at (40, 30), a maximum space of 600 by 800 and a scale of 0.5, a page is 300 by
    // 400 and the corners lie at (40, 30) and (640, 30). This relies on both pages being equally
    // wide. Without cell 0 the last measurements stay.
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
    // hide plays the same effect backwards, so a show that arrives while it runs is just noted;
    // update repeats the call afterwards.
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
    // n counts the notes received, total the quiz's questions. The loop stops at the smaller, and
    // a missing quiz gives an empty book.
    const int n = theQuizManager.getInfoInActiveQuiz();
    const eQuizManager::Quiz* quiz = theQuizManager.getQuiz(0);
    const int total = quiz ? quiz->questions.count : 0;
    for (int i = 0; i < n && i < total; ++i)
    {
        // Even notes open a page and take its upper half, odd ones the lower: five notes make
        // three pages, the last half blank.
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
    // Page -1 blanks a cell, so no old text shows during the effect; setTextOnPages fills the
    // cells later.
    for (int c = 0; c < NUM_CELLS; ++c)
        fillCell(c, -1);
    animating = false;
    // opening keeps stepFrame from reacting to the pointer, and openPending makes update start the
    // animation once the effect is over.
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
    // The opening begins with the left sheet lying turned over on the right: direction 0 with the
    // curl point at the right corner. The corners are measured first because the animation's end
    // points are copied from them.
    if (openPending && !isLayoutEffectPlaying(this, "show"))
    {
        measure();
        direction = 0;
        curlPoint = rightCorner;
        openPending = false;
        opening = true;
        setTextOnPages();
        // The value 5 also marks the first stage of the opening: finishAnimation compares
        // animDuration with it, so both places have to agree.
        animDuration = 5.0f;
        animate(rightCorner, rightCorner + ePoint3(-50.0f, 50.0f, 0.0f), 0.0f);
    }
    if (reopenRequested && !isLayoutEffectPlaying(this, "show"))
    {
        // Cleared before the call, because show sets the flag again if it has to wait.
        reopenRequested = false;
        show();
    }
    setUsingCursor(visible);
}

void eUIBook::animate(const ePoint3& from, const ePoint3& to, float hold)
{
    // Replaces any running animation. The length is not set here, so a caller that wants another
    // animDuration sets it beforehand.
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
            // flipPending makes the end of the animation count as a turn; buttonFlip keeps a
            // hovering pointer from taking over the sheet meanwhile.
            flipPending = buttonFlip = true;
            direction = 1;
            animate(rightCorner, leftCorner, 2.0f);
            // With currentPage 0 and three pages the next spread is the last, so the arrow
            // disappears as the turn starts. setTextOnPages sets it again at the end.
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
    // setTextOnPages also asks for pages before the first and after the last; both come out blank.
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
            // The lines are counted after setText, so they are those of the new text: a note of
            // two lines puts its answer 47.25 units lower.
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
    // With currentPage 2 and five pages, cells 1 and 4 show pages 2 and 3, cell 5 shows page 4,
    // cell 3 is blank, and cells 2 and 0 show pages 1 and 0.
    fillCell(1, currentPage);
    fillCell(4, currentPage + 1);
    fillCell(5, currentPage + 2);
    fillCell(3, currentPage + 3);
    fillCell(2, currentPage - 1);
    fillCell(0, currentPage - 2);
    // The right sheet needs a page on its back: with five pages it turns from spreads 0 and 2, but
    // not from 4.
    rightTurnAllowed = currentPage + 2 < pages.count;
    if (rightArrow)
        rightArrow->setBlendMod(rightTurnAllowed ? 1.0f : 0.0f);
    leftTurnAllowed = currentPage >= 2;
    if (leftArrow)
        leftArrow->setBlendMod(leftTurnAllowed ? 1.0f : 0.0f);
}

void eUIBook::finishAnimation()
{
    // Cleared first, because the opening stages below call animate, which sets animating again.
    animating = snapping = false;
    // The opening: the first sheet lies turned onto the right; it turns to
    // the left, and then the next corner lifts once.
    if (opening && !openingHint && animDuration == 5.0f)
    {
        animDuration = 15.0f;
        // The hint needs another sheet to lift. Without one the opening ends here, though this
        // last turn still plays out.
        openingHint = rightTurnAllowed;
        if (!openingHint)
            opening = false;
        animate(curlPoint, leftCorner, 0.0f);
        return;
    }
    if (opening && openingHint)
    {
        // The pointer works again from here on; openingHint stays set until the lift has ended.
        opening = false;
        direction = 1;
        animate(rightCorner, rightCorner + ePoint3(-kGrab, kGrab, 0.0f), 3.0f);
        return;
    }
    if (openingHint)
    {
        openingHint = false;
        // stepFrame now treats the lifted corner as hovered: it follows the pointer, or sinks back
        // if the pointer is elsewhere.
        peeking = true;
    }
    // The exact comparison works because animTo was copied from the corner. It relies on the
    // layout staying put during a turn, as measure runs again each drawn frame.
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
    // The order matters: the pointer picks sheet and hover, the animation moves the curl point, a
    // drag overrides it, the limits pull it back, and the release is judged on the result.
    measure();
    const ePoint3 P(pointer.x, pointer.y, 0.0f);
    const float spine = leftCorner.x + pageW;
    const float top = leftCorner.y, bottom = leftCorner.y + pageH;
    const float R = kGrab * std::sqrt(2.0f);
    // True just on the frame the button goes down, so sliding onto a corner with the button held
    // does not grab it.
    const bool pressed = buttonDown && !buttonWasDown;

    if (!dragging && !opening)
    {
        if (P.x >= spine && P.x <= rightCorner.x && P.y >= top && rightTurnAllowed)
        {
            // A released sheet has to land first, so that its pending flip is settled before the
            // next grab.
            if (pressed && dist(P, rightCorner) <= R + 20.0f && !snapping)
            {
                dragging = true;
                peeking = animating = false;
            }
            // direction selects the sheet being drawn, so it must not change while one is moving.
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
                // A corner still in motion, such as one sinking back, continues from where it is
                // instead of jumping.
                animate(animating ? curlPoint : corner, target, 0.0f);
                peeking = true;
            }
            else
                animTo = target;
        }
        else if (peeking && !dragging)
        {
            // The corner returns to its own side, which is not the far corner, so finishAnimation
            // turns no page.
            animate(curlPoint, direction == 0 ? leftCorner : rightCorner, 0.0f);
            peeking = false;
        }
        if (peeking && !animating)
            curlPoint = within(P, direction == 0 ? leftCorner : rightCorner, R);
    }

    if (animating)
    {
        animTime += dt;
        // With a duration of 15 and a hold of 2, time 6 puts the point 0.4 of the way. It rests on
        // the target from 15 and finishes once past 17.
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
        // The corner lies a page diagonal from the foot of the spine and a page width from its
        // head. For a page of 300 by 400 the limits are 500 and 300.
        const float reach = dist(rightCorner, spineBottom);
        if (dist(curlPoint, spineBottom) > reach)
            curlPoint = within(curlPoint, spineBottom, reach);
        const float width = dist(leftCorner, spineTop);
        if (dist(curlPoint, spineTop) > width)
            curlPoint = within(curlPoint, spineTop, width);
    }

    if (!buttonDown && buttonWasDown && dragging && !animating)
    {
        // The sheet falls to the nearer corner, the left one on a tie, and counts as turned if
        // that is not its own.
        const bool toLeft = dist(curlPoint, leftCorner) <= dist(curlPoint, rightCorner);
        const ePoint3 target = toLeft ? leftCorner : rightCorner;
        snapping = true;
        animate(curlPoint, target, 5.0f);
        flipPending = (direction == 1 && toLeft) || (direction == 0 && !toLeft);
    }
    // Cleared after the release test, which still needs the drag.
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

namespace
{
ePoint2 texCoord(const ePoint3& V, const ePoint3& O, float size, const ePoint3& d, const ePoint3& f)
{
    // Measures the way from V to O along d and f in units of size, so the picture turns with the
    // fold.
    const ePoint3 r = O - V;
    return size != 0.0f ? ePoint2((r % d) / size, (r % f) / size) : ePoint2(0.0f, 0.0f);
}

// The page-shaped opacity over the spread quad.
const ePoint2 kMaskUV[4] = {ePoint2(1.0f, 1.0f), ePoint2(0.0f, 1.0f), ePoint2(1.0f, 0.0f), ePoint2(0.0f, 0.0f)};
} // namespace

eUIBook::Curl eUIBook::computeCurl(const ePoint3& P, const ePoint3& leftCorner, float pageW, float pageH,
                                   int direction, float aspect)
{
    // Example for the steps below: pages of 300 by 400, leftCorner (0, 0), direction 1 and P at
    // (500, 100) give C (600, 0), Cp (0, 0) and W 600.
    Curl k;
    const ePoint3 right(leftCorner.x + 2.0f * pageW, leftCorner.y, 0.0f);
    const ePoint3 left(leftCorner.x, leftCorner.y, 0.0f);
    k.P = ePoint3(P.x, P.y, 0.0f);
    k.C = direction == 1 ? right : left;
    k.Cp = direction == 1 ? left : right;
    // Signed: negative for the left sheet, which makes the flap quad extend the other way from its
    // origin.
    k.W = k.C.x - k.Cp.x;
    k.H = pageH;
    k.w = pageW;
    k.top = leftCorner.y;
    k.spineTop = ePoint3(leftCorner.x + pageW, leftCorner.y, 0.0f);
    const float bottom = k.top + k.H;
    k.quad[0] = ePoint3(k.Cp.x, k.top, 0.0f);
    k.quad[1] = ePoint3(k.C.x, k.top, 0.0f);
    k.quad[2] = ePoint3(k.Cp.x, bottom, 0.0f);
    k.quad[3] = ePoint3(k.C.x, bottom, 0.0f);

    // Bringing C onto P puts the crease on their perpendicular bisector. In the example M is (550,
    // 50), d about (0.71, -0.71) and f about (0.71, 0.71).
    k.M = (k.P + k.C) * 0.5f;
    k.d = (k.C - k.P).normalize();
    k.f = direction == 1 ? ePoint3(-k.d.y, k.d.x, 0.0f) : ePoint3(k.d.y, -k.d.x, 0.0f);

    const float travel = (k.P - k.C).length();
    const float span = (k.Cp - k.C).length();
    // 1 at rest and 0 at the other corner; the example's 141 of 600 units give about 0.76.
    k.castAlpha = span > 0.0f ? 1.0f - travel / span : 1.0f;

    // The cast shadow on the pages beneath; its gradient's origin moves with
    // the display's shape.
    const float absW = std::fabs(k.W);
    const ePoint3 e = (k.M - k.Cp).normalize();
    // For the right sheet with W 600 the shift is 150 units at 16:9, 75 at 16:10 and 50 at 4:3.
    const int kDiv = aspect > 1.7f ? 4 : aspect > 1.45f ? 8 : 12;
    ePoint3 offset;
    if (direction == 1)
        offset = e * (k.W / float(kDiv));
    else
    {
        const float q = leftCorner.x + absW / float(kDiv);
        offset = ePoint3(-e.x * q, e.y * q, 0.0f);
    }
    const ePoint3 castO = ePoint3(absW - k.M.x, k.H - k.M.y, 0.0f) + offset;
    ePoint2 cast[4];
    for (int i = 0; i < 4; ++i)
        cast[i] = texCoord(k.quad[i], castO, absW / 4.0f, k.d, k.f);
    for (int i = 0; i < 4; ++i)
        k.castUV[i] = cast[3 - i]; // each vertex takes its diagonal opposite's

    // The mask: two corners on the fold 1000 units either way from M, two
    // 2000 further out on C's side.
    k.mask[0] = k.M + k.f * 1000.0f;
    k.mask[1] = k.M - k.f * 1000.0f;
    k.mask[2] = k.mask[0] + k.d * 2000.0f;
    k.mask[3] = k.mask[1] + k.d * 2000.0f;

    // The shadow on the turning sheet's front, gone at the corners and once
    // the fold has crossed the spine.
    const bool atCorner = (k.P.x == k.C.x && k.P.y == k.C.y) || (k.P.x == k.Cp.x && k.P.y == k.Cp.y);
    const bool crossed = direction == 0 ? k.M.x > k.spineTop.x : k.M.x < k.spineTop.x;
    k.frontShadow = !atCorner && !crossed;
    // Grows until P is level with the spine, then shrinks: with pages of 300, a distance of 100 or
    // 500 gives 100, so a size of 150.
    float h = std::fabs(k.P.x - k.C.x);
    if (h > k.w)
        h = 2.0f * k.w - h;
    for (int i = 0; i < 4; ++i)
        k.frontUV[i] = texCoord(k.quad[i], k.M, 50.0f + h, k.d, k.f);

    // The flap: the sheet's top edge mirrored in the fold, running from P
    // towards the fold (for the left sheet from the fold to P). Mirroring
    // the edge's direction gives the same axis as aiming at the point where
    // the fold meets the top edge, and holds when the fold never meets it.
    k.flap = k.d.norm() > 0.0f;
    // In the example this is (0, -1): from P the edge runs straight to (500, 0), where the fold
    // meets the top edge.
    k.flapX = ePoint3(-1.0f + 2.0f * k.d.x * k.d.x, 2.0f * k.d.x * k.d.y, 0.0f).normalize();
    k.flapY = ePoint3(-k.flapX.y, k.flapX.x, 0.0f);
    k.flapQuad[0] = ePoint3(0.0f, 0.0f, 0.0f);
    k.flapQuad[1] = ePoint3(k.W, 0.0f, 0.0f);
    k.flapQuad[2] = ePoint3(0.0f, k.H, 0.0f);
    k.flapQuad[3] = ePoint3(k.W, k.H, 0.0f);
    const ePoint3 flapO = (k.M - k.Cp) - (k.P - k.C).normalize() * (30.0f + travel / 30.0f);
    ePoint2 flap[4];
    for (int i = 0; i < 4; ++i)
        flap[i] = texCoord(k.quad[i] - k.Cp, flapO, 75.0f, k.d, k.f);
    k.flapUV[0] = flap[1];
    k.flapUV[1] = flap[0];
    k.flapUV[2] = flap[3];
    k.flapUV[3] = flap[2];
    return k;
}

void eUIBook::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>&, const ePoint4& clip, float blend)
{
    // Emptied before the visibility test, so a hidden book reports no drawn cells.
    drawnCells.empty();
    if (!visible)
        return;
    const ePadDevice& pad = eInputManager::pad[0];
    const eScene* scene = eScene::current();
    // Stepping comes before the choice below, so the frame shows the state just reached. Without a
    // scene a frame counts as 1.
    stepFrame(ePoint2(pad.cur.cursor.x * ORTHO_W, pad.cur.cursor.y * ORTHO_H), pad.cur.buttons[BUTTON_ACCEPT] != 0,
              scene ? scene->anim.getDelta() : 1.0f);
    if (!dragging && !animating && !peeking && !opening)
    {
        drawCell(dc, 1, clip, blend);
        drawCell(dc, 4, clip, blend);
        return;
    }
    drawCurl(dc, clip, blend);
}

namespace
{
void shadowQuad(eDrawContext* dc, eMaterial* m, float alpha, const ePoint3* quad, const ePoint2* uv)
{
    if (!dc || !(alpha > 0.0f))
        return;
    // The host takes a surface's opacity from the draw context, not from
    // the vertex colour: the alpha goes through both.
    const float outer = alpha < 1.0f ? dc->pushOpacity(alpha) : 1.0f;
    dc->setMaterial(m, 0);
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    gleDrawDoubleLayerTriStrip4(quad[0], uv[0], kMaskUV[0], quad[1], uv[1], kMaskUV[1], quad[2], uv[2], kMaskUV[2],
                                quad[3], uv[3], kMaskUV[3]);
    if (alpha < 1.0f)
        dc->popOpacity(outer);
}
} // namespace

void eUIBook::drawFlapPage(eDrawContext* dc, int i, const ePoint4& clip, float blend)
{
    eUINode* c = cells[i].get();
    if (!c)
        return;
    // The right sheet's back page has its outer edge on its left, the left
    // sheet's on its right.
    const ePoint2 lt = c->getLeftTop();
    // A cell draws at its own place, so it is shifted back by its outer edge. At x 300 and 300
    // wide, it then spans 0 to 300 for the right sheet and -300 to 0 for the left.
    const float outer = direction == 1 ? lt.x : lt.x + pageW;
    dc->modelview.push();
    dc->modelview.translate(ePoint3(-outer, -lt.y, 0.0f));
    dc->applyModelviewTop();
    drawCell(dc, i, clip, blend);
    dc->modelview.pop();
    dc->applyModelviewTop();
}

void eUIBook::drawCurl(eDrawContext* dc, const ePoint4& clip, float blend)
{
    // Drawing runs from the pages beneath up to the flap, as later draws cover earlier ones. A
    // null dc still visits the cells but skips state changes and shadows.
    const Curl k = computeCurl(curlPoint, leftCorner, pageW, pageH, direction, ORTHO_H > 0.0f ? ORTHO_W / ORTHO_H : 1.0f);
    // The pages beneath.
    if (!opening)
        drawCell(dc, 0, clip, blend);
    drawCell(dc, 3, clip, blend);

    // The shadow the sheet casts on them.
    shadowQuad(dc, foldShadowMaterial.get(), k.castAlpha, k.quad, k.castUV);

    // The depth mask on the corner's side of the fold.
    if (dc)
    {
        // Only depth: the mask itself is never seen.
        const float outer = dc->pushOpacity(0.0f);
        dc->setMaterial(pageMaterial.get(), 0);
        glDepthMask(1);
        // The mask lies at z -100 and the pages at 0, so under GFX_LESS they fail where it was
        // written. Both z and depth writing are put back before the next page.
        setSpriteZ(-100.0f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GFX_TRIANGLESTRIP);
        for (const ePoint3& v : k.mask)
        {
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(v.x, v.y, g_sprite2D.z);
        }
        glEnd();
        setSpriteZ(0.0f);
        glDepthMask(0);
        dc->popOpacity(outer);
    }

    // The page that stays, then the sheet's front, clipped by the mask.
    drawCell(dc, direction == 1 ? 1 : 4, clip, blend);
    // The page that stays is already drawn and keeps its full area; front, flap and their shadows
    // are cut along the fold.
    if (dc)
        glDepthFunc(GFX_LESS);
    drawCell(dc, direction == 1 ? 4 : 1, clip, blend);
    if (k.frontShadow)
        shadowQuad(dc, shadowMaterial.get(), 1.0f, k.quad, k.frontUV);

    // The flap: the back page turned over the fold, in a frame at P.
    if (k.flap)
    {
        if (dc)
        {
            // Elements 0 and 1 hold the x axis, 4 and 5 the y axis, 12 and 13 the origin.
            eMatrix4 frame = eMatrix4::identityMatrix;
            frame[0] = k.flapX.x;
            frame[1] = k.flapX.y;
            frame[4] = k.flapY.x;
            frame[5] = k.flapY.y;
            frame[12] = k.P.x;
            frame[13] = k.P.y;
            dc->modelview.push();
            dc->modelview.mult(frame, 1.0f);
            dc->applyModelviewTop();
        }
        if (!isLayoutEffectPlaying(this, "show"))
        {
            if (dc)
                drawFlapPage(dc, direction == 1 ? 5 : 2, clip, blend);
            else
                drawCell(dc, direction == 1 ? 5 : 2, clip, blend);
        }
        shadowQuad(dc, shadowMaterial.get(), k.castAlpha, k.flapQuad, k.flapUV);
        if (dc)
        {
            dc->modelview.pop();
            dc->applyModelviewTop();
        }
    }
    // Put back so that what is drawn after the book is not cut by the mask.
    if (dc)
        glDepthFunc(GFX_ALWAYS);
}
