#include "game/physics/Services.h"

// Each installer lives beside what it installs, in the file named.
void installHeroParent();      // HeroParent.cpp: a hero's declared child goes to its carrier
void installContactNotifier(); // ContactNotifier.cpp: the controllers' wall contacts become events
void installEdgePhysics();     // EdgePhysics.cpp: the edge detection's hang point and its cut test
void installPushPhysics();     // PushPhysics.cpp: the power-up manager offers pushables to the push controller

void registerGamePhysicsServices()
{
    installHeroParent();
    installContactNotifier();
    installEdgePhysics();
    installPushPhysics();
}
