/*
 * Runs a countdown of three words on one clock that counts animation frames. begin() makes the
 * text fields and fetches samples and texts, the "start" message resets the clock and sets the run
 * going, and each update() then hands the clock to drawTextField() three times, 25 frames apart.
 * The third word alone ends the run: it sends "go" once past 10 frames of its own time and stops
 * everything past 30. Drawing depends on isActiveViewport(); the clock, the samples and "go" do
 * not.
 */
#include "game/sound/ReadySteadyGo.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/render/TextField.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "engine/ui/Ortho2D.h"

E_TYPE_IMPL(eReadySteadyGo, Gadget, 0x3b97b235, TYPE_CLASS, &eReadySteadyGo::handler, nullptr, 0)

bool (*eReadySteadyGo::_IsReplay)() = nullptr;

namespace
{
const char* const kSampleFolder = "_sound//rsg//";
const char* const kSampleNames[3] = {"ready.wav", "steady.wav", "go.wav"};

// Null is allowed: without an overlay the fields stay null, and restart() still passes them here.
void disableField(eTextField* f)
{
    if (f)
        f->flags &= ~(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}
} // namespace

eReadySteadyGo::eReadySteadyGo()
    : isRunning(false), goSent(false), clock(0.0f), sndEmiter(nullptr), wordShown{false, false, false},
      ready_tag("misc_ready"), steady_tag("misc_steady"), go_tag("misc_go"), wordSamples{nullptr, nullptr, nullptr}
{
}

eReadySteadyGo::~eReadySteadyGo() = default;

void eReadySteadyGo::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eScene* scene = eScene::current();
    eNode* ortho = scene ? scene->findNode(&eOrtho2D::_TypeInfo) : nullptr;
    if (!ortho)
        warn("no 2-D overlay (eOrtho2D) in the scene: the countdown shows no words.");
    else
        for (int i = 0; i < 3; ++i)
        {
            // A field left from an earlier begin() is switched off before its reference is
            // replaced.
            disableField(wordFields[i]);
            eTextField* f = new eTextField(FIELD_LETTERS);
            f->setName(eString("eReadySteadyGoTextfield"));
            f->originX = 0.0f;
            f->originY = 20.0f * float(i);
            f->size = 0.5f;
            static_cast<eGroup*>(ortho)->attachChild(f, 0);
            wordFields[i] = f;
        }
    for (eRef<eTextField>& f : wordFields)
        if (f)
        {
            f->setText(u"", false);
            f->setEnable(false);
        }
    eNode* amb = scene ? getSceneGlobalAmbSoundEmiter(scene) : nullptr;
    sndEmiter = amb && amb->instanceOf(&eSndEmiter::_TypeInfo) ? static_cast<eSndEmiter*>(amb) : nullptr;
    for (int i = 0; i < 3; ++i)
        wordSamples[i] = createSmpl(eString(kSampleFolder) + kSampleNames[i], false, false);
    wordTexts[0] = theLang.convert(ready_tag);
    wordTexts[1] = theLang.convert(steady_tag);
    wordTexts[2] = theLang.convert(go_tag);
}

// The fields are detached as well as released, because the overlay holds them as children too.
void eReadySteadyGo::end(Actor* a, State* s)
{
    for (eRef<eTextField>& f : wordFields)
        if (f)
        {
            f->detach();
            f = nullptr;
        }
    Gadget::end(a, s);
}

// Drops a running countdown without sending "go"; start() resets the clock and the marks.
void eReadySteadyGo::restart()
{
    isRunning = false;
    for (eRef<eTextField>& f : wordFields)
        disableField(f);
}

bool eReadySteadyGo::isActiveViewport() const
{
    if (theMPGame.activeViewport < 0)
        return true;
    // Without the hook, or without a local client, nothing is drawn here.
    const int local = eApplication::_NetHooks.localClientIndex ? eApplication::_NetHooks.localClientIndex() : -1;
    if (local < 0)
        return false;
    // The avatar byte comes from the network: 0xFF or one past the slots
    // names no player.
    const int avatar = eMPGame::_Hooks.playerAvatar ? eMPGame::_Hooks.playerAvatar(local) : 0xFF;
    if (avatar < 0 || avatar == 0xFF || avatar >= theMPGame.numViewports || avatar >= eMPGame::MAX_VIEWPORTS)
        return false;
    return actor && theMPGame.getPlayer(avatar) == actor;
}

