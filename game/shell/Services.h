// What the game shell installs in the modules below it.
#pragma once

void registerGameShellServices();
