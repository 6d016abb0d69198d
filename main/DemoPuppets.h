// The demo level's puppets: where the level has transforms named
// "puppetSpot0" and "puppetSpot1", the game stands an actor of the shared
// "puppet" model on each, its wave played from a different frame, so that one
// loaded model is drawn in two poses.
#pragma once

class eScene;

// Makes the puppets of the scene (nothing when it has no spots); before the
// scene's restart, which starts their tracks.
void startDemoPuppets(eScene* scene);
