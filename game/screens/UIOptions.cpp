/*
 * Builds a settings dialog whose rows depend on the platform flags, and applies changes as the
 * player makes them. begin creates the rows, and restart then loads the current values into them,
 * so it does nothing to the rows until begin has run. Named actions arrive in processAction, which
 * flips switches, steps the traversed slider or starts a drag that update carries on frame by
 * frame. Closing takes two stages: the show effect runs backward, and its "closed" action then
 * tells the script. Rows that were not built stay null, and hasRow or a test of the text guards
 * their use.
 */
#include "game/screens/UIOptions.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/career/MetaGame.h"
#include "game/shell/Autosaver.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/Vibrate.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

E_TYPE_IMPL(eUIOptions, eUIRoot, 0x87f28ad4, TYPE_CLASS, eUIOptions::handler, nullptr, 0)

namespace
{
// labelTag is the language tag of the row's caption. name is what the row is observed as when the
// pointer is not used, and what step and greySliders compare with the traversed item.
struct Row
{
    const char* labelTag;
    const char* name;
};
// Indexed by the SLIDER_ values, so the order here must follow theirs.
const Row kRows[eUIOptions::NUM_SLIDERS] = {
    {"sound_volume", "sound"}, {"music_volume", "music"}, {"screen_pos_x", "pos_x"}, {"screen_pos_y", "pos_y"}};
// The knob's size in screen units; the rows' height as a share of the
// content area.
constexpr float kKnobSize = 20.0f;
// In screen units like the knob's size, while the cells' places are shares; begin divides by the
// content's height to mix the two.
constexpr float kBarHeight = 10.0f;
constexpr float kRowStep = 0.15f;
// The offsets' half ranges: ___xofs in -50..50, ___yofs in -40..40.
constexpr int kXRange = 50, kYRange = 40;

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

eUITextArea* newText(eUIArrayArea* parent, const ePoint2& pos, const ePoint2& space, const eStringW& text)
{
    eUITextArea* t = new eUITextArea();
    parent->addFloatingCell(t, pos, space, eUINode::LEFT);
    // The menus' size: smaller is hard to read on the 640 x 480 picture.
    t->setFontSize(0.5f);
    t->setTextAlignment(eUITextArea::LEFT);
    t->setForceFitInOneLine(true);
    t->setText(text);
    return t;
}

// The row number after "slider" (digits only), or -1.
int sliderRow(const eString& name)
{
    // "slider2" gives 2; "slider" alone and "slider2x" give -1.
    const char* s = name.c_str();
    if (std::strncmp(s, "slider", 6) != 0 || s[6] == 0)
        return -1;
    for (const char* p = s + 6; *p; ++p)
        if (*p < '0' || *p > '9')
            return -1;
    // At most two digits are taken, which keeps atoi far from overflow. "slider12" still gives 12,
    // and hasRow turns that down later.
    return std::strlen(s + 6) > 2 ? -1 : std::atoi(s + 6);
}

float volume(int row)
{
    const eAutosaver::MusicHooks& h = eAutosaver::_MusicHooks;
    // Any row other than the sound one is treated as music, so callers pass only the two volume
    // rows.
    return row == eUIOptions::SLIDER_SOUND ? h.getMasterSFXVolume() : h.getMasterMusicVolume();
}

void setVolume(int row, float v)
{
    const eAutosaver::MusicHooks& h = eAutosaver::_MusicHooks;
    (row == eUIOptions::SLIDER_SOUND ? h.setMasterSFXVolume : h.setMasterMusicVolume)(v);
}

float offsetValue(int row)
{
    // Maps an offset to a slider share: ___xofs of -50, 0 and 50 give 0, 0.5 and 1, and ___yofs of
    // 20 gives 60 / 80 = 0.75. step turns the share back into an offset.
    return row == eUIOptions::SLIDER_POS_X ? float(g_frameGlue.___xofs + kXRange) / float(2 * kXRange)
                                           : float(g_frameGlue.___yofs + kYRange) / float(2 * kYRange);
}
} // namespace

eUIOptions::eUIOptions() = default;
eUIOptions::~eUIOptions() = default;

