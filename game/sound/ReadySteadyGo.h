// eReadySteadyGo: the start countdown of a race. Three localised words
// ("misc_ready", "misc_steady", "misc_go" by default) appear one after the
// other in the middle of the 2-D overlay, each growing from nothing and
// fading out, and the event "go" reaches the actor's script when the third
// word has shown for ten frames (two seconds after "start"). Each word's
// sample plays through the scene's ambient emitter when the word first
// shows. In a network match only the local player's countdown is drawn;
// every player's still sends "go".
//
// The countdown does not advance while the network client replays its
// predicted frames: the network layer tells it through _IsReplay.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eTextField;
class eSndEmiter;
class eSample;

class eReadySteadyGo : public Gadget
{
    E_TYPE(eReadySteadyGo)
    E_HANDLER(eReadySteadyGo)
public:
    enum
    {
        // Letters of a word field; a longer word shows its first 19.
        FIELD_LETTERS = 20
    };

    eReadySteadyGo();
    ~eReadySteadyGo() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;
    bool isSimulated() override { return true; }

    void start();
    bool isActiveViewport() const;
    void drawTextField(int i, float t, const eStringW& word);

    // True while the network client re-runs predicted frames (network
    // play installs it; unset means never).
    static bool (*_IsReplay)();

    eRef<eTextField> wordFields[3];
    bool isRunning;
    bool goSent;
    float clock;
    eSndEmiter* sndEmiter; // the scene's ambient emitter; not counted
    bool wordShown[3];
    eString ready_tag;
    eString steady_tag;
    eString go_tag;
    eStringW wordTexts[3];
    eSample* wordSamples[3]; // held by the sample cache
};

extern unsigned int eReadySteadyGo_ClassID;
