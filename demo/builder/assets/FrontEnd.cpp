/*
 * Draws the front end's pictures pixel by pixel from small colour functions and builds its layouts
 * as trees of nodes with named effects. buildFrontEnd is the entry: it hands each colour function
 * to writeGeneratedPicture, then makes five layouts and passes each to writeLayout. The layout
 * makers write nothing themselves. They name pictures by path and size through namedPicture, so a
 * path or size changed in a maker has to be changed where that picture is drawn as well. Makers
 * return raw pointers, and writeLayout takes them into a reference.
 */
#include "assets/FrontEnd.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <cstdio>

namespace
{
// A filled disc over the picture's square, darker at its rim.
eColor4ub disc(int x, int y, int w, eColor4ub c)
{
    // The radius stops one pixel short of half the width and the distance is measured from the
    // pixel's centre, so the square's outermost pixels stay clear: with w 24 the radius is 11, and
    // pixel (0, 11) lies about 11.5 from the middle.
    const float r = 0.5f * float(w) - 1.0f;
    const float d = std::hypot(float(x) + 0.5f - 0.5f * float(w), float(y) + 0.5f - 0.5f * float(w));
    if (d > r)
        return eColor4ub{0, 0, 0, 0};
    // The last two pixels before the radius get a flat 0.6. Inside them the shade falls from 1 at
    // the middle to about 0.8 for w 24, where the rim begins. Alpha keeps the caller's value.
    const float shade = d > r - 2.0f ? 0.6f : 1.0f - 0.25f * d / r;
    return eColor4ub{colourByte(c.r * shade), colourByte(c.g * shade), colourByte(c.b * shade), c.a};
}

// A word-mark: a rounded plate with bars standing for letters.
std::function<eColor4ub(int, int)> logo(int w, int h, eColor4ub plate, eColor4ub ink, int letters)
{
    // Everything is captured by value, because the returned function is called after logo has
    // ended.
    return [=](int x, int y) {
        const float fx = float(x) / float(w), fy = float(y) / float(h);
        const float ex = std::fmin(fx, 1.0f - fx) * float(w), ey = std::fmin(fy, 1.0f - fy) * float(h);
        // ex and ey are distances in pixels from the nearest side. Only within 3 pixels of two
        // sides at once is the corner rounded, with a radius of 3.
        if (ex < 3.0f && ey < 3.0f && std::hypot(3.0f - ex, 3.0f - ey) > 3.0f)
            return eColor4ub{0, 0, 0, 0};
        // The middle three quarters of the width are shared among the letters: for w 144 and 5
        // letters they span x 18 to 125, and x 48 gives 150 / 108, so cell 1 with 0.39 of it
        // passed. Multiplying before dividing spreads the cells evenly when the width is no
        // multiple of letters. Outside that span cell has no meaning, which is why inLetters is
        // tested first.
        const int cell = (x - w / 8) * letters / (w * 3 / 4);
        const bool inLetters = x >= w / 8 && x < w * 7 / 8 && fy > 0.3f && fy < 0.7f;
        const float within = float((x - w / 8) * letters % (w * 3 / 4)) / float(w * 3 / 4);
        // Ink fills the first 0.7 of a cell and the rest is the gap between letters. Even cells
        // are solid, while odd ones keep only a bar at the top and one at the bottom, so
        // neighbours look different.
        if (inLetters && within < 0.7f && (cell % 2 == 0 || fy < 0.4f || fy > 0.6f))
            return ink;
        return plate;
    };
}

ePoint2 at(float x, float y)
{
    return ePoint2(x, y);
}

// w and h are the picture's own pixels and become the node's size, while space is the area in UI
// units it is set to fit: the 32 by 16 band covers 288 by 70 in the menu hint.
eUIImage* plainImage(const char* name, const char* file, int w, int h, const ePoint2& leftTop, const ePoint2& space)
{
    eUIImage* i = layoutImage(name, namedPicture(file, w, h), eUINode::LEFT_TOP, leftTop);
    i->setMaxSpace(space);
    i->setFitToMaxSpace(true);
    return i;
}

} // namespace

eUIAsset* makeHintLayout(const char* file, const char* tag, const ePoint2& leftTop, const ePoint2& space)
{
    eUIAsset* a = new eUIAsset();
    a->addNode(makeHintNode(tag, leftTop, space));
    a->setFileName(file);
    return a;
}

