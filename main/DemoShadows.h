// The demo level's shadow caster: an actor holding the ball, whose shadow
// caster gadget finds the ball's shadow mesh, takes the sun through an
// environment of its own, and registers with the shadow manager. The level
// has no script declaring the gadget, so the game attaches it the way it
// attaches the ball's physics.
#pragma once

class eScene;

// Before the scene's restart; nothing when the level has no ball shadow.
void startDemoShadows(eScene* scene);
// After the restart: the caster is enabled and the manager placed.
void postBeginDemoShadows();
// When the level ends: the caster leaves the shadow manager.
void endDemoShadows();
