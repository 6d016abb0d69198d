// What the combat gadgets install in the modules below them.
#pragma once

void registerGameCombatServices();
