// The songs are written the way the music driver reads them: no header,
// blocks of 4,096 samples of the first channel then 4,096 of the second,
// each sample big-endian. A song's length need not fill its last block.
#include "assets/Music.h"
#include "shared/DiscWriter.h"

#include "game/sound/gcadpcm.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

const double kTwoPi = 6.283185307179586;
const char* const kSongs[2] = {"gallery_walk", "gallery_rest"};

// A song of notes, each noteSeconds long with a short attack and release so
// the notes do not click; the second channel an octave lower and softer.
std::vector<unsigned char> song(const double* notes, int count, double noteSeconds)
{
    const size_t perNote = size_t(noteSeconds * 32000.0);
    const size_t samples = perNote * size_t(count);
    std::vector<int16_t> left(samples), right(samples);
    for (size_t i = 0; i < samples; ++i)
    {
        const double hz = notes[i / perNote];
        const double t = double(i % perNote) / 32000.0;
        const double edge = std::fmin(1.0, std::fmin(t, noteSeconds - t) / 0.02);
        left[i] = int16_t(std::lrint(16000.0 * edge * std::sin(kTwoPi * hz * t)));
        right[i] = int16_t(std::lrint(9000.0 * edge * std::sin(kTwoPi * hz * 0.5 * t)));
    }
    std::vector<unsigned char> out;
    const size_t blocks = (samples + 4095) / 4096;
    for (size_t b = 0; b < blocks; ++b)
        for (const std::vector<int16_t>* ch : {&left, &right})
            for (size_t i = 0; i < 4096; ++i)
            {
                const size_t at = b * 4096 + i;
                const uint16_t v = at < samples ? uint16_t((*ch)[at]) : 0;
                unsigned char t[2];
                putBE16(t, v);
                out.insert(out.end(), t, t + 2);
            }
    // A song that does not fill its last block ends with that block's first
    // channel: the driver plays the short block with silence after it.
    if (samples % 4096 != 0)
        out.resize((blocks - 1) * 16384 + (samples % 4096) * 2);
    return out;
}

std::vector<int16_t> tone(double hz, double seconds, double decay, double level)
{
    std::vector<int16_t> w(size_t(seconds * 32000.0));
    for (size_t i = 0; i < w.size(); ++i)
    {
        const double t = double(i) / 32000.0;
        w[i] = int16_t(std::lrint(level * std::sin(kTwoPi * hz * t) * (decay > 0.0 ? std::exp(-t / decay) : 1.0)));
    }
    return w;
}

void writeSample(eDiscWriter& disc, const char* path, const std::vector<int16_t>& pcm, bool looped)
{
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, looped);
    disc.write(path, bytes.data(), bytes.size());
}
} // namespace

void buildDemoMusic(eDiscWriter& disc)
{
    const std::vector<unsigned char> walk = song(kDemoSongNotes, 4, kDemoSongNoteSeconds);
    disc.write(std::string("music/wii/") + kSongs[0] + ".raw", walk.data(), walk.size());
    const double rest[3] = {kDemoSongNotes[3], kDemoSongNotes[1], kDemoSongNotes[0]};
    const std::vector<unsigned char> second = song(rest, 3, kDemoSongNoteSeconds);
    disc.write(std::string("music/wii/") + kSongs[1] + ".raw", second.data(), second.size());
    // The song of a level that names none: nothing to play.
    disc.write("music/wii/empty.raw", "", 0);

    // The script sounds, beside the scripts under "_sound" (the disc's
    // names are in lower case). The rain loops whole periods of both tones
    // (800 Hz: 40 samples, 1000 Hz: 32).
    writeSample(disc, "scripts/demo/_sound/bell.dsp", tone(kDemoBellHz, 0.4, 0.1, 14000.0), false);
    writeSample(disc, "scripts/demo/_sound/rainl.dsp", tone(kDemoRainHzLeft, 0.2, 0.0, 5000.0), true);
    writeSample(disc, "scripts/demo/_sound/rainr.dsp", tone(kDemoRainHzRight, 0.2, 0.0, 5000.0), true);
    writeSample(disc, "scripts/demo/_sound/voices/en/greeting.dsp", tone(kDemoGreetingHzEn, 0.3, 0.0, 9000.0),
                false);
    writeSample(disc, "scripts/demo/_sound/voices/de/greeting.dsp", tone(kDemoGreetingHzDe, 0.3, 0.0, 9000.0),
                false);
}
