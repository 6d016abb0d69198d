// What the compiler's back end serves the modules below it.
#pragma once

// Installs this module's services into the boundaries of the modules below
// it. Called once, in module order, by registerEngineServices()
// (root/Services.h); tests that need only this module may call it alone.
void registerScriptCodegenServices();
