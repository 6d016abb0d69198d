#include "levels/ContestHud.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"

#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <string>

namespace
{
template <class E>
E* named(E* e, const std::string& name)
{
    e->setName(eString(name.c_str()));
    return e;
}

std::string numbered(const char* name, int n)
{
    return name + std::to_string(n);
}

const ePoint4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ePoint4 kInk(0.2f, 0.12f, 0.05f, 1.0f);

eUITextArea* text(const std::string& name, const ePoint2& at, const ePoint2& space, float size,
                  const ePoint4& colour, eUITextArea::Align align = eUITextArea::LEFT)
{
    eUITextArea* t = named(new eUITextArea(), name);
    t->setAlignment(eUINode::LEFT_TOP);
    t->setLocalPosition(at);
    t->setMaxSpace(space);
    t->setTextAlignment(align);
    t->setForceFitInOneLine(true);
    t->_fontColor = colour;
    t->setFontSize(size);
    return t;
}

eUIImage* picture(const std::string& name, const char* file, int w, int h, const ePoint2& at, const ePoint2& space)
{
    eUIImage* i = layoutImage(name.c_str(), namedPicture(file, w, h), eUINode::LEFT_TOP, at);
    i->setMaxSpace(space);
    i->setFitToMaxSpace(true);
    return i;
}

eUIArrayArea* area(const std::string& name, const ePoint2& at, const ePoint2& space)
{
    eUIArrayArea* a = named(new eUIArrayArea(), name);
    a->setAlignment(eUINode::LEFT_TOP);
    a->setLocalPosition(at);
    a->setMaxSpace(space);
    return a;
}

void writePictures(eDiscWriter& disc)
{
    // The HUD's glass behind the stopwatch, the place and the ticker.
    writeGeneratedPicture(disc, "ui/hud/hudglass.tga", 8, 8, [](int, int) { return eColor4ub{15, 20, 35, 170}; });
    // The board: a light card with a golden rim.
    writeGeneratedPicture(disc, "ui/hud/board.tga", 32, 32, [](int x, int y) {
        const bool rim = x < 2 || y < 2 || x > 29 || y > 29;
        return rim ? eColor4ub{200, 160, 60, 255} : eColor4ub{245, 238, 215, 245};
    });
    // The dark veil the board's "show_back" lays over the ride.
    writeGeneratedPicture(disc, "ui/hud/veil.tga", 8, 8, [](int, int) { return eColor4ub{0, 0, 0, 150}; });
    // A skill icon: a white star that the board tints with the skill's
    // colour, on a dark ring.
    writeGeneratedPicture(disc, "ui/hud/skill.tga", 32, 32, [](int x, int y) {
        const float dx = float(x) + 0.5f - 16.0f, dy = float(y) + 0.5f - 16.0f;
        const float r = std::hypot(dx, dy);
        const float a = std::atan2(dy, dx);
        const float star = 9.0f + 5.0f * std::cos(5.0f * a);
        if (r < star)
            return eColor4ub{255, 255, 255, 255};
        return r < 15.0f ? eColor4ub{40, 40, 50, 200} : eColor4ub{0, 0, 0, 0};
    });
    // "Go!": a green light that swells over three frames.
    std::string list = "# The start's light, one picture a frame.\n";
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "go" + std::to_string(i);
        const float radius = 36.0f + 12.0f * float(i);
        eRef<eBitmap> frame = generatedPicture((name + ".tga").c_str(), 128, 128, [radius](int x, int y) {
            const float r = std::hypot(float(x) + 0.5f - 64.0f, float(y) + 0.5f - 64.0f);
            if (r > radius)
                return eColor4ub{0, 0, 0, 0};
            const float shade = 1.0f - 0.5f * r / radius;
            return eColor4ub{colourByte(60.0f * shade), colourByte(255.0f * shade), colourByte(90.0f * shade), 230};
        });
        writePicture(disc, ("ui\\hud\\" + name).c_str(), frame.get());
        list += name + ".tga\n";
    }
    disc.write("ui/hud/go.ifl", list.data(), list.size());
}

