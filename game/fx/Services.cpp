#include "fx/Services.h"

#include "fx/ParticlePackage.h"
#include "fx/ParticleSet.h"
#include "fx/ShadowManager.h"
#include "fx/UIParticleEmiter.h"

void registerFxServices()
{
    installParticlePackage();
    installUIParticleColor();
    installParticleImageLists();
    eShadowManager::installLevelPostBegin();
}
