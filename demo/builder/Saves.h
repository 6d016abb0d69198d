// The demo's save game: the keeper, a scripted actor at the front right of
// the gallery that counts coins in a persistent value, saves them through
// the autosaver and loads them back in a later run (scripts/demo/Keeper.def).
#pragma once

class eGroup;

void buildDemoSaves(eGroup* world);