int eUIOptions::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        for (const char* ev : {"back", "afterDeviceSelector", "vibrationChanged", "soundChanged", "musicChanged"})
            e->enumEvent(ev, nullptr);
    }
    return eUIRoot::handler(self, msg);
}

// --- Building --------------------------------------------------------------------------------

eUITextArea* eUIOptions::addSwitch(eUIArrayArea* content, float y, const char* tag, const char* name,
                                   eRef<eUIEffect>& effect)
{
    // kRowStep is right here because switches are built only under the PS2 or Xbox flag, where
    // begin spaces its rows by the same step.
    newText(content, ePoint2(0.0f, y), ePoint2(0.4f, kRowStep * 0.8f), theLang.convert(tag));
    eUIArrayArea* row = new eUIArrayArea();
    content->addFloatingCell(row, ePoint2(0.45f, y), ePoint2(0.45f, kRowStep * 0.8f), eUINode::LEFT);
    // Stays empty until restart writes the on or off text into it.
    eUITextArea* value = newText(row, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), eStringW());
    // Handed back through the reference so that update can reset the effect during a drag.
    effect = eUIFactory::createTextSelectionEffect(value, _restartEffect.get(), "ui\\menu\\selection.tga");
    observe(name, value, effect.get(), true, PLAY_FORWARD_BACKWARD, "", "");
    return value;
}

