/*
 * Computes the extras level's pictures pixel by pixel, builds a particle emitter and a screen
 * layout in memory, and writes them all to the disc beside copied source files. buildExtrasLevel
 * drives the helpers: it archives the emitter, then hands the same object to makeListLayout, which
 * puts it on the screen. Pictures and layout meet only through file names: the layout asks
 * namedPicture for the names and sizes under which buildExtrasLevel writes the panel and the
 * arrows, so a renamed or resized picture must be changed in both places.
 */
#include "levels/Extras.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"
#include "shared/Emitters.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "game/fx/UIParticleEmiter.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIScroll.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace
{

// One tag for each row of the list. The loop and the list's height in makeListLayout both use a
// fixed 8, so a longer or shorter table needs both changed with it.
const char* const kRowTags[] = {"EXTRAS_ROW_1", "EXTRAS_ROW_2", "EXTRAS_ROW_3", "EXTRAS_ROW_4",
                                "EXTRAS_ROW_5", "EXTRAS_ROW_6", "EXTRAS_ROW_7", "EXTRAS_ROW_8"};
const float kRowStep = 34.0f;

// Turns a 0 to 1 intensity into a colour byte. The ends are clamped before the conversion, since a
// float outside the byte's range has no defined result there; fractions are cut off, so 0.5 gives
// 127.
unsigned char level(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(v * 255.0f));
}

// Hands back the pointer with its own type, so that a node can be created, named and stored in one
// expression without a cast.
template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

// A horseshoe on a meadow: the picture the box shows.
eRef<eBitmap> horseshoePicture()
{
    return generatedPicture("ui/extras/horseshoe.tga", 64, 48, [](int x, int y) {
        // Pixel centres are measured from (32, 20) in units of 16 pixels, so the ring's outer edge
        // is 16 pixels out. Pixel (47, 19) gives dx 0.97 and dy -0.03, just inside the rim.
        const float dx = (float(x) + 0.5f - 32.0f) / 16.0f, dy = (float(y) + 0.5f - 20.0f) / 16.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // The open end points down: the lower third of the ring is left out
        // beyond the two heels.
        const bool ring = r > 0.62f && r < 1.0f && !(dy > 0.55f && std::fabs(dx) < 0.6f);
        // The angle is cut into steps of a quarter radian and the odd ones become nails: 0.3 gives
        // step 1, a nail, and 0.6 gives step 2, bare metal. The cast rounds towards zero, so the
        // gap around angle 0 is twice as wide.
        const bool nail = ring && std::fabs(r - 0.81f) < 0.07f && (int(std::atan2(dy, dx) * 4.0f) & 1);
        if (nail)
            return eColor4ub{40, 40, 45, 255};
        // dy grows downwards, so the metal is lightest at the top of the ring and darkens towards
        // the heels.
        if (ring)
            return eColor4ub{level(0.72f - 0.2f * dy), level(0.72f - 0.2f * dy), level(0.78f - 0.2f * dy), 255};
        return eColor4ub{level(0.25f + 0.1f * float(y) / 48.0f), level(0.55f - 0.1f * float(y) / 48.0f), 40, 255};
    });
}

// A blue rosette with a golden middle: the box's icon.
eRef<eBitmap> rosettePicture()
{
    return generatedPicture("ui/extras/rosette.tga", 32, 32, [](int x, int y) {
        const float dx = float(x) + 0.5f - 16.0f, dy = float(y) + 0.5f - 16.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        // The cosine goes round eight times in a full turn, giving eight petals whose edge swings
        // between 11 and 15 pixels, inside the picture's half width of 16.
        const float petals = 13.0f + 2.0f * std::cos(8.0f * std::atan2(dy, dx));
        if (r < 6.0f)
            return eColor4ub{250, 205, 60, 255};
        if (r < petals)
            return eColor4ub{40, 80, level(0.6f + 0.3f * (r - 6.0f) / 9.0f), 255};
        return eColor4ub{0, 0, 0, 0};
    });
}

