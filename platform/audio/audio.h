// Host audio: the console's voices, its channel mixer and its audio frame,
// rendered in software at 32 kHz stereo and pushed to the sink
// (audioSink.h).
//
// Voices play 4-bit ADPCM (decoded exactly, adpcm.h) or big-endian 16-bit
// PCM from buffers the caller owns, with a loop or an end, a unit volume
// envelope, and linear rate conversion by a 16.16 ratio. Each voice has a
// mixer channel with levels in tenths of a decibel (gain 10^(level / 200);
// -960 and below is silence), a pan 0..127 centred at 64 and a mute.
//
// The host's own choices, written down here because the console's are not
// copied: the pan law is a balance (centre: both sides at full level; pan
// 127: the left side silent, 1: the right), aux sends and the surround span
// are accepted and not mixed, mono output is the mean of both sides, and the
// compressor lowers the whole audio frame's level at once when its peak
// would clip, recovering by 1/32 of the difference per frame. Nothing
// clicks: a voice held at rate 0 (paused) fades to silence over an audio
// frame and back in when it plays on, and a voice stopped or freed while it
// sounds leaves a tail that decays from its last output to silence in about
// an audio frame (a voice that reaches its end stops there exactly).
//
// Time: audio frames of 96 samples (3 ms). Before each frame the registered
// frame callback runs, then every running voice is mixed. By default
// rendering runs in step with the video frames (audioRenderUpTo), so that a
// run of the game writes the same samples every time; the null sink advances
// voices exactly as the WAV sink does. With real-time pacing a mixer thread
// renders by the host clock instead.
//
// audioLock/audioUnlock stand for the console's disabled interrupts: the
// main thread holds the lock while it builds a voice, and the renderer holds
// it for a whole audio frame, so neither sees the other's half-done work.
#pragma once

#include <cstdint>

constexpr int AUDIO_FRAME_SAMPLES = 96;
// More voices than the sound layer's channel table (128) and its two music
// voices: the table, not the voice pool, limits how many effects play.
constexpr int AUDIO_VOICES = 192;
constexpr int AUDIO_SILENT = -960; // tenths of a decibel

enum audioFormat
{
    AUDIO_FORMAT_ADPCM = 0,
    AUDIO_FORMAT_PCM16 = 0x0A, // big-endian
};

enum audioSrcType
{
    AUDIO_SRC_NONE = 0,   // one input sample per output sample
    AUDIO_SRC_LINEAR = 1, // linear interpolation by the voice's ratio
};

struct audioVoice;

// Where a voice reads: offsets count nibbles for ADPCM (two per byte, the
// frame header's two included) and samples for PCM16, from data's start.
// A looping voice goes back to loopOffset of loopData after endOffset (for
// ADPCM the loop context's predictor and history are restored); a voice
// without a loop stops after endOffset.
struct audioVoiceAddr
{
    const void* data = nullptr;
    const void* loopData = nullptr; // null: data
    bool loop = false;
    int format = AUDIO_FORMAT_ADPCM;
    uint32_t loopOffset = 0;
    uint32_t endOffset = 0;
    uint32_t currentOffset = 0;
};

struct audioAdpcm
{
    int16_t coefs[16] = {};
    uint16_t gain = 0;
    uint16_t predScale = 0;
    int16_t yn1 = 0, yn2 = 0;
};

struct audioAdpcmLoop
{
    uint16_t predScale = 0;
    int16_t yn1 = 0, yn2 = 0;
};

// Volume 0x8000 is unity; delta is added per sample.
struct audioEnvelope
{
    uint16_t volume = 0x8000;
    int16_t delta = 0;
};

// What a mixer channel holds (for tests and debug views).
struct audioMixChannel
{
    bool active = false;
    int mode = 0;
    int input = AUDIO_SILENT, auxA = AUDIO_SILENT, auxB = AUDIO_SILENT, auxC = AUDIO_SILENT;
    int pan = 64, span = 127;
    int fader = 0;
    bool muted = false;
};

