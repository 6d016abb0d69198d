/*
 * Packs 16-bit samples into frames of fourteen, a header byte and then four-bit corrections to a
 * prediction, and unpacks them again. The encoder runs the decoder's own sample step on its
 * trials, so both sides compute the same history. That history, the last two decoded samples,
 * starts at zero and carries from frame to frame: frames must be decoded in order, with the caller
 * keeping yn1 and yn2 between calls.
 */
#include "platform/audio/adpcm.h"

#include <cstring>

namespace
{
int clamp16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// The encoder's fixed choice of predictors (11-bit fixed point, 2048 = 1):
// silence, hold, linear, two gentle smoothers and three resonant ones that
// follow low and middle tones closely.
const int16_t kCoefs[16] = {0, 0, 2048, 0, 4096, -2048, 1536, 512, 3680, -1664, 3136, -1856, 1024, 0, 4000, -1960};

// Adding 1024, half of 2048, makes the shift round to nearest.
int predict(int c1, int c2, int yn1, int yn2) { return (1024 + c1 * yn1 + c2 * yn2) >> 11; }
} // namespace

int16_t adpcmDecodeSample(int nibble, int scaleExponent, int c1, int c2, int yn1, int yn2)
{
    const int scale = 1 << (scaleExponent & 15);
    // ((nibble * scale) << 11) + 1024 + c1 * yn1 + c2 * yn2, then >> 11: the
    // multiple of 2048 passes the shift whole, so the sum is exact in 64 bits.
    const int64_t v = int64_t(nibble) * scale * 2048 + 1024 + int64_t(c1) * yn1 + int64_t(c2) * yn2;
    return int16_t(clamp16(int(v >> 11)));
}

void adpcmDecodeFrame(const uint8_t* frame, const int16_t coefs[16], int16_t& yn1, int16_t& yn2, int16_t out[14])
{
    const int ps = frame[0];
    // Header 0x23 picks pair 2, coefs[4] and coefs[5], with scale 1 << 3 = 8.
    const int c1 = coefs[(ps >> 4 & 7) * 2], c2 = coefs[(ps >> 4 & 7) * 2 + 1];
    for (int i = 0; i < ADPCM_FRAME_SAMPLES; ++i)
    {
        const uint8_t b = frame[1 + i / 2];
        int nib = (i & 1) ? (b & 15) : (b >> 4);
        // Sign-extends the four bits: 15 becomes -1 and 8 becomes -8.
        if (nib >= 8)
            nib -= 16;
        const int16_t s = adpcmDecodeSample(nib, ps & 15, c1, c2, yn1, yn2);
        yn2 = yn1;
        yn1 = s;
        out[i] = s;
    }
}

uint32_t adpcmNibbleCount(int count)
{
    if (count <= 0)
        return 0;
    // Each started frame adds two header nibbles: 15 samples need two frames, so 15 + 4 = 19.
    const uint32_t frames = uint32_t((count + ADPCM_FRAME_SAMPLES - 1) / ADPCM_FRAME_SAMPLES);
    return uint32_t(count) + 2 * frames;
}

uint32_t adpcmNibbleOfSample(int i)
{
    // Sample 14 opens the second frame, at nibble 16 + 2 = 18.
    return uint32_t(i / ADPCM_FRAME_SAMPLES) * ADPCM_FRAME_NIBBLES + 2 + uint32_t(i % ADPCM_FRAME_SAMPLES);
}

std::vector<uint8_t> adpcmEncode(const int16_t* pcm, int count, adpcmInfo& info)
{
    info = adpcmInfo();
    std::memcpy(info.coefs, kCoefs, sizeof kCoefs);
    const int frames = count > 0 ? (count + ADPCM_FRAME_SAMPLES - 1) / ADPCM_FRAME_SAMPLES : 0;
    std::vector<uint8_t> out(size_t(frames) * ADPCM_FRAME_BYTES, 0);
    int yn1 = 0, yn2 = 0;
    for (int f = 0; f < frames; ++f)
    {
        int x[ADPCM_FRAME_SAMPLES];
        for (int i = 0; i < ADPCM_FRAME_SAMPLES; ++i)
        {
            const int k = f * ADPCM_FRAME_SAMPLES + i;
            x[i] = k < count ? pcm[k] : 0;
        }
        // Every predictor at every scale; the smallest squared error wins
        // (the first of equals, so the choice is the same everywhere).
        int64_t bestErr = -1;
        int bestPair = 0, bestExp = 0;
        for (int pair = 0; pair < 8; ++pair)
            for (int e = 0; e < 12; ++e)
            {
                const int c1 = kCoefs[pair * 2], c2 = kCoefs[pair * 2 + 1], scale = 1 << e;
                int h1 = yn1, h2 = yn2;
                int64_t err = 0;
                // A trial stops once its error reaches the best so far; it could no longer win.
                for (int i = 0; i < ADPCM_FRAME_SAMPLES && (bestErr < 0 || err < bestErr); ++i)
                {
                    const int p = predict(c1, c2, h1, h2);
                    const int d = x[i] - p;
                    // Rounds halves away from zero for both signs: at scale 8, 20 gives 3 and -20
                    // gives -3.
                    int nib = d >= 0 ? (d + scale / 2) / scale : -((-d + scale / 2) / scale);
                    nib = nib < -8 ? -8 : (nib > 7 ? 7 : nib);
                    const int s = adpcmDecodeSample(nib, e, c1, c2, h1, h2);
                    err += int64_t(x[i] - s) * (x[i] - s);
                    h2 = h1;
                    h1 = s;
                }
                if (bestErr < 0 || err < bestErr)
                {
                    bestErr = err;
                    bestPair = pair;
                    bestExp = e;
                }
            }
        uint8_t* frame = &out[size_t(f) * ADPCM_FRAME_BYTES];
        frame[0] = uint8_t(bestPair << 4 | bestExp);
        if (f == 0)
            info.predScale = frame[0];
        // The trials kept no nibbles, so the winner is run again, this time advancing the real
        // history.
        const int c1 = kCoefs[bestPair * 2], c2 = kCoefs[bestPair * 2 + 1], scale = 1 << bestExp;
        for (int i = 0; i < ADPCM_FRAME_SAMPLES; ++i)
        {
            const int p = predict(c1, c2, yn1, yn2);
            const int d = x[i] - p;
            int nib = d >= 0 ? (d + scale / 2) / scale : -((-d + scale / 2) / scale);
            nib = nib < -8 ? -8 : (nib > 7 ? 7 : nib);
            const int s = adpcmDecodeSample(nib, bestExp, c1, c2, yn1, yn2);
            yn2 = yn1;
            yn1 = s;
            // The OR relies on the zero-filled buffer; even samples take the high nibble.
            frame[1 + i / 2] |= uint8_t((nib & 15) << ((i & 1) ? 0 : 4));
        }
    }
    return out;
}
