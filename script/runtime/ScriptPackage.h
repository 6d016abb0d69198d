// Registration of the script runtime's global gadgets in the static pool:
// "key" and "rnd" (the script package) and "math" (the engine's package).
// Each registers a name only once, so calling them again does nothing.
#pragma once

void sulRegistration();
void registerMathGadget();
