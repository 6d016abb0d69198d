// The front end's and the HUD's registration: what the screens module
// installs into the modules below it (the boundaries through which the game
// shell and the career open its screens).
#pragma once

void registerGameScreensServices();
