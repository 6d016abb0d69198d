#include "platform/audio/audioSink.h"
namespace
{
// Where mixed sound goes, as installed.
struct AudioSinkState
{
    eAudioSink* sink = nullptr;
};
AudioSinkState g_audioSink;
} // namespace
void audioSetSink(eAudioSink* sink) { g_audioSink.sink = sink; }
eAudioSink* audioSink() { return g_audioSink.sink; }
