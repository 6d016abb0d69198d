/*
 * Turns the layout's pointer and button events into master volume changes. Actions from the layout
 * set activeSlider, and each update then drags that slider's handle while the accept button is
 * down and lets go of it once the button is up. Dragging and placing a handle both start from
 * pieces and travelOf, so a volume shown by show lands where a drag to the same value would put
 * it. Every step depends on activeSlider, which must be NONE whenever nobody is dragging.
 */
#include "game/screens/UIOptionsMenu.h"

#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/shell/Autosaver.h"
#include "engine/render/Ortho.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UINode.h"

E_TYPE_IMPL(eUIOptionsMenu, eUIRoot, 0xA3CC536C, TYPE_CLASS, eUIOptionsMenu::handler, nullptr, 0)

eUIOptionsMenu::eUIOptionsMenu() = default;
eUIOptionsMenu::~eUIOptionsMenu() = default;

int eUIOptionsMenu::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eUIOptionsMenu::show>(static_cast<eEnumMsg*>(msg), "show", &_TypeInfo);
    return eUIRoot::handler(self, msg);
}

void eUIOptionsMenu::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    musicHandle = findNode("slideeM");
    soundHandle = findNode("slideeS");
    soundTrack = findNode("sliderS");
    musicTrack = findNode("sliderM");
    musicLabel = findNode("music");
    soundLabel = findNode("sound");
    activeSlider = NONE;
}

void eUIOptionsMenu::restart()
{
    eUIRoot::restart();
    setUsingCursor(false);
}

void eUIOptionsMenu::playAsset(const char* effect, bool forward)
{
    if (_rootAsset)
        _rootAsset->playEffectByName(effect, forward, false);
}

void eUIOptionsMenu::show(bool open)
{
    // setupSlider works on the active slider, so each one is made active in turn just to place its
    // handle. The final NONE matters: with SOUND left active, the next update would treat the
    // slider as being dragged.
    if (open && musicHandle)
    {
        activeSlider = MUSIC;
        setupSlider(eAutosaver::_MusicHooks.getMasterMusicVolume());
        activeSlider = SOUND;
        setupSlider(eAutosaver::_MusicHooks.getMasterSFXVolume());
        activeSlider = NONE;
    }
    playAsset("show", open);
    setUsingCursor(open);
}

// With NONE active the three references are left unset, so a caller has to return on false before
// it uses them.
bool eUIOptionsMenu::pieces(eUINode*& label, eUINode*& track, eUINode*& handle) const
{
    if (activeSlider == MUSIC)
    {
        label = musicLabel;
        track = musicTrack;
        handle = musicHandle;
    }
    else if (activeSlider == SOUND)
    {
        label = soundLabel;
        track = soundTrack;
        handle = soundHandle;
    }
    else
        return false;
    return label && track && handle;
}

namespace
{
struct Travel
{
    float y, xMin, xMax;
};

// Gives the handle's path relative to the label, shortened by half a handle at both ends so that
// it stays over the track. With the label at x 100, the track at x 140 and 200 wide, and a handle
// 20 wide, xMin is 140 - 100 + 10 = 50 and xMax is 140 + 200 - 100 - 10 = 230.
Travel travelOf(eUINode* label, eUINode* track, eUINode* handle)
{
    const ePoint2 L = label->getLeftTop(), T = track->getLeftTop();
    const ePoint2 TS = track->getMaxSpace(), HS = handle->getMaxSpace();
    Travel t;
    t.y = 0.5f * (TS.y + T.y - L.y) + 0.5f * HS.y;
    t.xMin = T.x - L.x + 0.5f * HS.x;
    t.xMax = T.x + TS.x - L.x - 0.5f * HS.x;
    return t;
}
} // namespace

float eUIOptionsMenu::dragSlider(const ePoint2& point)
{
    eUINode *label, *track, *handle;
    if (!pieces(label, track, handle))
        return -1.0f;
    const Travel t = travelOf(label, track, handle);
    const float span = t.xMax - t.xMin;
    // The pointer is brought into the label's frame before clamping. On a path from 50 to 230 with
    // the label at x 100, a pointer at 190 gives x 90 and the answer (90 - 50) / 180, about 0.22.
    float x = point.x - label->getLeftTop().x;
    x = x < t.xMin ? t.xMin : (x > t.xMax ? t.xMax : x);
    if (span <= 0.0f)
        x = t.xMin;
    handle->setLocalPosition(ePoint2(x, t.y));
    return span > 0.0f ? (x - t.xMin) / span : 0.0f;
}

void eUIOptionsMenu::setupSlider(float value)
{
    eUINode *label, *track, *handle;
    if (!pieces(label, track, handle))
        return;
    const Travel t = travelOf(label, track, handle);
    const float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    const float span = t.xMax > t.xMin ? t.xMax - t.xMin : 0.0f;
    handle->setLocalPosition(ePoint2(t.xMin + v * span, t.y));
}

void eUIOptionsMenu::processAction(const eString& name)
{
    // A press is accepted only while no slider is held, and hovering over the other slider during
    // a drag starts no effect.
    if (activeSlider == NONE)
    {
        if (name == "soundPressed")
        {
            activeSlider = SOUND;
            playAsset("sound_pressed", true);
        }
        else if (name == "musicPressed")
        {
            activeSlider = MUSIC;
            playAsset("music_pressed", true);
        }
        else if (name == "soundSelected")
            playAsset("sound_selected", true);
        else if (name == "musicSelected")
            playAsset("music_selected", true);
    }
    // Leaving a hover always undoes its effect, dragging or not.
    if (name == "soundDeselected")
        playAsset("sound_selected", false);
    else if (name == "musicDeselected")
        playAsset("music_selected", false);
    eUIRoot::processAction(name);
}

void eUIOptionsMenu::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    if (activeSlider == NONE)
        return;
    const ePoint2 cursor = eInputManager::getCursorPos();
    const ePoint2 point(cursor.x * ORTHO_W, cursor.y * ORTHO_H);
    if (eInputManager::isDown(BUTTON_ACCEPT))
    {
        const int slider = activeSlider;
        const float v = dragSlider(point);
        // Real values lie between 0 and 1, so -1 can only mean that a piece of the slider is
        // absent, and the volume is then left alone.
        if (v != -1.0f)
            (slider == MUSIC ? eAutosaver::_MusicHooks.setMasterMusicVolume
                             : eAutosaver::_MusicHooks.setMasterSFXVolume)(v);
        return;
    }
    // Reached on the first update with the button up. Both pressed effects are played backwards,
    // so the held slider need not be remembered.
    activeSlider = NONE;
    playAsset("sound_pressed", false);
    playAsset("music_pressed", false);
}
