/*
 * Holds the single program-wide instance of the particle scratch data.
 */
#include "fx/Particle.h"

eParticleScratch g_particleScratch;
