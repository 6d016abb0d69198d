/*
 * Copies the two menu script sources to the disc unchanged.
 */
#include "assets/Menus.h"

#include "shared/DiscWriter.h"

void buildMenuScripts(eDiscWriter& disc)
{
    disc.copy("ui/menu/_scripts/Menu.def");
    disc.copy("ui/menu/_scripts/Popup.def");
}
