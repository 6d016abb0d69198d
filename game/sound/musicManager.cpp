/*
 * Combines the master, effects and music volumes with a fade and passes the products to the sound
 * device and the music driver. begin loads the song list and hooks postUpdate into the
 * application; from then on each postUpdate moves the fade, reapplies the volumes and lets the
 * driver stream, until end undoes both. Muting hands out a mask of what was already off, and
 * turnOn needs that mask back to restore just the rest. The static flags come from command-line
 * options, the sound device and focus changes, and outlast a level restart.
 */
#include "game/sound/musicManager.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/MiscINI.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/StaticPool.h"
#include "game/sound/RtcFile.h"
#include "game/sound/ScriptSnd.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/musicDriverWii.h"

#include <cstdio>

E_TYPE_IMPL(eMusicManager, Gadget, 0xff8a7791, TYPE_CLASS, &eMusicManager::handler, nullptr, 0)

eMusicManager theMusicManager;

// Set by "-mute" and not cleared by any option; setSoundDeviceVolume then scales both volumes to
// 0.
bool eMusicManager::ForceMute = false;
bool eMusicManager::UseNoMusic = false;
bool eMusicManager::IsAppFoucesd = true;

namespace
{
bool debugSound() { return theGlobalSettings.isDebugSound(); }

// The song a level starts with fades in to this share of its volume.
constexpr float kFadeTarget = 0.7f;
// With a delta of 1 per update, the fade from 0 to 0.7 takes 14 updates.
constexpr float kFadeSpeed = 0.05f; // per animation frame
} // namespace

// The fade and its speed start at 0, so music stays silent until restart sets a target and a
// speed; play sets the target but not the speed.
eMusicManager::eMusicManager()
    : begun(0), masterVolume(1.0f), masterSFXVolume(1.0f), masterMusicVolume(1.0f), muted(0), focusState(0),
      fade(0.0f), fadeTarget(0.0f), fadeSpeed(0.0f)
{
    setName(eString("musicManager"));
}

// Returns 1 for an option it takes itself. Other options and messages go on to eObject, while
// "enum" goes on to Gadget after the methods have been listed, so the inherited ones are listed
// too.
int eMusicManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (!v || !v->instanceOf(&eString2::_TypeInfo))
            return eObject::handler(self, msg);
        const eString& option = static_cast<eString2*>(v)->value;
        if (option == "-mute")
            ForceMute = true;
        else if (option == "-nomusic" || option == "-nosound")
            UseNoMusic = true;
        else if (option == "-music")
            UseNoMusic = false;
        else
            return eObject::handler(self, msg);
        return 1;
    }
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            enumMethod<&eMusicManager::scriptIgnoreFloat>(e, "setVolume", &_TypeInfo);
            enumMethod<&eMusicManager::setMasterVolume>(e, "setMasterVolume", &_TypeInfo);
            // Scripts reach the effects and music setters through wrappers that clamp to 0..1;
            // setMasterVolume above is bound directly and takes its value as given.
            enumMethod<&eMusicManager::scriptSetMasterSFXVolume>(e, "setMasterSFXVolume", &_TypeInfo);
            enumMethod<&eMusicManager::getMasterSFXVolume>(e, "getMasterSFXVolume", &_TypeInfo);
            enumMethod<&eMusicManager::scriptSetMasterMusicVolume>(e, "setMasterMusicVolume", &_TypeInfo);
            enumMethod<&eMusicManager::getMasterMusicVolume>(e, "getMasterMusicVolume", &_TypeInfo);
            enumMethod<&eMusicManager::scriptNothing>(e, "pause", &_TypeInfo);
            enumMethod<&eMusicManager::scriptNothing>(e, "resume", &_TypeInfo);
            enumMethod<&eMusicManager::play>(e, "play", &_TypeInfo);
            enumMethod<&eMusicManager::scriptMute>(e, "mute", &_TypeInfo);
            enumMethod<&eMusicManager::turnOn0>(e, "turnOn0", &_TypeInfo);
            enumMethod<&eMusicManager::scriptNothing>(e, "stopGameMusic", &_TypeInfo);
            enumMethod<&eMusicManager::scriptNothing>(e, "playGameMusic", &_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    return eObject::handler(self, msg);
}

void eMusicManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (eSoundDevice::isNoSound)
        UseNoMusic = true;
    if (debugSound())
        dprintf("theMusicManager::begin(): useNoMusic = %i\n", int(UseNoMusic));
    // Read (and so not reported as unused) but not acted on.
    const char* noMusic = theMiscINI.getProp(eString("music"), "empty");
    (void)noMusic;
    // The driver's load appends even duplicates, so a repeated begin without this guard would
    // double the song list and add the callback twice.
    if (!begun)
    {
        for (int i = 0; i < 6; ++i)
        {
            char key[24];
            std::snprintf(key, sizeof key, "music%d", i);
            // A key without a value still adds an entry, under the name "empty", so that song
            // index i keeps matching key "music" + i.
            theMusicDriver.load(theMiscINI.getProp(eString(key), "empty"));
        }
        theMusicDriver.postLoadLevel();
        begun = 1;
        if (eApplication::_Current)
            eApplication::_Current->addPostUpdateCallback(this);
    }
    // Silent until the next postUpdate or volume setter works the levels out again.
    setSoundDeviceVolume(0.0f, 0.0f);
}

void eMusicManager::end(Actor* a, State* s)
{
    if (begun)
    {
        theMusicDriver.stop();
        theMusicDriver.release();
        begun = 0;
        if (eApplication::_Current)
            eApplication::_Current->removePostUpdateCallback(this);
    }
    Gadget::end(a, s);
}

void eMusicManager::restart()
{
    setSoundSystemPaused(false);
    setSoundDeviceVolume(0.0f, 0.0f);
    muted = 0;
    masterVolume = 1.0f;
    // The effects return at once through the setter at the end, while the music climbs from 0 in
    // postUpdate.
    fade = 0.0f;
    fadeTarget = kFadeTarget;
    fadeSpeed = kFadeSpeed;
    if (!isNoMusic())
    {
        // The order matters: stop stores the song's position, restartSong clears it, and play then
        // opens the song at byte 0. Clearing before stopping would let the old position come back.
        theMusicDriver.stop();
        theMusicDriver.restartSong();
        theMusicDriver.play(0);
        theMusicDriver.setVolume(1.0f);
    }
    // Applies the masterVolume reset above; the effects and music volumes themselves survive a
    // restart.
    setMasterMusicVolume(masterMusicVolume);
}

void eMusicManager::postUpdate()
{
    eScene* scene = eScene::current();
    // Without a scene the fade holds still, but the stream below is still fed.
    const float delta = scene ? scene->anim.getDelta() : 0.0f;
    const float step = fadeSpeed * delta;
    // The step is cut off at the target so the fade cannot swing around it: 0.68 + 0.05 gives 0.7,
    // not 0.73.
    if (fade < fadeTarget)
        fade = fade + step >= fadeTarget ? fadeTarget : fade + step;
    else if (fade > fadeTarget)
        fade = fade - step <= fadeTarget ? fadeTarget : fade - step;
    setMasterMusicVolume(masterMusicVolume);
    theMusicDriver.update();
}

// Song 0 continues from its stored position, while a higher index first clears the positions of
// all songs and starts from the top. A negative index just stops the current stream, as the driver
// ignores it.
void eMusicManager::play(int song)
{
    fade = 0.0f;
    fadeTarget = kFadeTarget;
    theMusicDriver.stop();
    if (song > 0)
        theMusicDriver.restartSong();
    theMusicDriver.play(song);
    theMusicDriver.setVolume(1.0f);
}

// The mask must be taken before anything is paused. A second mute reports MASK_MUSIC_MUTED, so the
// turnOn paired with it leaves the music off until the outer turnOn(0).
int eMusicManager::mute()
{
    int mask = 0;
    if (isSoundSystemPaused())
        mask |= MASK_EFFECTS_PAUSED;
    if (muted)
        mask |= MASK_MUSIC_MUTED;
    muted = 1;
    if (debugSound())
        dprintf("eMusicManager::mute\n");
    pauseAll();
    theMusicDriver.pause();
    return mask;
}

