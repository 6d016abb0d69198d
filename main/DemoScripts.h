// The level's scripted actors: the actors made from script sources on the
// disc (the proxies' actors and the hero). The level load begins them with
// the rest of the scene (their node references are linked then); the game
// launches them into their default states once the scene has restarted, and
// from then on the scene's updates run them.
#pragma once

class eScene;

// After the scene's restart.
void launchDemoScripts(eScene* scene);
