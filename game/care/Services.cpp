// The horse-care module's registration: its classes register through their
// type records; it installs no boundary of a lower module.
#include "game/care/Services.h"

void registerGameCareServices()
{
}
