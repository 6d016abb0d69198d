/*
 * Keeps an on/off flag and a switch count for each key code from 0 to 255; codes outside that
 * range read as off and zero.
 */
#include "app/KeyToggles.h"

namespace {
bool g_toggled[256];
int g_counts[256];

bool valid(int key)
{
    return key >= 0 && key < 256;
}
} // namespace

bool eisKeyToggled(int key)
{
    return valid(key) && g_toggled[key];
}

int egetKeyToggleCount(int key)
{
    return valid(key) ? g_counts[key] : 0;
}

void etoggleKey(int key)
{
    if (!valid(key))
        return;
    g_toggled[key] = !g_toggled[key];
    ++g_counts[key];
}
