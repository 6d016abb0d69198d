#include "game/riding/Services.h"

// The riding module installs nothing into the modules below yet: the horse
// reaches them through their own interfaces.
void registerGameRidingServices() {}