// Both cells carry leftTop themselves, and the surrounding area is given no position, so leftTop
// counts in the frame of whatever holds the hint. The text is inset by 8 units at the sides and 4
// above and below: the title's hint at (98, 392), 400 by 36, gets its text at (106, 396), 384 by
// 28.
eUIArrayArea* makeHintNode(const char* tag, const ePoint2& leftTop, const ePoint2& space)
{
    eUIArrayArea* hint = new eUIArrayArea();
    hint->setName("hint");
    hint->addCell(plainImage("band", "ui/hints/band.tga", 32, 16, leftTop, space));
    eUITextArea* text = new eUITextArea();
    text->setName("text");
    text->_tag = tag;
    text->setAlignment(eUINode::LEFT_TOP);
    text->setLocalPosition(ePoint2(leftTop.x + 8.0f, leftTop.y + 4.0f));
    text->setMaxSpace(ePoint2(space.x - 16.0f, space.y - 8.0f));
    text->setTextAlignment(eUITextArea::CENTER);
    text->_fontColor = ePoint4(1.0f, 0.97f, 0.85f, 1.0f);
    text->setFontSize(0.5f);
    hint->addCell(text);
    return hint;
}

eUIAsset* makeOptionsMenuLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* panel = new eUIArrayArea();
    panel->setName("panel");
    // Faded in by the asset's "show".
    panel->setStartInvisible(true);
    panel->addCell(plainImage("board", "ui/options/board.tga", 64, 64, at(148.0f, 110.0f), at(300.0f, 200.0f)));
    // Parallel tables indexed by the row r: entry 0 is music and entry 1 is sound, so a new slider
    // needs an entry in every one. The knob files run the other way round from the rows: music
    // uses slider1 and sound slider0.
    const char* const labels[2] = {"music", "sound"};
    const char* const tags[2] = {"music_volume", "sound_volume"};
    const char* const tracks[2] = {"sliderM", "sliderS"};
    const char* const handles[2] = {"slideeM", "slideeS"};
    const char* const knobs[2] = {"ui/options/slider1.tga", "ui/options/slider0.tga"};
    const char* const pressed[2] = {"musicPressed", "soundPressed"};
    const char* const selected[2] = {"musicSelected", "soundSelected"};
    const char* const deselected[2] = {"musicDeselected", "soundDeselected"};
    const char* const pressEffects[2] = {"music_pressed", "sound_pressed"};
    const char* const selectEffects[2] = {"music_selected", "sound_selected"};
    eBitmap* bar = namedPicture("ui/options/background.tga", 64, 8);
    eUIEffect* effects[4];
    for (int r = 0; r < 2; ++r)
    {
        // The rows start at 130 and 210. Their tracks lie 32 lower, at 162 and 242, which leaves
        // the second one clear of the keys text at 270.
        const float top = 130.0f + 80.0f * float(r);
        // The label's area holds its text and the handle, which is placed
        // in the label's frame.
        eUIArrayArea* label = new eUIArrayArea();
        label->setName(labels[r]);
        label->setAlignment(eUINode::LEFT_TOP);
        label->setLocalPosition(at(170.0f, top));
        label->setMaxSpace(at(256.0f, 64.0f));
        eUITextArea* text = new eUITextArea();
        text->_tag = tags[r];
        text->setAlignment(eUINode::LEFT_TOP);
        text->setLocalPosition(at(0.0f, 0.0f));
        text->setMaxSpace(at(256.0f, 24.0f));
        text->setTextAlignment(eUITextArea::LEFT);
        text->_fontColor = ePoint4(1.0f, 0.95f, 0.7f, 1.0f);
        text->setFontSize(0.5f);
        label->addCell(text);
        eUIButton* track = new eUIButton();
        track->setName(tracks[r]);
        // The track is a cell of the panel, not of the label, so its position counts in the
        // panel's frame, unlike the handle's.
        track->setAlignment(eUINode::LEFT_TOP);
        track->setLocalPosition(at(180.0f, top + 32.0f));
        track->setMaxSpace(at(236.0f, 16.0f));
        track->_size = at(236.0f, 16.0f);
        track->_normal = bar;
        track->_pressedAction = pressed[r];
        track->_selectAction = selected[r];
        track->_deselectAction = deselected[r];
        panel->addCell(track);
        eUIImage* handle = plainImage(handles[r], knobs[r], 24, 24, at(0.0f, 0.0f), at(24.0f, 24.0f));
        label->addCell(handle);
        panel->addCell(label);
        // Taking a slider grows its handle; hovering lights its track.
        eUIResizeEffect* grow = new eUIResizeEffect(nullptr, handle, 0.15f, at(1.0f, 1.0f), at(1.3f, 1.3f));
        grow->setName(pressEffects[r]);
        eUIBlendEffect* light = new eUIBlendEffect(nullptr, track, 0.15f, 0.8f, 1.0f);
        light->setName(selectEffects[r]);
        // Each row fills two slots, the handle's effect and then the track's: 0 and 1 for music, 2
        // and 3 for sound. Built with a null parent, they belong to no group and are added to the
        // asset one by one below.
        effects[2 * r] = grow;
        effects[2 * r + 1] = light;
    }
    // How the sliders are dragged and how the panel closes, under them.
    eUITextArea* keys = new eUITextArea();
    keys->setName("keys");
    keys->_tag = "options_menu_hint";
    keys->setAlignment(eUINode::LEFT_TOP);
    keys->setLocalPosition(at(160.0f, 270.0f));
    keys->setMaxSpace(at(276.0f, 36.0f));
    keys->setTextAlignment(eUITextArea::CENTER);
    keys->_fontColor = ePoint4(1.0f, 0.97f, 0.85f, 1.0f);
    keys->setFontSize(0.4f);
    panel->addCell(keys);
    a->addNode(panel);
    eUIParallelEffect* show = new eUIParallelEffect();
    show->setName("show");
    // Passing show as the parent puts the blend into that group, so its pointer need not be kept.
    new eUIBlendEffect(show, panel, 0.3f, 0.0f, 1.0f);
    a->addEffect(show);
    for (eUIEffect* e : effects)
        a->addEffect(e);
    a->setFileName("ui/optionsmenu.exui");
    return a;
}

