#include "game/physics/Services.h"

// Each installer lives beside what it installs, in the file named.
void installHeroParent();      // HeroParent.cpp: a hero's declared child goes to its carrier
void installPushPhysics();     // PushPhysics.cpp: the power-up manager offers pushables to the push controller

void registerGamePhysicsServices()
{
    installHeroParent();
    installPushPhysics();
}
