// Start-up stages of the subsystems. Each is called at its place in the
// start-up order, inside its memory-tracker scope; those whose subsystems
// come later do nothing yet:
//   initSoundDevice       the sound device          (sound, speech and cinematics)
//   initBloomEffect       the bloom buffers         (post-processing)
//   skinning_init         the skinning buffers      (skinning)
//   buildEnumDescArray    enumeration descriptors   (core runtime, engine/core/NgEnumDesc.h)
//   createMemoryCard      theMC, the save device    (game shell: saves)
//   createShaderFactory   theShaderFactory          (material shaders)
//   engineRegistration    the engine's packages     (package registration)
//   vfdRegistration       flow-diagram nodes        (game shell: flow diagrams)
//   usingEngine           the optional packages     (package registration)
#pragma once

#include "engine/app/Registration.h"

void initSoundDevice();
void initBloomEffect();
void skinning_init();
void createMemoryCard();
void createShaderFactory();
void vfdRegistration();