void eUIOptions::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    eUIParallelEffect* restartEffect = _restartEffect.get();
    const bool wii = theGlobalSettings.isWiiOrSim(), ps2 = theGlobalSettings.isPS2OrSim(),
               xbox = theGlobalSettings.isXboxOrSim();

    eUIArrayArea* root = new eUIArrayArea();
    eUIFactory::setup43Screen(this, root);
    root->setMaxSpace(ePoint2(ORTHO_W, ORTHO_H));
    const bool big = ps2 || xbox;
    eUIFactory::eUIBigFrame* frame =
        new eUIFactory::eUIBigFrame(restartEffect, root, true, big ? ePoint2(0.1f, 0.15f) : ePoint2(0.15f, 0.2f),
                                    big ? ePoint2(0.8f, 0.75f) : ePoint2(0.7f, 0.55f));
    eUIArrayArea* titleArea = new eUIArrayArea();
    root->addFloatingCell(titleArea, ePoint2(0.0f, big ? 0.07f : 0.12f), ePoint2(1.0f, 0.1f), eUINode::CENTER);
    eUIFactory::eUISmallFrameWithText* title = new eUIFactory::eUISmallFrameWithText(
        restartEffect, titleArea, theLang.convert("options"), true, ePoint2(-1.0f, -1.0f), 0.5f, 3);
    eUIArrayArea* content = new eUIArrayArea();
    frame->addFloatingCell(content, ePoint2(0.08f, 0.15f), ePoint2(0.84f, 0.6f), eUINode::LEFT);

    eUISerialEffect* show = new eUISerialEffect();
    eUIParallelEffect* all = new eUIParallelEffect(show);
    all->addEffect(frame->getShowEffect());
    all->addEffect(title->getShowEffect());
    new eUIBlendEffect(all, content, 0.3f, 0.0f, 1.0f);
    // A blend of no length at zero, so a restart hides the content until show brings it in.
    new eUIBlendEffect(restartEffect, content, 0.0f, 0.0f, 0.0f);
    // One effect serves both ways: forward it opens the dialog, and "ok" plays it backward.
    // "closed" belongs to the backward run and reaches processAction, which reports to the script.
    addEffect("show", show, "", "closed", true);

    const int numSliders = ps2 ? 4 : 2;
    // With the PS2 flag four sliders at 0.15 fill y from 0 to 0.45, so the vibrations switch lands
    // at 0.6 and the autosave switch at 0.75. Without either console flag there are just two rows,
    // spaced twice as far apart.
    const float rowStep = big ? kRowStep : 0.3f;
    float y = 0.0f;
    const bool pointer = theGlobalSettings.getControlType() == 0;
    for (int r = 0; r < numSliders; ++r, y += rowStep)
    {
        newText(content, ePoint2(0.0f, y), ePoint2(0.4f, rowStep * 0.8f), theLang.convert(kRows[r].labelTag));
        // A thin bar across the row's middle, the knob centred on it.
        const float contentH = content->getMaxSpace().y;
        // With a content height of 200 and a step of 0.15, a row is 24 units high. The bar then
        // starts 0.5 * (24 - 10) = 7 units down and the knob 0.5 * (24 - 20) = 2 units down, so
        // both are centred at 12.
        const float rowH = rowStep * 0.8f * contentH;
        bars[r] = new eUIImage(createMaterialForDrawProxy("ui\\options\\background.tga", eMaterial::TM_BLEND, false));
        content->addFloatingCell(bars[r].get(), ePoint2(0.45f, y + 0.5f * (rowH - kBarHeight) / contentH),
                                 ePoint2(0.5f, kBarHeight / contentH), eUINode::LEFT);
        bars[r]->setFitToMaxSpace(true);
        char file[40];
        std::snprintf(file, sizeof file, "ui\\options\\slider%d.tga", r);
        knobs[r] = new eUIImage(createMaterialForDrawProxy(file, eMaterial::TM_BLEND, false));
        content->addFloatingCell(knobs[r].get(), ePoint2(0.45f, y + 0.5f * (rowH - kKnobSize) / contentH),
                                 ePoint2(kKnobSize, kKnobSize), eUINode::LEFT);
        knobs[r]->setFitToMaxSpace(true);
        knobs[r]->setIgnoreDrawingArea(true);
        // With the pointer the knob is the target, and its name carries the row number that
        // sliderRow reads back. Otherwise the whole bar is the target, under the name that step
        // looks for.
        if (pointer)
        {
            char name[24];
            std::snprintf(name, sizeof name, "slider%d", r);
            observe(name, knobs[r].get(), nullptr, true, PLAY_FORWARD_BACKWARD, "", "");
        }
        else
            observe(kRows[r].name, bars[r].get(),
                    eUIFactory::createEnlightenmentEffect(bars[r].get(), 0.3f, 0.5f, "ui\\infobox\\enlightenment.tga",
                                                          restartEffect),
                    true, PLAY_FORWARD_BACKWARD, "selected", "deselected");
    }
    // The knob's left edge can move by the bar's width less its own: a bar of 220 and a knob of 20
    // leave 200. Row 0 stands for all rows, since they are built with the same widths.
    sliderTravel = bars[0]->getMaxSpace().x - knobs[0]->getMaxSpace().x;

    if (!wii && (ps2 || xbox))
    {
        vibrationsText = addSwitch(content, y, "vibrations", "vibrations", vibrationsEffect);
        y += rowStep;
    }
    // In this one level the row is left out and autosaveText stays null, which is why its users
    // test it first.
    if (ps2 && theGame.getCurrentLevelDiskName() != "sp_start")
    {
        autosaveText = addSwitch(content, y, "autosave", "autosave", autosaveEffect);
        y += rowStep;
    }
    if (xbox && !theMetaGame.isMultiplayer())
    {
        eUIArrayArea* row = new eUIArrayArea();
        content->addFloatingCell(row, ePoint2(0.0f, y), ePoint2(0.9f, rowStep * 0.8f), eUINode::LEFT);
        deviceSelectorText = newText(row, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), theLang.convert("xbox_device_selector"));
        observe("deviceSelector", deviceSelectorText.get(),
                eUIFactory::createTextSelectionEffect(deviceSelectorText.get(), restartEffect, "ui\\menu\\selection.tga"),
                true, PLAY_FORWARD_BACKWARD, "", "");
    }
    // The autosave switch shows these two texts as well. They must be set before restart fills the
    // switches.
    onText = theLang.convert("vibrations_on");
    offText = theLang.convert("vibrations_off");

    eUIImage* ok = new eUIImage(createMaterialForDrawProxy("ui\\loadGame\\ok_button.tga", eMaterial::TM_BLEND, false));
    frame->addFloatingCell(ok, ePoint2(0.8f, 0.78f), ePoint2(0.2f, 0.2f), eUINode::LEFT_TOP);
    ok->setSize(ePoint2(64.0f, 64.0f), true);
    ok->setIgnoreDrawingArea(true);
    observe("ok", ok, eUIFactory::createBouncingEffect(ok, eUIFactory::ON_SELECT_BOUNCE_TIME, 1.1f), true,
            PLAY_FORWARD_BACKWARD, "", "");
    addKeyLink(BUTTON_LEFT, "left");
    addKeyLink(BUTTON_RIGHT, "right");
}