eUIAsset* makeTitleLogoLayout()
{
    eUIAsset* a = new eUIAsset();
    a->addNode(plainImage("sky", "ui/title/picture.tga", 128, 64, at(0.0f, 0.0f), at(800.0f, 448.0f)));
    // Built by hand instead of through plainImage, which would give it a named picture: this node
    // leaves here without a bitmap, and only its name, place and space are set.
    eUIImage* logoNode = new eUIImage();
    logoNode->setName("logo");
    logoNode->setLocalPosition(at(170.0f, 120.0f));
    logoNode->setMaxSpace(at(256.0f, 128.0f));
    logoNode->setFitToMaxSpace(true);
    a->addNode(logoNode);
    a->addNode(makeHintNode("hint_title", ePoint2(98.0f, 392.0f), ePoint2(400.0f, 36.0f)));
    a->setFileName("ui/titlelogo.exui");
    return a;
}

void buildFrontEnd(eDiscWriter& d)
{
    // The start menu: a meadow at dusk behind the menu, and the two logos.
    writeGeneratedPicture(d, "ui/startmenu/tlo_menu.tga", 128, 256, [](int x, int y) {
        // The horizon is a wave between 0.65 and 0.75 of the height, about rows 166 to 192 of 256.
        // Rows below it are grass, and rows above it are sky that warms downwards.
        const float fy = float(y) / 256.0f;
        if (fy > 0.7f + 0.05f * std::sin(float(x) * 0.08f))
            return eColor4ub{40, colourByte(110.0f - 60.0f * fy), 50, 255};
        return eColor4ub{colourByte(60.0f + 160.0f * fy), colourByte(50.0f + 90.0f * fy), colourByte(120.0f - 40.0f * fy), 255};
    });
    writeGeneratedPicture(d, "ui/startmenu/zemb_logo.tga", 144, 72, logo(144, 72, {30, 60, 120, 230}, {240, 230, 200, 255}, 5));
    writeGeneratedPicture(d, "ui/startmenu/quarvel_logo.tga", 128, 64, logo(128, 64, {120, 40, 30, 230}, {250, 210, 120, 255}, 7));

    // The save slots.
    for (int odd = 0; odd < 2; ++odd)
        writeGeneratedPicture(d, odd ? "ui/loadgame/tlo1_slot.tga" : "ui/loadgame/tlo2_slot.tga", 64, 16, [odd](int x, int y) {
            const bool rim = y == 0 || y == 15 || x == 0 || x == 63;
            // The darker slot goes to tlo1_slot and the lighter to tlo2_slot: v 70 gives the
            // colour (70, 56, 35), and v 90 gives (90, 72, 45).
            const unsigned char v = odd ? 70 : 90;
            return rim ? eColor4ub{160, 140, 100, 200} : eColor4ub{v, colourByte(v * 0.8f), colourByte(v * 0.5f), 170};
        });
    writeGeneratedPicture(d, "ui/loadgame/selekcja.tga", 64, 16, [](int x, int y) {
        // The larger of the two distances sets the alpha, so the glow fades in nested rectangles:
        // about 187 in the middle, 12 at the middle of the top edge and 3 at the left one.
        const float fx = std::fabs(float(x) - 31.5f) / 32.0f, fy = std::fabs(float(y) - 7.5f) / 8.0f;
        return eColor4ub{255, 230, 150, colourByte(200.0f * (1.0f - std::fmax(fx, fy)))};
    });
    writeGeneratedPicture(d, "ui/loadgame/kropka.tga", 24, 24, [](int x, int y) { return disc(x, y, 24, {250, 210, 80, 255}); });
    const struct
    {
        const char* name;
        eColor4ub colour;
    } medals[] = {{"ui/loadgame/medal_gold.tga", {240, 200, 60, 255}},
                  {"ui/loadgame/medal_silver.tga", {200, 205, 215, 255}},
                  {"ui/loadgame/medal_brown.tga", {190, 120, 70, 255}}};
    for (const auto& m : medals)
    {
        const eColor4ub c = m.colour;
        writeGeneratedPicture(d, m.name, 48, 48, [c](int x, int y) { return disc(x, y, 48, c); });
    }
    writeGeneratedPicture(d, "ui/loadgame/white_line.tga", 4, 64, [](int, int) { return eColor4ub{255, 255, 255, 200}; });
    writeGeneratedPicture(d, "ui/loadgame/ok_button.tga", 64, 64, [](int x, int y) {
        const eColor4ub b = disc(x, y, 64, {50, 140, 60, 255});
        if (b.a == 0)
            return b;
        // A tick.
        const float fx = float(x) - 32.0f, fy = float(y) - 32.0f;
        // Rows count downwards, so the short stroke runs down to the right, to about (-2, 8) from
        // the centre, and the long one climbs from (-4, 8) towards (18, -18). Their ranges overlap
        // by two pixels to close the joint.
        const bool shortStroke = fx > -16.0f && fx < -2.0f && std::fabs(fy - (fx + 10.0f)) < 4.0f;
        const bool longStroke = fx >= -4.0f && fx < 18.0f && std::fabs(fy - (8.0f - 1.2f * (fx + 4.0f))) < 4.0f;
        return shortStroke || longStroke ? eColor4ub{255, 255, 255, 255} : b;
    });

    // The options sliders: four knobs and one bar.
    const eColor4ub knobs[4] = {{240, 180, 60, 255}, {90, 170, 240, 255}, {200, 200, 200, 255}, {200, 200, 200, 255}};
    for (int k = 0; k < 4; ++k)
    {
        // The longest name written here has 22 characters, which fits with its terminator. The
        // options layout shows only sliders 0 and 1.
        char name[32];
        std::snprintf(name, sizeof name, "ui/options/slider%d.tga", k);
        const eColor4ub c = knobs[k];
        writeGeneratedPicture(d, name, 24, 24, [c](int x, int y) { return disc(x, y, 24, c); });
    }
    writeGeneratedPicture(d, "ui/options/background.tga", 64, 8, [](int x, int y) {
        const bool rim = y == 0 || y == 7 || x == 0 || x == 63;
        return rim ? eColor4ub{30, 20, 10, 255} : eColor4ub{colourByte(80.0f + 2.0f * float(x)), 150, 90, 255};
    });

    // The band under every hint: dark, see-through, with a light rim.
    writeGeneratedPicture(d, "ui/hints/band.tga", 32, 16, [](int x, int y) {
        const bool rim = y == 0 || y == 15 || x == 0 || x == 31;
        return rim ? eColor4ub{230, 210, 150, 220} : eColor4ub{20, 16, 28, 190};
    });
    // The whole list is built before the first layout is written.
    for (eUIAsset* made :
         {makeOptionsMenuLayout(), makeTitleLogoLayout(),
          makeHintLayout("ui/hints/menu.exui", "hint_menu", ePoint2(304.0f, 366.0f), ePoint2(288.0f, 70.0f)),
          makeHintLayout("ui/hints/load.exui", "hint_load", ePoint2(60.0f, 390.0f), ePoint2(478.0f, 54.0f)),
          makeHintLayout("ui/hints/options.exui", "hint_options", ePoint2(60.0f, 362.0f), ePoint2(478.0f, 54.0f))})
        writeLayout(d, made);
}
