/*
 * Plays a multiple-choice quiz as a small state machine. start copies the quiz and waits for
 * "yes", after which update steps through the phases: 0 draws a question or finishes, 1 waits for
 * it to appear, 2 takes an answer against the clock, 3 shows the verdict until "ok", and 4 waits
 * for the question to go away before returning to 0. processAction and update both change phase,
 * and numAsked ties each question to its mark. The final score, or "gaveUp", is left in result.
 * The class also draws the children of two layout nodes itself, the icon over the actor and the
 * clock.
 */
#include "game/screens/UIQuiz.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/camera/Camera.h"
#include "game/career/LayoutNodes.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelList.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Sprite2D.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eUIQuiz, eUIRoot, 0x8935ca0, TYPE_CLASS, eUIQuiz::handler, nullptr, 0)

namespace
{
const char* const kAnswerNames[4] = {"a", "b", "c", "d"};

// Null when the running application is not an eGameApplication or has no hero, so the caller must
// test it.
Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

eUITextArea* asText(eUINode* n)
{
    return n && n->instanceOf(&eUITextArea::_TypeInfo) ? static_cast<eUITextArea*>(n) : nullptr;
}

void playOn(eUIAsset* doc, const char* effect, bool forward)
{
    if (doc)
        doc->playEffectByName(eString(effect), forward, false);
}

// The point where a ray from the centre of a square (half size h) at angle
// a (radians, y down) leaves it.
ePoint2 squareEdge(const ePoint2& centre, float h, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    const float m = std::max(std::fabs(c), std::fabs(s));
    // Dividing by the larger component stretches the direction until that component equals h. With
    // h 10, angle 0 gives the offset (10, 0) and 45 degrees gives the corner (10, 10), which is
    // farther out than a circle would reach.
    const float k = m > 0.0f ? h / m : 0.0f;
    return ePoint2(centre.x + c * k, centre.y + s * k);
}
} // namespace

eUIQuiz::eUIQuiz() = default;
eUIQuiz::~eUIQuiz()
{
    // The nodes hold a plain pointer to this object as their drawer. It is cleared here as well as
    // in end, so that a node that outlives the quiz does not call into a destroyed object.
    for (eUINode* n : {icoQuiz.get(), zegar.get()})
        if (n && n->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(n)->setCustomDrawChildren(nullptr);
}

int eUIQuiz::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumAutoBProp3("showIco", int(offsetof(eUIQuiz, showIco)), false);
        e->enumAutoIProp3("quizNo", int(offsetof(eUIQuiz, quizNo)), -1);
        e->enumEvent("showNotes", nullptr);
        enumMethod<&eUIQuiz::isWorking>(e, "isWorking", t);
        enumMethod<&eUIQuiz::show>(e, "show", t);
        enumMethod<&eUIQuiz::getResult>(e, "getResult", t);
        enumMethod<&eUIQuiz::playQuiz>(e, "playQuiz", t);
        enumMethod<&eUIQuiz::setActionTarget>(e, "setActionTarget", t);
    }
    return eUIRoot::handler(self, msg);
}

void eUIQuiz::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    working = false;
    qtext = asText(layoutNode(this, "qtext"));
    for (int i = 0; i < 4; ++i)
        answers[i] = layoutNode(this, kAnswerNames[i]);
    qTitle = asText(layoutNode(this, "qTitle"));
    points = asText(layoutNode(this, "points"));
    maxPoints = asText(layoutNode(this, "maxPoints"));
    grade = asText(layoutNode(this, "grade"));
    icoQuiz = layoutNode(this, "icoQuiz");
    zegar = layoutNode(this, "zegar");
    zegarProgress = layoutNode(this, "zegar.progress");
    zegarIndicator = layoutNode(this, "zegar.indicator");
    // From here these two areas leave the drawing of their children to drawChildren. Nodes of
    // another type cannot be hooked and are left alone.
    for (eUINode* n : {icoQuiz.get(), zegar.get()})
        if (n && n->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(n)->setCustomDrawChildren(this);
}