// An arrow pointing up, 32 x 16, of the colour; the scroll control turns
// it over for the down arrow.
eRef<eBitmap> arrowPicture(const char* name, eColor4ub colour)
{
    return generatedPicture(name, 32, 16, [colour](int x, int y) {
        // The half width runs from 3.25 at row 2 to 14.05 at row 14, so the arrow stays clear of
        // the left and right edges. Rows 0, 1 and 15 are left transparent as a margin.
        const float half = (float(y) + 0.5f) * 0.9f + 1.0f; // wider towards the bottom
        const bool in = std::fabs(float(x) + 0.5f - 16.0f) < half && y > 1 && y < 15;
        return in ? colour : eColor4ub{0, 0, 0, 0};
    });
}

// The sparkle: a bright core with four thin arms, grey levels for additive
// drawing.
eBitmap* sparklePicture()
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The centre lies between pixels 7 and 8, so the nearest offsets are 0.5 either way
            // and the limit of 0.8 below picks two columns and two rows: each arm is two pixels
            // thick.
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float arm = (std::fabs(dx) < 0.8f || std::fabs(dy) < 0.8f) ? 1.0f - d / 8.0f : 0.0f;
            // The brighter of arm and core wins. At pixel (7, 7) d is 0.71, the arm gives 0.91 and
            // the core 0.72. Away from the arms the core alone counts and is black from 2.5 pixels
            // on, which adds nothing in additive drawing.
            const unsigned char g = level(std::fmax(arm, 1.0f - d / 2.5f));
            b->setPixel(x, y, eColor4ub{g, g, g, 255});
        }
    return b;
}

// The sparkles: a plane of 150 x 60 UI units in the screen's plane where
// sparkles twinkle in place, white going golden, their emitter repeating
// every 120 frames.
eRef<eParticleEmiter> makeSparkles()
{
    eRef<ePlaneEmiter> e = new ePlaneEmiter();
    e->setName("sparkles");
    e->setWidth(150.0f);
    e->setHeight(60.0f);
    e->setSpreadX(0.0f);
    e->setSpreadY(0.0f);
    cycle(e, 120.0f, true);

    eTexture* t = new eTexture(sparklePicture());
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    eMaterial* m = new eMaterial(t);
    m->setTranspMode(eMaterial::TM_ADDITIVE);
    eParticleSet* s = new eParticleSet();
    s->setName("twinkles");
    e->attachChild(s, -1);
    s->setMaterial(m);
    s->rate = 0.6f;
    s->lifetime = 36.0f;
    s->maxCount = 40;
    s->continuous = true;
    s->setTotalCount(40);
    s->sizeVariation = 0.4f;
    s->lifetimeVariation = 0.3f;
    // Speed and rise are zero at both ends of their curves, which keeps a sparkle where it
    // appeared; the twinkle comes from the size and alpha curves alone.
    ramp(s->posCtrl->speedCurve, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    ramp(s->posCtrl->riseCurve, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    ramp(s->posCtrl->sizeCurve, {{0.0f, 3.0f}, {0.4f, 9.0f}, {1.0f, 2.0f}});
    s->colorCtrl->colorCurve.addKey(e3fKey{0.0f, ePoint3(1.0f, 1.0f, 1.0f)});
    s->colorCtrl->colorCurve.addKey(e3fKey{1.0f, ePoint3(1.0f, 0.75f, 0.25f)});
    ramp(s->colorCtrl->alphaCurve, {{0.0f, 0.0f}, {0.3f, 1.0f}, {1.0f, 0.0f}});
    // Must stay the path under which buildExtrasLevel writes this emitter's archive.
    e->assetName = "ui/extras/sparkle.ar";
    return eRef<eParticleEmiter>(e.get());
}

// The screen: a dark panel with the list of horses in a window, the scroll
// control at the window's right, and the sparkles to the right of it all.
eUIAsset* makeListLayout(eParticleEmiter* sparkles)
{
    eUIAsset* a = new eUIAsset();
    eUIImage* panel = layoutImage("panel", namedPicture("ui/extras/panel.tga", 16, 16), eUINode::LEFT_TOP,
                                  ePoint2(50.0f, 70.0f));
    panel->setMaxSpace(ePoint2(320.0f, 220.0f));
    panel->setFitToMaxSpace(true);
    a->addNode(panel);

    // The window shows 200 units of the list; the scroll control moves the
    // list inside it.
    eUIArrayArea* window = named(new eUIArrayArea(), "window");
    window->setAlignment(eUINode::LEFT_TOP);
    window->setLocalPosition(ePoint2(60.0f, 80.0f));
    window->setMaxSpace(ePoint2(240.0f, 200.0f));
    eUIArrayArea* list = named(new eUIArrayArea(), "list");
    list->setAlignment(eUINode::LEFT_TOP);
    // Eight rows of 34 make the list 272 high against the window's 200, so 72 units are out of
    // view at a time. The last row starts at 8 + 7 * 34 = 246 and is reached only by scrolling.
    list->setMaxSpace(ePoint2(240.0f, kRowStep * 8.0f));
    for (int i = 0; i < 8; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "row%d", i + 1);
        eUITextArea* row = named(new eUITextArea(), name);
        row->_tag = kRowTags[i];
        row->setAlignment(eUINode::LEFT_TOP);
        row->setLocalPosition(ePoint2(12.0f, 8.0f + kRowStep * float(i)));
        row->setTextAlignment(eUITextArea::LEFT);
        row->_fontColor = i % 2 ? ePoint4(0.85f, 0.9f, 1.0f, 1.0f) : ePoint4(1.0f, 0.9f, 0.6f, 1.0f);
        row->setFontSize(0.7f);
        list->addCell(row);
    }
    window->addCell(list);
    a->addNode(window);

    eUIScroll* scroll = named(new eUIScroll(), "scroll");
    scroll->setAlignment(eUINode::LEFT_TOP);
    scroll->setLocalPosition(ePoint2(310.0f, 80.0f));
    scroll->setMaxSpace(ePoint2(40.0f, 200.0f));
    // The x step is zero: the list moves only up and down.
    scroll->_scrollStep = ePoint2(0.0f, 3.0f);
    scroll->_pressedAction = "scroll";
    scroll->_arrowNormal = namedPicture("ui/extras/arrow.tga", 32, 16);
    scroll->_arrowSelected = namedPicture("ui/extras/arrow_selected.tga", 32, 16);
    scroll->_arrowPressed = namedPicture("ui/extras/arrow_pressed.tga", 32, 16);
    scroll->_arrowShadow = namedPicture("ui/extras/arrow_shadow.tga", 32, 16);
    // The control is given the list, not the window: the window has to stay still while its
    // content moves.
    scroll->_arrayArea = list;
    a->addNode(scroll);

    eUIParticleEmiter* glitter = named(new eUIParticleEmiter(), "sparkles");
    glitter->setAlignment(eUINode::LEFT_TOP);
    glitter->setLocalPosition(ePoint2(470.0f, 180.0f));
    glitter->setEmiter(sparkles);
    a->addNode(glitter);
    a->setFileName("ui/extras/list.exui");
    return a;
}
} // namespace

