// What the script runtime installs in the modules below it.
#pragma once

void registerScriptRuntimeServices();
