// What the cameras install in the modules below them.
#pragma once

void registerGameCameraServices();
