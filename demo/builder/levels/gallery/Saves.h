// The demo's save game: the keeper, a scripted actor at the front right of
// the gallery that counts coins in a persistent value, saves them through
// the autosaver and loads them back in a later run (scripts/demo/Keeper.def).
// It stands at the right edge of the level camera's view, out of the close
// views the rendering tests draw.
#pragma once

class eGroup;

void addDemoSaves(eGroup* world);
