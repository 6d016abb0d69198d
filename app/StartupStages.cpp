#include "app/StartupStages.h"

#include "render/ShaderFactory.h"

// Every class of the engine registers itself while the program is loaded, so
// the registration stages have nothing to add yet; the others wait for their
// subsystems.
void initSoundDevice() {}
void initBloomEffect() {}
void buildEnumDescArray() {}
void createMemoryCard() {}
void engineRegistration() {}
void vfdRegistration() {}
void usingEngine() {}
void createTheFont(int) {}

// The platform's shader factory, before any archive names a shader.
void createShaderFactory()
{
    installShaderFactory();
}
