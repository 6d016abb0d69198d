#include "game/sound/TextWriterEx.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TextField.h"
#include "engine/render/TextureStorage.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "game/sound/Speaking.h"
#include "engine/ui/UIManager.h"

#include <cstdio>

E_TYPE_IMPL(eTextWriterEx, Gadget, 0x3f39ac2f, TYPE_CLASS, &eTextWriterEx::handler, nullptr, 0)

namespace
{
// Subtitles under voiced lines: off throughout the game, so a voiced text is
// paced and finishes as usual but only its voice is heard.
constexpr bool kSubtitlesEnabled = false;
} // namespace

eRef<eTextField> eTextWriterEx::textFields[2];
eRef<eTextField> eTextWriterEx::rewindTextField;
bool eTextWriterEx::textFieldInitialized = false;
Actor* eTextWriterEx::whoWroteLast = nullptr;
int eTextWriterEx::instanceCounter = 0;
const char* const eTextWriterEx::TEXT_FIELDS_GROUP_NAME = "$TextWriterGroup";

namespace
{
const ePoint4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ePoint4 kClear(0.0f, 0.0f, 0.0f, 0.0f);
// Frames a finished text stands before "textFinished", and the fade after.
constexpr float kEndWait = 15.0f;
constexpr float kFadeFrames = 7.0f;
// The letter index wraps after this many letters in a line.
constexpr int kLineLetters = 60;
constexpr int kFieldLetters = 61;

// The group of the shared fields, held while they exist (it may have no UI
// group to hang in).
eRef<eGroup> theFieldsGroup;

float sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

// The font line field 0 measures with (theTextFont when it has none yet).
eFont* fieldFont()
{
    eTextField* f = eTextWriterEx::textFields[0].get();
    if (!f)
        return theTextFont.get();
    if (!f->font)
        f->font = theTextFont;
    return f->font.get();
}

bool carriedString(eMsg* msg, eString& out)
{
    if (!msg->instanceOf(&eRefMsg::_TypeInfo))
        return false;
    eRefCounter* p = static_cast<eRefMsg*>(msg)->getParam();
    if (!p || !p->instanceOf(&eString2::_TypeInfo))
        return false;
    out = eString(*static_cast<eString2*>(p));
    return true;
}

void clearField(eTextField* f)
{
    if (!f)
        return;
    f->setText(u"", false);
    f->setEnable(false);
    f->flags &= ~unsigned(eNode::ENABLED_ON_RESTART);
}
} // namespace

eTextWriterEx::eTextWriterEx()
    : letterClock(0.0f), letterIndex(0), lineIndex(0), lineChars{0, 0}, isFinishing(false), isConverted(false),
      isLastPage(false), isIdle(false), lineLetters{0, 0}, endWait(0.0f), fadeCount{0, 0}, isRestarted(false),
      letterTime(3.0f), hideLastLine(false), centerText(false), rightMargin(0.0f), topMargin(0.0f),
      leftMargin(0.0f), textSize(0.0f), lineSpacing(0.0f), iconPosX(0.0f), iconPosY(0.0f), iconScl(0.0f),
      icon(nullptr), colorR(0.0f), colorG(0.0f), colorB(0.0f), isVoiceMode(false), currentActor(0),
      isTextFinished(false), isVoiced(false), skipLatch(false), numInterpolationFrames(0.0f), varValue(0)
{
    ++instanceCounter;
}

eTextWriterEx::~eTextWriterEx()
{
    registerCallbacks(false);
    if (--instanceCounter < 0)
        error("eTextWriter instance counter < 0");
    if (textFieldInitialized && instanceCounter == 0)
    {
        for (eRef<eTextField>* f : {&textFields[0], &textFields[1], &rewindTextField})
        {
            if (*f)
                (*f)->detach();
            *f = nullptr;
        }
        theFieldsGroup = nullptr;
        whoWroteLast = nullptr;
        textFieldInitialized = false;
    }
}

void eTextWriterEx::registerCallbacks(bool on)
{
    eApplication* app = eApplication::_Current;
    if (!app || on == callbacksRegistered)
        return;
    if (on)
    {
        app->addPostDrawCallback(this);
        app->addPostUpdateCallback(this);
    }
    else
    {
        app->removePostDrawCallback(this);
        app->removePostUpdateCallback(this);
    }
    callbacksRegistered = on;
}