void buildExtrasLevel(eDiscWriter& disc)
{
    copyGalleryScene(disc, "levels\\extras");

    writeLayoutPicture(disc, horseshoePicture().get());
    writeLayoutPicture(disc, rosettePicture().get());
    // An opaque golden rim one pixel wide round a dark blue middle, whose alpha of 200 lets the
    // scene show through faintly.
    writeLayoutPicture(disc, generatedPicture("ui/extras/panel.tga", 16, 16, [](int x, int y) {
                                      const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
                                      return rim ? eColor4ub{200, 180, 120, 255} : eColor4ub{20, 30, 60, 200};
                                  }).get());
    writeLayoutPicture(disc, arrowPicture("ui/extras/arrow.tga", eColor4ub{230, 230, 240, 255}).get());
    writeLayoutPicture(disc, arrowPicture("ui/extras/arrow_selected.tga", eColor4ub{255, 220, 90, 255}).get());
    writeLayoutPicture(disc, arrowPicture("ui/extras/arrow_pressed.tga", eColor4ub{255, 140, 40, 255}).get());
    writeLayoutPicture(disc, arrowPicture("ui/extras/arrow_shadow.tga", eColor4ub{0, 0, 0, 255}).get());

    // The current scene is global state. It is kept here and put back once the emitter and the
    // layout are built and written, so the caller finds its own scene again.
    eScene* before = eScene::currentScene;
    eRef<eParticleEmiter> sparkles = makeSparkles();
    writeArchive(disc, "ui/extras/sparkle.ar", sparkles.get());
    eRef<eUIAsset> layout = makeListLayout(sparkles.get());
    writeLayout(disc, layout.get());
    eScene::currentScene = before;

    disc.copy("characters/horseriding/extrashero.def");
    disc.copy("levels/extras/misc.ini");
}
