// The "dsp" sample reader over arbitrary bytes: the speech count, the
// padding, the big-endian header and the frames; a file that loads is also
// played through a host voice to its end or for a second, and its speech
// values are read the way the speaking gadget reads them.
#include "FuzzSupport.h"

#include "platform/audio/audio.h"
#include "game/sound/gcadpcm.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eGCAdpcm loader;
        const char* why = nullptr;
        if (!loader.loadFromMemory("fuzz.dsp", data, unsigned(size), &why))
            return;
        {
            unsigned short* speech = nullptr;
            unsigned int count = 0;
            loader.createSpeechBuffer(&speech, &count);
            unsigned loud = 0;
            for (unsigned i = 0; speech && i < count; ++i)
                loud += speech[i] >= 512 ? 1u : 0u;
            delete[] speech;
            volatile unsigned sink = loud;
            (void)sink;
        }
        const audioAdpcm d = loader.getAdpcmDescriptor();
        audioInit();
        audioVoice* v = audioAcquireVoice(31, nullptr, nullptr);
        audioVoiceAddr a;
        a.data = loader.getAdpcmData();
        a.loop = loader.getLoopStart() != loader.getLoopEnd();
        a.loopOffset = 2;
        a.endOffset = uint32_t(loader.getLoopEnd());
        a.currentOffset = 2;
        audioSetVoiceAddr(v, a);
        audioSetVoiceAdpcm(v, d);
        audioSetVoiceSrcType(v, AUDIO_SRC_LINEAR);
        audioSetVoiceSrcRatio(v, float(loader.getFreq()) / 32000.0f);
        audioMixInitChannel(v, 0, 0, -960, -960, -960, 64, 127, 0);
        audioSetVoiceState(v, 1);
        std::vector<int16_t> out(2 * 1024);
        for (int i = 0; i < 32 && audioVoiceState(v) == 1; ++i)
            audioRenderInto(out.data(), 1024);
        audioQuit();
    });
    return 0;
}
