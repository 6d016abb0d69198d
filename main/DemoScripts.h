// The level's scripted actors: the actors that proxies loaded from script
// sources on the disc. The game begins them with the level (their node
// references are linked then) and launches them into their default states
// once the scene has restarted; from then on the scene's updates run them.
#pragma once

class eScene;

// Before the scene's restart.
void beginDemoScripts(eScene* scene);
// After the scene's restart.
void launchDemoScripts(eScene* scene);
