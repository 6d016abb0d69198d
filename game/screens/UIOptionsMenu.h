// eUIOptionsMenu: the small in-game panel with two volume sliders, music and
// sound effects, over a layout document that holds the sliders' pieces
// ("slideeM", "slideeS" the handles, "sliderM", "sliderS" the tracks,
// "music", "sound" the labels whose frame the handles are placed in). A
// slider is taken by pressing it ("musicPressed", "soundPressed"); while A
// is held its handle follows the pointer and the music manager's master
// volume follows the handle, from 0 at the left end to 1 at the right.
// Only one slider is taken at a time. The panel stores nothing: the music
// manager keeps the volumes and the autosaver saves them with the game.
//
// A track not wider than its handle has no travel: it gives 0.
#pragma once

#include "engine/ui/UIRoot.h"

class eUINode;

class eUIOptionsMenu : public eUIRoot
{
    E_TYPE(eUIOptionsMenu)
    E_HANDLER(eUIOptionsMenu)
public:
    enum
    {
        NONE = 0,
        MUSIC = 1,
        SOUND = 2
    };
    eUIOptionsMenu();
    ~eUIOptionsMenu() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    void show(bool open);
    // Moves the active slider's handle to the pointer point (UI units) and
    // answers its value, or -1 with no slider active.
    float dragSlider(const ePoint2& point);
    // Places the active slider's handle for the value.
    void setupSlider(float value);
    int getActiveSlider() const { return activeSlider; }
    void setActiveSlider(int slider) { activeSlider = slider; }
    eUINode* getHandle(int slider) const { return slider == MUSIC ? musicHandle : soundHandle; }

private:
    // The active slider's label, track and handle; false with none.
    bool pieces(eUINode*& label, eUINode*& track, eUINode*& handle) const;
    void playAsset(const char* effect, bool forward);

    eUINode* musicHandle = nullptr;
    eUINode* soundHandle = nullptr;
    eUINode* soundTrack = nullptr;
    eUINode* musicTrack = nullptr;
    eUINode* musicLabel = nullptr;
    eUINode* soundLabel = nullptr;
    int activeSlider = NONE;
};

extern unsigned int eUIOptionsMenu_ClassID;
