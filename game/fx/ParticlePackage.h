// The particle package: its registration at start-up (the class-id sum, the
// fader in the static pool, the noise and sine tables), the particle asset
// file type that the UI package registers after its layouts', and the
// gradient-noise tables.
#pragma once

#include <cstdint>

// Runs once: the sum of the package's class ids (those built so far) on the
// first call, 0 on every later one.
unsigned int particleRegistration();

// Enters the particle asset file type ("*.ar") into theNgCustomFileMgr.
void addParticleAssetFileType();

// Installs the registration into the engine's package hooks and the file
// type into the UI package's.
void installParticlePackage();

namespace perlin
{
// A lattice of B = 4 points, its entries repeated so that lookups of i + 1
// and i + B need no wrap.
enum
{
    B = 4,
    TABLE = B + B + 2
};
// The tables and their generator; built once, they live as long as the
// program.
struct PerlinState
{
    int32_t p[TABLE];
    float g1[TABLE];
    float g2[TABLE][2];
    float g3[TABLE][3];
    bool start = true; // the tables still have to be built
    uint32_t holdrand = 0;
};
extern PerlinState g_perlin;

// Builds the tables once, always from seed 0.
void initNoise();
} // namespace perlin