// A set bit means "was already off, leave it"; a mask of 0 brings back both effects and music.
void eMusicManager::turnOn(int mask)
{
    if (!(mask & MASK_EFFECTS_PAUSED))
    {
        if (debugSound())
            dprintf("TURN ON RESUME ALL \n");
        resumeAll();
    }
    if (!(mask & MASK_MUSIC_MUTED))
    {
        if (debugSound())
            dprintf("TURN ON RESUME MUSIC\n");
        theMusicDriver.resume();
        setMasterMusicVolume(masterMusicVolume);
        muted = 0;
    }
}

void eMusicManager::setSoundDeviceVolume(float sfx, float music)
{
    const float k = ForceMute ? 0.0f : 1.0f;
    g_soundDevice.mVol = sfx * k;
    // While a cut-scene name is held, music is raised to at least the effects level: effects 0.8
    // and music 0.2 send 0.4 to the driver instead of 0.1.
    if (!eRtcFile::_AlreadyPlayedRtcName.isEmpty() && music < g_soundDevice.mVol)
        music = g_soundDevice.mVol;
    theMusicDriver.setMasterVolume(0.5f * music * k);
}

// The fade goes into the product but not into masterMusicVolume, so postUpdate can pass the stored
// value back every time without shrinking it. With master 1, v 0.5 and fade 0.7 the music level is
// 0.35.
void eMusicManager::setMasterMusicVolume(float v)
{
    if (debugSound())
        dprintf("eMusicManager::setMasterMusicVolume %f\n", double(v));
    masterMusicVolume = v;
    setSoundDeviceVolume(masterVolume * masterSFXVolume, masterVolume * v * fade);
}

// The fade touches only the music share; the effects follow v at once.
void eMusicManager::setMasterSFXVolume(float v)
{
    if (debugSound())
        dprintf("eMusicManager::setMasterSFXVolume %f\n", double(v));
    masterSFXVolume = v;
    setSoundDeviceVolume(masterVolume * v, masterVolume * masterMusicVolume * fade);
}

void eMusicManager::setMasterVolume(float v)
{
    masterVolume = v;
    setSoundDeviceVolume(v * masterSFXVolume, v * masterMusicVolume * fade);
}

namespace
{
float unitClamped(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; // NaN gives 0
}
} // namespace

void eMusicManager::scriptSetMasterSFXVolume(float v)
{
    v = unitClamped(v);
    dprintf("musicManager: effects volume %.2f\n", double(v));
    setMasterSFXVolume(v);
}

void eMusicManager::scriptSetMasterMusicVolume(float v)
{
    v = unitClamped(v);
    dprintf("musicManager: music volume %.2f\n", double(v));
    setMasterMusicVolume(v);
}

void eMusicManager::setSteroMode(bool stereo) { g_soundDevice.forceMonoOutput = !stereo; }

bool eMusicManager::getStereoMode() const { return !g_soundDevice.forceMonoOutput; }

void eMusicManager::onFocusLost()
{
    // A repeated loss must not call mute again: its mask would report the music as already muted,
    // overwrite focusState and leave the music off after the focus returns.
    if (!IsAppFoucesd)
        return;
    IsAppFoucesd = false;
    focusState = mute();
    if (debugSound())
        dprintf(" void eMusicManager::onFocusLost() \n");
}

void eMusicManager::onFocusRestored()
{
    if (IsAppFoucesd)
        return;
    IsAppFoucesd = true;
    if (debugSound())
        dprintf(" void eMusicManager::onFocusRestored() \n");
    // Whatever was already off before the focus went stays off.
    turnOn(focusState);
}

// Registers the manager on the first call only; later calls return 0 rather than the sum of type
// UIDs.
unsigned int soundRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    theStaticPool.registerGadget(&theMusicManager);
    return eMusicManager::_TypeInfo.UID + eSnd::_TypeInfo.UID + eStaticSnd::_TypeInfo.UID +
           eSndEmiter::_TypeInfo.UID + eSndEmiterBox::_TypeInfo.UID + eSndEmiterAmb::_TypeInfo.UID +
           eSndEmiterOmni::_TypeInfo.UID + eSndEmiterDir::_TypeInfo.UID;
}
