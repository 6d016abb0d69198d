// eSpeaking: gives an actor a voice. Asked to say a text tag it plays that
// tag's speech sample, in the voice language, through the scene's ambient
// emitter, and while the sample plays it moves up to two bones (the jaw and
// the head) from the loudness envelope the sample file carries: two values a
// frame, a random opening target redrawn every `tempo` frames, smoothed so
// that the mouth never snaps. The dialogue writer and the hint panel drive
// it; the writer also paces its letters by the length of the speech.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eExtraRotMultiCtrl;
class eSample;
class eSndEmiter;
class eSpeechSoundCallback;
class eTextWriterEx;
class eTransform;

class eSpeaking : public Gadget
{
    E_TYPE(eSpeaking)
    E_HANDLER(eSpeaking)
public:
    eSpeaking();
    ~eSpeaking() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // "voices_" + voice language + "\" + the tag padded to four characters
    // with leading zeros + ".wav".
    static eString tagNameToWave(const eString& tag);
    void say(const eString& tag);
    void stop();
    bool isSpeaking() const;

    // Properties, in the order scripts see them.
    float tempo;
    float bone1MinAngle, bone1MaxAngle, bone2MinAngle, bone2MaxAngle;
    float bone1AxisX, bone1AxisY, bone1AxisZ;
    float bone2AxisX, bone2AxisY, bone2AxisZ;
    float bone1Offset, bone1Scale, bone2Offset, bone2Scale;
    float speakAngle;
    eString bone1Name, bone2Name;
    float scale;
    bool disableTextWriterControl;

    eSndEmiter* sndEmiter; // the scene's ambient emitter; not counted
    float tempoTimer;
    eExtraRotMultiCtrl* ctrl1; // held by the bone nodes
    eExtraRotMultiCtrl* ctrl2;
    eSample* sample; // held by the sample cache
    float samplePos;
    eQuat restRot1, restRot2;
    float lingerTime;
    bool isTalking;
    eTextWriterEx* textWriter; // the writer that started the current speech
    float openness;
    float amplitude;
    float boneFactor1, boneFactor2;
    eRef<eSpeechSoundCallback> speechCallback;

private:
    void setBonesToRest();
};

extern unsigned int eSpeaking_ClassID;
