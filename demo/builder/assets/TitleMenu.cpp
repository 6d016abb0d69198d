/*
 * Builds the layouts of the title screen, the options screen, the pointer and the tooltip, and
 * writes them with their pictures and two menu sounds. Each make function returns a new asset made
 * of nodes, which are seen, and named effects, which change them; nodes and effects are tied to
 * the buttons through names derived from one short word such as "start". The layouts refer to
 * pictures by path and size alone, so these have to match what buildTitleMenu draws.
 */
#include "assets/TitleMenu.h"
#include "shared/DiscWriter.h"

#include "game/sound/gcadpcm.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <vector>

namespace
{
// The three tables below run in parallel: entry i gives one button's name, its label tag and its
// tooltip tag. A new button needs an entry in each.
const int kTitleButtonCount = 4;
// Each name is also the button's pressed action and the stem of "start_glow", "select_start" and
// "deselect_start".
const char* const kButtons[kTitleButtonCount] = {"start", "career", "options", "quit"};
const char* const kButtonTags[kTitleButtonCount] = {"MENU_START", "MENU_CAREER", "MENU_OPTIONS", "MENU_QUIT"};
const char* const kTooltipTags[kTitleButtonCount] = {"TIP_START", "TIP_CAREER", "TIP_OPTIONS", "TIP_QUIT"};
// Size and first top are shared by the title and the options screen; the distance between rows is
// not.
const ePoint2 kButtonSize(200.0f, 40.0f);
const float kFirstButtonTop = 220.0f;
const float kButtonStep = 60.0f;
// The title's four buttons sit closer than the options' rows, so that the
// last one keeps clear of the screen's bottom edge.
const float kTitleButtonStep = 55.0f;
// The options screen's rows: the master effects and music volumes.
const int kOptionRowCount = 2;
// Each name serves as the row button's name and action, and as the stem of its two value texts,
// "sound_on" and "sound_off".
const char* const kOptionRows[kOptionRowCount] = {"sound", "music"};
const char* const kOptionRowTags[kOptionRowCount] = {"sound_volume", "music_volume"};

// Returns the pointer with its own type, so that a node or effect can be created, named and passed
// on in one expression.
template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

unsigned char channel(float v)
{
    // Clamped before the cast, because converting a float outside the range of the type is
    // undefined. Fractions are cut off: 150.7 gives 150.
    return static_cast<unsigned char>(v < 0.0f ? 0 : v > 255.0f ? 255 : v);
}

// An image stretched over its maximum space.
eUIImage* piece(const char* name, eBitmap* bitmap, const ePoint2& leftTop, const ePoint2& space)
{
    eUIImage* i = layoutImage(name, bitmap, eUINode::LEFT_TOP, leftTop);
    i->setMaxSpace(space);
    i->setFitToMaxSpace(true);
    return i;
}

// A sample of the given tones (Hz) one after the other, each decaying over
// its share of the length, as a "dsp" file.
void writeChime(eDiscWriter& disc, const char* path, std::initializer_list<double> tones, double seconds)
{
    // The length is split evenly, so the list must not be empty. For two tones in 0.25 seconds
    // each gets 4000 samples.
    const int perTone = int(seconds * 32000.0 / double(tones.size()));
    std::vector<int16_t> pcm;
    for (double hz : tones)
        for (int i = 0; i < perTone; ++i)
        {
            // Time restarts with each tone, so each begins at zero phase and full level. The decay
            // constant comes from the whole length: 0.075 seconds for a chime of 0.25, which
            // leaves about a fifth of the level when a 0.125 second tone ends.
            const double t = double(i) / 32000.0;
            const double v = std::sin(6.283185307179586 * hz * t) * std::exp(-t / (0.3 * seconds));
            pcm.push_back(int16_t(std::lrint(v * 16000.0)));
        }
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, false);
    disc.write(path, bytes.data(), bytes.size());
}
} // namespace

