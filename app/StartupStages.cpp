#include "app/StartupStages.h"

#include "app/FileHandlers.h"
#include "render/ShaderFactory.h"

// Every class of the engine registers itself while the program is loaded, so
// the registration stages add only the engine's asset file handlers so far;
// the other stages wait for their subsystems.
void initSoundDevice() {}
void initBloomEffect() {}
void createMemoryCard() {}
// Of the engine's registration, only its asset file handlers so far.
void (*_ScriptPackageRegistration)() = nullptr;

void engineRegistration()
{
    registerEngineFileHandlers();
    if (_ScriptPackageRegistration)
        _ScriptPackageRegistration();
}
void vfdRegistration() {}
void usingEngine() {}

// The platform's shader factory, before any archive names a shader.
void createShaderFactory()
{
    installShaderFactory();
}
