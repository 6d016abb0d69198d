// The composition root: the one place that wires the engine's modules
// together. Lower modules declare their boundaries (tables of typed function
// pointers, abstract services); each module above that serves them installs
// its part in register<Module>Services() (<module>/Services.h). Nothing is
// installed by a static initialiser: what a program has wired is what it
// called here.
#pragma once

// Calls every module's registration, lowest module first. The game, the
// tests, the tools, the benchmarks and the fuzz targets call it once at
// start-up; a second call does nothing.
void registerEngineServices();
