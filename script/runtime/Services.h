// What the script runtime installs into the modules below it.
#pragma once

void registerScriptRuntimeServices();
