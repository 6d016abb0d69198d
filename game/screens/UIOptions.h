// eUIOptions: the settings screen, built in code: a dialog frame with a
// title, a column of rows and an OK button. The sound-effects and music
// volume sliders are always there; the screen-position sliders, the
// vibrations and autosave switches and the save-device line only under the
// platform flags that have them. Volumes go straight to the music manager
// (the same values the autosaver saves with the game), the position rows
// move the picture's offsets ___xofs and ___yofs, the vibrations switch the
// rumble master switch. The owning script hears "soundChanged",
// "musicChanged", "vibrationChanged", and after OK "back" (or
// "afterDeviceSelector" when the device selector was chosen).
//
// Sliders move by dragging their knob with the pointer, or by the pad's left
// and right on the traversed row. A slider whose bar is not wider than its
// knob has no travel: it reads 0 instead of dividing by nothing.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eUIArrayArea;
class eUIEffect;
class eUIImage;
class eUITextArea;

class eUIOptions : public eUIRoot
{
    E_TYPE(eUIOptions)
    E_HANDLER(eUIOptions)
public:
    enum
    {
        NUM_SLIDERS = 4,
        SLIDER_SOUND = 0,
        SLIDER_MUSIC = 1,
        SLIDER_POS_X = 2,
        SLIDER_POS_Y = 3
    };
    eUIOptions();
    ~eUIOptions() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    void greySliders();
    // The knob's place as a share of its travel (0 without travel).
    float getSlider(int row) const;
    void setSlider(int row, float value);
    bool hasRow(int row) const { return row >= 0 && row < NUM_SLIDERS && knobs[row]; }
    eUIImage* getKnob(int row) const { return knobs[row].get(); }
    eUIImage* getBar(int row) const { return bars[row].get(); }
    eUITextArea* getVibrationsText() const { return vibrationsText.get(); }
    eUITextArea* getAutosaveText() const { return autosaveText.get(); }
    bool hasDeviceSelector() const { return deviceSelectorText; }
    int getDraggedSlider() const { return draggedSlider; }
    float getSliderTravel() const { return sliderTravel; }

private:
    void send(const char* event);
    void step(float delta);
    eUITextArea* addSwitch(eUIArrayArea* content, float y, const char* tag, const char* name, eRef<eUIEffect>& effect);

    eRef<eUIImage> knobs[NUM_SLIDERS];
    eRef<eUIImage> bars[NUM_SLIDERS];
    int draggedSlider = -1;
    float dragStartX = 0.0f;
    float lastSoundValue = -1.0f;
    float lastMusicValue = -1.0f;
    float sliderTravel = 0.0f;
    float dragStartValue = 0.0f;
    eRef<eUITextArea> vibrationsText;
    eRef<eUITextArea> autosaveText;
    eStringW onText, offText;
    eRef<eUIEffect> vibrationsEffect;
    eRef<eUIEffect> autosaveEffect;
    eRef<eUITextArea> deviceSelectorText;
    bool deviceSelectorUsed = false;
};

extern unsigned int eUIOptions_ClassID;
