// What the gameplay gadgets install in the modules below them.
#pragma once

void registerGameGadgetsServices();
