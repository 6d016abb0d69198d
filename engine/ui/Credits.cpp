/*
 * Plays the credits as a chain of effects while drawing the text by hand. begin loads the lines
 * and builds the effects; activate starts "show", and processAction moves from each finished
 * effect to the next until "closed" tells the actor. Meanwhile update lowers scroll and draw lays
 * the lines out from it. firstLine and scroll belong together: scroll is the y of line firstLine,
 * so whoever changes one must keep the other in step.
 */
#include "engine/ui/Credits.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UITextArea.h"

#include <cstdio>
#include <cstdlib>

E_TYPE_IMPL(eCredits, eUIRoot, 0x083C2C58, TYPE_CLASS, eCredits::handler, nullptr, 0)

namespace
{
const float kStartScroll = 460.0f;
} // namespace

eCredits::eCredits() : firstLine(0), scroll(kStartScroll), active(false)
{
}

eCredits::~eCredits()
{
    fadeContainer = nullptr;
    lines.empty();
}

int eCredits::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumEvent("finished", nullptr);
        enumMethod<&eCredits::activate>(e, "activate", &eCredits::_TypeInfo);
    }
    return eUIRoot::handler(self, msg);
}

void eCredits::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    lines.empty();
    // atoi gives 0 for text that is not a number, and a zero or negative count leaves the list
    // empty.
    int n = std::atoi(theLang.convert("num_credits").toString().c_str());
    if (n > MAX_LINES)
    {
        warn("eCredits: %d credit lines asked for; the first %d are shown.", n, int(MAX_LINES));
        n = MAX_LINES;
    }
    for (int i = 1; i <= n; ++i)
    {
        char tag[32];
        std::snprintf(tag, sizeof tag, "credits_%.3d", i);
        lines.add(theLang.convert(tag));
    }

    eUIArrayArea* screen = new eUIArrayArea();
    eUIFactory::setup169Screen(this, screen);
    fadeContainer = new eUIArrayArea();
    fadeContainer->setBlendMod(0.0f);
    screen->addFloatingCell(fadeContainer.get(), ePoint2(0.175f, 0.37f), ePoint2(0.5f, 0.5f), eUINode::CENTER);
    // Effects of zero length under _restartEffect put the fade back to 0, and below, each text
    // back to its origin.
    new eUIBlendEffect(_restartEffect.get(), fadeContainer.get(), 0.0f, 0.0f, 0.0f);
    // processAction answers both names: "shown" after the forward play, "closed" after the
    // backward one.
    addEffect("show", new eUIBlendEffect(nullptr, fadeContainer.get(), 0.3f, 0.0f, 1.0f), "shown", "closed", true);

    eUIParallelEffect* moving = new eUIParallelEffect();
    const float distance = 100.0f * float(lines.count) + ORTHO_H;
    for (int i = 0; i < lines.count; ++i)
    {
        eUITextArea* text = new eUITextArea();
        text->setFontSize(0.38f);
        text->setTextAlignment(eUITextArea::LEFT);
        fadeContainer->addCell(text);
        text->setText(lines[i]);
        new eUIMoveEffect(moving, text, 110.0f, ePoint2(0.0f, 0.0f), ePoint2(0.0f, -distance));
        new eUIMoveEffect(_restartEffect.get(), text, 0.0f, ePoint2(0.0f, 0.0f), ePoint2(0.0f, 0.0f));
    }
    addEffect("startMoving", moving, "finished", "", false);
}

void eCredits::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

// firstLine can stay as it is: draw does nothing while active is false, and activate resets it.
void eCredits::restart()
{
    eUIRoot::restart();
    scroll = kStartScroll;
    active = false;
}

void eCredits::activate(bool on)
{
    active = on;
    // Both are reset together, or the roll would start with a later line at the starting height.
    scroll = kStartScroll;
    firstLine = 0;
    playEffect("show", FORWARD, false);
}

void eCredits::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    // A missing clock counts as no time passed, so the text stands still.
    if (active)
        scroll -= 1.5f * (clock ? clock->getDelta() : 0.0f);
}

// The way out is the same for a finished roll and for accept or cancel: "show" runs backward, and
// only its "closed" sends "finished" to the actor.
void eCredits::processAction(const eString& action)
{
    if (action == "shown")
        playEffect("startMoving", FORWARD, true);
    else if (action == "finished")
        playEffect("show", BACKWARD, true);
    else if (action == "closed")
    {
        if (actor)
            sendv(actor, "finished");
        active = false;
    }
    else if (action == "cancel" || action == "accept")
        playEffect("show", BACKWARD, true);
    eUIRoot::processAction(action);
}

void eCredits::draw(eDrawContext* dc)
{
    if (!active)
        return;
    eFont* font = theTextFont.get();
    if (!font)
        return;
    // The text is drawn here and not by the container's cells, so the container's blend has to be
    // multiplied in by hand.
    const float alpha = _globalBlend * (fadeContainer ? fadeContainer->getBlend() : 1.0f);
    // As for every faded text: the host takes the opacity from the draw
    // context's register as well as the vertex colour.
    const bool faded = dc && alpha < 1.0f;
    const float outer = faded ? dc->pushOpacity(alpha) : 1.0f;
    if (dc)
        dc->setMaterial(font, 0);
    // The prompt blinks, visible for 40 frames out of every 60.
    if (theGlobalSettings.isPCOrSim() && (dc ? dc->frameNumber : 0) % 60 < 40)
        font->drawString(eStringW("#ACTION_BUTTON#"), 50.0f, ORTHO_H - 64.0f, 0.45f, 1, 1.0f, 1.0f, 1.0f, 0.0f, alpha,
                         true, true, false, 0.0f);
    bool drawn = false;
    float y = scroll;
    for (int i = firstLine; i < lines.count; ++i)
    {
        // Kept from before the heading's gap, because the next frame adds that gap again when it
        // starts from this line.
        const float y0 = y;
        eStringW line = lines[i];
        float size = 0.5f;
        // The marker digit is cut off before drawing, so ordinary text cannot begin with 1 or 2. A
        // title adds a gap of 64 above itself, a subtitle 32.
        if (!line.isEmpty() && line[0] == u'1')
        {
            line = line.mid(1, line.length() - 1);
            y += 64.0f;
            size = 0.8f;
        }
        else if (!line.isEmpty() && line[0] == u'2')
        {
            line = line.mid(1, line.length() - 1);
            y += 32.0f;
            size = 0.6f;
        }
        while (!line.isEmpty())
        {
            const int before = line.length();
            // getTextLine takes one row off the front of line, so a long credit wraps over several
            // passes.
            const eStringW part = font->getTextLine(line, 10.0f, 1.0f, size, false, nullptr);
            if (y > -64.0f)
            {
                font->drawString(part, 0.0f, y, size, 0, 1.0f, 1.0f, 1.0f, 0.0f, alpha, true, true, false, 0.0f);
                if (!drawn)
                {
                    drawn = true;
                    firstLine = i;
                    scroll = y0;
                }
            }
            // A row is 60 units high for a title, 45 for a subtitle and 37.5 for plain text.
            y += 75.0f * size;
            // A breaker that takes nothing would never let the line run out.
            if (line.length() >= before)
                break;
        }
        // y only grows, so all later lines would lie lower still.
        if (y > 700.0f)
            break;
    }
    if (faded)
        dc->popOpacity(outer);
    // An empty list also ends here, on the first active frame that has a font.
    if (!drawn && actor)
        sendv(actor, "finished");
}