ePoint2 titleButtonCentre(int i, float orthoW)
{
    // Has to follow the placement in makeTitleLayout, where the buttons are centred horizontally
    // and use the same first top and step. Button 0 has its middle at y = 240, button 3 at 405.
    return ePoint2(0.5f * orthoW, kFirstButtonTop + kTitleButtonStep * float(i) + 0.5f * kButtonSize.y);
}

eUIAsset* makeTitleLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* title = named(new eUIArrayArea(), "title");
    // Faded in by the screen's "show".
    title->setStartInvisible(true);
    eUIImage* picture =
        layoutImage("picture", namedPicture("ui/title/picture.tga", 128, 64), eUINode::TOP, ePoint2(0.0f, 24.0f));
    // The picture is 128 by 64 and is shown at twice that size.
    picture->setScale(ePoint2(2.0f, 2.0f));
    title->addCell(picture);
    eUITextArea* caption = named(new eUITextArea(), "caption");
    caption->_tag = "TITLE_TEXT";
    caption->setAlignment(eUINode::TOP);
    caption->setLocalPosition(ePoint2(0.0f, 160.0f));
    // The node is centred by its alignment; its one line starts at its left.
    caption->setTextAlignment(eUITextArea::LEFT);
    caption->_fontColor = ePoint4(1.0f, 0.95f, 0.7f, 1.0f);
    caption->setFontSize(1.0f);
    title->addCell(caption);

    // One bitmap of each kind serves all four buttons.
    eBitmap* face = namedPicture("ui/title/button.tga", 64, 16);
    eBitmap* pressed = namedPicture("ui/title/button_pressed.tga", 64, 16);
    eBitmap* glowPicture = namedPicture("ui/title/glow.tga", 64, 16);
    eUIParallelEffect* glows[kTitleButtonCount];
    for (int i = 0; i < kTitleButtonCount; ++i)
    {
        // The tops are 220, 275, 330 and 385; titleButtonCentre repeats this sum.
        const float top = kFirstButtonTop + kTitleButtonStep * float(i);
        // The glow behind the button, faded in while it is selected.
        eString glowName;
        glowName.printf("%s_glow", kButtons[i]);
        // Starting 6 units higher and being 24 wider and 12 taller, the glow shows 12 units at
        // either side of the button and 6 above and below. It is added before the button so that
        // it lies behind it.
        eUIImage* glow = layoutImage(glowName.c_str(), glowPicture, eUINode::TOP, ePoint2(0.0f, top - 6.0f));
        glow->setMaxSpace(kButtonSize + ePoint2(24.0f, 12.0f));
        glow->setFitToMaxSpace(true);
        glow->setStartInvisible(true);
        title->addCell(glow);

        eUIButton* b = named(new eUIButton(), kButtons[i]);
        b->setAlignment(eUINode::TOP);
        b->setLocalPosition(ePoint2(0.0f, top));
        b->setMaxSpace(kButtonSize);
        b->_size = kButtonSize;
        b->_normal = face;
        b->_pressed = pressed;
        b->_tag = kButtonTags[i];
        b->_fontSize = 0.7f;
        b->_fontColor = ePoint4(0.15f, 0.1f, 0.05f, 1.0f);
        b->_resizeAmount = 1.1f;
        b->_resizeDuration = 5.0f;
        // Pressing reports the button's own name as the action.
        b->_pressedAction = kButtons[i];
        // Selection actions are what open and withdraw the tooltip.
        eString select, deselect;
        select.printf("select_%s", kButtons[i]);
        deselect.printf("deselect_%s", kButtons[i]);
        b->_selectAction = select;
        b->_deselectAction = deselect;
        b->setTooltip(kTooltipTags[i]);
        title->addCell(b);

        eString effectName;
        // The effect bears the same name as the button's select action.
        effectName.printf("select_%s", kButtons[i]);
        glows[i] = named(new eUIParallelEffect(), effectName.c_str());
        // The blend is given its group as parent, so only the group is added to the asset further
        // down.
        named(new eUIBlendEffect(glows[i], glow, 0.2f, 0.0f, 1.0f), "glow");
        // The button refers to the effect directly, and the asset lists it as well.
        b->_onSelect = glows[i];
    }
    a->addNode(title);

    // Both parts take half a second and run together: the whole title fades in while the picture
    // moves down into place.
    eUIParallelEffect* show = named(new eUIParallelEffect(), "show");
    named(new eUIBlendEffect(show, title, 0.5f, 0.0f, 1.0f), "fade");
    eUIMoveEffect* rise = named(new eUIMoveEffect(show, picture, 0.5f, ePoint2(0.0f, -40.0f), ePoint2(0.0f, 0.0f)),
                                "drop");
    rise->setInterpolationType(eUISimpleEffect::EASE);
    a->addEffect(show);
    // One glow effect for each button, in the order of the buttons.
    for (eUIParallelEffect* g : glows)
        a->addEffect(g);
    a->setFileName("ui/title.exui");
    return a;
}

