#include "levels/Career.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"

#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

unsigned char clampByte(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

// A filled disc of radius r (pixels) centred in a w x w picture, with a
// darker rim; clear outside.
eColor4ub roundDisc(int x, int y, int w, eColor4ub colour)
{
    const float c = 0.5f * float(w);
    const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c);
    const float r = c - 1.0f;
    if (d > r)
        return eColor4ub{0, 0, 0, 0};
    const float shade = d > r - 3.0f ? 0.6f : 1.0f - 0.3f * d / r;
    return eColor4ub{clampByte(colour.r * shade), clampByte(colour.g * shade), clampByte(colour.b * shade), 255};
}

void writePicture(eDiscWriter& disc, const char* name, int w, int h,
                  const std::function<eColor4ub(int, int)>& fn)
{
    eRef<eBitmap> p = generatedPicture(name, w, h, fn);
    writeLayoutPicture(disc, p.get());
}

void writeHubPictures(eDiscWriter& disc)
{
    writePicture(disc, "ui/hub/maps/black_background.tga", 8, 8,
                 [](int, int) { return eColor4ub{8, 10, 14, 255}; });
    // The event maps: a landscape tinted by the season, the championship's
    // road across it and the event's place marked on it.
    static const eColor4ub kLand[8] = {{90, 150, 70, 255},  {120, 170, 60, 255}, {70, 130, 120, 255},
                                       {50, 110, 60, 255},  {170, 120, 60, 255}, {140, 140, 90, 255},
                                       {70, 120, 150, 255}, {150, 110, 130, 255}};
    for (int m = 0; m < 8; ++m)
    {
        char name[64];
        std::snprintf(name, sizeof name, "ui/hub/maps/map%d.tga", m);
        const eColor4ub land = kLand[m];
        writePicture(disc, name, 128, 64, [land, m](int x, int y) {
            const float fx = float(x) / 128.0f, fy = float(y) / 64.0f;
            // The road: a wave across the map.
            const float road = 0.5f + 0.25f * std::sin(fx * 6.2831853f);
            // The event's place along it.
            const float px = (float(m) + 0.5f) / 8.0f;
            const float py = 0.5f + 0.25f * std::sin(px * 6.2831853f);
            const float dp = std::hypot((fx - px) * 2.0f, fy - py);
            if (dp < 0.07f)
                return eColor4ub{220, 40, 30, 255};
            if (std::fabs(fy - road) < 0.02f)
                return eColor4ub{200, 180, 130, 255};
            const float hills = 0.85f + 0.15f * std::sin(fx * 23.0f + fy * 17.0f);
            return eColor4ub{clampByte(land.r * hills), clampByte(land.g * hills), clampByte(land.b * hills), 255};
        });
    }
    const struct
    {
        const char* name;
        eColor4ub colour;
    } medals[] = {{"ui/hud/medals/gold.tga", {240, 200, 60, 255}},
                  {"ui/hud/medals/silver.tga", {200, 205, 215, 255}},
                  {"ui/hud/medals/bronze.tga", {190, 120, 70, 255}}};
    for (const auto& medal : medals)
    {
        const eColor4ub c = medal.colour;
        writePicture(disc, medal.name, 32, 32, [c](int x, int y) { return roundDisc(x, y, 32, c); });
    }
    // No medal: a faint ring.
    writePicture(disc, "ui/loadgame/no_medal.tga", 32, 32, [](int x, int y) {
        const float d = std::hypot(float(x) + 0.5f - 16.0f, float(y) + 0.5f - 16.0f);
        return d > 12.0f && d < 15.0f ? eColor4ub{255, 255, 255, 90} : eColor4ub{0, 0, 0, 0};
    });
    // The arrows: triangles pointing out of the title frame.
    for (int right = 0; right < 2; ++right)
        writePicture(disc, right ? "ui/startmenu/right.tga" : "ui/startmenu/left.tga", 32, 32,
                     [right](int x, int y) {
                         const float fx = right ? float(x) : float(31 - x);
                         const float half = 0.5f * (31.0f - fx) * 0.9f;
                         const bool in = fx > 4.0f && std::fabs(float(y) - 15.5f) < half;
                         return in ? eColor4ub{250, 220, 120, 255} : eColor4ub{0, 0, 0, 0};
                     });
    // The results table's page arrows: triangles pointing up and down.
    for (int down = 0; down < 2; ++down)
        writePicture(disc, down ? "ui/buttons/down.tga" : "ui/buttons/up.tga", 32, 32, [down](int x, int y) {
            const float fy = down ? float(31 - y) : float(y);
            const float half = 0.5f * fy * 0.9f;
            const bool in = fy < 27.0f && std::fabs(float(x) - 15.5f) < half;
            return in ? eColor4ub{250, 220, 120, 255} : eColor4ub{0, 0, 0, 0};
        });
    // The back button: a round button with an arrow to the left.
    writePicture(disc, "ui/loadgame/back.tga", 64, 64, [](int x, int y) {
        const eColor4ub button = roundDisc(x, y, 64, eColor4ub{60, 90, 160, 255});
        if (button.a == 0)
            return button;
        const float fx = float(x) - 32.0f, fy = float(y) - 32.0f;
        const bool shaft = fx > -8.0f && fx < 16.0f && std::fabs(fy) < 4.0f;
        const bool head = fx <= -8.0f && fx > -20.0f && std::fabs(fy) < (fx + 20.0f);
        return shaft || head ? eColor4ub{255, 255, 255, 255} : button;
    });
}
// The mission board at the bottom right of the hub, beside the contests: a
// notice board that names the key that leads to the missions. It is a
// sign, not a button, so that the hub's own buttons keep the pad's A. Once
// a mission is done, "done" shows a check mark beside the text (which the
// hub then words as done).
eUIAsset* missionBoardLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* board = new eUIArrayArea();
    board->setName("board");
    board->setAlignment(eUINode::LEFT_TOP);
    board->setLocalPosition(ePoint2(410.0f, 270.0f));
    board->setMaxSpace(ePoint2(176.0f, 64.0f));
    // Faded in by "show".
    board->setStartInvisible(true);
    eUIImage* planks = layoutImage("planks", namedPicture("ui/hub/board.tga", 32, 16), eUINode::LEFT_TOP,
                                   ePoint2(0.0f, 0.0f));
    planks->setMaxSpace(ePoint2(176.0f, 64.0f));
    planks->setFitToMaxSpace(true);
    board->addCell(planks);
    eUITextArea* text = new eUITextArea();
    text->setName("text");
    text->_tag = "hub_mission_board";
    text->setAlignment(eUINode::LEFT_TOP);
    text->setLocalPosition(ePoint2(34.0f, 22.0f));
    text->setMaxSpace(ePoint2(112.0f, 24.0f));
    text->setTextAlignment(eUITextArea::CENTER);
    text->setForceFitInOneLine(true);
    text->_fontColor = ePoint4(0.2f, 0.12f, 0.05f, 1.0f);
    text->setFontSize(0.5f);
    board->addCell(text);
    eUIImage* check = layoutImage("check", namedPicture("ui/quests/check.tga", 16, 16), eUINode::LEFT_TOP,
                                  ePoint2(147.0f, 22.0f));
    check->setMaxSpace(ePoint2(20.0f, 20.0f));
    check->setFitToMaxSpace(true);
    check->setStartInvisible(true);
    board->addCell(check);
    a->addNode(board);
    eUIBlendEffect* show = new eUIBlendEffect(nullptr, board, 0.3f, 0.0f, 1.0f);
    show->setName("show");
    a->addEffect(show);
    eUIBlendEffect* done = new eUIBlendEffect(nullptr, check, 0.3f, 0.0f, 1.0f);
    done->setName("done");
    a->addEffect(done);
    a->setFileName("ui/hub/board.exui");
    return a;
}
} // namespace

void buildCareerLevel(eDiscWriter& disc)
{
    copyGalleryScene(disc, "levels\\hub");

    writeHubPictures(disc);
    // A board of planks with a paper pinned in its middle.
    writePicture(disc, "ui/hub/board.tga", 32, 16, [](int x, int y) {
        const bool rim = x < 2 || y < 2 || x > 29 || y > 13;
        const bool paper = x > 5 && x < 26 && y > 3 && y < 12;
        if (paper)
            return eColor4ub{245, 235, 200, 255};
        return rim ? eColor4ub{90, 55, 25, 255} : eColor4ub{150, 100, 50, 255};
    });
    eRef<eUIAsset> board = missionBoardLayout();
    writeLayout(disc, board.get());
    disc.copy("characters/horseriding/careerhub.def");
    disc.copy("levels/hub/misc.ini");
}
