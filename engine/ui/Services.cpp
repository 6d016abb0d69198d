#include "engine/ui/Services.h"

// Each installer lives beside what it installs, in the file named.
void installOrthoOverlay(); // Ortho2D.cpp: the 2-D overlay node of drawing and mesh effects
void installMenuPackage();  // UIPackage.cpp: the UI package's registration on the application's package hook
void installUICover();      // UICover.cpp: the scene's look-up of a full-screen opaque picture

void registerUiServices()
{
    installOrthoOverlay();
    installMenuPackage();
    installUICover();
}