eUIAsset* makeOptionsLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* options = named(new eUIArrayArea(), "options");
    // Faded in by the screen's "show".
    options->setStartInvisible(true);
    // A dark board under the rows, so that the texts read over any level.
    eUIImage* board = layoutImage("board", namedPicture("ui/options/board.tga", 64, 64), eUINode::TOP,
                                  ePoint2(0.0f, 100.0f));
    board->setMaxSpace(ePoint2(380.0f, 340.0f));
    board->setFitToMaxSpace(true);
    options->addCell(board);
    eUITextArea* caption = named(new eUITextArea(), "caption");
    caption->_tag = "options";
    caption->setAlignment(eUINode::TOP);
    caption->setLocalPosition(ePoint2(0.0f, 120.0f));
    caption->setTextAlignment(eUITextArea::LEFT);
    caption->_fontColor = ePoint4(1.0f, 0.95f, 0.7f, 1.0f);
    caption->setFontSize(1.0f);
    options->addCell(caption);

    eBitmap* face = namedPicture("ui/title/button.tga", 64, 16);
    eBitmap* pressed = namedPicture("ui/title/button_pressed.tga", 64, 16);
    // Both lambdas add what they make to `options` at once, so the order of the calls is the order
    // of the cells. The board was added first and lies beneath them.
    auto button = [&](const char* name, const char* tag, const ePoint2& at) {
        eUIButton* b = named(new eUIButton(), name);
        b->setAlignment(eUINode::TOP);
        b->setLocalPosition(at);
        b->setMaxSpace(kButtonSize);
        b->_size = kButtonSize;
        b->_normal = face;
        b->_pressed = pressed;
        b->_tag = tag;
        b->_fontSize = 0.7f;
        b->_fontColor = ePoint4(0.15f, 0.1f, 0.05f, 1.0f);
        b->_resizeAmount = 1.1f;
        b->_resizeDuration = 5.0f;
        // As on the title, name and action are the same word; here that holds for "back" too.
        b->_pressedAction = name;
        options->addCell(b);
    };
    // `shown` decides which of two texts at the same place is visible at the start.
    auto value = [&](const char* name, const char* tag, const ePoint2& at, bool shown) {
        eUITextArea* t = named(new eUITextArea(), name);
        t->_tag = tag;
        t->setAlignment(eUINode::TOP);
        t->setLocalPosition(at);
        t->setTextAlignment(eUITextArea::LEFT);
        t->_fontColor = ePoint4(1.0f, 0.95f, 0.7f, 1.0f);
        t->setFontSize(0.7f);
        t->setStartInvisible(!shown);
        options->addCell(t);
        return t;
    };
    eUIParallelEffect* offs[kOptionRowCount];
    for (int i = 0; i < kOptionRowCount; ++i)
    {
        // The rows' tops are 220 and 280. The values sit 10 units lower, beside a button moved 60
        // units left of the centre.
        const float top = kFirstButtonTop + kButtonStep * float(i);
        // The setting's button on the left, its value on the right: "on"
        // shows until the row's "off" effect swaps the two texts.
        button(kOptionRows[i], kOptionRowTags[i], ePoint2(-60.0f, top));
        eString on, off;
        on.printf("%s_on", kOptionRows[i]);
        off.printf("%s_off", kOptionRows[i]);
        // Both rows use the same pair of tags for their values, so the node names alone tell the
        // rows apart.
        eUITextArea* onText = value(on.c_str(), "vibrations_on", ePoint2(110.0f, top + 10.0f), true);
        eUITextArea* offText = value(off.c_str(), "vibrations_off", ePoint2(110.0f, top + 10.0f), false);
        // This effect has the same name as the "off" text it shows, for example "sound_off"; one
        // is an effect, the other a node.
        offs[i] = named(new eUIParallelEffect(), off.c_str());
        // The two blends run together over 0.1 seconds, one text going from 1 to 0 as the other
        // goes from 0 to 1.
        named(new eUIBlendEffect(offs[i], onText, 0.1f, 1.0f, 0.0f), "hide_on");
        named(new eUIBlendEffect(offs[i], offText, 0.1f, 0.0f, 1.0f), "show_off");
    }
    // Placed after the last row with 20 units to spare: 220 + 2 * 60 + 20 = 360. It ends at 400,
    // within the board, which reaches from 100 to 440.
    button("back", "MENU_BACK", ePoint2(0.0f, kFirstButtonTop + kButtonStep * float(kOptionRowCount) + 20.0f));
    a->addNode(options);

    eUIParallelEffect* show = named(new eUIParallelEffect(), "show");
    named(new eUIBlendEffect(show, options, 0.3f, 0.0f, 1.0f), "fade");
    a->addEffect(show);
    for (eUIParallelEffect* off : offs)
        a->addEffect(off);
    a->setFileName("ui/options.exui");
    return a;
}