// A panel at the right, under the hint panel the tips writer opens at the
// top, with its glass and one text node, faded in by
// "show".
eUIAsset* readoutLayout(const char* file, const char* textName, float y, float size)
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* panel = area("panel", ePoint2(438.0f, y), ePoint2(150.0f, 34.0f));
    panel->setStartInvisible(true);
    panel->addCell(picture("glass", "ui/hud/hudglass.tga", 8, 8, ePoint2(0.0f, 0.0f), ePoint2(150.0f, 34.0f)));
    panel->addCell(text(textName, ePoint2(6.0f, 4.0f), ePoint2(138.0f, 28.0f), size, kWhite, eUITextArea::CENTER));
    a->addNode(panel);
    a->addEffect(named(new eUIBlendEffect(nullptr, panel, 0.3f, 0.0f, 1.0f), "show"));
    a->setFileName(file);
    return a;
}

// The end-of-event board: the title, the event's picture ("img"), three
// right rows of label, value, a spacer and the grade ("scores.content") and
// a bottom pane of three texts and three icons ("bottomPane.content"), the
// icon's fourth cell the picture the board tints. "show" brings the board
// in, "show_back" the veil behind it.
eUIAsset* scoreboardLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* board = area("board", ePoint2(110.0f, 136.0f), ePoint2(420.0f, 290.0f));
    board->setStartInvisible(true);
    board->addCell(picture("card", "ui/hud/board.tga", 32, 32, ePoint2(0.0f, 0.0f), ePoint2(420.0f, 290.0f)));
    board->addCell(text("title", ePoint2(20.0f, 14.0f), ePoint2(380.0f, 34.0f), 0.8f, kInk, eUITextArea::CENTER));
    // The picture the contests' boards show, the first event's map, is the
    // layout's own: it is read with the layout as the level loads, and the
    // board finds it in the cache when the ride ends.
    eUIImage* img = layoutImage("img", namedPicture("ui/hub/maps/map0.tga", 128, 64), eUINode::LEFT_TOP,
                                ePoint2(20.0f, 60.0f));
    img->setMaxSpace(ePoint2(150.0f, 100.0f));
    img->setFitToMaxSpace(true);
    board->addCell(img);
    // The rows' texts are white on the card's dark band.
    board->addCell(picture("band", "ui/hud/hudglass.tga", 8, 8, ePoint2(180.0f, 56.0f), ePoint2(226.0f, 112.0f)));
    eUIArrayArea* rows = area("scores.content", ePoint2(186.0f, 60.0f), ePoint2(216.0f, 108.0f));
    for (int r = 0; r < 3; ++r)
    {
        eUIArrayArea* row = area(numbered("row", r), ePoint2(0.0f, 36.0f * float(r)), ePoint2(216.0f, 34.0f));
        row->addCell(text(numbered("label", r), ePoint2(0.0f, 4.0f), ePoint2(100.0f, 28.0f), 0.6f, kWhite));
        row->addCell(text(numbered("value", r), ePoint2(100.0f, 4.0f), ePoint2(80.0f, 28.0f), 0.6f, kWhite));
        eUIImage* spacer = named(new eUIImage(), numbered("spacer", r));
        spacer->setAlignment(eUINode::LEFT_TOP);
        row->addCell(spacer);
        row->addCell(text(numbered("grade", r), ePoint2(176.0f, 0.0f), ePoint2(40.0f, 34.0f), 0.9f, kWhite,
                          eUITextArea::CENTER));
        rows->addCell(row);
    }
    board->addCell(rows);
    eUIArrayArea* bottom = area("bottomPane.content", ePoint2(24.0f, 186.0f), ePoint2(372.0f, 96.0f));
    for (int n = 0; n < 3; ++n)
        bottom->addCell(text(numbered("line", n), ePoint2(0.0f, 30.0f * float(n)), ePoint2(330.0f, 28.0f), 0.55f,
                             kInk));
    for (int n = 0; n < 3; ++n)
    {
        eUIArrayArea* icon = area(numbered("icon", n), ePoint2(0.0f, 30.0f * float(n) - 2.0f), ePoint2(28.0f, 28.0f));
        for (int k = 0; k < 3; ++k)
        {
            eUIImage* spare = named(new eUIImage(), numbered("spare", k));
            spare->setAlignment(eUINode::LEFT_TOP);
            icon->addCell(spare);
        }
        icon->addCell(picture("star", "ui/hud/skill.tga", 32, 32, ePoint2(0.0f, 0.0f), ePoint2(28.0f, 28.0f)));
        bottom->addCell(icon);
    }
    board->addCell(bottom);
    eUIImage* veil = picture("veil", "ui/hud/veil.tga", 8, 8, ePoint2(0.0f, 0.0f), ePoint2(600.0f, 448.0f));
    veil->setStartInvisible(true);
    // The veil under the board; it comes and goes with the board, so the
    // screen's cursor, which follows the first node's blend, follows both.
    a->addNode(veil);
    a->addNode(board);
    a->addEffect(named(new eUIBlendEffect(nullptr, board, 0.4f, 0.0f, 1.0f), "show"));
    a->addEffect(named(new eUIBlendEffect(nullptr, veil, 0.4f, 0.0f, 1.0f), "show_back"));
    a->setFileName("ui/hud/scoreboard.exui");
    return a;
}