int eTextWriterEx::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            const eTypeInfo* c = &_TypeInfo;
            e->enumAutoFProp3("topMargin", E_OFFSETOF(eTextWriterEx, topMargin), 300.0f);
            e->enumAutoFProp3("leftMargin", E_OFFSETOF(eTextWriterEx, leftMargin), 50.0f);
            e->enumAutoFProp3("textSize", E_OFFSETOF(eTextWriterEx, textSize), 0.5f);
            e->enumAutoFProp3("lineSpacing", E_OFFSETOF(eTextWriterEx, lineSpacing), 30.0f);
            e->enumAutoFProp3("iconPosX", E_OFFSETOF(eTextWriterEx, iconPosX), 10.0f);
            e->enumAutoFProp3("iconPosY", E_OFFSETOF(eTextWriterEx, iconPosY), 400.0f);
            e->enumAutoFProp3("iconScl", E_OFFSETOF(eTextWriterEx, iconScl), 1.0f);
            e->enumAutoFProp3("colorR", E_OFFSETOF(eTextWriterEx, colorR), 0.8f);
            e->enumAutoFProp3("colorG", E_OFFSETOF(eTextWriterEx, colorG), 0.8f);
            e->enumAutoFProp3("colorB", E_OFFSETOF(eTextWriterEx, colorB), 0.8f);
            e->enumAutoSProp3("actor1Name", E_OFFSETOF(eTextWriterEx, actor1Name), "");
            e->enumAutoSProp3("actor2Name", E_OFFSETOF(eTextWriterEx, actor2Name), "");
            e->enumAutoSProp3("actor3Name", E_OFFSETOF(eTextWriterEx, actor3Name), "");
            e->enumAutoSProp3("actor4Name", E_OFFSETOF(eTextWriterEx, actor4Name), "");
            e->enumAutoFProp3("numInterpolationFrames", E_OFFSETOF(eTextWriterEx, numInterpolationFrames), 0.0f);
            e->enumMsg("setTag", &eString2::_TypeInfo);
            e->enumMsg("setAnim", &eString2::_TypeInfo);
            e->enumMsg("setActor", &eFloat::_TypeInfo);
            e->enumMsg("startMovie", nullptr);
            e->enumMsg("endMovie", nullptr);
            e->enumStatus("isWorking", nullptr);
            e->enumMsg("setText", &eString2::_TypeInfo);
            e->enumMsg("hideIcon", nullptr);
            e->enumAutoBProp3("isVoiceMode", E_OFFSETOF(eTextWriterEx, isVoiceMode), false);
            e->enumEvent("textFinished", nullptr);
            e->enumMsg("addText", &eString2::_TypeInfo);
            e->enumMsg("setLetterTime", &eFloat::_TypeInfo);
            e->enumAutoBProp3("hideLastLine", E_OFFSETOF(eTextWriterEx, hideLastLine), true);
            e->enumAutoBProp3("centerText", E_OFFSETOF(eTextWriterEx, centerText), false);
            e->enumAutoFProp3("rightMargin", E_OFFSETOF(eTextWriterEx, rightMargin), 16.0f);
            e->enumAutoSProp3("variableName", E_OFFSETOF(eTextWriterEx, variableName), "");
            e->enumMsg("setVarValue", &eFloat::_TypeInfo);
            enumMethod<&eTextWriterEx::setIcon>(e, "setIcon", c);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eTextWriterEx* g = static_cast<eTextWriterEx*>(self);
    eString s;
    float v = 0.0f;
    if (msg->equals("setTag"))
    {
        carriedString(msg, s);
        g->setTag(s);
        return 1;
    }
    if (msg->equals("setText"))
    {
        carriedString(msg, s);
        g->setText(s);
        return 1;
    }
    if (msg->equals("setActor"))
    {
        eGetMessageNumber(msg, v);
        const int n = eFloatToInt(v);
        if (n < 0 || n > 3)
            errorf("eTextWriter::setActor() param out of range ! Param == %d \n", n);
        g->currentActor = n;
        return 1;
    }
    if (msg->equals("setAnim"))
    {
        carriedString(msg, s);
        if (g->currentActor >= g->actors.length())
        {
            // Speakers exist in voice mode only.
            g->warn("setAnim <%s>: the writer has no speaker #%i.", s.c_str(), g->currentActor);
            return 1;
        }
        Actor* a = g->actors[g->currentActor];
        eAnimate* anim = a->getAnimate();
        const int i = anim->getAnimByName(s);
        if (i < 0)
            g->error("setAnim/hanlder: Anim <%s> not found in actor #%i (%s).", s.c_str(), g->currentActor,
                     a->getName().c_str());
        anim->play(i, g->numInterpolationFrames, 0.0f, 0.0f);
        return 1;
    }
    if (msg->equals("startMovie") || msg->equals("endMovie"))
    {
        if (g->actors.isEmpty())
            g->warn("%s: the writer has no speakers.", msg->name.c_str());
        g->mcastToVoiceActors(msg->equals("startMovie") ? "movieStarted" : "movieFinished");
        return 1;
    }
    if (msg->equals("setVarValue"))
    {
        eGetMessageNumber(msg, v);
        g->varValue = eFloatToInt(v);
        return 1;
    }
    if (msg->equals("setLetterTime"))
    {
        eGetMessageNumber(msg, v);
        g->letterTime = v;
        return 1;
    }
    return eObject::handler(self, msg);
}

