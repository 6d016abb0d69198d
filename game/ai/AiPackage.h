// The AI package's registration (installed as thePackageHooks.aiRegistration).
#pragma once

#include <cstdint>

// The package's classes, in the order the registration names them.
extern const char* const kAiClassNames[46];

// On the first call: the wrapping sum of the ids of the listed classes in
// the program, with theGroupManager and theLevelChanger put into the static
// pool in that order; 0 on every later call.
uint32_t aiPackageRegistration();
