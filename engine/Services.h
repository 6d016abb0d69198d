// The composition root: every module that installs a boundary of a lower
// module does it in its own register<Module>Services(); this calls them all
// in module order. Called once at start-up (the game, the tests); a second
// call does nothing.
#pragma once

void registerEngineServices();