eUIAsset* makeCursorLayout()
{
    eUIAsset* a = new eUIAsset();
    // The drawer places the first node on the pointer: the arrow's tip.
    eUIImage* arrow =
        layoutImage("arrow", namedPicture("ui/cursor/arrow.tga", 24, 24), eUINode::LEFT_TOP, ePoint2(0.0f, 0.0f));
    // The same as the picture's size, so the arrow is shown unscaled and its tip stays at the
    // node's origin.
    arrow->setMaxSpace(ePoint2(24.0f, 24.0f));
    a->addNode(arrow);
    // These four effects have no parent group and are added one by one. All act on the arrow:
    // three resize it, one fades it to 0.6.
    a->addEffect(named(new eUIResizeEffect(nullptr, arrow, 0.1f, ePoint2(1.0f, 1.0f), ePoint2(0.8f, 0.8f)),
                       "pressed"));
    a->addEffect(named(new eUIBlendEffect(nullptr, arrow, 0.3f, 1.0f, 0.6f), "got_wand_stars"));
    a->addEffect(named(new eUIResizeEffect(nullptr, arrow, 0.3f, ePoint2(1.0f, 1.0f), ePoint2(1.5f, 1.5f)),
                       "resize_wand"));
    a->addEffect(named(new eUIResizeEffect(nullptr, arrow, 0.2f, ePoint2(1.0f, 1.0f), ePoint2(1.25f, 1.25f)),
                       "show_big"));
    a->setFileName("ui/cursor.exui");
    return a;
}

