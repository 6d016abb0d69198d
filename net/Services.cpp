#include "net/Services.h"

// Each installer lives beside what it installs, in the file named.
void installNetPlayers(); // NetMgr.cpp: player avatars and this console's slot in a match

void registerNetServices()
{
    installNetPlayers();
}
