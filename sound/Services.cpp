#include "sound/Services.h"

// Each installer lives beside what it installs, in the file named.
void installActorSounds(); // ActorSounds.cpp: actor assembly merges and registers sounds
void installProxySamples(); // SndEmiterProxy.cpp: proxy uploads stop at sound emitters

void registerSoundServices()
{
    installActorSounds();
    installProxySamples();
}