void eTextWriterEx::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    eGroup* g = theUIManager.getUIGroup(nullptr, true);
    if (g && g->getParent())
        g = g->getParent();
    if (!textFieldInitialized)
    {
        eGroup* group = new eGroup();
        group->setName(eString(TEXT_FIELDS_GROUP_NAME));
        if (g)
            g->attachChild(group, 0);
        for (eRef<eTextField>& f : textFields)
        {
            f = new eTextField(kFieldLetters);
            group->attachChild(f.get(), 0);
        }
        eTextField* r = new eTextField(3);
        r->setName(eString("rewindTextField"));
        r->font = theFont;
        r->originX = 700.0f;
        r->originY = 340.0f;
        r->size = 0.5f;
        r->setText("#REWIND#", false);
        rewindTextField = r;
        group->attachChild(r, 0);
        theFieldsGroup = group;
        textFieldInitialized = true;
    }
    icon = nullptr;
    registerCallbacks(true);
    fadeCount[0] = fadeCount[1] = -1;
    if (isVoiceMode)
        for (const eString* n : {&actor1Name, &actor2Name, &actor3Name, &actor4Name})
            addActor(*n);
    checkTags(state);
}

void eTextWriterEx::end(Actor* a, State* state)
{
    if (whoWroteLast == a)
        whoWroteLast = nullptr;
    registerCallbacks(false);
    eTagCheckerInterface::end(a, state);
}

void eTextWriterEx::addActor(const eString& name)
{
    char prop[64];
    std::snprintf(prop, sizeof prop, "actor%d", actors.length());
    Actor* owner = getActor();
    eNode* n = nullptr;
    if (!name.isEmpty())
        n = NodeRefLinker::link(eScene::current(), owner, getName() + eString(prop), name, &Actor::_TypeInfo,
                                nullptr, false, nullptr);
    Actor* a = n && n->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(n) : nullptr;
    if (!a)
    {
        if (NodeRefLinker::_LinkMode == 0)
            errorf("Actor %s not found ", name.c_str());
        a = owner;
    }
    actors.add(a);
    Gadget* s = a ? a->findGadget(&eSpeaking::_TypeInfo) : nullptr;
    if (!s)
        error("Cannot found eSpeaking gadget\nin actor '%s' / '%s'.", name.c_str(),
              a ? a->getFullName().c_str() : "");
    speakers.add(static_cast<eSpeaking*>(s));
}

void eTextWriterEx::mcastToVoiceActors(const char* message)
{
    Actor* owner = getActor();
    for (Actor* a : actors)
        if (a != owner && owner)
        {
            eMsg m{eString(message)};
            owner->send(a, &m);
        }
}

void eTextWriterEx::checkAnim(const eString& anim, int i, State* state)
{
    if (i < 0 || i >= actors.length())
        error("setAnim/checkAnim: Actor index %i is wrong.", i);
    Actor* a = actors[i];
    if (a->getAnimate()->getAnimByName(anim) < 0 && NodeRefLinker::_LinkMode == 0)
    {
        Actor* owner = getActor();
        const eString where = state ? state->getFullName(owner ? owner->getScript() : nullptr) : eString();
        error("setAnim/checkAnim: Anim <%s> not found in actor #%i (%s) in state <%s>.", anim.c_str(), i,
              a->getName().c_str(), where.c_str());
    }
}

void eTextWriterEx::setIcon(eTextureStorage* storage)
{
    icon = storage ? storage->getMaterial() : nullptr;
}

int eTextWriterEx::getStatus(const eString& name, eObject* argument)
{
    if (name == "isWorking")
    {
        if (!isTextFinished)
            return 1;
        if (isVoiced && currentActor < speakers.length() && speakers[currentActor])
            return speakers[currentActor]->isSpeaking() ? 1 : 0;
        return 0;
    }
    return Gadget::getStatus(name, argument);
}

