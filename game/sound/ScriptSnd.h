// The script sound gadgets. eSnd is how an actor's script plays a wave:
// through an emitter node of the actor, an omni emitter the gadget makes,
// the emitter of the actor's current model, or the scene's ambient emitter
// ("&SceneAmbSndEmtr", made when missing). Each play draws a random volume,
// pitch and pan around the script's values; a stereo gadget plays the pair
// of files ending in "L.wav" and "R.wav"; an ambient gadget may fade with the
// listener's distance. Scripts fade the sound in and out, glide its pitch and
// hear "finished" when a one-shot ends. eStaticSnd is one gadget shared by
// every clone of an actor, which plays at any actor it is given.
//
// A localised gadget loads nothing when it begins: it waits in
// eSpeechUploader::_LocalisedWaves until the level or character loader calls
// uploadAllSpeeches, which loads each wave from the voice folder of the text
// language. A gadget leaves that list when it ends or is destroyed.
//
// The gadget keeps counted references to the sounds it still controls (a
// looped sound; a one-shot is left to its emitter) and forgets them once
// their emitter has dropped them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "game/sound/snd.h"

class eModelCache;
class eSample;
class eSndEmiter;

// Objects that load localised voices once the level has loaded.
class eSpeechUploader
{
public:
    virtual void uploadSpeech() = 0;
    // Calls uploadSpeech of every registered uploader in registration
    // order, then empties the list.
    static void uploadAllSpeeches();
    static void remove(eSpeechUploader* uploader);

    static eArray<eSpeechUploader*> _LocalisedWaves;

protected:
    virtual ~eSpeechUploader();
};

// Tells a script gadget that one of its sounds has ended: idle, playing,
// finished (the gadget's next update sends "finished" and goes idle).
class eNotLoopedSoundCallback : public eSoundCallback
{
    E_TYPE(eNotLoopedSoundCallback)
public:
    enum
    {
        IDLE = 0,
        PLAYING = 1,
        FINISHED = 2
    };
    eNotLoopedSoundCallback();
    bool update(eSound* sound, eAnimate* clock, float delta, float time) override;
    void soundRemoved() override;

    int state;
    // Some script sound is playing with a finish callback.
    static bool IsNotLoopedSoundCallbackActive;
};

// Smooths a speech sound's volume toward a target and ends the sound once
// it has faded out.
class eSpeechSoundCallback : public eSoundCallback
{
    E_TYPE(eSpeechSoundCallback)
public:
    eSpeechSoundCallback();
    bool update(eSound* sound, eAnimate* clock, float delta, float time) override;
    void soundRemoved() override { playing = false; }
    void soundPlay() override { playing = true; }

    float targetVolume;
    float currentVolume;
    bool playing;
};

class eSnd : public Gadget, public eSpeechUploader
{
    E_TYPE(eSnd)
    E_HANDLER(eSnd)
public:
    eSnd();
    ~eSnd() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void uploadSpeech() override;

    // The current model's emitter when the gadget plays through the model
    // cache, else its own emitter (null when it has none).
    eSndEmiter* getSndEmiter() const;
    // Plays the sound for actor (the ambient distance is measured from it).
    void calculateVolumeAndPan(Actor* actor);
    void playP(float pan);
    eSample* createMDSmpl(const eString& name, int channel);
    void setForcedVolume(float v) { forcedVolume = v; }
    int getMaterialType();
    void setMaterialType(int code);
    static bool isAnyCallbackForNonLoopedSoundsActive();
    // name up to its last "." followed by ext, or all of it followed by ext.
    static eString prepareStereoExt(const eString& name, const eString& ext);

    // Properties, in the order scripts see them.
    eString wave;
    eString emiterName;
    float randomVolRange;
    float randomPitchRange;
    float randomPanRange;
    float pan;
    bool sendFinishMessage;
    bool forceListenerToCamera;
    bool stereo;
    float volume;
    bool calculateVolumeForAmbients;
    bool perModel;
    float ambientMinDistant;
    float ambientMaxDistant;
    float ambientMaxAttenuation;
    bool isLocalised;
    bool createOmniEmiter;
    float omniR1;
    float omniR2;
    float persistantFloatID;
    float persistantFloatValue;
    bool isSpeech;

    eString expandedPath;
    eSndEmiter* emitter;     // a node of the actor or the scene, not counted
    eModelCache* modelCache; // set when the gadget plays through the model's emitter
    eSample* sample;         // the preloaded sample (the cache holds it)
    eRef<eSound> sound;
    eRef<eSound> rightSound;
    float currentPitch;
    float targetPitch;
    float forcedVolume;
    bool fadingOut;
    float fadeOutLevel;
    float fadeOutDuration;
    bool fadingIn;
    float fadeInLevel;
    float fadeInDuration;
    eRef<eNotLoopedSoundCallback> finishCallback;

protected:
    // Forgets the sounds their emitter has dropped; true while one is held.
    bool holdsSound();
    void setPitchOfSounds(float p);
    void setVolumeOfSounds(float v);
    // The script's form of the static query.
    bool anyCallbackActive() { return isAnyCallbackForNonLoopedSoundsActive(); }
};

class eStaticSnd : public eSnd
{
    E_TYPE(eStaticSnd)
    E_HANDLER(eStaticSnd)
public:
    // Every clone shares this one gadget.
    eObject* clone(eCloner& cloner) override;
    void update(eAnimate*) override {}
};

extern unsigned int eSnd_ClassID;
extern unsigned int eStaticSnd_ClassID;
