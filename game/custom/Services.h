// The customisation module's registration: what it installs into the
// modules below (the start-up loading of the banks, the translation of
// customisable characters in actors' base assets).
#pragma once

void registerGameCustomServices();