void eUIQuiz::end(Actor* a, State* s)
{
    for (eUINode* n : {icoQuiz.get(), zegar.get()})
        if (n && n->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(n)->setCustomDrawChildren(nullptr);
    eUIRoot::end(a, s);
}

void eUIQuiz::restart()
{
    eUIRoot::restart();
    working = false;
    waitingForReady = false;
    result = eString();
    currentQuestion = -1;
    clockRunning = 0;
}

eUIAsset* eUIQuiz::getAnswerDocument(int i) const
{
    eUINode* n = i >= 0 && i < 4 ? answers[i].get() : nullptr;
    return n && n->instanceOf(&eUIXrefNode::_TypeInfo) ? static_cast<eUIXrefNode*>(n)->getAsset() : nullptr;
}

// The text is the second cell of the first node in the answer's own document. Any layout that
// differs gives null, and the answer is then shown without text.
eUITextArea* eUIQuiz::getAnswerText(int i) const
{
    eUIAsset* doc = getAnswerDocument(i);
    if (!doc || doc->getNumNodes() < 1)
        return nullptr;
    eUINode* root = doc->getNode(0);
    if (!root || !root->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* area = static_cast<eUIArrayArea*>(root);
    return area->getNumCells() > 1 ? asText(area->getCell(1)) : nullptr;
}

// The smallest of three limits: what the quiz wants, what it has and how many marks there are. A
// quiz that wants 10 but has 7 questions asks at most 7. The random draw in update relies on this
// to find an unasked question.
int eUIQuiz::questionsToAsk() const
{
    return std::min({playedQuiz.numQuestionsToAsk, playedQuiz.questions.count, int(MAX_MARKS)});
}

// Puts all the state of a round back to its beginning and returns false if the index names no
// quiz. visible only steers the opening effects.
bool eUIQuiz::start(int index, bool resetMarks, bool visible)
{
    const bool filled = index >= 0 && index < theQuizManager.getNumQuizzes() && theQuizManager.getQuiz(index);
    if (!filled)
    {
        // Nothing to play: the script hears that the player gave up.
        working = false;
        waitingForReady = false;
        result = "gaveUp";
        return false;
    }
    playLayoutEffect(this, "show", visible);
    playLayoutEffect(this, "show_ready", visible);
    playLayoutEffect(this, "show_summary", false);
    playLayoutEffect(this, "show_ok", false);
    // While this is set update runs no phase, so the first question waits for the action "yes".
    waitingForReady = true;
    working = true;
    result = eString();
    numAsked = 0;
    playedQuiz = *theQuizManager.getQuiz(index);
    // Here empty clears the array. It is then filled with one false per question, so that asked[i]
    // always belongs to questions[i].
    asked.empty();
    for (int i = 0; i < playedQuiz.questions.count; ++i)
        asked.add(false);
    earnedPoints = 0;
    phase = 0;
    clockRunning = 0;
    questionClock = 0.0f;
    currentQuestion = -1;
    playLayoutEffect(this, "show_record", false);
    playLayoutEffect(this, "blink_record", false);
    if (resetMarks)
        for (int k = 1; k <= MAX_MARKS; ++k)
        {
            // Each mark has two effects, one for wrong and one for right. For k 3 these are "v3f"
            // and "v3t", and both are rewound because either may have been played.
            eString wrong, right;
            wrong.printf("v%df", k);
            right.printf("v%dt", k);
            playLayoutEffect(this, wrong, false);
            playLayoutEffect(this, right, false);
        }
    return true;
}

void eUIQuiz::show(bool visible)
{
    start(quizNo == -1 ? theQuizManager.getLastFinishedQuiz() : quizNo, true, visible);
}

void eUIQuiz::playQuiz(int index)
{
    // Marks from an earlier round are left as they stand, unlike in show, which rewinds them.
    start(index, false, true);
}

// showQuestion has already counted the current question, so numAsked is its number starting from
// 1. A right answer to the third question plays "v3t". Outside 1 to MAX_MARKS there is no mark to
// play.
void eUIQuiz::playMark(bool right)
{
    if (numAsked < 1 || numAsked > MAX_MARKS)
        return;
    eString mark;
    mark.printf("v%d%c", numAsked, right ? 't' : 'f');
    playLayoutEffect(this, mark, true);
}

void eUIQuiz::showQuestion(int q)
{
    currentQuestion = q;
    playLayoutEffect(this, "show_ok", false);
    const eQuizManager::Question& question = playedQuiz.questions[q];
    if (qtext)
        qtext->setText(question.text);
    for (int i = 0; i < 4; ++i)
    {
        // A question may have fewer than four answers. The spare ones get an empty text and their
        // "show" effect is played backwards, which also clears an answer left over from the
        // previous question.
        const eStringW text = i < question.answers.count ? question.answers[i] : eStringW();
        if (eUITextArea* t = getAnswerText(i))
            t->setText(text);
        playOn(getAnswerDocument(i), "show", !text.isEmpty());
    }
    asked[q] = true;
    // Takes away the verdict shown on the answers of the question before.
    for (int i = 0; i < 4; ++i)
    {
        playOn(getAnswerDocument(i), "verified_true", false);
        playOn(getAnswerDocument(i), "verified_false", false);
    }
    playLayoutEffect(this, "show_question", true);
    playLayoutEffect(this, "show_progress", true);
    ++numAsked;
}

void eUIQuiz::answer(int j)
{
    // Set before anything else, so that a second press on an answer is ignored: processAction
    // accepts answers in phase 2 only.
    phase = 3;
    // With no valid question r is -1, which no answer index from 0 to 3 can match, so the answer
    // counts as wrong.
    const int r = currentQuestion >= 0 && currentQuestion < playedQuiz.questions.count
                      ? playedQuiz.questions[currentQuestion].rightAnswer
                      : -1;
    if (j == r)
    {
        playOn(getAnswerDocument(j), "verified_true", true);
        playMark(true);
        if (questionClock / FPS_MODIFIER <= TIME_PER_Q)
            earnedPoints += POINTS_PER_ANSWER;
    }
    else
    {
        playOn(getAnswerDocument(j), "verified_false", true);
        playMark(false);
    }
}

// Actions are also handed to the base class at the end, whether or not the quiz used them.
void eUIQuiz::processAction(const eString& name)
{
    if (name == "no")
    {
        working = false;
        result = "gaveUp";
        playLayoutEffect(this, "show", false);
    }
    else if (name == "yes")
    {
        waitingForReady = false;
        playLayoutEffect(this, "show_ready", false);
        phase = 0;
    }
    else if (name == "ok")
    {
        phase = 4;
        for (const char* e : {"show_timer", "show_skip", "show_question", "show_progress", "show_ok"})
            playLayoutEffect(this, e, false);
    }
    else if (name == "skip")
    {
        // Skipping counts as a wrong answer and goes straight on, as if "ok" had been pressed.
        // Because of the nested call the base class hears "ok" first and then "skip".
        if (phase == 2)
        {
            playMark(false);
            phase = 3;
            processAction(eString("ok"));
        }
    }
    else if (name == "notes")
    {
        // Looking at the notes costs the question: it is marked wrong and moves to the verdict
        // phase. The message goes to the target set by the script, or to the hero if there is
        // none.
        playMark(false);
        phase = 3;
        eObject* target = actionTarget ? actionTarget : currentHero();
        if (target)
            sendv(target, "showNotes");
    }
    else
    {
        for (int j = 0; j < 4; ++j)
            if (name == kAnswerNames[j])
            {
                if (phase == 2)
                    answer(j);
                break;
            }
    }
    eUIRoot::processAction(name);
}

void eUIQuiz::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    setUsingCursor(working);
    if (!working)
        return;
    // The phases also hold until the "show_ready" effect has ended, so no question appears over
    // the ready panel.
    if (!waitingForReady && !isLayoutEffectPlaying(this, "show_ready"))
    {
        switch (phase)
        {
        case 0:
            if (numAsked < questionsToAsk())
            {
                const int n = playedQuiz.questions.count;
                int q = -1;
                // An unasked question is left while numAsked is below the
                // question count, so the draw ends.
                while (q < 0)
                {
                    // Draws again until it hits a question not yet asked. The min guards the top
                    // end: a u of exactly 1 with 5 questions would give index 5, and is brought
                    // down to 4.
                    const float u = eRnd::ranf();
                    const int i = std::min(int(u * float(n)), n - 1);
                    if (!asked[i])
                        q = i;
                }
                showQuestion(q);
                phase = 1;
                playLayoutEffect(this, "show_timer", true);
                playLayoutEffect(this, "show_skip", true);
            }
            else
            {
                // All questions are done, or there were none. The score goes to the persistent
                // float that the quiz names and, as text, into result.
                working = false;
                theGame.setPersistentFloat(playedQuiz.resultFloatIndex, float(earnedPoints));
                playLayoutEffect(this, "show", false);
                if (maxPoints)
                {
                    eStringW most;
                    most.printf("/%d", POINTS_PER_ANSWER * playedQuiz.numQuestionsToAsk);
                    maxPoints->setText(most);
                }
                result.printf("%d", earnedPoints);
            }
            break;
        // The clock starts only once the question has fully appeared, so its opening effect takes
        // nothing from the player's time.
        case 1:
            if (!isLayoutEffectPlaying(this, "show_question"))
            {
                phase = 2;
                questionClock = 0.0f;
                clockRunning = 1;
            }
            break;
        // Stays here, with the clock stopped, until the action "ok" sets phase 4.
        case 3:
            clockRunning = 0;
            playLayoutEffect(this, "show_ok", true);
            break;
        // The next question is held back until the old one has finished disappearing, since both
        // use the same nodes.
        case 4:
            if (!isLayoutEffectPlaying(this, "show_question"))
            {
                questionClock = 0.0f;
                phase = 0;
            }
            break;
        default:
            break;
        }
    }
    if (clockRunning == 1)
    {
        questionClock += clock ? clock->getDelta() : 0.0f;
        // The part of the allowed time that is used up. A quarter of it, 0.25, turns the indicator
        // by -90 degrees.
        const float share = questionClock / FPS_MODIFIER / TIME_PER_Q;
        if (zegarIndicator)
            zegarIndicator->setRotationModDegrees(-360.0f * share);
        // Time is up: this counts as a wrong answer. The clock itself is stopped by phase 3 in the
        // next update.
        if (share >= 1.0f && phase == 2)
        {
            playMark(false);
            phase = 3;
        }
    }
}

float eUIQuiz::iconScale(float distance)
{
    // Full size at distance 0, half size at half of ICON_RANGE and nothing at the range or beyond.
    return distance > ICON_RANGE ? 0.0f : 1.0f - distance / ICON_RANGE;
}

// Serves both hooked nodes and tells them apart by the name of their first cell. Renaming "icon"
// or "zegar.bg" in the layout would send that node to the plain drawing at the end.
void eUIQuiz::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend)
{
    eUINode* first = cells.count > 0 ? cells[0].get() : nullptr;
    if (!first)
        return;
    if (first->getName() == "icon")
        drawIcon(dc, cells, clip, blend);
    else if (first->getName() == "zegar.bg")
        drawClock(dc, cells, clip, blend);
    else
        for (int i = 0; i < cells.count; ++i)
            if (eUINode* n = cells[i])
                n->draw(dc, clip, blend);
}

