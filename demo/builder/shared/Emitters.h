// What the builder's particle effects share: their curves' keys and the
// clock every emitter runs on.
#pragma once

#include <initializer_list>

class eLinearCtrl;
class eParticleEmiter;
struct eLinearKey;

// Replaces the curve's keys with `keys`.
void ramp(eLinearCtrl& c, std::initializer_list<eLinearKey> keys);

// The emitter's clock: a cycle of `duration` frames over which the global
// curves hold 1, once or over and over; no scaling or turn of its own.
void cycle(eParticleEmiter* e, float duration, bool loop);
