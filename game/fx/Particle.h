// eParticle, eGlobalParams and ParticleScratchState: the data that the particle
// emitter, its particle sets and the particle controllers share. eParticle is
// the record of one particle; eGlobalParams the values an emitter hands its
// sets at every step; the scratch holds the normalised ages that a set fills
// while it prepares and its controllers read.
#pragma once

#include "engine/core/Point.h"

#include <cstdint>

// One particle, 64 bytes in this order (sets archive them so).
struct eParticle
{
    ePoint3 position;          // start position (world, or the emitter's frame for local emitters)
    float birthTime;           // emitter clock at birth
    ePoint3 direction;         // unit start direction
    float lifetime;            // frames
    float age;                 // emitter clock minus birthTime, refreshed each frame
    float spare0;              // archived only
    float sizeFactor;          // random, around 1
    float speedFactor;         // random, around 1
    int32_t rotationStart;     // random start angle in 16-bit units, 0..1048575
    float rotationSpeedFactor; // random, around 1
    float spare1, spare2;      // archived only
};
static_assert(sizeof(eParticle) == 64);

// The emitter's values for one step, handed to its sets by reference.
struct eGlobalParams
{
    float emitterTime = 0.0f;   // emitter age after this step
    float stepLength = 0.0f;    // length of this step
    float cycleDuration = 0.0f; // the emitter's duration
    float value0 = 0.0f;        // curve0 x multiplier0
    float globalScale = 0.0f;   // scaleCurve x scaleMultiplier x emitterScale
    float globalAlpha = 0.0f;   // alphaCurve x masterBlend x the step's opacity
    float globalSpeed = 0.0f;   // speedCurve x speedMultiplier x globalScale
    bool looping = false;
    bool useFixedColor = false; // particles take fixedColor instead of their colour curve
    ePoint3 fixedColor = ePoint3(1.0f, 1.0f, 1.0f);
    float multiplier0 = 1.0f;
    float scaleMultiplier = 1.0f;
    float masterBlend = 1.0f; // "setMasterBlend"
    float speedMultiplier = 1.0f;
    float emitterScale = 1.0f;
    bool finished = false; // a one-shot emitter has reached its duration
};

enum
{
    // Live particles a set may have: one entry each in normTimeTable.
    MAX_LIVE_PARTICLES = 2048
};

// The scratch of the set being prepared. It lives as long as the program and
// is valid only during one set's preparation: normTimeTable[i] is live
// particle i's normalised age in 16-bit fixed point (0 born, 65535 at the end
// of its life).
struct ParticleScratchState
{
    uint32_t normTimeTable[MAX_LIVE_PARTICLES];
};
extern ParticleScratchState g_particleScratch;
