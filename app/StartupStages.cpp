#include "app/StartupStages.h"

#include "app/Application.h"
#include "app/Registration.h"
#include "render/ShaderFactory.h"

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

// The stages whose subsystems come later do nothing yet; the package
// registrations are in app/Registration.cpp.
void vfdRegistration() {}

// The platform's shader factory, before any archive names a shader.
void createShaderFactory()
{
    installShaderFactory();
}