void eTextWriterEx::startText(const eString& t, bool voiced)
{
    isTextFinished = false;
    isLastPage = false;
    letterIndex = lineIndex = 0;
    isIdle = false;
    endWait = 0.0f;
    if (!isFinishing)
        letterClock = 0.0f;
    if (t.isEmpty())
    {
        isFinishing = true;
        return;
    }
    isRestarted = false;
    tag = t;
    isConverted = false;
    updateTextField();
    isFinishing = false;
    fadeCount[0] = fadeCount[1] = -1;
    const ePoint4 c = voiced ? kClear : ePoint4(1.0f, 1.0f, 1.0f, 0.0f);
    for (eRef<eTextField>& f : textFields)
        if (f)
            f->setColor(c, -1);
}

bool eTextWriterEx::speaksTag(const eString& messageName) const
{
    return isVoiceMode && messageName == "setTag";
}

void eTextWriterEx::setTag(const eString& t)
{
    if (!isVoiceMode)
        error("setTag(): property 'isVoiceMode' should be set.");
    if (rewindTextField)
        rewindTextField->setVisible(true);
    eSpeaking* s = currentActor < speakers.length() ? speakers[currentActor] : nullptr;
    startText(t, true);
    if (t.isEmpty())
        return;
    if (isVoiced && s)
    {
        s->textWriter = this;
        s->say(t);
    }
}

void eTextWriterEx::setText(const eString& t)
{
    startText(t, false);
    if (t.isEmpty())
    {
        icon = nullptr;
        if (rewindTextField)
            rewindTextField->setVisible(false);
    }
}

eStringW eTextWriterEx::getTextLine(eStringW& r)
{
    if (!theFont)
    {
        eStringW all = r;
        r.empty();
        return all;
    }
    return theFont->getTextLine(r, leftMargin, rightMargin - 48.0f, textSize, false, nullptr);
}

void eTextWriterEx::updateTextField()
{
    if (!isConverted)
    {
        isVoiced = false;
        if (!tag.isEmpty())
        {
            text = theLang.convert(isVoiced, tag);
            const int at = variableName.isEmpty() ? -1 : text.findSubString(eStringW(variableName).c_str());
            if (at >= 0)
            {
                // The variable and the one character that closes it; a
                // variable at the very end is replaced up to the end.
                int cut = at + variableName.length() + 1;
                if (cut > text.length())
                    cut = text.length();
                eStringW value;
                value.printf("%d", varValue);
                eStringW out = text.left(at);
                out += value;
                out += text.mid(cut, text.length() - cut);
                text = out;
            }
        }
        else
            text.empty();
        isConverted = true;
    }
    if (text.isEmpty())
        return;
    eFont* font = fieldFont();
    eStringW r = text;
    for (int i = 0; i < 2; ++i)
    {
        if (i == 1 && r.isEmpty())
            break;
        const eStringW line = getTextLine(r);
        lineChars[i] = line.length();
        lineLetters[i] = font ? font->getTextLength(line.c_str()) : line.length();
        isLastPage = r.isEmpty();
        eTextField* f = textFields[i].get();
        if (line.isEmpty())
        {
            if (f)
                f->setText(u"", false);
            if (i == 0 && textFields[1])
                textFields[1]->setText(u"", false);
            return;
        }
        whoWroteLast = getActor();
        if (!f)
            continue;
        float x = leftMargin;
        if (centerText)
        {
            const float w = font ? font->getTextScreenWidth(line.c_str(), textSize) : 0.0f;
            x = leftMargin + 0.5f * (ORTHO_W - 48.0f - (leftMargin > 48.0f ? leftMargin : 48.0f) - w);
        }
        f->originX = x;
        f->originY = topMargin + float(i) * lineSpacing;
        f->size = textSize;
        f->setText(line.c_str(), false);
        f->setColor(i == 0 && !r.isEmpty() ? kWhite : kClear, -1);
        f->setEnable(true);
    }
}

void eTextWriterEx::setTextTime(float frames)
{
    eFont* font = fieldFont();
    if (text.isEmpty() || !font)
    {
        letterTime = 3.0f;
        return;
    }
    const int n = font->getTextLength(text.c_str());
    letterTime = n > 0 ? (frames - 15.0f) / float(n) : 3.0f;
    if (!(letterTime >= 0.05f))
        letterTime = 0.05f;
    if (letterTime > 100.0f)
        letterTime = 100.0f;
}

void eTextWriterEx::postUpdate()
{
    if (!isIdle)
        updateLetters(sceneStep());
}