// --- The library --------------------------------------------------------
// Up and down. Quitting drops every voice (their holders must not use them
// again) and the frame callback.
void audioInit();
void audioQuit();
bool audioIsUp();
void audioLock();
void audioUnlock();
// The function run before every audio frame; null for none.
void audioRegisterFrameCallback(void (*callback)());
// No effect buses are mixed: clearing the aux callbacks is the only call.
void audioClearAuxCallbacks();
void audioSetCompressor(bool on);
bool audioCompressor();
// The library's render mode; only 0 (plain) is used.
void audioSetMode(int mode);

// --- Voices -------------------------------------------------------------
// A free voice, stopped, with no mixer channel; null when all are taken
// (nothing is stolen). The drop callback would run if the library took the
// voice back; the host never does.
audioVoice* audioAcquireVoice(int priority, void (*dropped)(void*), void* context);
void audioFreeVoice(audioVoice* v);
int audioVoicesInUse();
void audioSetVoiceType(audioVoice* v, int type);
void audioSetVoiceAddr(audioVoice* v, const audioVoiceAddr& addr);
void audioSetVoiceAdpcm(audioVoice* v, const audioAdpcm& adpcm);
void audioSetVoiceAdpcmLoop(audioVoice* v, const audioAdpcmLoop& loop);
void audioSetVoiceEnvelope(audioVoice* v, const audioEnvelope& ve);
void audioSetVoiceSrcType(audioVoice* v, int type);
// The highest ratio a voice plays at: 16 input samples to one output
// sample. A sample's rate comes from its file; a hostile rate of billions
// asked tens of thousands of decoded samples for each one mixed and stalled
// the mixer for a minute.
constexpr uint32_t AUDIO_MAX_SRC_RATIO = 16u << 16;
// The 16.16 ratio and fraction; the interpolation history starts at zero.
void audioSetVoiceSrc(audioVoice* v, uint32_t ratio, uint16_t fraction);
// The ratio as a float (0 holds the voice where it is).
void audioSetVoiceSrcRatio(audioVoice* v, float ratio);
uint32_t audioVoiceSrcRatio(const audioVoice* v);
// 1 runs, 0 stops; a voice without a loop sets itself to 0 at its end.
void audioSetVoiceState(audioVoice* v, int state);
int audioVoiceState(const audioVoice* v);
// Where the voice reads now, in the units of its format.
uint32_t audioVoiceCurrentOffset(const audioVoice* v);

// --- Mixer channels -----------------------------------------------------
void audioMixInitChannel(audioVoice* v, int mode, int input, int auxA, int auxB, int auxC, int pan, int span,
                         int fader);
void audioMixReleaseChannel(audioVoice* v);
void audioMixSetInput(audioVoice* v, int level);
void audioMixSetFader(audioVoice* v, int level);
void audioMixSetPan(audioVoice* v, int pan);
void audioMixMute(audioVoice* v);
void audioMixUnMute(audioVoice* v);
audioMixChannel audioMixGetChannel(const audioVoice* v);
// 0 mono, 1 stereo.
void audioMixSetSoundMode(int mode);
int audioMixSoundMode();
// Settings take effect from the next audio frame; kept as the library's
// per-frame call.
void audioMixUpdateSettings();

// --- Rendering ----------------------------------------------------------
// Mixes count frames (stereo sample pairs) and pushes them to the sink.
// Does nothing while the library is down.
void audioRender(int count);
// Renders up to the share of retraces video retraces at rate per second:
// retraces x 32000 / rate frames since the library came up.
void audioRenderUpTo(uint64_t retraces, uint32_t rate);
// Frames mixed since the library came up.
uint64_t audioFramesRendered();
// Renders count frames into out (interleaved stereo) without pushing them.
void audioRenderInto(int16_t* out, int count);
// Starts or stops the mixer thread that renders by the host clock (the
// "-realtime" pacing); while it runs, audioRenderUpTo does nothing.
void audioSetRealtime(bool on);
bool audioRealtime();

// --- Host options -------------------------------------------------------
//   -wav=FILE   write what plays to FILE (16-bit stereo, 32 kHz)
// True when arg is one of them; audioLastError() tells of a failure.
bool audioParseOption(const char* arg);
const char* audioLastError();
// Closes the sink the options opened (a WAV file gets its final sizes);
// false when the file could not be written whole (audioLastError says why).
bool audioCloseOptionSink();
