#include "engine/core/Services.h"

// Each installer lives beside what it installs, in the file named.
void installHostFatalHandler(); // Log.cpp: the host layer's fatal errors end in errorf

void registerCoreServices()
{
    installHostFatalHandler();
}
