/*
 * Computes a white picture in which only the alpha varies, and writes it to the disc under its
 * menu name.
 */
#include "assets/Crosshair.h"
#include "shared/DiscWriter.h"

#include "engine/render/Bitmap.h"

#include <cmath>

namespace
{
eBitmap* crosshair()
{
    eBitmap* b = new eBitmap(32, 32, eBitmap::RGBA8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // The centre lies between pixels 15 and 16, so dx and dy are never 0 and a tick is two
            // pixels thick: tickH covers rows 15 and 16.
            const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool ring = r > 9.0f && r < 11.5f;
            // Ticks from the rim inwards, leaving the centre clear.
            const bool tickH = std::fabs(dy) < 1.0f && std::fabs(dx) > 4.0f && std::fabs(dx) < 15.0f;
            const bool tickV = std::fabs(dx) < 1.0f && std::fabs(dy) > 4.0f && std::fabs(dy) < 15.0f;
            const unsigned char a = ring || tickH || tickV ? 255 : 0;
            b->setPixel(x, y, eColor4ub{255, 255, 255, a});
        }
    return b;
}
} // namespace

void buildCrosshair(eDiscWriter& disc)
{
    writePicture(disc, "menu\\interfejs3\\celownik", crosshair());
}
