#include "levels/MeadowHud.h"
#include "shared/DiscWriter.h"
#include "shared/XmlLayout.h"

#include "assets/FrontEnd.h"
#include "assets/Layouts.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>

namespace
{
using namespace xmlLayout;

// The meadow's patch the camera sees, and the map of it the quest page
// shows (world corners in the level's settings).
constexpr float kMapMin = -1200.0f, kMapMax = 1200.0f;
constexpr int kMapPixels = 128;

// The album's cell k: a white frame with the photo on it, tilted in the
// grid; the frame turns upright as the photo comes to the centre.
std::string cellLayout(int k)
{
    const std::string frame = "frame" + std::to_string(k);
    return doc(area(frame, ePoint2(0.0f, 0.0f),
                    image("back", "ui/meadowhud/photo_frame.tga", ePoint2(0.0f, 0.0f), ePoint2(140.0f, 96.0f), "",
                          true) +
                        node("eUIImage", "photo", ePoint2(0.0f, 0.0f), prop("_size", "float2", "128,84"), true),
                    prop("_maxSpace", "float2", "140,96"), true),
               "<item value=\"eUIRotateEffect\">" + prop("_name", "string", "turn") +
                   prop("_node", "weakPtr", "$._nodes[0]") + prop("_duration", "float", "8") +
                   prop("_startDegrees", "float", "0") + prop("_endDegrees", "float", "5") + "</item>");
}

// The album: a dark backdrop ("images", shrunk in camera mode), the OK
// button, the grid of nine cells about the screen's middle and the holder a
// centred photo moves into. Cells live in their own files (`cells`k.exui).
std::string albumLayout(const std::string& cells, const ePoint2& gridAt)
{
    std::string grid;
    for (int k = 0; k < 9; ++k)
        grid += xref("cell" + std::to_string(k), ePoint2(float(k % 3 - 1) * 170.0f, float(k / 3 - 1) * 125.0f),
                     cells + std::to_string(k) + ".exui",
                     prop("_rotationDegrees", "float", k % 2 ? "-4" : "4"), true);
    // The viewer finds the grid and the holder as the root's second and
    // third children; the first, drawn under them, holds the backdrop (shown
    // in camera mode) and the OK button.
    std::string effects = blend("show_all", "$._nodes[0]") + blend("show_photos", "$._nodes[0]._nodes[1]") +
                          blend("show_ok", "$._nodes[0]._nodes[0]._nodes[1]") +
                          blend("show_bg", "$._nodes[0]._nodes[0]._nodes[0]") +
                          blend("prep_cam", "$._nodes[0]._nodes[3]");
    for (int k = 0; k < 9; ++k)
        effects += "<item value=\"eUIParallelEffect\">" + prop("_name", "string", "center" + std::to_string(k)) +
                   "<property name=\"_effects\" type=\"objectRef[]\"><item value=\"eUIMoveEffect\">" +
                   prop("_node", "weakPtr", "$._nodes[0]._nodes[1]._nodes[" + std::to_string(k) + "]") +
                   prop("_duration", "float", "10") + prop("_start", "float2", "0,0") +
                   prop("_end", "float2", pair(-float(k % 3 - 1) * 170.0f, -float(k / 3 - 1) * 125.0f)) +
                   "</item></property></item>";
    const std::string nodes =
        area("images", ePoint2(0.0f, 0.0f),
             image("backdrop", "ui/meadowhud/album_bg.tga", ePoint2(0.0f, 0.0f), ePoint2(600.0f, 440.0f), kHidden,
                   true) +
                 image("ok", "ui/meadowhud/ok.tga", ePoint2(0.0f, 200.0f), ePoint2(64.0f, 32.0f),
                       kHidden + pressed("okPressed"), true),
             "", true) +
        area("grid", gridAt, grid, "", true) + area("holder", gridAt, "", "", true) +
        area("camera", ePoint2(0.0f, 0.0f), "", kHidden);
    return doc(area("album", ePoint2(0.0f, 0.0f), nodes, kHidden), effects);
}

// The cross menu: the action button in the lower right with its label,
// and the four direction icons round it.
std::string crossLayout()
{
    // The area clips what lies outside its space: the label goes inside it,
    // left of the button.
    std::string nodes = area("actionButton", ePoint2(370.0f, 360.0f),
                             image("button", "ui/crossmenu/actionbutton.tga", ePoint2(130.0f, 0.0f), ePoint2(56.0f, 56.0f)) +
                                 image("disabled", "ui/crossmenu/actionbutton_disabled.tga", ePoint2(130.0f, 0.0f),
                                       ePoint2(56.0f, 56.0f), kHidden) +
                                 text("label", ePoint2(0.0f, 16.0f), 0.6f, prop("_fontColor", "color3f", "1,1,0.85"),
                                      ePoint2(124.0f, 30.0f), "CENTER"),
                             kHidden + prop("_maxSpace", "float2", "186,60"));
    std::string effects = blend("activate_A", "$._nodes[0]");
    const struct
    {
        const char* word;
        ePoint2 at;
    } icons[] = {{"up", ePoint2(514.0f, 322.0f)},
                 {"right", ePoint2(562.0f, 374.0f)},
                 {"down", ePoint2(514.0f, 418.0f)},
                 {"left", ePoint2(466.0f, 374.0f)}};
    int i = 1;
    for (const auto& c : icons)
    {
        const std::string word = c.word;
        nodes += image(word, ("ui/meadowhud/cross_" + word + ".tga").c_str(), c.at, ePoint2(28.0f, 28.0f),
                       kHidden + button(word));
        const std::string at = "$._nodes[" + std::to_string(i++) + "]";
        effects += blend("activate_" + word, at);
        // The icons keep their places: the display slots only change
        // which icon the menu counts as first.
        effects += blend("move_" + word + "_to_1", "$._nodes[5]", 1);
        effects += blend("move_" + word + "_to_2", "$._nodes[5]", 1);
    }
    nodes += area("slots", ePoint2(0.0f, 0.0f), "", kHidden);
    return doc(nodes, effects);
}

// An action icon: a round badge over its object.
std::string iconLayout()
{
    return doc(area("icon", ePoint2(0.0f, 0.0f),
                    image("picture", "ui/meadowhud/icon.tga", ePoint2(0.0f, 0.0f), ePoint2(64.0f, 64.0f), "", true),
                    // Actions of its own, so that the screen observes the
                    // node; "setParameters" renames them after the target.
                    prop("_maxSpace", "float2", "64,64") + button("icon")),
               blend("show", "$._nodes[0]", 6));
}

// The tutorial panel: its background sized by the page through the three
// editable points, the page's text over it.
std::string tutorialLayout()
{
    const std::string head = "<editable name=\"maxSpaceBg\" type=\"float2\" value=\"500,350\"/>"
                             "<editable name=\"maxSpaceSideFrames\" type=\"float2\" value=\"16,318\"/>"
                             "<editable name=\"maxSpaceCenterBg\" type=\"float2\" value=\"468,350\"/>";
    const std::string panel =
        area("panel", ePoint2(0.0f, 0.0f),
             image("bg", "ui/meadowhud/tutorial_bg.tga", ePoint2(0.0f, 0.0f), ePoint2(500.0f, 350.0f),
                   prop("_maxSpace", "float2", "$(maxSpaceBg)") + prop("_fitToMaxSpace", "bool", "1"), true) +
                 image("side", "ui/meadowhud/tutorial_side.tga", ePoint2(-242.0f, 0.0f), ePoint2(16.0f, 318.0f),
                       prop("_maxSpace", "float2", "$(maxSpaceSideFrames)") + prop("_fitToMaxSpace", "bool", "1"),
                       true) +
                 image("centre", "ui/meadowhud/tutorial_centre.tga", ePoint2(0.0f, 0.0f), ePoint2(468.0f, 350.0f),
                       prop("_maxSpace", "float2", "$(maxSpaceCenterBg)") + prop("_fitToMaxSpace", "bool", "1"),
                       true) +
                 text("text", ePoint2(90.0f, 150.0f), 0.7f, prop("_fontColor", "color3f", "0.15,0.1,0.05"),
                      ePoint2(420.0f, 150.0f)),
             kHidden);
    return doc(panel, blend("show", "$._nodes[0]"), head);
}

// A statistics row: its name, a frame and five stars.
std::string starsRow(int r, const char* name)
{
    std::string stars;
    for (int k = 0; k < 5; ++k)
        stars += area("star" + std::to_string(k), ePoint2(150.0f + 36.0f * float(k), 0.0f),
                      image("off", "ui/meadowhud/star_off.tga", ePoint2(0.0f, 0.0f), ePoint2(32.0f, 32.0f)) +
                          image("on", "ui/meadowhud/star_on.tga", ePoint2(0.0f, 0.0f), ePoint2(32.0f, 32.0f)));
    return doc(area("row" + std::to_string(r), ePoint2(0.0f, 0.0f),
                    text("label", ePoint2(0.0f, 6.0f), 0.6f, prop("_tag", "string", name) +
                                                                prop("_fontColor", "color3f", "1,0.95,0.8")) +
                        image("frame", "ui/meadowhud/row_frame.tga", ePoint2(140.0f, -4.0f), ePoint2(196.0f, 40.0f)) +
                        stars));
}

// A skill row: its icon and name, a picture, and five segments of four
// images (the second and fourth take the skill's colour); "activate_s"
// lights segment s.
std::string skillRow()
{
    std::string segments, effects;
    for (int s = 0; s < 5; ++s)
    {
        const ePoint2 at(40.0f * float(s), 0.0f);
        segments +=
            area("seg" + std::to_string(s), at,
                 image("a", "ui/meadowhud/segment_lit.tga", ePoint2(0.0f, 0.0f), ePoint2(36.0f, 20.0f), kHidden) +
                     image("b", "ui/meadowhud/segment_fill.tga", ePoint2(0.0f, 0.0f), ePoint2(36.0f, 20.0f)) +
                     image("c", "ui/meadowhud/segment_edge.tga", ePoint2(0.0f, 0.0f), ePoint2(36.0f, 20.0f)) +
                     image("d", "ui/meadowhud/segment_fill.tga", ePoint2(4.0f, 4.0f), ePoint2(28.0f, 12.0f),
                           kHidden));
        effects += blend("activate_" + std::to_string(s),
                         "$._nodes[0]._nodes[2]._nodes[0]._nodes[" + std::to_string(s) + "]._nodes[3]", 4);
    }
    return doc(area("skill", ePoint2(0.0f, 0.0f),
                    area("head", ePoint2(0.0f, 0.0f),
                         image("icon", "ui/meadowhud/skill_icon.tga", ePoint2(0.0f, 0.0f), ePoint2(24.0f, 24.0f)) +
                             text("name", ePoint2(30.0f, 2.0f), 0.55f, prop("_fontColor", "color3f", "1,0.95,0.8"))) +
                        image("pic", "ui/meadowhud/skill_pic.tga", ePoint2(160.0f, -2.0f), ePoint2(28.0f, 28.0f)) +
                        area("bar", ePoint2(200.0f, 2.0f), area("segments", ePoint2(0.0f, 0.0f), segments))),
               effects);
}

// An inventory cell: its background (red when owned) and the item's picture.
std::string itemLayout(int i)
{
    return doc(area("item" + std::to_string(i), ePoint2(0.0f, 0.0f),
                    image("bg", "ui/meadowhud/item_bg.tga", ePoint2(0.0f, 0.0f), ePoint2(96.0f, 96.0f)) +
                        image("pic", "ui/meadowhud/item_bg.tga", ePoint2(16.0f, 16.0f), ePoint2(64.0f, 64.0f))));
}

// The quest page's map: the meadow's map, its frame, the hero's marker and
// the dots.
std::string mapLayout()
{
    const ePoint2 c(-120.0f, 50.0f);
    return doc(image("map", "levels/meadowhud/map.tga", c, ePoint2(200.0f, 200.0f),
                     prop("_maxSpace", "float2", "200,200") + prop("_fitToMaxSpace", "bool", "1") +
                         prop("_uvCrop", "bool", "1"),
                     true) +
                   image("background", "ui/hud/radar_frame.tga", c, ePoint2(210.0f, 210.0f),
                         prop("_maxSpace", "float2", "210,210") + prop("_fitToMaxSpace", "bool", "1"), true) +
                   image("point", "ui/hud/radar_point.tga", c, ePoint2(12.0f, 12.0f), "", true) +
                   area("dots", c, xref("foal", ePoint2(0.0f, 0.0f), "ui/hud/dot.exui", "", true), "", true),
               blend("justMap", "$._nodes[0]") + blend("show", "$._nodes[1]"));
}

// The backpack: a leather panel, five tabs and the exit button along its
// top, and one area per page, each shown by its page's effect.
std::string backpackLayout()
{
    const char* const tabs[5] = {"photos", "inventory", "quest", "stats", "skills"};
    std::string tabNodes;
    for (int i = 0; i < 5; ++i)
        tabNodes += image(std::string("tab_") + tabs[i], (std::string("ui/meadowhud/tab_") + tabs[i] + ".tga").c_str(),
                          ePoint2(40.0f + 92.0f * float(i), 30.0f), ePoint2(88.0f, 28.0f),
                          pressed(tabs[i]));
    tabNodes += image("exit", "ui/meadowhud/exit.tga", ePoint2(540.0f, 30.0f), ePoint2(28.0f, 28.0f),
                      pressed("exit"));
    std::string items;
    for (int i = 0; i < 3; ++i)
        items += xref("inventoryItem" + std::to_string(i), ePoint2(90.0f + 150.0f * float(i), 170.0f),
                      "ui/meadowhud/item" + std::to_string(i) + ".exui");
    std::string rows;
    const char* const names[4] = {"hud_stat_riding", "hud_stat_care", "hud_stat_jumping", "hud_stat_fame"};
    for (int r = 0; r < 4; ++r)
        rows += xref("statsItem" + std::to_string(r), ePoint2(110.0f, 110.0f + 64.0f * float(r)),
                     "ui/meadowhud/stars" + std::to_string(r) + ".exui");
    (void)names;
    const std::string pages =
        area("photosPage", ePoint2(0.0f, 0.0f), xref("photoViewer", ePoint2(0.0f, 0.0f), "ui/meadowhud/packalbum.exui"),
             kHidden) +
        area("inventoryPage", ePoint2(0.0f, 0.0f), area("inventory", ePoint2(0.0f, 0.0f), items), kHidden) +
        area("questPage", ePoint2(0.0f, 0.0f),
             xref("radar", ePoint2(0.0f, 0.0f), "ui/meadowhud/map.exui") +
                 text("q.title", ePoint2(320.0f, 130.0f), 0.7f, prop("_fontColor", "color3f", "1,0.9,0.5")) +
                 text("q.desc", ePoint2(320.0f, 170.0f), 0.5f, prop("_fontColor", "color3f", "1,0.95,0.85"),
                      ePoint2(230.0f, 120.0f)),
             kHidden) +
        area("statsPage", ePoint2(0.0f, 0.0f), area("statsArr", ePoint2(0.0f, 0.0f), rows), kHidden) +
        area("skillsPage", ePoint2(0.0f, 0.0f),
             // The rows are copies of the template, which itself stays out
             // of sight (a copy starts as the template is, so it is not
             // hidden).
             area("skillsArr", ePoint2(90.0f, 120.0f), "", prop("_maxSpace", "float2", "460,200")) +
                 xref("skillsItem", ePoint2(-2000.0f, 0.0f), "ui/meadowhud/skill.exui"),
             kHidden);
    // The tabs' names over them and the keys along the bottom, after the
    // pages (the effects find the pages by their places).
    std::string labels;
    for (int i = 0; i < 5; ++i)
        labels += text(std::string("label_") + tabs[i], ePoint2(40.0f + 92.0f * float(i), 33.0f), 0.45f,
                       prop("_tag", "string", std::string("bp_tab_") + tabs[i]) +
                           prop("_fontColor", "color3f", "1,0.97,0.88"),
                       ePoint2(88.0f, 24.0f), "CENTER");
    // Under the panel, clear of the pages.
    labels += text("keys", ePoint2(40.0f, 430.0f), 0.42f,
                   prop("_tag", "string", "bp_hint") + prop("_fontColor", "color3f", "1,0.95,0.8"),
                   ePoint2(517.0f, 18.0f), "CENTER");
    const std::string root =
        area("backpack", ePoint2(0.0f, 0.0f),
             image("panel", "ui/meadowhud/backpack_bg.tga", ePoint2(20.0f, 18.0f), ePoint2(557.0f, 412.0f)) + tabNodes +
                 pages + labels,
             kHidden);
    std::string effects = blend("show", "$._nodes[0]");
    const char* const shows[5] = {"show_photos", "show_inventory", "show_quest", "show_stats", "show_skills"};
    for (int i = 0; i < 5; ++i)
        effects += blend(shows[i], "$._nodes[0]._nodes[" + std::to_string(7 + i) + "]", 6);
    effects += blend("move_skill_down", "$._nodes[0]._nodes[11]._nodes[1]", 1);
    return doc(root, effects);
}

// --- Pictures ----------------------------------------------------------------

eColor4ub mix(eColor4ub a, eColor4ub b, float t)
{
    auto m = [t](unsigned char x, unsigned char y) { return colourByte(float(x) + (float(y) - float(x)) * t); };
    return eColor4ub{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A rounded box of `fill` with a `rim` two pixels wide.
void roundedBox(eDiscWriter& disc, const char* name, int w, int h, eColor4ub fill, eColor4ub rim, float radius)
{
    writeGeneratedPicture(disc, name, w, h, [=](int x, int y) {
        const float cx = std::fmax(std::fmax(radius - float(x), float(x) - float(w - 1) + radius), 0.0f);
        const float cy = std::fmax(std::fmax(radius - float(y), float(y) - float(h - 1) + radius), 0.0f);
        const float d = std::hypot(cx, cy);
        if (d > radius)
            return eColor4ub{0, 0, 0, 0};
        const bool edge = d > radius - 2.0f || x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
        return edge ? rim : fill;
    });
}

// A star of five points.
bool inStar(float u, float v)
{
    const float a = std::atan2(v, u), r = std::hypot(u, v);
    const float k = std::fmod(a + 10.0f * 3.14159265f + 3.14159265f / 2.0f, 2.0f * 3.14159265f / 5.0f) /
                        (2.0f * 3.14159265f / 5.0f) -
                    0.5f;
    const float edge = 0.45f + 0.5f * (1.0f - 2.0f * std::fabs(k)) * (1.0f - 2.0f * std::fabs(k));
    return r < edge;
}

void writePictures(eDiscWriter& disc)
{
    const eColor4ub clear{0, 0, 0, 0}, dark{30, 30, 36, 255}, white{245, 245, 240, 255};
    // The action button: a blue disc with a white "A"; greyed when disabled.
    auto buttonPicture = [&](const char* name, eColor4ub disc_, eColor4ub letter) {
        writeGeneratedPicture(disc, name, 64, 64, [=](int x, int y) {
            const float dx = float(x) - 31.5f, dy = float(y) - 31.5f, d = std::hypot(dx, dy);
            if (d > 30.0f)
                return clear;
            if (d > 27.0f)
                return dark;
            // The letter A: two slanted strokes and a bar.
            const float t = (float(y) - 14.0f) / 34.0f;
            const float half = 4.0f + 13.0f * t;
            const bool strokes = t >= 0.0f && t <= 1.0f && std::fabs(std::fabs(dx) - half) < 3.5f;
            const bool bar = std::fabs(float(y) - 36.0f) < 2.5f && std::fabs(dx) < half;
            return strokes || bar ? letter : disc_;
        });
    };
    buttonPicture("ui/crossmenu/actionbutton.tga", eColor4ub{40, 110, 200, 255}, white);
    buttonPicture("ui/crossmenu/actionbutton_disabled.tga", eColor4ub{110, 110, 115, 255}, eColor4ub{180, 180, 180, 255});
    buttonPicture("ui/crossmenu/lmb.tga", eColor4ub{40, 110, 200, 255}, white);
    buttonPicture("ui/crossmenu/lmb_disabled.tga", eColor4ub{110, 110, 115, 255}, eColor4ub{180, 180, 180, 255});
    // The direction icons: a triangle pointing their way on a green disc.
    const struct
    {
        const char* name;
        float ux, uy;
    } arrows[] = {{"ui/meadowhud/cross_up.tga", 0.0f, -1.0f},
                  {"ui/meadowhud/cross_right.tga", 1.0f, 0.0f},
                  {"ui/meadowhud/cross_down.tga", 0.0f, 1.0f},
                  {"ui/meadowhud/cross_left.tga", -1.0f, 0.0f}};
    for (const auto& a : arrows)
        writeGeneratedPicture(disc, a.name, 32, 32, [=](int x, int y) {
            const float dx = float(x) - 15.5f, dy = float(y) - 15.5f, d = std::hypot(dx, dy);
            if (d > 15.0f)
                return clear;
            // Along the arrow (a) and across it (b).
            const float along = dx * a.ux + dy * a.uy, across = std::fabs(-dx * a.uy + dy * a.ux);
            const bool arrow = along < 8.0f && along > -6.0f && across < (8.0f - along) * 0.6f;
            return arrow ? white : (d > 13.0f ? dark : eColor4ub{60, 150, 70, 255});
        });
    // The action icon: an orange badge with a white ring and a dot.
    writeGeneratedPicture(disc, "ui/meadowhud/icon.tga", 32, 32, [=](int x, int y) {
        const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f);
        if (d > 15.0f)
            return clear;
        if (d > 12.5f || d < 4.0f)
            return white;
        return eColor4ub{235, 130, 30, 255};
    });
    // The album: a photo's white frame with a shadow line, the backdrop and
    // the OK button.
    writeGeneratedPicture(disc, "ui/meadowhud/photo_frame.tga", 70, 48, [=](int x, int y) {
        return x == 69 || y == 47 ? eColor4ub{90, 90, 90, 255} : eColor4ub{250, 248, 240, 255};
    });
    writeGeneratedPicture(disc, "ui/meadowhud/album_bg.tga", 64, 64, [=](int x, int y) {
        const bool edge = x < 2 || y < 2 || x > 61 || y > 61;
        return edge ? eColor4ub{180, 150, 90, 255} : eColor4ub{40, 34, 30, 220};
    });
    roundedBox(disc, "ui/meadowhud/ok.tga", 64, 32, eColor4ub{60, 150, 70, 255}, white, 8.0f);
    // The backpack: a leather panel with stitches, its tabs, the exit.
    writeGeneratedPicture(disc, "ui/meadowhud/backpack_bg.tga", 128, 96, [=](int x, int y) {
        const bool stitch = (x == 5 || x == 122 || y == 5 || y == 90) && ((x + y) / 3) % 2 == 0;
        const bool rim = x < 2 || y < 2 || x > 125 || y > 93;
        const float grain = 0.5f + 0.5f * std::sin(float(x) * 0.7f + float(y) * 0.3f) * std::cos(float(y) * 0.9f);
        if (rim)
            return eColor4ub{50, 30, 15, 255};
        if (stitch)
            return eColor4ub{230, 200, 140, 255};
        return mix(eColor4ub{120, 72, 38, 245}, eColor4ub{135, 85, 45, 245}, grain);
    });
    const struct
    {
        const char* name;
        eColor4ub colour;
    } tabs[] = {{"ui/meadowhud/tab_photos.tga", {70, 120, 200, 255}},
                {"ui/meadowhud/tab_inventory.tga", {200, 150, 60, 255}},
                {"ui/meadowhud/tab_quest.tga", {80, 160, 90, 255}},
                {"ui/meadowhud/tab_stats.tga", {200, 190, 60, 255}},
                {"ui/meadowhud/tab_skills.tga", {170, 80, 160, 255}}};
    for (const auto& t : tabs)
        roundedBox(disc, t.name, 88, 28, t.colour, eColor4ub{240, 225, 190, 255}, 6.0f);
    writeGeneratedPicture(disc, "ui/meadowhud/exit.tga", 28, 28, [=](int x, int y) {
        const float dx = float(x) - 13.5f, dy = float(y) - 13.5f;
        if (std::hypot(dx, dy) > 13.5f)
            return clear;
        const bool cross = std::fabs(std::fabs(dx) - std::fabs(dy)) < 2.0f && std::fabs(dx) < 8.0f;
        return cross ? white : eColor4ub{190, 50, 40, 255};
    });
    // Statistics: stars unlit and lit, and the row's frame.
    writeGeneratedPicture(disc, "ui/meadowhud/star_off.tga", 32, 32, [=](int x, int y) {
        return inStar((float(x) - 15.5f) / 16.0f, (float(y) - 15.5f) / 16.0f) ? eColor4ub{90, 70, 50, 255} : clear;
    });
    writeGeneratedPicture(disc, "ui/meadowhud/star_on.tga", 32, 32, [=](int x, int y) {
        return inStar((float(x) - 15.5f) / 16.0f, (float(y) - 15.5f) / 16.0f) ? eColor4ub{250, 210, 50, 255} : clear;
    });
    roundedBox(disc, "ui/meadowhud/row_frame.tga", 98, 20, eColor4ub{60, 36, 20, 200}, eColor4ub{200, 170, 120, 255},
               6.0f);
    // Skills: a segment's fill (white, tinted by the skill's colour), its
    // edge and the lit mark; the skill's icon and picture.
    writeGeneratedPicture(disc, "ui/meadowhud/segment_fill.tga", 8, 8,
                          [=](int, int) { return eColor4ub{255, 255, 255, 255}; });
    writeGeneratedPicture(disc, "ui/meadowhud/segment_edge.tga", 36, 20, [=](int x, int y) {
        const bool edge = x < 2 || y < 2 || x > 33 || y > 17;
        return edge ? eColor4ub{40, 25, 15, 255} : eColor4ub{60, 40, 25, 140};
    });
    writeGeneratedPicture(disc, "ui/meadowhud/segment_lit.tga", 8, 8,
                          [=](int, int) { return eColor4ub{255, 255, 210, 255}; });
    writeGeneratedPicture(disc, "ui/meadowhud/skill_icon.tga", 24, 24, [=](int x, int y) {
        return std::hypot(float(x) - 11.5f, float(y) - 11.5f) < 10.0f ? eColor4ub{230, 220, 200, 255} : clear;
    });
    writeGeneratedPicture(disc, "ui/meadowhud/skill_pic.tga", 28, 28, [=](int x, int y) {
        return inStar((float(x) - 13.5f) / 14.0f, (float(y) - 13.5f) / 14.0f) ? eColor4ub{200, 200, 220, 255} : clear;
    });
    // Inventory: a cell's background (tinted red when owned).
    roundedBox(disc, "ui/meadowhud/item_bg.tga", 48, 48, eColor4ub{235, 230, 220, 255}, eColor4ub{60, 40, 25, 255},
               8.0f);
    // The tutorial panel: parchment, its side frames and the centre.
    writeGeneratedPicture(disc, "ui/meadowhud/tutorial_bg.tga", 64, 64, [=](int x, int y) {
        const bool edge = x < 3 || y < 3 || x > 60 || y > 60;
        return edge ? eColor4ub{110, 70, 30, 255} : eColor4ub{235, 220, 180, 250};
    });
    writeGeneratedPicture(disc, "ui/meadowhud/tutorial_side.tga", 8, 64,
                          [=](int, int) { return eColor4ub{150, 100, 45, 255}; });
    writeGeneratedPicture(disc, "ui/meadowhud/tutorial_centre.tga", 64, 64, [=](int x, int y) {
        const float v = 0.5f + 0.5f * std::sin(float(x) * 0.2f + float(y) * 0.05f);
        return mix(eColor4ub{240, 228, 190, 0}, eColor4ub{225, 205, 160, 90}, v);
    });
    // The quest page's map: the meadow's grass, the foal and the stable as
    // marks, world +y up the picture.
    writeGeneratedPicture(disc, "levels/meadowhud/map.tga", kMapPixels, kMapPixels, [=](int x, int y) {
        const float wx = kMapMin + (float(x) + 0.5f) / float(kMapPixels) * (kMapMax - kMapMin);
        const float wy = kMapMax - (float(y) + 0.5f) / float(kMapPixels) * (kMapMax - kMapMin);
        if (wx > 160.0f && wx < 500.0f && wy > 250.0f && wy < 310.0f)
            return eColor4ub{150, 60, 40, 255}; // the stable
        const int check = ((x / 16) + (y / 16)) & 1;
        return eColor4ub{60, colourByte(120.0f + 14.0f * float(check)), 48, 255};
    });
}

// --- The level ---------------------------------------------------------------

eRef<eScene> makeLevel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/meadowhud.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.72f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.4f, -0.5f, 0.75f).normalize(), ePoint4(0.65f, 0.62f, 0.55f, 1.0f));
    const float cell = 200.0f;
    eGeoSet* g = checkerGround(kMapMin, kMapMin, 12, 12, cell, [](int i, int j, float, float) {
        return (i + j) & 1 ? eRGBAColor{66, 118, 48, 255} : eRGBAColor{56, 104, 42, 255};
    });
    eRecordedMesh* ground = new eRecordedMesh("meadowGround", lit, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(g);
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);
    ground->getALBox()->set(eBox3(ePoint3(kMapMin, kMapMin, -1.0f), ePoint3(kMapMax, kMapMax, 1.0f)));
    // The stable: a red wall with a dark door, and the door's place for its
    // icon.
    addColourBox(lit, "stableWall", ePoint3(330.0f, 280.0f, 0.0f), 170.0f, 30.0f, 0.0f, 220.0f,
                 eRGBAColor{150, 60, 40, 255});
    addColourBox(lit, "stableRoof", ePoint3(330.0f, 280.0f, 0.0f), 185.0f, 45.0f, 220.0f, 24.0f,
                 eRGBAColor{90, 80, 80, 255});
    addColourBox(lit, "stableDoorLeaf", ePoint3(330.0f, 248.0f, 0.0f), 50.0f, 3.0f, 0.0f, 160.0f,
                 eRGBAColor{80, 50, 30, 255});
    addBone(world, "stableDoor", ePoint3(330.0f, 245.0f, 0.0f));
    addObjectProxy(world, "foal", "scripts/demo/hudfoal.def", ePoint3(-170.0f, 40.0f, 0.0f), eWorldPlace::FromLocal);
    addHeroStart(world, ePoint3(4000.0f, 4000.0f, 0.0f)); // out of sight: the HUD is the hero's
    addDefaultCamera(world, 0.9599311f /* 55 degrees */, ePoint3(0.0f, -560.0f, 300.0f), ePoint3(40.0f, 120.0f, 90.0f));
    return scene;
}

} // namespace

void buildMeadowHudLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeLevel, "levels\\meadowhud");
    writePictures(disc);
    writeText(disc, "ui/meadowhud/cross.exui", crossLayout());
    writeText(disc, "ui/meadowhud/icon.exui", iconLayout());
    writeText(disc, "ui/meadowhud/tutorial.exui", tutorialLayout());
    // The hero's album and the backpack's each have cells of their own, as
    // a document is one object wherever it is referred to.
    writeText(disc, "ui/meadowhud/album.exui", albumLayout("ui/meadowhud/cell", ePoint2(0.0f, 0.0f)));
    writeText(disc, "ui/meadowhud/packalbum.exui", albumLayout("ui/meadowhud/packcell", ePoint2(0.0f, 22.0f)));
    for (int k = 0; k < 9; ++k)
    {
        writeText(disc, "ui/meadowhud/cell" + std::to_string(k) + ".exui", cellLayout(k));
        writeText(disc, "ui/meadowhud/packcell" + std::to_string(k) + ".exui", cellLayout(k));
    }
    const char* const stats[4] = {"hud_stat_riding", "hud_stat_care", "hud_stat_jumping", "hud_stat_fame"};
    for (int r = 0; r < 4; ++r)
        writeText(disc, "ui/meadowhud/stars" + std::to_string(r) + ".exui", starsRow(r, stats[r]));
    for (int i = 0; i < 3; ++i)
        writeText(disc, "ui/meadowhud/item" + std::to_string(i) + ".exui", itemLayout(i));
    writeText(disc, "ui/meadowhud/skill.exui", skillRow());
    writeText(disc, "ui/meadowhud/map.exui", mapLayout());
    writeText(disc, "ui/meadowhud/backpack.exui", backpackLayout());
    // The HUD's keys, at the top while the meadow is shown.
    writeLayout(disc, makeHintLayout("ui/meadowhud/keys.exui", "meadow_hint", ePoint2(40.0f, 8.0f),
                                     ePoint2(518.0f, 68.0f)));

    disc.copy("characters/horseriding/meadowhudhero.def");
    disc.copy("scripts/demo/hudfoal.def");
    char min[32], max[32];
    std::snprintf(min, sizeof min, "%g", double(kMapMin));
    std::snprintf(max, sizeof max, "%g", double(kMapMax));
    disc.text("levels/meadowhud/misc.ini", {{"min", min}, {"max", max}});
}