eUIAsset* makeTooltipLayout()
{
    // The drawer sizes and places the pieces: F's cell 0 holds the fill
    // layer (a nine-slice: corners 0 to 3, edges 4 and 5, middle column 6)
    // and the rim layer (corners 0 to 3, edges 4 to 7) around a spacer; F's
    // cell 1 is the text.
    eUIAsset* a = new eUIAsset();
    // The numbers below follow from this frame of 250 by 75 and corners of 16: 234 = 250 - 16, 59
    // = 75 - 16, 218 = 250 - 32 and 43 = 75 - 32. A change of either size means working out the
    // tables again.
    eUIArrayArea* frame = named(new eUIArrayArea(), "frame");
    frame->setStartInvisible(true);
    frame->setMaxSpace(ePoint2(250.0f, 75.0f));
    eUIArrayArea* decoration = named(new eUIArrayArea(), "decoration");
    const ePoint2 c(16.0f, 16.0f);
    eBitmap* fill = namedPicture("ui/tooltip/fill.tga", 16, 16);
    eBitmap* rim = namedPicture("ui/tooltip/rim.tga", 16, 16);
    eUIArrayArea* fillLayer = named(new eUIArrayArea(), "fill");
    // The corners run left top, left bottom, right bottom, right top, which is not the order of
    // the rim's. The middle column takes the full height, so the seven pieces cover the frame
    // without overlapping; the fill is slightly transparent, and an overlap would show as a darker
    // patch.
    const ePoint2 fillAt[7] = {{0, 0}, {0, 59}, {234, 59}, {234, 0}, {234, 16}, {0, 16}, {16, 0}};
    const ePoint2 fillSpace[7] = {c, c, c, c, {16, 43}, {16, 43}, {218, 75}};
    for (int i = 0; i < 7; ++i)
        fillLayer->addCell(piece("fill_piece", fill, fillAt[i], fillSpace[i]));
    eUIArrayArea* rimLayer = named(new eUIArrayArea(), "rim");
    // Corners run left top, left bottom, right top, right bottom, then the left, right, top and
    // bottom edges. The middle stays open.
    const ePoint2 rimAt[8] = {{0, 0}, {0, 59}, {234, 0}, {234, 59}, {0, 16}, {234, 16}, {16, 0}, {16, 59}};
    const ePoint2 rimSpace[8] = {c, c, c, c, {16, 43}, {16, 43}, {218, 16}, {218, 16}};
    for (int i = 0; i < 8; ++i)
        rimLayer->addCell(piece("rim_piece", rim, rimAt[i], rimSpace[i]));
    decoration->addCell(fillLayer);
    // An empty area that takes up cell 1, which puts the rim layer at cell 2.
    decoration->addCell(named(new eUIArrayArea(), "spacer"));
    decoration->addCell(rimLayer);
    frame->addCell(decoration);
    eUITextArea* text = named(new eUITextArea(), "text");
    text->setAlignment(eUINode::CENTER);
    text->setTextAlignment(eUITextArea::CENTER);
    text->_fontColor = ePoint4(0.1f, 0.1f, 0.2f, 1.0f);
    text->setFontSize(0.5f);
    // Added after the decoration, which makes the text cell 1 of the frame.
    frame->addCell(text);
    a->addNode(frame);
    a->addEffect(named(new eUIBlendEffect(nullptr, frame, 0.2f, 0.0f, 1.0f), "show"));
    a->setFileName("ui/tooltip.exui");
    return a;
}

