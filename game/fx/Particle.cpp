/*
 * Gives the shared scratch table its one definition, zero-filled at start.
 */
#include "game/fx/Particle.h"

ParticleScratchState g_particleScratch;
