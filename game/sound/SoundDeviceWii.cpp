/*
 * Starts and stops the Wii audio library and keeps the music playing. Two voices loop over a
 * buffer each, and callbackAudioFrame, run by the library, refills the half that is not being
 * played from the stream source. soundInitFinished gates that callback: it is set last on start
 * and cleared before the library quits. The cached samples and the pause state are handled here
 * too.
 */
#include "game/sound/SoundDeviceWii.h"

#include "platform/audio/audio.h"
#include "platform/sysconf/sysconf.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/VirtualSoundWii.h"
#include "game/sound/musicDriverWii.h"

#include <cmath>
#include <cstring>

bool eSoundDevice::isNoSound = true;
eArray<eSample*> eSoundDevice::samples;
eTranslationTable eSoundDevice::transTbl;

eStreamOutput theStreamOutput;
SoundDeviceState g_soundDevice;

namespace
{
// A voice the library drops is left to its holder: nothing to do.
void dropMusicVoice(void*) {}

void startMusicVoice(audioVoice*& voice, uint32_t& boundary, unsigned char* buffer)
{
    voice = audioAcquireVoice(31, &dropMusicVoice, nullptr);
    if (!voice)
        return;
    // Both music voices stay at the centre: their pan never changes.
    audioMixInitChannel(voice, 0, -904, -904, -904, -904, 64, 127, 0);
    // Offsets count 16-bit samples, so byte sizes are halved. For a half of 640 bytes the boundary
    // would be 319, the last sample of the first half.
    boundary = eStreamOutput::HALF_BYTES / 2 - 1;
    audioVoiceAddr addr;
    addr.data = buffer;
    addr.loop = true;
    addr.format = AUDIO_FORMAT_PCM16;
    addr.loopOffset = 0;
    addr.currentOffset = 0;
    addr.endOffset = eStreamOutput::BUFFER_BYTES / 2 - 1;
    audioSetVoiceAddr(voice, addr);
    audioSetVoiceSrcType(voice, AUDIO_SRC_NONE);
    audioSetVoiceState(voice, 1);
    std::memset(buffer, 0, eStreamOutput::BUFFER_BYTES);
}

void releaseCache()
{
    for (eSample* s : eSoundDevice::samples)
        s->release();
    // Emptying the list keeps a later call from releasing the same samples again.
    eSoundDevice::samples.empty();
}
} // namespace

void initGamecubeSoundLibs()
{
    audioInit();
    g_soundDevice.isInitialized4 = true;
    audioLock();
    eStreamOutput& out = theStreamOutput;
    // Null matches neither half, so the first callback fills whichever one is idle.
    out.lastHalf = nullptr;
    out.source = &theMusicDriver;
    startMusicVoice(out.voice1, out.boundary1, out.buffer1);
    startMusicVoice(out.voice2, out.boundary2, out.buffer2);
    out.silence = 0;
    audioRegisterFrameCallback(&callbackAudioFrame);
    if (scGetSoundMode() != SC_SOUND_MODE_MONO)
    {
        audioMixSetSoundMode(1);
        g_soundDevice.forceMonoOutput = false;
    }
    else
    {
        audioMixSetSoundMode(0);
        g_soundDevice.forceMonoOutput = true;
    }
    audioClearAuxCallbacks();
    audioSetCompressor(true);
    audioSetMode(0);
    audioUnlock();
    g_soundDevice.soundInitFinished = true;
}

void eSoundDevice::initialize(void*)
{
    initGamecubeSoundLibs();
    isNoSound = false;
}

void eSoundDevice::terminate()
{
    if (!g_soundDevice.isInitialized4)
        return;
    // Virtual sounds give up their voices while the library still runs. The music voices are
    // nulled after it quits, since the callback tests them before use.
    releaseCache();
    eVirtualSound::forgetAllVoices();
    g_soundDevice.soundInitFinished = false;
    audioQuit();
    theStreamOutput.voice1 = theStreamOutput.voice2 = nullptr;
    g_soundDevice.isInitialized4 = false;
}

void eSoundDevice::purgeCache()
{
    // Restarts the library only: the sample list stays as it is, and removeSmpls is what empties
    // it.
    g_soundDevice.soundInitFinished = false;
    eVirtualSound::forgetAllVoices();
    audioQuit();
    theStreamOutput.voice1 = theStreamOutput.voice2 = nullptr;
    initGamecubeSoundLibs();
}

void eSoundDevice::removeSmpls()
{
    releaseCache();
}

// ---------------------------------------------------------------------------

void setSoundSystemPaused(bool paused) { g_soundDevice.isSoundSystemPaused = paused; }
bool isSoundSystemPaused() { return g_soundDevice.isSoundSystemPaused; }

void pauseAll()
{
    // Reaches the virtual sounds only; the music voices are not paused here.
    for (eVirtualSound* v : eVirtualSound::playedSounds)
        v->pause();
    g_soundDevice.isSoundSystemPaused = true;
}

void resumeAll()
{
    for (eVirtualSound* v : eVirtualSound::playedSounds)
        v->resume();
    g_soundDevice.isSoundSystemPaused = false;
}

float linearToLogScale(float x)
{
    // Gives an attenuation that grows as x falls: about 0.003 for 1, 0.064 for 0.5 and 0.81 just
    // above the threshold. Zero and negative input, which have no logarithm, give 1.
    if (x > 0.0001f)
        return -std::log(x * 22170.0f / 22976.0f) / 11.437f;
    return 1.0f;
}

void callbackAudioFrame()
{
    if (!g_soundDevice.soundInitFinished)
        return;
    // Runs before the voice test, so mixer settings are still applied when no music voice could be
    // had.
    audioMixUpdateSettings();
    eStreamOutput& out = theStreamOutput;
    if (!out.voice1 || !out.voice2)
        return;
    // The voice plays one half; the other one is filled.
    const bool playsSecond = audioVoiceCurrentOffset(out.voice1) > out.boundary1;
    const unsigned int at = playsSecond ? 0u : unsigned(eStreamOutput::HALF_BYTES);
    // The names mean buffers 1 and 2, not halves; both point at the same half. Voice 1's position
    // stands for both voices, which are set up alike.
    unsigned char* first = out.buffer1 + at;
    unsigned char* second = out.buffer2 + at;
    if (first == out.lastHalf)
        return;
    // Noted before filling, so each half is tried once: if the source returns false, there is no
    // retry until the voice crosses into the other half.
    out.lastHalf = first;
    if (out.silence || !out.source)
    {
        // The voices keep looping, so without zeros the old music would be heard again.
        std::memset(first, 0, eStreamOutput::HALF_BYTES);
        std::memset(second, 0, eStreamOutput::HALF_BYTES);
    }
    else if (out.source->streamCallback2(second, first, eStreamOutput::HALF_BYTES))
        ++out.fillCount;
}
