/*
 * Builds the horse-catching level's disc content from a copied scene, generated pictures and a
 * layout put together in code. The pictures are computed pixel by pixel and written first, then
 * the layout refers to them by path and size alone, so both halves must agree on these. The level
 * function runs the steps and finally copies the hero script and settings. The gallery's scene has
 * to be on the disc beforehand, since the level copies it.
 */
#include "levels/CatchLevel.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Log.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Hands back the same pointer with its concrete type, so a node can be created, named and stored
// or added in one expression.
template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

// Measures from whole pixel indices, so the centre of a 64-pixel picture is 31.5, midway between 0
// and 63.
float distance(int x, int y, float c)
{
    return std::hypot(float(x) - c, float(y) - c);
}

void writePictures(eDiscWriter& disc)
{
    // The bar: a dark disc behind, the orange picture the pie reveals, and a
    // light ring on top.
    eRef<eBitmap> back = generatedPicture("ui/catch/bar_back.tga", 64, 64, [](int x, int y) {
        return distance(x, y, 31.5f) < 31.0f ? eColor4ub{30, 30, 40, 200} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, back.get());
    eRef<eBitmap> pie = generatedPicture("ui/catch/bar_pie.tga", 64, 64, [](int x, int y) {
        const float d = distance(x, y, 31.5f);
        // Green grows from the centre outwards; d stays below 27, so it peaks at 120 + 80 = 200
        // and the cast to a byte can't overflow.
        return d < 27.0f ? eColor4ub{250, (unsigned char)(120 + int(d * 3.0f)), 30, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, pie.get());
    eRef<eBitmap> ring = generatedPicture("ui/catch/bar_ring.tga", 64, 64, [](int x, int y) {
        // Covers distances 27 to 31, exactly the band between the pie's edge and the back disc's
        // edge.
        return std::fabs(distance(x, y, 31.5f) - 29.0f) < 2.0f ? eColor4ub{240, 240, 250, 255}
                                                                : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, ring.get());
    // The lasso: a loop of rope with its end trailing down.
    eRef<eBitmap> lasso = generatedPicture("ui/catch/lasso.tga", 32, 32, [](int x, int y) {
        // Dividing x by 1.4 widens the circle of radius 8 into an ellipse about 11 pixels to each
        // side.
        const bool loop = std::fabs(std::hypot((float(x) - 15.5f) / 1.4f, float(y) - 10.0f) - 8.0f) < 1.5f;
        const bool end = y > 17 && std::fabs(float(x) - 15.5f - float(y - 17) * 0.4f) < 1.2f;
        return loop || end ? eColor4ub{200, 160, 90, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, lasso.get());
    // The arrow over the horse, pointing down.
    eRef<eBitmap> arrow = generatedPicture("ui/catch/arrow.tga", 24, 24, [](int x, int y) {
        // The half width shrinks with y: 9.5 at row 2, 0.5 at row 20, which leaves the two pixels
        // 11 and 12 as the tip.
        const bool in = y >= 2 && y <= 21 && std::fabs(float(x) - 11.5f) <= float(21 - y) * 0.5f;
        return in ? eColor4ub{250, 230, 60, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, arrow.get());
    // The remote's button, where the screen looks for it.
    eRef<eBitmap> button = generatedPicture("ui/crossmenu/actionbutton.tga", 32, 32, [](int x, int y) {
        return distance(x, y, 15.5f) < 14.0f ? eColor4ub{60, 120, 230, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, button.get());
}

// The three bar pictures share one corner and one size, so they cover each other exactly.
eUIImage* cell(const char* name, const char* picture)
{
    eUIImage* i = layoutImage(name, namedPicture(picture, 64, 64), eUINode::LEFT_TOP, ePoint2(0.0f, 0.0f));
    i->setMaxSpace(ePoint2(64.0f, 64.0f));
    return i;
}

// The screen's nodes and effects by the names the screen looks up.
eUIAsset* catchLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* bar = named(new eUIArrayArea(), "bar");
    bar->setAlignment(eUINode::LEFT_TOP);
    bar->setMaxSpace(ePoint2(64.0f, 64.0f));
    bar->setStartInvisible(true);
    bar->addCell(cell("back", "ui/catch/bar_back.tga"));
    bar->addCell(cell("pie", "ui/catch/bar_pie.tga"));
    bar->addCell(cell("ring", "ui/catch/bar_ring.tga"));
    a->addNode(bar);
    eUIImage* arrow = layoutImage("arrow", namedPicture("ui/catch/arrow.tga", 24, 24), eUINode::LEFT_TOP,
                                  ePoint2(0.0f, 0.0f));
    arrow->setStartInvisible(true);
    a->addNode(arrow);
    a->addNode(layoutImage("lasso", namedPicture("ui/catch/lasso.tga", 32, 32), eUINode::LEFT_TOP,
                           ePoint2(0.0f, 0.0f)));
    eUIImage* button = layoutImage("btn.img", namedPicture("ui/crossmenu/actionbutton.tga", 32, 32),
                                   eUINode::LEFT_TOP, ePoint2(540.0f, 380.0f));
    button->setStartInvisible(true);
    a->addNode(button);
    eUITextArea* counter = named(new eUITextArea(), "counter.txt");
    counter->setAlignment(eUINode::LEFT_TOP);
    counter->setLocalPosition(ePoint2(30.0f, 28.0f));
    counter->setFontColor(ePoint4(1.0f, 0.9f, 0.5f, 1.0f));
    counter->setFontSize(0.8f);
    counter->setStartInvisible(true);
    a->addNode(counter);
    a->addEffect(named(new eUIBlendEffect(nullptr, bar, 0.2f, 0.0f, 1.0f), "show_bar"));
    a->addEffect(named(new eUIBlendEffect(nullptr, arrow, 0.2f, 0.0f, 1.0f), "show_arrow"));
    // Index 2 is the lasso, counting from zero in the order of the addNode calls; a node added
    // before it would shift this. Its blend starts at 0.3 rather than 0, and its node isn't set to
    // start invisible like the others.
    a->addEffect(named(new eUIBlendEffect(nullptr, a->getNode(2), 0.2f, 0.3f, 1.0f), "lasso"));
    a->addEffect(named(new eUIBlendEffect(nullptr, counter, 0.2f, 0.0f, 1.0f), "show_counter"));
    a->addEffect(named(new eUIBlendEffect(nullptr, button, 0.2f, 0.0f, 1.0f), "show_button"));
    // writeLayout is given no path, so the asset has to carry its own.
    a->setFileName("ui/catch/catch.exui");
    return a;
}

} // namespace

void buildCatchLevel(eDiscWriter& disc)
{
    copyGalleryScene(disc, "levels\\catch");

    writePictures(disc);
    eRef<eUIAsset> layout = catchLayout();
    writeLayout(disc, layout.get());
    disc.copy("characters/horseriding/catchhero.def");
    disc.copy("levels/catch/misc.ini");
}