void eUIQuiz::drawIcon(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend)
{
    // Cleared first, so that each early return below leaves the icon reported as not shown.
    iconShown = false;
    if (!actor || !icoQuiz || !showIco || theQuizManager.getLastFinishedQuiz() == -1 ||
        theQuizManager.getInfoInActiveQuiz() != 0)
        return;
    const eSRP& place = actor->worldSRP;
    // The anchor lies 180 units along the actor's own z axis, so it turns with the actor. The
    // conversion below overwrites p with the screen position, while world keeps the actor's place
    // for the distance.
    ePoint3 p = place.position + place.rotation * ePoint3(0.0f, 0.0f, 180.0f);
    const ePoint3 world = place.position;
    if (!convert3DPointInto2DScreenSpaceFrontBack(p, 0.95f))
        return;
    eObserver* observer = ePivot::_CurrentObserver ? ePivot::_CurrentObserver() : nullptr;
    // Without an observer the distance counts as 0 and the icon is drawn at full size.
    const float d = observer ? (observer->worldSRP.position - world).length() : 0.0f;
    const float scale = iconScale(d);
    const float z = std::clamp(p.z, 0.0f, 1.0f);
    iconShown = true;
    // Maps depth 0 to 1 onto sprite z from -1000 to 1000, so 0.25 becomes -500.
    setSpriteZ(2000.0f * z - 1000.0f);
    // In the world's depth: hidden behind what stands in front of the giver.
    const int depthFn = g_drawState.currentDepthFn;
    glDepthFunc(GFX_LEQUAL);
    // The modifier is added to the base position, so the base is subtracted first. For a screen x
    // of 400 and a base x of 150 it is 250.
    const ePoint2 base = icoQuiz->getLeftTopBase();
    icoQuiz->setLeftTopMod(ePoint2(p.x - base.x, p.y - base.y));
    icoQuiz->setScaleMod(ePoint2(scale, scale));
    for (int i = 0; i < cells.count; ++i)
        if (eUINode* n = cells[i])
            n->draw(dc, clip, blend);
    // Sprite z and depth test are shared drawing state. Left as they are, everything drawn later
    // would sit at the icon's depth.
    setSpriteZ(0.0f);
    glDepthFunc(depthFn);
}

