#include "app/StartupStages.h"

#include "render/ShaderFactory.h"

// The stages whose subsystems come later do nothing yet; the package
// registrations are in app/Registration.cpp.
void initSoundDevice() {}
void createMemoryCard() {}
void vfdRegistration() {}

// The platform's shader factory, before any archive names a shader.
void createShaderFactory()
{
    installShaderFactory();
}
