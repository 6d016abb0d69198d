#include "engine/app/StartupStages.h"

#include "engine/app/Application.h"
#include "engine/app/Registration.h"
#include "engine/render/ShaderFactory.h"

// The sound device comes up through the sound layer's hook.
void initSoundDevice()
{
    if (eApplication::_SoundHooks.initialize)
        eApplication::_SoundHooks.initialize();
}

// The save device, before the packages are registered (they name it
// "theMC" for scripts).
void createMemoryCard()
{
    if (thePackageHooks.newMemoryCard && !thePackageHooks.memoryCard)
        thePackageHooks.memoryCard = thePackageHooks.newMemoryCard();
}

// The flow diagrams' file type, through the game shell's hook; the package
// registrations are in app/Registration.cpp.
void vfdRegistration()
{
    if (thePackageHooks.vfdRegistration)
        thePackageHooks.vfdRegistration();
}

// The platform's shader factory, before any archive names a shader.
void createShaderFactory()
{
    installShaderFactory();
}
