// The sounds are made, not recorded: each is a few lines of synthesis so the
// disc holds nothing it did not make itself. The random noise of the swish
// comes from a fixed linear congruential sequence, so every build writes the
// same bytes.
#include "assets/Sounds.h"
#include "shared/DiscWriter.h"
#include "shared/Noise.h"

#include "engine/core/Log.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Traverse.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/gcadpcm.h"

#include <cmath>
#include <vector>

namespace
{
const double kTwoPi = 6.283185307179586;

void write(eDiscWriter& disc, const char* path,
           const std::vector<double>& wave, bool looped)
{
    std::vector<int16_t> pcm(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        pcm[i] = int16_t(std::lrint(std::fmax(-1.0, std::fmin(1.0, wave[i])) * 20000.0));
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, looped);
    disc.write(path, bytes.data(), bytes.size());
}

// A tone of hz for seconds, decaying by the given time constant (0: steady).
std::vector<double> tone(double hz, double seconds, double decay)
{
    std::vector<double> w(size_t(seconds * 32000.0));
    for (size_t i = 0; i < w.size(); ++i)
    {
        const double t = double(i) / 32000.0;
        w[i] = std::sin(kTwoPi * hz * t) * (decay > 0.0 ? std::exp(-t / decay) : 1.0);
    }
    return w;
}

// One key in a controller over the clip's frames [0, end].
eSoundCtrl* oneKey(const char* sample, float time, float volume, float end)
{
    eSoundCtrl* c = new eSoundCtrl();
    c->end = end;
    eSoundKey k;
    k.time = time;
    k.sampleName = sample;
    k.volume = volume;
    c->keys.add(k);
    return c;
}
} // namespace

void buildDemoSamples(eDiscWriter& disc)
{
    // The swish: a noise burst that swells and fades over a quarter second.
    std::vector<double> swish(8000);
    WhiteNoise white(12345);
    for (size_t i = 0; i < swish.size(); ++i)
    {
        const double noise = white.next();
        const double t = double(i) / double(swish.size());
        swish[i] = 0.8 * noise * std::sin(3.14159265 * t);
    }
    write(disc, "hero/_sound/swish.dsp", swish, false);
    // The step: a low thump.
    write(disc, "hero/_sound/step.dsp", tone(110.0, 0.2, 0.04), false);
    // The tick: a short high tone.
    write(disc, "sounds/_sound/tick.dsp", tone(2000.0, 0.05, 0.01), false);
    // The ambient loops: whole periods, so that they loop without a click
    // (250 Hz: 128 samples; 500 Hz: 64).
    write(disc, "sounds/_sound/hum.dsp", tone(250.0, 4480.0 / 32000.0, 0.0), true);
    write(disc, "sounds/_sound/drone.dsp", tone(500.0, 4480.0 / 32000.0, 0.0), true);
}

eNode* makeHeroEmitter()
{
    eSndEmiterOmni* e = new eSndEmiterOmni(10.0f, 400.0f);
    e->setName(eString("sounds"));
    return e;
}

eRefCounter* lookKeys() { return oneKey("swish.wav", 10.0f, 1.0f, 30.0f); }
eRefCounter* idleKeys() { return oneKey("step.wav", 20.0f, 0.8f, 60.0f); }

void addDemoSoundEmitters(eGroup* world)
{
    eNode* found = findNode(world, eString("swing"));
    if (!found || !found->instanceOf(&ePivot::_TypeInfo))
        errorf("demo_builder: the gallery has no bobbing box to tick.");
    ePivot* swing = static_cast<ePivot*>(found);

    // A tick at the top of every bob (frame 30 of the 60-frame track).
    eSndEmiterOmni* tick = new eSndEmiterOmni(10.0f, 400.0f);
    tick->setName(eString("tickSound"));
    eSoundCtrl* keys = oneKey("tick.wav", 30.0f, 0.7f, 60.0f);
    keys->oortBefore = keys->oortAfter = OORT_LOOP;
    tick->soundKeys.tracks.add(eRef<eSoundCtrl>(keys));
    swing->attachChild(tick, -1);

    // The ambience stands still: a pivot of its own whose repeating track is
    // only a clock for the looping keys.
    ePivot* ambience = new ePivot(eString("ambience"), world);
    ambience->setInitialSRP(ambience->localSRP);
    ambience->anim.tracks.add(eRef<eTrack>(new eTrack(eString("ambience"), 0.0f, 60.0f, ANIM_REPEAT)));
    // The hum and the drone are a bed under the music and the effects: at
    // this volume the ambience measures about 4 dB under the music in the
    // gallery (scripts/sound-levels.py on a -wav run).
    // A hum round the gallery's middle, heard fully within 5 units.
    eSndEmiterOmni* hum = new eSndEmiterOmni(10.0f, 400.0f);
    hum->setName(eString("humSound"));
    hum->soundKeys.tracks.add(eRef<eSoundCtrl>(oneKey("hum.wav", 1.0f, 0.03f, 60.0f)));
    ambience->attachChild(hum, -1);
    // A drone filling a large box behind the gallery, full only within it.
    eSndEmiterBox* drone = new eSndEmiterBox();
    drone->setName(eString("droneSound"));
    drone->setPos(ePoint3(-40.0f, 60.0f, 0.0f));
    drone->_innerHalfSize = ePoint3(5.0f, 5.0f, 5.0f);
    drone->_outerHalfSize = ePoint3(200.0f, 200.0f, 200.0f);
    drone->soundKeys.tracks.add(eRef<eSoundCtrl>(oneKey("drone.wav", 1.0f, 0.03f, 60.0f)));
    ambience->attachChild(drone, -1);
}
