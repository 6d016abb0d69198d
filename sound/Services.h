// What the sound module installs into the modules below it.
#pragma once

void registerSoundServices();
