// What the horse-care module serves the modules below it.
#pragma once

// Installs this module's services into the boundaries of the modules below
// it. Called once, in module order, by registerEngineServices()
// (root/Services.h).
void registerGameCareServices();
