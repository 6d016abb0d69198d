/*
 * Forwards the module's service registration to the particle package's installer.
 */
#include "fx/Services.h"

#include "fx/ParticlePackage.h"

void registerFxServices()
{
    installParticlePackage();
}
