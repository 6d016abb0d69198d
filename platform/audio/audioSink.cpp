#include "platform/audio/audioSink.h"
namespace { eAudioSink* g_sink = nullptr; }
void audioSetSink(eAudioSink* sink) { g_sink = sink; }
eAudioSink* audioSink() { return g_sink; }
