// The demo level's own sound emitters take their samples from the disc's
// "sounds" folder (an actor's emitters take them from the actor's folder).
#pragma once

class eScene;

// Names the sample folder of every emitter of the level outside an actor;
// called after the level loads and before its proxies upload their samples.
void prepareDemoSounds(eScene* scene);
