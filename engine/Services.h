// The composition root: every module installs what the modules below it ask
// for (hook tables, function pointers, services), lowest module first.
#pragma once

// Calls each module's register<M>Services() in module order; a second call
// does nothing. The game, the tools and the test programs call it first.
void registerEngineServices();
