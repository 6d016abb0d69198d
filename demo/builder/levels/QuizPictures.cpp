#include "levels/QuizPictures.h"
#include "assets/Layouts.h"
#include "shared/DiscWriter.h"

#include "engine/render/Bitmap.h"

#include <algorithm>

namespace
{
template <class F>
void writePicture(eDiscWriter& disc, const char* name, int w, int h, F colour)
{
    eRef<eBitmap> b = new eBitmap(w, h, eBitmap::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, colour(x, y));
    b->setName(name);
    writeLayoutPicture(disc, b.get());
}
} // namespace

void buildQuizPictures(eDiscWriter& disc)
{
    // The mask only writes depth: fully clear.
    writePicture(disc, "ui/quiz/material.tga", 32, 32, [](int, int) { return eColor4ub{255, 255, 255, 0}; });
    // Darkest at the fold (u = 0), gone a shadow's width away; the last
    // column is clear, so the clamped picture adds nothing beyond it.
    writePicture(disc, "ui/quiz/shadow.tga", 64, 8, [](int x, int) {
        const int a = x >= 63 ? 0 : 170 * (63 - x) * (63 - x) / (63 * 63);
        return eColor4ub{0, 0, 0, (unsigned char)a};
    });
    // The spread: opaque paper with a soft rim two texels wide.
    writePicture(disc, "ui/quiz/notes_alpha_clean.tga", 128, 64, [](int x, int y) {
        const int edge = std::min(std::min(x, 127 - x), std::min(y, 63 - y));
        const int a = edge >= 2 ? 255 : 85 * (edge + 1);
        return eColor4ub{255, 255, 255, (unsigned char)a};
    });
}