void eUIOptions::restart()
{
    eUIRoot::restart();
    draggedSlider = -1;
    // Before begin there are no rows to load.
    if (!knobs[0])
        return;
    for (int r = 0; r < NUM_SLIDERS; ++r)
        if (hasRow(r))
            setSlider(r, r < SLIDER_POS_X ? volume(r) : offsetValue(r));
    // The drag code compares against these, so taking hold of a knob without moving it sends no
    // event.
    lastSoundValue = volume(SLIDER_SOUND);
    lastMusicValue = volume(SLIDER_MUSIC);
    if (vibrationsText)
        vibrationsText->setText(eVibrate::_isVibrationEnabled ? onText : offText);
    if (autosaveText)
        autosaveText->setText(theMC && theMC->isAutosaveEnabled() ? onText : offText);
    deviceSelectorUsed = false;
    // Must come before greySliders, which reads the traversed item: with "ok" traversed, all the
    // sliders start dimmed.
    setCurrentTraversed("ok");
    greySliders();
}

// --- Sliders ----------------------------------------------------------------------------------

float eUIOptions::getSlider(int row) const
{
    // The value is not stored anywhere else for the knob; it is read back from its place. A knob
    // 50 units along a travel of 200 gives 0.25.
    if (!hasRow(row) || sliderTravel <= 0.0f)
        return 0.0f;
    return knobs[row]->getLeftTopModWithoutParent().x / sliderTravel;
}

void eUIOptions::setSlider(int row, float value)
{
    // Values outside 0 to 1 are clamped, and without travel the knob stays at the bar's start.
    // Only the knob moves here; the caller applies the setting itself.
    if (hasRow(row))
        knobs[row]->setLeftTopMod(ePoint2(clamp01(value) * std::max(sliderTravel, 0.0f), 0.0f));
}

void eUIOptions::greySliders()
{
    if (theGlobalSettings.getControlType() != 1)
        return;
    const eString traversed = getCurrentTraversed();
    for (int r = 0; r < NUM_SLIDERS; ++r)
        if (hasRow(r))
        {
            // The traversed row keeps its full colour and the others drop to 0.7. The comparison
            // works only with the names that begin gives the bars when the pointer is not used.
            const float c = traversed == kRows[r].name ? 1.0f : 0.7f;
            knobs[r]->setColor(ePoint3(c, c, c));
            bars[r]->setColor(ePoint3(c, c, c));
        }
}

// --- Actions ----------------------------------------------------------------------------------

void eUIOptions::send(const char* event)
{
    if (actor)
        sendv(actor, event);
}

void eUIOptions::step(float delta)
{
    const eString traversed = getCurrentTraversed();
    for (int r : {int(SLIDER_SOUND), int(SLIDER_MUSIC)})
        if (traversed == kRows[r].name && hasRow(r))
        {
            const float old = volume(r);
            // At either end the clamp gives back the old value, for instance 1.0 stepped up, and
            // then no event goes out.
            const float v = clamp01(old + delta);
            setSlider(r, v);
            if (v != old)
                send(r == SLIDER_SOUND ? "soundChanged" : "musicChanged");
            setVolume(r, v);
            return;
        }
    for (int r : {int(SLIDER_POS_X), int(SLIDER_POS_Y)})
        if (traversed == kRows[r].name && hasRow(r))
        {
            const int range = r == SLIDER_POS_X ? kXRange : kYRange;
            // A quarter of the step is used, so one press moves the share by 0.025. From ___xofs 0
            // that gives 0.525, or 2.5 before the cut, and 2 is stored. The next step starts from
            // the stored offset and not from the knob.
            const float v = clamp01(offsetValue(r) + delta * 0.25f);
            setSlider(r, v);
            // The whole part toward zero, as the offsets are stored.
            const int offset = int(2.0f * v * float(range) - float(range));
            (r == SLIDER_POS_X ? g_frameGlue.___xofs : g_frameGlue.___yofs) = offset;
            dprintf("___xofs=%d ___yofs=%d\n", g_frameGlue.___xofs, g_frameGlue.___yofs);
            return;
        }
}

