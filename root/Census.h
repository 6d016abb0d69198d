// The census of the engine's boundaries: every slot through which a lower
// module calls a higher one (a member of a hook table, a single function
// pointer, a setter), with the product file that installs it or the
// subsystem it waits for. tests/root/CensusTest.cpp holds it to the code:
// a slot declared but not listed, a registered slot left unset after
// registerEngineServices(), a waiting slot that something installs, or an
// installer file that does not install it, fails; the boundary table of
// ARCHITECTURE.md is generated from it.
#pragma once

#include <string>
#include <vector>

struct eBoundarySlot
{
    const char* declaredIn; // the lower module's header
    const char* slot;       // as the code writes it
    bool (*isSet)();        // whether it is installed now; null for a setter without a reader
                            // or a slot with a default of its own
    const void* (*value)(); // its value now; null when it cannot be read
    bool variable;          // the slot is a variable, or a member of one, named by its text up to the first '.':
                            // the objects hold its value as loaded
    const char* installedBy; // the product file that installs it; null while it waits
    bool atStartUp;          // installed while the program starts, not by registerEngineServices()
    const char* waitsFor;    // the subsystem that will install it; null once installed
};

extern const eBoundarySlot theBoundaryCensus[];
extern const int theBoundaryCensusCount;

// Called by registerEngineServices() before any registration: records every
// readable slot's value, which must still be the one the program was loaded
// with (nothing installs before the root runs).
void recordBoundariesBeforeRegistration();

// What the census finds wrong with the slots' state now (one line each):
// a slot set before the program's first initialiser ran (by a constant
// initialiser, an ifunc resolver or a pre-initialiser), a slot set before
// the root ran (by a static initialiser), a slot installed by registration
// that is unset, or a waiting slot that is set. Meant to be asked right
// after registerEngineServices(). The census test also reads the build's
// objects for each slot held in a variable (scripts/house-rules.py slots).
std::vector<std::string> checkBoundaryCensus();
// The same check of installed and waiting slots over any table of slots
// (the census's own, or a probe).
std::vector<std::string> checkBoundarySlots(const eBoundarySlot* slots, int count);
