/*
 * Holds one pointer, null until set; replacing it deletes nothing.
 */
#include "ui/LoadingScreenSeam.h"

namespace
{
eIDrawLoadingScreen* g_loadingScreen = nullptr;
}

void setIDrawLoadingScreen(eIDrawLoadingScreen* screen)
{
    g_loadingScreen = screen;
}

eIDrawLoadingScreen* getIDrawLoadingScreen()
{
    return g_loadingScreen;
}
