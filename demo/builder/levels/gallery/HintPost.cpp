#include "levels/gallery/HintPost.h"

#include "assets/Boot.h"
#include "shared/DiscWriter.h"
#include "shared/SceneParts.h"

#include "engine/render/Bitmap.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"

#include <iterator>

namespace
{
// The picture is twice as wide as high: the screen shows it as high as the
// screen and centred, so a 4:3 screen sees only its middle two thirds
// (columns 85 to 427). The text stays in that middle; the sides carry only
// the frame's pattern. The keys are the language row "gallery_hint", drawn
// over the paper by the screen in the names of the device in use.
const int kW = 512, kH = 256;

eColor4ub hintPixel(int x, int y)
{
    const bool rim = x < 6 || y < 6 || x >= kW - 6 || y >= kH - 6;
    if (rim)
        return eColor4ub{90, 55, 25, 255};
    // Diagonal stripes outside the middle, cut away on a 4:3 screen.
    if (x < 92 || x >= kW - 92)
        return ((x + y) / 12) % 2 ? eColor4ub{150, 100, 50, 255} : eColor4ub{120, 78, 38, 255};
    // Paper, a little darker towards the bottom.
    const unsigned char shade = (unsigned char)(240 - y / 16);
    return eColor4ub{shade, (unsigned char)(shade - 10), (unsigned char)(shade - 45), 255};
}
} // namespace

void addHintPost(eGroup* world, eDiscWriter& disc)
{
    eProxy* post = addObjectProxy(world, "hintpost", "scripts/demo/hintpost.def", ePoint3(0.0f, -9.0f, -500.0f));
    post->setVisible(false);

    eRef<eBitmap> picture(new eBitmap(kW, kH, eBitmap::RGBA8));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture->setPixel(x, y, hintPixel(x, y));
    const eCaptionLine lines[] = {
        {"The gallery", 26, 112, 52, 70, 40, 20},
    };
    drawCaptions(picture.get(), lines, int(std::size(lines)));
    writePicture(disc, "ui/hints/gallery", picture.get());
}
