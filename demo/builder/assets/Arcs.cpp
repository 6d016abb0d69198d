/*
 * Generates the pictures, particle emitters and sounds for the arcs and the countdown, with no
 * source file read. arcPicture serves both as a picture on the disc and as the texture of the
 * sparks. The sounds are made as 16-bit samples by crackleLoop and beep, then encoded and written
 * by writeSamples. buildArcAssets runs it all and fixes the disc names.
 */
#include "assets/Arcs.h"
#include "shared/DiscWriter.h"

#include "assets/Boot.h"
#include "shared/Noise.h"

#include "engine/core/Archive.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "game/sound/gcadpcm.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
unsigned char level(float v)
{
    // Clamps to 0..1 before scaling, so the cast cannot wrap; fractions are cut off, so 0.5 gives
    // 127.
    return (unsigned char)(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(v * 255.0f));
}

// The arc: a band bright in the middle of v and dark at both edges, with a
// few knots along u, in grey levels for additive drawing.
eBitmap* arcPicture()
{
    eBitmap* b = new eBitmap(32, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // The middle of 16 rows lies between rows 7 and 8, at 7.5. Rows 0 and 15 get across =
            // 1 and a core of at most exp(-6) = 0.0025, which level() turns into 0, so the band
            // ends in pure black.
            const float across = std::fabs(float(y) - 7.5f) / 7.5f;
            // 0.785398 is a quarter of pi, so a knot comes every 8 pixels: four fit in the width
            // of 32 and the picture repeats along u without a seam.
            const float knot = 0.8f + 0.2f * std::cos(float(x) * 0.785398f);
            const float core = std::exp(-across * across * 6.0f) * knot;
            const unsigned char g = level(core);
            // Red and green are held a little below blue, which tints the arc blue. Alpha stays
            // 255 because additive drawing takes its shape from the black edges.
            b->setPixel(x, y, eColor4ub{level(core * 0.8f), level(core * 0.9f), g, 255});
        }
    return b;
}

// The sparks at the far end of a shaft: a point that throws a few short
// sparks in every direction, for ever.
void writeSparks(eDiscWriter& disc, const char* name, const char* path)
{
    eRef<ePointEmiter> e = new ePointEmiter();
    e->setName(name);
    for (eLinearCtrl* c : {&e->globalCtrl.curve0, &e->globalCtrl.alphaCurve, &e->globalCtrl.scaleCurve,
                           &e->globalCtrl.speedCurve})
    {
        // Any keys already on the curve go first, so that the two equal keys hold it at 1 for the
        // whole loop of 60, the same length as the lifetime set below.
        c->removeAllKeys();
        c->addKey(eLinearKey{0.0f, 1.0f});
        c->addKey(eLinearKey{60.0f, 1.0f});
    }
    e->globalCtrl.loop = true;
    e->globalCtrl.setLifetime(60.0f);
    e->setSpreadX(180.0f);
    e->setSpreadY(360.0f);
    eParticleSet* s = new eParticleSet();
    s->setName("sparks");
    e->attachChild(s, -1);
    eTexture* t = new eTexture(arcPicture());
    // Clamping keeps the filter at one border from picking up pixels of the opposite one.
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    s->setMaterial(m);
    s->rate = 1.0f;
    s->lifetime = 8.0f;
    s->maxCount = 12;
    s->continuous = true;
    s->setTotalCount(12);
    // The particle curves are keyed from 0 to 1, not from 0 to 60 as the emitter's are. Sparks
    // start fast, large and opaque and end slow, small and invisible, so none vanishes abruptly.
    s->posCtrl->speedCurve.addKey(eLinearKey{0.0f, 4.0f});
    s->posCtrl->speedCurve.addKey(eLinearKey{1.0f, 1.0f});
    s->posCtrl->sizeCurve.addKey(eLinearKey{0.0f, 12.0f});
    s->posCtrl->sizeCurve.addKey(eLinearKey{1.0f, 4.0f});
    s->colorCtrl->alphaCurve.addKey(eLinearKey{0.0f, 1.0f});
    s->colorCtrl->alphaCurve.addKey(eLinearKey{1.0f, 0.0f});
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = e.get();
    ar.serializeObject(root);
    ar.saveClose();
    disc.write(path, ar.data(), size_t(ar.length()));
}

void writeSamples(eDiscWriter& disc, const char* name, const std::vector<int16_t>& pcm, bool looped)
{
    // The rate of 32000 is also built into crackleLoop and beep, so all three must change together
    // or pitch and length shift.
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, looped);
    disc.write(name, bytes.data(), bytes.size());
}

// The arc box's crackle: one second of hiss with pops, looped.
std::vector<int16_t> crackleLoop()
{
    std::vector<int16_t> pcm(32000);
    WhiteNoise white(4242);
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double noise = white.next();
        const bool pop = ((i / 320) * 2654435761u >> 28) < 3;
        // The loudness factor changes only between blocks of 320 samples, which is 10 ms; within a
        // block it is constant.
        pcm[i] = int16_t(std::lrint((pop ? 0.6 : 0.12) * noise * 20000.0));
    }
    return pcm;
}

// A countdown word: a tone of `hz` for `seconds`, faded in and out.
std::vector<int16_t> beep(double hz, double seconds)
{
    std::vector<int16_t> pcm(size_t(32000.0 * seconds));
    for (size_t i = 0; i < pcm.size(); ++i)
    {
        const double t = double(i) / 32000.0;
        // The distance to the nearer end, divided by 0.02, gives a ramp of 20 ms (640 samples) at
        // each end, which avoids a click. A tone shorter than 0.04 seconds would never reach full
        // loudness.
        const double edge = std::fmin(1.0, std::fmin(t, seconds - t) / 0.02);
        pcm[i] = int16_t(std::lrint(12000.0 * edge * std::sin(6.283185307 * hz * t)));
    }
    return pcm;
}
} // namespace

void buildArcAssets(eDiscWriter& disc)
{
    for (const char* name :
         {"particle/textures/shaft.bmp", "misc/shaft.bmp", "fx/arc.bmp", "bullets/Menhir/electricityCombo.bmp"})
    {
        // Each name gets a bitmap of its own, released at the end of the pass.
        eRef<eBitmap> picture = arcPicture();
        writeArchived(disc, picture.get(), name);
    }
    writeSparks(disc, "electricity", "particle/fx/electricity.ar");
    // The sparks where the falling menhir's arc ends.
    writeSparks(disc, "fx_menhir_show", "particle/fx/fx_menhir_show.ar");
    writeSamples(disc, "_sound/objects/electricity/electr.dsp", crackleLoop(), true);
    // Ready and steady sound alike; go is an octave higher (880 against 440) and longer, so it
    // stands out.
    writeSamples(disc, "_sound/rsg/ready.dsp", beep(440.0, 0.25), false);
    writeSamples(disc, "_sound/rsg/steady.dsp", beep(440.0, 0.25), false);
    writeSamples(disc, "_sound/rsg/go.dsp", beep(880.0, 0.6), false);
}
