// What the tools install in the modules below them.
#pragma once

void registerToolsServices();