// The ticker along the hub's bottom edge: a band of glass and the two text
// nodes, 50 units above where they drift ("ySetting" puts them down), the
// left one starting off the left edge.
eUIAsset* tickerLayout()
{
    eUIAsset* a = new eUIAsset();
    // The layout is 448 units high.
    eUIArrayArea* strip = area("strip", ePoint2(0.0f, 0.0f), ePoint2(600.0f, 448.0f));
    strip->setStartInvisible(true);
    // The news' glyphs hang well below their line's top: the line starts 30
    // units above the band's foot so that they end above the screen's
    // bottom edge.
    strip->addCell(picture("band", "ui/hud/hudglass.tga", 8, 8, ePoint2(0.0f, 402.0f), ePoint2(600.0f, 42.0f)));
    strip->addCell(text("leftText", ePoint2(-380.0f, 354.0f), ePoint2(600.0f, 26.0f), 0.55f, kWhite));
    strip->addCell(text("rightText", ePoint2(380.0f, 354.0f), ePoint2(600.0f, 26.0f), 0.55f, kWhite));
    a->addNode(strip);
    a->addEffect(named(new eUIBlendEffect(nullptr, strip, 0.3f, 0.0f, 1.0f), "show"));
    a->setFileName("ui/hub/ticker.exui");
    return a;
}

// The hub's signs beside the contests, each naming the key that leads on:
// the breeding stable at the top, the stable door under it, the results
// table above the mission board, the meadow below it; the quizzes under
// the contests, at the left.
eUIAsset* signLayout(const char* file, const char* tag, float y, float x = 410.0f)
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* sign = area("sign", ePoint2(x, y), ePoint2(176.0f, 64.0f));
    sign->setStartInvisible(true);
    sign->addCell(picture("planks", "ui/hub/board.tga", 32, 16, ePoint2(0.0f, 0.0f), ePoint2(176.0f, 64.0f)));
    eUITextArea* t = text("text", ePoint2(34.0f, 22.0f), ePoint2(112.0f, 24.0f), 0.5f, kInk, eUITextArea::CENTER);
    t->_tag = tag;
    sign->addCell(t);
    a->addNode(sign);
    a->addEffect(named(new eUIBlendEffect(nullptr, sign, 0.3f, 0.0f, 1.0f), "show"));
    a->setFileName(file);
    return a;
}
} // namespace

void buildContestHud(eDiscWriter& disc)
{
    writePictures(disc);
    for (eUIAsset* made : {readoutLayout("ui/hud/timer.exui", "time", 160.0f, 0.8f),
                           readoutLayout("ui/hud/position.exui", "position.txt", 198.0f, 0.8f), scoreboardLayout(),
                           tickerLayout(), signLayout("ui/hub/stable.exui", "hub_stable_board", 130.0f),
                           signLayout("ui/hub/results.exui", "hub_results_board", 200.0f),
                           signLayout("ui/hub/meadow.exui", "hub_meadow_board", 336.0f),
                           signLayout("ui/hub/breeding.exui", "hub_breeding_board", 64.0f),
                           signLayout("ui/hub/quizzes.exui", "hub_quiz_board", 336.0f, 40.0f)})
        writeLayout(disc, made);
}
