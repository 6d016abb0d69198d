/*
 * Runs the particle installers, then puts the shadow manager's configuration on the level's
 * post-begin hook.
 */
#include "game/fx/Services.h"

#include "game/fx/ParticlePackage.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/ShadowManager.h"
#include "game/fx/UIParticleEmiter.h"

void registerFxServices()
{
    installParticlePackage();
    installUIParticleColor();
    installParticleImageLists();
    eShadowManager::installLevelPostBegin();
}
