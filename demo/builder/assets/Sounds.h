// The demo disc's sounds: tones and noise bursts synthesised here and
// written as "dsp" sample files by the project's ADPCM encoder, the sound
// keys the hero's clips carry, and the level's sound emitters (a tick on the
// bobbing box's track, a hum and a drone looping from an omnidirectional
// and a box emitter).
#pragma once

class eDiscWriter;
class eGroup;
class eNode;
class eRefCounter;

// Writes every sample file of the demo.
void buildDemoSamples(eDiscWriter& disc);
// The emitter the hero's base carries, named "sounds".
eNode* makeHeroEmitter();
// The keys of the hero's clips: a swish in "look", a step in "idle".
eRefCounter* lookKeys();
eRefCounter* idleKeys();
// The level's emitters, under the bobbing box's pivot "swing" (its track is
// their clock) and in the world.
void addDemoSoundEmitters(eGroup* world);
