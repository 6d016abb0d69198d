/*
 * Latches a HOME press as a request that maybeBeginHomeMenu consumes once, and keeps the disable
 * count. The count is only reported here: it does not hold back a request.
 */
#include "app/HomeMenu.h"

#include "platform/pad/pad.h"

namespace
{
bool homeActive = false;
bool homeRequested = false;
int homeDisabled = 0;
} // namespace

void initHomeButtonIcon() {}
void initHomeButton() {}
void shutdownHomeMenu() {}

bool isHomeMenuActive()
{
    return homeActive;
}

void disableHomeMenu()
{
    ++homeDisabled;
}

void enableHomeMenu()
{
    --homeDisabled;
}

int getHomeMenuDisableCount()
{
    return homeDisabled;
}

void setHomeMenuControlerData(int, const padSample* samples)
{
    // Only the first sample is tested, and a null pointer leaves an earlier request standing.
    if (samples && !homeActive && (samples[0].trig & PAD_BUTTON_HOME))
        homeRequested = true;
}

bool isHomeMenuRequested()
{
    return homeRequested;
}

void maybeBeginHomeMenu()
{
    if (!homeRequested)
        return;
    homeRequested = false;
    beginHomeMenu();
}

// The menu is not built yet: a request is taken and nothing opens.
void beginHomeMenu() {}

void updateHomeMenu() {}
