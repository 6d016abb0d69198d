// The interactive host: presenting a 640 x 480 frame in a window at 2x (from
// the hand-over to the frame on screen, µs), the live remotes' poll of a
// frame (µs), and the sound device's latency from a push to the callback that
// starts playing it (ms). The window needs a display (run under xvfb-run
// with SDL_RENDER_DRIVER=software to compare runs); the sound runs on SDL's
// dummy driver unless SDL_AUDIODRIVER names another.
#include "platform/audio/audioDevice.h"
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"
#include "platform/video/video.h"
#include "platform/video/videoInternal.h"
#include "platform/video/videoWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
void BM_WindowPresent2x(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    vidInit();
    vidConfigure(&vidNtsc480Prog);
    vidWindowRequest(true, 1280, 960, false);
    std::string why;
    if (!vidOpenWindow(&why))
    {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    std::vector<uint8_t> fb(vidFrameBufferSize(&vidNtsc480Prog));
    for (size_t i = 0; i < fb.size(); ++i)
        fb[i] = uint8_t(i * 7);
    vidSetNextFrameBuffer(fb.data());
    vidFlush();
    vidWaitForRetrace(); // shows the frame (and paces: not timed)
    // The first presents set the window up (textures, the X server's first
    // maps): not timed.
    for (int i = 0; i < 10; ++i)
    {
        vidWindowPresentShown();
        vidWindowSync();
    }
    double presentMicros = 0.0;
    for (auto _ : state)
    {
        // Hand the shown frame over again and wait until it is on screen.
        vidWindowPresentShown();
        vidWindowSync();
        presentMicros += double(vidWindowLastPresentMicros());
    }
    state.counters["handover_to_screen_us"] = presentMicros / double(state.iterations());
    vidCloseWindow();
    vidWindowRequest(false, 0, 0, false);
    vidInit();
}
BENCHMARK(BM_WindowPresent2x)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the game pays a frame to read the four channels from the live source,
// with keys held (a tilt and a shake) and one gamepad.
void BM_InputPollPerFrame(benchmark::State& state)
{
    padKeymapReset();
    padInit();
    padLiveReset();
    padLiveEnable(true);
    padLiveKey(padKeyFromName("W"), true);
    padLiveKey(padKeyFromName("I"), true);
    padLiveKey(padKeyFromName("R"), true);
    padGamepadState g{};
    g.hold = PAD_BUTTON_A;
    g.pointerDX = 0.5f;
    padLiveGamepad(1, g);
    padSample s[4];
    uint32_t frame = 0;
    for (auto _ : state)
    {
        padSetFrame(frame++);
        for (int c = 0; c < PAD_CHANNELS; ++c)
        {
            uint32_t type;
            if (padProbe(c, &type) == PAD_ERR_NONE)
                benchmark::DoNotOptimize(padRead(c, s, 4));
        }
    }
    padLiveEnable(false);
    padLiveReset();
    padInit();
}
BENCHMARK(BM_InputPollPerFrame)->Unit(benchmark::kMicrosecond);

// Blocks of 512 frames (16 ms) pushed as a mixer running in step with the
// game pushes them, one block ahead of the device: the time from a push to
// the callback that begins playing it. (A mixer pushing flat out fills the
// ring and is a tenth of a second behind.)
void BM_AudioLatency(benchmark::State& state)
{
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    eAudioSink* sink = audioOpenDevice(&why);
    if (!sink)
    {
        state.SkipWithError(("no sound device: " + why).c_str());
        return;
    }
    std::vector<int16_t> block(512 * AUDIO_CHANNELS);
    audioMakeTestTone(block.data(), 512, 0);
    double total = 0.0;
    int64_t measured = 0;
    for (auto _ : state)
    {
        for (int wait = 0; wait < 1000; ++wait)
        {
            const audioDeviceStats st = audioDeviceGetStats();
            if (st.framesPushed - st.framesPlayed <= 512)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        sink->push(block.data(), 512);
        const double ms = audioDeviceGetStats().lastLatencyMs;
        if (ms > 0.0)
        {
            total += ms;
            ++measured;
        }
    }
    state.counters["push_to_callback_ms"] = measured ? total / double(measured) : 0.0;
    state.counters["underruns"] = double(audioDeviceGetStats().underruns);
    audioCloseDevice();
}
BENCHMARK(BM_AudioLatency)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
