// Registration of the script package: it keeps the runtime's classes in the
// program and registers the global gadgets "key" and "rnd" in the static
// pool; registerMathGadget adds the engine package's "math".
#pragma once

// The first call answers the sum of the package's class ids (a value with no
// meaning: naming the ids keeps each class's registration linked in) and
// registers the gadgets; later calls answer 0 and register nothing twice.
int sulRegistration();
void registerMathGadget();
