/*
 * Puts together the dialogs level from the gallery's scene, copied files and pictures painted in
 * code. The pictures come from two painters: writeFrameFolder makes a frame's nine cells with its
 * fill and optional stripes, and writeBand makes the soft bars. Both work each pixel out from its
 * place by a formula and hand the result to writeLayoutPicture.
 */
#include "levels/Dialogs.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Cuts the fraction off rather than rounding: 254.9 gives 254.
unsigned char clampByte(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

// One cell of a nine-sliced frame of 16 x 16 pixels: the rounded corner, the
// edge or the (clear) centre, with a border of the colour.
eColor4ub frameCell(int row, int column, int x, int y, eColor4ub border)
{
    // Distance from the frame's outer edge, over the 3 x 3 cells.
    const float fx = column == 0 ? float(x) : column == 2 ? float(15 - x) : 99.0f;
    // 99 means that the cell has no outer edge in this direction. The centre cell gets it in both,
    // so its distance is 99 and it stays clear.
    const float fy = row == 0 ? float(y) : row == 2 ? float(15 - y) : 99.0f;
    // In a corner cell the distance is taken from a circle about (12, 12): pixel (0, 0) gives
    // about -5 and is clear, (4, 4) gives 0.7 and is border. In an edge cell it is the plain
    // distance, so the border is three pixels thick.
    float d;
    if (fx < 16.0f && fy < 16.0f)
        d = 12.0f - std::hypot(12.0f - fx, 12.0f - fy); // a corner of radius 12
    else
        d = std::fmin(fx, fy);
    if (d < 0.0f)
        return eColor4ub{0, 0, 0, 0};
    if (d < 3.0f)
        return border;
    return eColor4ub{0, 0, 0, 0};
}

// The folder must end in a slash, as file names are appended to it directly. The cells are named
// by row, then column: "ui/frame/02.tga" is the top right corner.
void writeFrameFolder(eDiscWriter& disc, const char* folder, eColor4ub border, eColor4ub fill, bool pattern)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            char name[64];
            std::snprintf(name, sizeof name, "%s%d%d.tga", folder, row, column);
            eRef<eBitmap> p = generatedPicture(
                name, 16, 16, [row, column, border](int x, int y) { return frameCell(row, column, x, y, border); });
            writeLayoutPicture(disc, p.get());
        }
    // The cells hold just the border; the colour inside the frame is this separate picture, the
    // same in every pixel.
    const std::string mask = std::string(folder) + "colormask.tga";
    eRef<eBitmap> m = generatedPicture(mask.c_str(), 8, 8, [fill](int, int) { return fill; });
    writeLayoutPicture(disc, m.get());
    if (pattern)
    {
        // Each stripe is four pixels wide, so the pattern repeats every eight, and copies of the
        // 32-pixel picture join without a seam.
        const std::string name = std::string(folder) + "pattern.tga";
        eRef<eBitmap> p = generatedPicture(name.c_str(), 32, 32, [](int x, int y) {
            // Faint diagonal stripes over the fill.
            return ((x + y) / 4) & 1 ? eColor4ub{255, 255, 255, 28} : eColor4ub{255, 255, 255, 0};
        });
        writeLayoutPicture(disc, p.get());
    }
}

// A soft horizontal band: the option highlights, their shadows and the
// separator line.
void writeBand(eDiscWriter& disc, const char* name, int w, int h, eColor4ub colour)
{
    eRef<eBitmap> p = generatedPicture(name, w, h, [w, h, colour](int x, int y) {
        const float u = (float(x) + 0.5f) / float(w) * 2.0f - 1.0f;
        const float v = (float(y) + 0.5f) / float(h) * 2.0f - 1.0f;
        const float a = std::fmax(0.0f, 1.0f - u * u) * std::fmax(0.0f, 1.0f - v * v);
        return eColor4ub{colour.r, colour.g, colour.b, clampByte(float(colour.a) * a)};
    });
    writeLayoutPicture(disc, p.get());
}
} // namespace

// The gallery's scene has to be on the disc before this runs, since it is copied from there.
void buildDialogsLevel(eDiscWriter& disc)
{
    copyGalleryScene(disc, "levels\\dialogs");

    // The frames the screens build in code: the dialog frame (blue with
    // stripes), its flash (white) and the caption frame (brown).
    writeFrameFolder(disc, "ui/frame/", eColor4ub{230, 220, 170, 255}, eColor4ub{30, 50, 110, 210}, true);
    writeFrameFolder(disc, "ui/frame_flash/", eColor4ub{255, 255, 255, 255}, eColor4ub{255, 255, 255, 160},
                     false);
    writeFrameFolder(disc, "ui/frame2/", eColor4ub{240, 210, 150, 255}, eColor4ub{90, 60, 30, 220}, false);
    writeBand(disc, "ui/infobox/enlightenment.tga", 64, 16, eColor4ub{255, 230, 120, 200});
    writeBand(disc, "ui/loadgame/white_line_v.tga", 64, 4, eColor4ub{255, 255, 255, 255});
    // The parts of an option share one picture under several names; the plain ones are fainter
    // (alpha 120) than the selected ones below (220).
    for (const char* name : {"ui/menu/option.tga", "ui/menu/option_dol.tga", "ui/menu/option_gora.tga",
                             "ui/menu/option_kwadrat.tga"})
        writeBand(disc, name, 64, 16, eColor4ub{120, 150, 220, 120});
    for (const char* name : {"ui/menu/option_selected.tga", "ui/menu/option_selected_dol.tga",
                             "ui/menu/option_selected_gora.tga", "ui/menu/selection.tga"})
        writeBand(disc, name, 64, 16, eColor4ub{250, 200, 80, 220});
    for (const char* name : {"ui/menu/shadow_option_selected.tga", "ui/menu/shadow_option_selected_dol.tga",
                             "ui/menu/shadow_option_selected_gora.tga"})
        writeBand(disc, name, 64, 16, eColor4ub{0, 0, 0, 140});

    disc.copy("characters/horseriding/dialoghero.def");
    disc.copy("levels/dialogs/misc.ini");
}