// Draws in layers: the background cell, then a wedge cut from the progress image that grows with
// the time used, then up to two further cells on top.
void eUIQuiz::drawClock(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend)
{
    if (cells.count > 0 && cells[0])
        cells[0]->draw(dc, clip, blend);
    eUINode* progress = cells.count > 1 ? cells[1].get() : nullptr;
    if (progress && progress->instanceOf(&eUIImage::_TypeInfo))
    {
        eUIImage* image = static_cast<eUIImage*>(progress);
        eMaterial* m = image->getImage();
        const float t = questionClock / FPS_MODIFIER;
        // The angle starts at -90, which is 12 o'clock because y points down. At half time it is
        // 360 * 0.5 - 90 = 90, or 6 o'clock. At -90 there is no wedge yet and nothing is drawn.
        const float hand = 360.0f * t / TIME_PER_Q - 90.0f;
        if (m && hand > -90.0f)
        {
            const ePoint2 leftTop = image->getLeftTop();
            const ePoint2 size = image->getSpaceNeeded() * image->getScale();
            // The wedge is cut from a square, so the shorter side is used and the square is
            // centred in the image.
            const float side = std::min(size.x, size.y);
            const float h = 0.5f * side;
            const ePoint2 centre(leftTop.x + 0.5f * size.x, leftTop.y + 0.5f * size.y);
            const ePoint2 corner(centre.x - h, centre.y - h);
            if (dc)
                dc->setMaterial(m, 0);
            glColor4f(1.0f, 1.0f, 1.0f, zegar ? zegar->getBlend() : 1.0f);
            const float kDeg = 3.14159265f / 180.0f;
            auto uv = [&](const ePoint2& q) {
                return ePoint2(side > 0.0f ? (q.x - corner.x) / side : 0.0f, side > 0.0f ? (q.y - corner.y) / side : 0.0f);
            };
            // From 12 o'clock to the hand, one piece per stretch between
            // the square's corners.
            const float end = std::min(hand, 270.0f);
            float a0 = -90.0f;
            // Every cut but the last is a corner of the square. Between two corners the outer edge
            // is straight, so one triangle covers the piece exactly. With the hand at 90 the
            // pieces are -90 to -45, -45 to 45 and 45 to 90.
            for (float cut : {-45.0f, 45.0f, 135.0f, 225.0f, 270.0f})
            {
                if (a0 >= end)
                    break;
                const float a1 = std::min(cut, end);
                const ePoint2 e0 = squareEdge(centre, h, a0 * kDeg), e1 = squareEdge(centre, h, a1 * kDeg);
                const ePoint2 uc = uv(centre), u0 = uv(e0), u1 = uv(e1);
                // The centre is sent twice to fit a strip: the first triangle has no area, and the
                // second, from e0 over the centre to e1, is the visible piece.
                glBegin(GFX_TRIANGLESTRIP);
                glTexCoord2f(uc.x, uc.y);
                glVertex3f(centre.x, centre.y, g_sprite2D.z);
                glTexCoord2f(u0.x, u0.y);
                glVertex3f(e0.x, e0.y, g_sprite2D.z);
                glTexCoord2f(uc.x, uc.y);
                glVertex3f(centre.x, centre.y, g_sprite2D.z);
                glTexCoord2f(u1.x, u1.y);
                glVertex3f(e1.x, e1.y, g_sprite2D.z);
                glEnd();
                a0 = a1;
            }
        }
    }
    // Drawn last so that they lie over the wedge. Cells after the fourth are not drawn.
    for (int i = 2; i < cells.count && i < 4; ++i)
        if (eUINode* n = cells[i])
            n->draw(dc, clip, blend);
}
