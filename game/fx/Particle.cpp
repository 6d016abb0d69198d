#include "fx/Particle.h"

ParticleScratchState g_particleScratch;
