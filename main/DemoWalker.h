// The demo level's walker: an actor named "walker" that the level archives
// without a script (scripts are not compiled from source yet). The game gives
// it an empty script of the class "Hero" and a box on the axis lists, so
// that zones that track heroes see it.
#pragma once

class eScene;

// Nothing when the scene has no such actor or it has a script already.
void startDemoWalker(eScene* scene);
