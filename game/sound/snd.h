// eSound: one playing instance of a sample on a sound emitter. The emitter
// makes its sounds, updates them every frame and drops them when they say
// they are done. A sound composes its volume, pan and pitch from what the
// emitter computes for the listener and from its own factors, starts and
// stops its voice (eVirtualSound) as it becomes audible or not, and lets an
// optional eSoundCallback take part in each update.
//
// A sound counts its sample, so a level freed with its emitters after the
// sample cache was emptied frees each sample with its last sound. Sounds are
// counted too: the emitter holds one reference and releases it when it
// drops the sound, so a gadget that keeps a counted reference may still
// read the sound (it is then ended) instead of writing through a freed one.
#pragma once

#include "engine/core/Object.h"
#include "game/sound/SoundCtrl.h"

class eAnimate;
class eArchive;
class eSample;
class eSndEmiter;
class eSound;
class eVirtualSound;
class Actor;

// What an emitter computes for one sound and one listener.
struct eSoundParams
{
    float pan = 0.0f;    // -1 left .. 1 right
    float volume = 0.0f; // 0 .. 1
    float factor = 0.0f; // 1.0 from every emitter; archived, not used
};

// Hooks of a playing sound (rain, speech and script sounds derive from it).
class eSoundCallback : public eRefCounter
{
    E_TYPE(eSoundCallback)
public:
    // False drops the sound.
    virtual bool update(eSound* sound, eAnimate* clock, float delta, float time);
    // From the sound's destructor.
    virtual void soundRemoved();
    // Right after the emitter made the sound.
    virtual void soundPlay();
};

class eSound : public eRefCounter
{
public:
    // An empty placeholder: every field zero, no voice.
    eSound();
    // A sound fired by a sound key (the key is copied).
    eSound(eSample* sample, const eSoundKey* key, eSndEmiter* emitter);
    // A sound with an optional callback (a reference is taken).
    eSound(eSample* sample, eSndEmiter* emitter, eSoundCallback* callback);
    ~eSound() override;
    eSound(const eSound&) = delete;
    eSound& operator=(const eSound&) = delete;

    void setGlobalVolume(float v) { globalVolume = v; }
    void setGlobalPitch(float p) { globalPitch = p; }
    void setGlobalPan(float p) { globalPan = p; }
    // The first evaluation, right after creation.
    bool update();
    // The per-frame update; false: the sound is finished.
    bool update(eAnimate* clock, float delta, float time, bool recompute);
    void stop();
    void remove() { ended = 1; }
    bool isLooped() const;
    bool isEnded() const { return ended != 0; }
    void serialize(eArchive& ar);

    // The composed values sent to the voice.
    float composedVolume() const;
    float composedPan() const;
    float composedPitch() const;

    eVirtualSound* voice;
    eSndEmiter* emitter; // not counted
    eSample* sample;     // counted: the cache may be emptied first
    eSoundParams params;
    float globalVolume;
    float globalPitch;
    float globalPan;
    unsigned char started;
    unsigned char ended;
    eSoundCallback* callback; // counted
    eSoundKey* key;           // the sound's copy of its key, or null
    float reserved;
    unsigned char playPending;
    Actor* actor;

private:
    void sendParams();
    void startVoice();
    void setKey(const eSoundKey* k);
    eSoundKey keyCopy;
};

extern unsigned int eSoundCallback_ClassID;