void eUIOptions::processAction(const eString& name)
{
    // Runs before the name is looked at, so "selected" and "deselected", which have no branch
    // below, still refresh the colours.
    greySliders();
    const int row = sliderRow(name);
    if (row >= 0)
    {
        // Only rows that were built have a knob to drag.
        if (hasRow(row))
        {
            // Notes where the pointer and the knob were at the start; update works out each later
            // value from this pair.
            draggedSlider = row;
            dragStartX = eInputManager::getCursorPos().x * ORTHO_W;
            dragStartValue = getSlider(row);
        }
    }
    else if (name == "vibrations" && vibrationsText)
    {
        eVibrate::_isVibrationEnabled = eVibrate::_isVibrationEnabled ? 0 : 1;
        vibrationsText->setText(eVibrate::_isVibrationEnabled ? onText : offText);
        send("vibrationChanged");
    }
    else if (name == "autosave" && autosaveText && theMC)
    {
        if (theMC->isAutosaveEnabled())
            theMC->disableAutosave();
        else
            theMC->enableAutosave();
        // Read back from the card object instead of being assumed, so the text shows the state
        // that really resulted.
        autosaveText->setText(theMC->isAutosaveEnabled() ? onText : offText);
    }
    else if (name == "ok")
        playEffect("show", BACKWARD, true);
    else if (name == "closed")
        send(deviceSelectorUsed ? "afterDeviceSelector" : "back");
    else if (name == "left" || name == "right")
        step(name == "left" ? -0.1f : 0.1f);
    else if (name == "deviceSelector" && deviceSelectorText)
    {
        if (theMC)
            theMC->setIsSlotSet(false);
        dcolorRed();
        dprintf("theXboxMC->ShowDeviceSelector();\n");
        dcolorNormal();
        // Remembered until the dialog has closed, when it selects "afterDeviceSelector" over
        // "back". restart clears it.
        deviceSelectorUsed = true;
        playEffect("show", BACKWARD, true);
    }
    // The base gets every name, also those handled above.
    eUIRoot::processAction(name);
}

void eUIOptions::update(eAnimate* clock)
{
    // During a drag the base's update is skipped. With control type 1 it runs in any case, as
    // sliders are then moved by step.
    if (draggedSlider < 0 || theGlobalSettings.getControlType() == 1)
    {
        eUIRoot::update(clock);
        return;
    }
    // Keeps the switches' selection effects at their start while a knob is held.
    for (eUIEffect* e : {vibrationsEffect.get(), autosaveEffect.get()})
        if (e)
            e->restart();
    // Letting go only ends the drag; the last value was already applied in the frame before, and
    // the base's update resumes with the next call.
    if (!eInputManager::isDown(BUTTON_ACCEPT))
    {
        draggedSlider = -1;
        return;
    }
    const float x = eInputManager::getCursorPos().x * ORTHO_W;
    // Measured from where the drag began, so grabbing a knob off its centre does not make it jump.
    // Started at 0.3 with a travel of 200, a pointer 40 units further right gives 40 / 200 + 0.3 =
    // 0.5.
    const float v = sliderTravel > 0.0f ? clamp01((x - dragStartX) / sliderTravel + dragStartValue) : 0.0f;
    setSlider(draggedSlider, v);
    if (draggedSlider == SLIDER_SOUND)
    {
        // Set before the sample plays, so the player hears it at the new volume. A pointer held
        // still plays nothing, because v then equals the last value.
        setVolume(SLIDER_SOUND, v);
        if (v != lastSoundValue)
        {
            send("soundChanged");
            playSample(_selectSample);
        }
        lastSoundValue = v;
    }
    else if (draggedSlider == SLIDER_MUSIC)
    {
        // The music gets no sample; otherwise it follows the sound row, with the event sent only
        // when the value has changed.
        setVolume(SLIDER_MUSIC, v);
        if (v != lastMusicValue)
            send("musicChanged");
        lastMusicValue = v;
    }
}