void buildTitleMenu(eDiscWriter& disc)
{
    writeLayoutPicture(disc, generatedPicture("ui/title/picture.tga", 128, 64, [](int x, int y) {
                           // A low sun over a meadow and a fence.
                           const float dx = float(x) - 92.0f, dy = float(y) - 22.0f;
                           // The sun is a disc of radius 10 round (92, 22), tested first so that
                           // it covers the sky.
                           if (dx * dx + dy * dy < 100.0f)
                               return eColor4ub{255, 220, 120, 255};
                           // Below row 44 lies the meadow. Fence posts are two pixels wide every
                           // 16 and end at row 55; row 48 is the rail across the whole width. The
                           // remaining green darkens from 105 to 87 towards the bottom.
                           if (y > 44)
                               return (x % 16 < 2 && y < 56) || y == 48 ? eColor4ub{120, 80, 40, 255}
                                                                        : eColor4ub{70, channel(150.0f - float(y)), 60, 255};
                           return eColor4ub{channel(200.0f + float(y)), channel(120.0f + 2.0f * float(y)), 160, 255};
                       }));
    auto button = [](eColor4ub inner) {
        // The inner colour is captured by value, since the parameter is gone by the time the
        // returned painter runs.
        return [inner](int x, int y) {
            const bool edge = y < 2 || y > 13 || x < 2 || x > 61;
            return edge ? eColor4ub{90, 60, 30, 255} : inner;
        };
    };
    writeLayoutPicture(disc, generatedPicture("ui/title/button.tga", 64, 16, button({240, 215, 160, 255})));
    writeLayoutPicture(disc,
                       generatedPicture("ui/title/button_pressed.tga", 64, 16, button({255, 190, 90, 255})));
    writeLayoutPicture(disc, generatedPicture("ui/title/glow.tga", 64, 16, [](int x, int y) {
                           // Both distances are scaled to stay below 1, and the larger one sets
                           // the alpha. It is 239 at the middle and 3 at the border, so the glow
                           // fades out in nested rectangles.
                           const float fx = std::fabs(float(x) - 31.5f) / 32.0f, fy = std::fabs(float(y) - 7.5f) / 8.0f;
                           const float a = 1.0f - std::fmax(fx, fy);
                           return eColor4ub{255, 240, 150, channel(255.0f * a)};
                       }));
    writeLayoutPicture(disc, generatedPicture("ui/options/board.tga", 64, 64, [](int x, int y) {
                           const bool rim = x < 1 || y < 1 || x > 62 || y > 62;
                           return rim ? eColor4ub{150, 110, 60, 230} : eColor4ub{50, 35, 20, 200};
                       }));
    writeLayoutPicture(disc, generatedPicture("ui/cursor/arrow.tga", 24, 24, [](int x, int y) {
                           // An arrow pointing up and to the left, tip at (0, 0).
                           const bool inside = x <= y && x + y / 2 < 18 && y < 22;
                           // The left side, the diagonal, the lower right slope and the last two
                           // rows form the dark outline. With y / 2 as a whole number the slope
                           // moves in by one pixel every two rows: the arrow is 12 pixels wide at
                           // row 12 and 8 at row 21.
                           const bool rim = inside && (x == 0 || x == y || x + y / 2 >= 16 || y >= 20);
                           return inside ? (rim ? eColor4ub{20, 20, 20, 255} : eColor4ub{255, 255, 255, 255})
                                         : eColor4ub{0, 0, 0, 0};
                       }));
    writeLayoutPicture(disc, generatedPicture("ui/tooltip/fill.tga", 16, 16, [](int, int) {
                           return eColor4ub{250, 245, 220, 235};
                       }));
    writeLayoutPicture(disc, generatedPicture("ui/tooltip/rim.tga", 16, 16, [](int x, int y) {
                           // The inside is fully transparent, so the fill layer beneath shows
                           // through.
                           const bool line = x < 2 || y < 2 || x > 13 || y > 13;
                           return line ? eColor4ub{110, 80, 40, 255} : eColor4ub{0, 0, 0, 0};
                       }));
    // All four layouts are built, in this order, before the first one is written.
    for (eUIAsset* made : {makeTitleLayout(), makeOptionsLayout(), makeCursorLayout(), makeTooltipLayout()})
        writeLayout(disc, made);
    // The screens' menu sounds: a short high blip when a button is selected,
    // a rising two-note chime when one is pressed.
    writeChime(disc, "ui/_sound/menu/select2.dsp", {1320.0}, 0.08);
    writeChime(disc, "ui/_sound/menu/accept2.dsp", {660.0, 990.0}, 0.25);
}
