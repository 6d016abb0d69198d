// What the game shell installs into the modules below it.
#pragma once

void registerGameShellServices();