void eReadySteadyGo::start()
{
    dprintf("rsg.start()\n");
    isRunning = true;
    clock = 0.0f;
    goSent = false;
    if (isActiveViewport())
        for (eRef<eTextField>& f : wordFields)
            if (f)
            {
                // The fields are enabled together but get their words 25 frames apart, so a word
                // left by a run that restart() cut short has to be cleared first.
                f->setText(u"", false);
                f->setEnable(true);
            }
    for (bool& shown : wordShown)
        shown = false;
}

void eReadySteadyGo::update(eAnimate* animate)
{
    if ((_IsReplay && _IsReplay()) || !isRunning)
        return;
    eScene* scene = eScene::current();
    clock += scene ? scene->anim.getDelta() : (animate ? animate->getDelta() : 0.0f);
    drawTextField(0, clock, wordTexts[0]);
    // A negative time means that the word's turn has not come: at clock 40 the second word is 15
    // frames old, and the third, at -10, returns at once.
    drawTextField(1, clock - 25.0f, wordTexts[1]);
    drawTextField(2, clock - 50.0f, wordTexts[2]);
}

void eReadySteadyGo::drawTextField(int i, float t, const eStringW& word)
{
    if (t < 0.0f)
        return;
    if (!wordShown[i] && sndEmiter && wordSamples[i])
        sndEmiter->play(wordSamples[i], static_cast<eSoundCallback*>(nullptr));
    // Marked even when there was no sample to play, so the sound is tried only in the word's first
    // step.
    wordShown[i] = true;
    const bool visible = isActiveViewport();
    eTextField* f = wordFields[i];
    if (visible && f)
    {
        if (!f->font)
            f->font = theTextFont;
        // Size 2 at 10 frames, 6 at 30. The width grows with it, so the origin is worked out anew
        // each time to keep the word centred.
        const float s = 0.2f * t;
        // A field holds 20 letters; a longer word keeps its first 19.
        eStringW shown = word;
        if (shown.length() > FIELD_LETTERS)
            shown = shown.left(FIELD_LETTERS - 1);
        const float w = f->font ? f->font->getTextScreenWidth(shown.c_str(), s) : 0.0f;
        f->originX = 0.5f * (ORTHO_W - w);
        f->originY = 0.5f * ORTHO_H - 0.1f * ORTHO_H * s;
        f->size = s;
        f->setText(shown.c_str(), false);
    }
    // Falls by 0.04 a frame from 1.2: the clamp below holds it at 1 for 5 frames, and it reaches 0
    // at 30. Neighbouring words thus overlap for 5 frames.
    float a = 1.2f - t / 25.0f;
    if (i == 2)
    {
        // Below 0.8 means past 10 frames. A long step from 5 to 40 frames still sends "go" first,
        // as the else leaves the end of the run to the next update.
        if (a < 0.8f && !goSent)
        {
            goSent = true;
            if (actor)
                sendv(actor, "go");
        }
        else if (a < 0.0f)
        {
            isRunning = false;
            for (eRef<eTextField>& g : wordFields)
                if (g)
                    g->setEnable(false);
        }
    }
    if (visible && f)
    {
        a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        f->setColor(ePoint4(1.0f, 1.0f, 1.0f, a), -1);
    }
}

int eReadySteadyGo::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("start", nullptr);
        e->enumEvent("go", nullptr);
        e->enumAutoSProp3("ready_tag", E_OFFSETOF(eReadySteadyGo, ready_tag), "misc_ready");
        e->enumAutoSProp3("steady_tag", E_OFFSETOF(eReadySteadyGo, steady_tag), "misc_steady");
        e->enumAutoSProp3("go_tag", E_OFFSETOF(eReadySteadyGo, go_tag), "misc_go");
    }
    else if (self && msg->equals("start"))
    {
        static_cast<eReadySteadyGo*>(self)->start();
        return 1;
    }
    // "enum" also comes through here after its own entries are made; a handled "start" does not.
    return Gadget::_TypeInfo.handler ? Gadget::_TypeInfo.handler(self, msg) : eObject::handler(self, msg);
}