void eTextWriterEx::updateLetters(float d)
{
    eTextField* fields[2] = {textFields[0].get(), textFields[1].get()};
    letterClock += d;
    if (isFinishing)
    {
        const float alpha = letterClock < kFadeFrames ? 1.0f - letterClock / kFadeFrames : 0.0f;
        for (int k = 0; k < 2; ++k)
            if (fadeCount[k] >= 0 && fields[k])
                fields[k]->setColor(ePoint4(1.0f, 1.0f, 1.0f, alpha), fadeCount[k]);
        if (letterClock > kFadeFrames)
        {
            tag = eString();
            text.empty();
            updateTextField();
            isFinishing = false;
            fadeCount[0] = fadeCount[1] = -1;
            for (eTextField* f : fields)
                if (f)
                {
                    f->setText(u"", false);
                    f->setEnable(false);
                }
            if (rewindTextField)
                rewindTextField->setVisible(false);
            isIdle = true;
        }
    }
    else if (letterClock >= letterTime)
    {
        if (fields[lineIndex])
            fields[lineIndex]->setLetterColor(letterIndex, kWhite);
        fadeCount[lineIndex] = letterIndex + 2;
        ++letterIndex;
        const bool advance = (lineIndex == 0 && letterIndex > lineLetters[0]) ||
                             (lineIndex == 1 && letterIndex > lineLetters[1] && !isLastPage);
        bool atEnd = false;
        if (isLastPage)
        {
            if (lineIndex == 0 && letterIndex > lineLetters[0])
            {
                letterIndex = lineLetters[0];
                endWait += d;
            }
            if (lineIndex == 1 && letterIndex > lineLetters[1])
            {
                letterIndex = lineLetters[1];
                endWait += d;
            }
            atEnd = endWait > kEndWait;
        }
        if (advance || atEnd)
        {
            ++lineIndex;
            if (atEnd || lineIndex > 1)
            {
                lineIndex = 1;
                letterIndex = 0;
                if (isLastPage && !isRestarted)
                {
                    isFinishing = hideLastLine;
                    if (Actor* a = getActor())
                        sendv(a, "textFinished");
                    isTextFinished = true;
                    return;
                }
                // Scroll: the old line 1 becomes line 0.
                text = text.mid(lineChars[0], text.length() - lineChars[0]);
                letterClock = letterTime - 0.001f;
                if (!(hideLastLine && isLastPage && isRestarted))
                    updateTextField();
                letterIndex = 0;
            }
            else
                letterIndex = 0;
        }
        letterIndex %= kLineLetters;
        letterClock -= letterTime;
    }
    else
    {
        float a = letterTime > 0.0f ? letterClock / letterTime : 1.0f;
        a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        if (fields[lineIndex])
            fields[lineIndex]->setLetterColor(letterIndex, ePoint4(1.0f, 1.0f, 1.0f, a));
    }
    if (!kSubtitlesEnabled && isVoiced)
        for (eTextField* f : fields)
            if (f)
                f->setColor(kClear, -1);
}

void eTextWriterEx::update(eAnimate*)
{
    if (!isVoiceMode)
        return;
    if (eInputManager::isDown(8))
    {
        if (skipLatch)
            return;
        skipLatch = true;
        isFinishing = true;
        isTextFinished = true;
        if (isVoiced && currentActor < speakers.length() && speakers[currentActor])
            speakers[currentActor]->stop();
    }
    else
        skipLatch = false;
}

void eTextWriterEx::postDraw(eDrawContext* dc)
{
    if (!icon || !dc)
        return;
    dc->setMaterial(icon, 0);
    dc->beginOrtho2D(0.0f, ORTHO_W, 0.0f, 480.0f);
    drawTexturedAlphaRect(iconPosX + 64.0f * iconScl, 480.0f - iconPosY, -64.0f * iconScl, -64.0f * iconScl,
                          ePoint3(1.0f, 1.0f, 1.0f), 1.0f);
    dc->endOrtho2D();
}

void eTextWriterEx::restart()
{
    Gadget::restart();
    Actor* a = getActor();
    if (whoWroteLast == a || !whoWroteLast)
    {
        whoWroteLast = nullptr;
        if (rewindTextField)
            rewindTextField->setVisible(false);
        clearField(textFields[0].get());
        clearField(textFields[1].get());
    }
    isIdle = true;
    isRestarted = true;
    letterTime = 3.0f;
    letterClock = 0.0f;
    text.empty();
    currentActor = 0;
    varValue = 0;
}
