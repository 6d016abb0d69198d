// The pictures the code-built UI pieces and the info box load, written small
// onto a test disc (as TGA and in the archived form the game reads).
#pragma once

#include "engine/ui/HudPictures.h"

#include <cstdio>

namespace
{
inline void writeFramePictures(const std::string& media)
{
    for (const char* folder : {"ui/frame/", "ui/frame_flash/", "ui/frame2/"})
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                char name[16];
                std::snprintf(name, sizeof name, "%d%d", row, column);
                writeHudPicture(media, std::string(folder) + name, 8, 8);
            }
        writeHudPicture(media, std::string(folder) + "colormask", 8, 8);
        writeHudPicture(media, std::string(folder) + "pattern", 16, 16);
    }
    for (const char* name :
         {"ui/infobox/enlightenment", "ui/loadgame/white_line_v", "ui/menu/option_dol", "ui/menu/option",
          "ui/menu/option_gora", "ui/menu/option_kwadrat", "ui/menu/option_selected_dol", "ui/menu/option_selected",
          "ui/menu/option_selected_gora", "ui/menu/selection", "ui/menu/shadow_option_selected_dol",
          "ui/menu/shadow_option_selected", "ui/menu/shadow_option_selected_gora"})
        writeHudPicture(media, name, 8, 8);
}
} // namespace
