#include "app/StartupStages.h"

// Every class of the engine registers itself while the program is loaded, so
// the registration stages have nothing to add yet; the others wait for their
// subsystems.
void initSoundDevice() {}
void initBloomEffect() {}
void skinning_init() {}
void buildEnumDescArray() {}
void createMemoryCard() {}
void createShaderFactory() {}
void engineRegistration() {}
void vfdRegistration() {}
void usingEngine() {}
void createTheFont(int) {}
