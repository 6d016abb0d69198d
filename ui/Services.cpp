#include "ui/Services.h"

// Each installer lives beside what it installs, in the file named.
void installOrthoOverlay(); // Ortho2D.cpp: the 2-D overlay node of drawing and mesh effects

void registerUiServices()
{
    installOrthoOverlay();
}
