#include "levels/Hud.h"
#include "shared/DiscWriter.h"

#include "assets/Layouts.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Log.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cctype>
#include <cstring>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The map covers the square [-6, 6]² of the world round the walker and the bell.
const float kMapHalf = 6.0f;
const int kMapPixels = 128;

template <class E>
E* named(E* e, const char* name)
{
    e->setName(name);
    return e;
}

unsigned char clampByte(float v)
{
    return (unsigned char)(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
}

// The gallery's front seen from above: grass, with the spinner and the
// walker's loop drawn in, world +y up the picture.
eRef<eBitmap> mapPicture()
{
    return generatedPicture("levels/hud/map.tga", kMapPixels, kMapPixels, [](int x, int y) {
        const float wx = (float(x) + 0.5f) / float(kMapPixels) * 2.0f * kMapHalf - kMapHalf;
        const float wy = kMapHalf - (float(y) + 0.5f) / float(kMapPixels) * 2.0f * kMapHalf;
        auto near = [wx, wy](float cx, float cy, float r) { return std::fabs(wx - cx) < r && std::fabs(wy - cy) < r; };
        const float ring = std::hypot((wx - 1.0f) / 4.5f, (wy + 4.0f) / 1.8f);
        if (near(-4.5f, -6.0f, 0.5f))
            return eColor4ub{40, 200, 230, 255}; // the spinner
        if (std::fabs(ring - 1.0f) < 0.06f)
            return eColor4ub{150, 120, 80, 255}; // the walker's path
        const int check = ((x / 16) + (y / 16)) & 1;
        return eColor4ub{40, clampByte(110.0f + 15.0f * float(check)), 50, 255};
    });
}

eUIImage* image(const char* name, eBitmap* b, int alignment, const ePoint2& at)
{
    return layoutImage(name, b, alignment, at);
}

// The counter: the bell icon with the number beside it, in the top left.
eUIAsset* counterLayout()
{
    eUIAsset* a = new eUIAsset();
    eUITextArea* text = named(new eUITextArea(), "text");
    text->setAlignment(eUINode::LEFT_TOP);
    text->setLocalPosition(ePoint2(60.0f, 28.0f));
    text->_fontColor = ePoint4(1.0f, 0.95f, 0.6f, 1.0f);
    text->setFontSize(0.8f);
    a->addNode(text);
    eUIImage* expert = image("expert", namedPicture("ui/hud/bell_icon.tga", 24, 24), eUINode::LEFT_TOP,
                             ePoint2(24.0f, 24.0f));
    expert->setStartInvisible(true);
    a->addNode(expert);
    a->addNode(image("ico", namedPicture("ui/hud/bell_icon.tga", 24, 24), eUINode::LEFT_TOP, ePoint2(24.0f, 24.0f)));
    a->addEffect(named(new eUIBlendEffect(nullptr, text, 0.3f, 0.0f, 1.0f), "show"));
    a->addEffect(named(new eUIBlendEffect(nullptr, a->getNode(2), 0.3f, 0.3f, 1.0f), "plus"));
    a->addEffect(named(new eUIBlendEffect(nullptr, a->getNode(2), 0.3f, 1.0f, 0.3f), "minus"));
    a->setFileName("ui/hud/counter.exui");
    return a;
}

// A dot: its picture, faded in and out by "appear".
eUIAsset* dotLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIImage* d = image("d", namedPicture("ui/hud/radar_dot.tga", 10, 10), eUINode::CENTER, ePoint2(0.0f, 0.0f));
    a->addNode(d);
    a->addEffect(named(new eUIBlendEffect(nullptr, d, 0.2f, 0.0f, 1.0f), "appear"));
    a->setFileName("ui/hud/dot.exui");
    return a;
}

// The radar: the map, its frame and the hero's marker in the top right
// corner, and the area of the base dots (the walker's), all about one centre
// so that they turn together.
eUIAsset* radarLayout(eUIAsset* dot)
{
    const ePoint2 centre(230.0f, -140.0f); // from the screen's middle
    eUIAsset* a = new eUIAsset();
    eUIImage* map = image("map", namedPicture("levels/hud/map.tga", kMapPixels, kMapPixels), eUINode::CENTER,
                          centre);
    map->setMaxSpace(ePoint2(120.0f, 120.0f));
    map->setFitToMaxSpace(true);
    // The window the radar crops is stretched over the whole map box.
    map->setUvCrop(true);
    a->addNode(map);
    // Nodes turn about the middle of their maximum space: the frame's own,
    // not the screen's, so that it turns in place round the map.
    eUIImage* ring = image("background", namedPicture("ui/hud/radar_frame.tga", 128, 128), eUINode::CENTER, centre);
    ring->setMaxSpace(ePoint2(128.0f, 128.0f));
    a->addNode(ring);
    a->addNode(image("point", namedPicture("ui/hud/radar_point.tga", 12, 12), eUINode::CENTER, centre));
    eUIArrayArea* dots = named(new eUIArrayArea(), "dots");
    dots->setAlignment(eUINode::CENTER);
    dots->setLocalPosition(centre);
    eUIXrefNode* walker = named(new eUIXrefNode(), "walker");
    walker->setAsset(dot);
    dots->addCell(walker);
    a->addNode(dots);
    a->setFileName("ui/hud/radar.exui");
    return a;
}

// The script `text` with its class head `head` renamed to `renamed` and
// `added` put at the top of the class.
std::string extendedScript(std::string text, const std::string& head, const std::string& renamed, const char* added)
{
    const size_t at = text.find(head);
    if (at == std::string::npos)
        errorf("demo_builder: no '%s' in a gallery script.", head.c_str());
    text.replace(at, head.size(), renamed + added);
    return text;
}

// Points the proxy loading `from` at `to` in a scene archive as written. The
// names have the same length, so nothing else of the archive moves.
void retarget(std::string& scene, const std::string& from, const std::string& to)
{
    if (from.size() != to.size())
        errorf("demo_builder: '%s' and '%s' differ in length.", from.c_str(), to.c_str());
    const size_t at = scene.find(from);
    if (at == std::string::npos || scene.find(from, at + 1) != std::string::npos)
        errorf("demo_builder: the gallery's scene does not name '%s' once.", from.c_str());
    scene.replace(at, from.size(), to);
}
} // namespace

void buildHudLevel(eDiscWriter& disc)
{
    // The gallery's scene as written.
    const std::string gallery = onDisc(theGlobalSettings.getOutputARName(eString("levels\\gallery")));
    std::string scene = disc.onDiscAlready(gallery);
    // The looker and the spinner load the HUD level's scripts.
    retarget(scene, "scripts/demo/looker.def", "scripts/demo/tagged.def");
    // The HUD level's spinner: the gallery's, with a bar above it that shows its
    // speed (6, its fastest, fills the bar), to the left of the puppet behind
    // it, which the transparent pass draws later. Its own root update stands in
    // for the turning base's, so it turns as that one does.
    retarget(scene, "scripts/demo/spinner.def", "scripts/demo/spinbar.def");
    // The HUD level's looker: the gallery's script (as written on the disc)
    // under a name of its own, with the label added to its class.
    const std::string looker = extendedScript(disc.onDiscAlready("scripts/demo/looker.def"), "actor Looker {",
                                              "actor TaggedLooker {", disc.part("parts/hud/lookerlabel.def").c_str());
    disc.write("scripts/demo/tagged.def", looker.data(), looker.size());
    disc.write(onDisc(theGlobalSettings.getOutputARName(eString("levels\\hud"))), scene.data(), scene.size());

    writeLayoutPicture(disc, mapPicture().get());
    eRef<eBitmap> icon = generatedPicture("ui/hud/bell_icon.tga", 24, 24, [](int x, int y) {
        // A bell: a dome over a rim, with a clapper below.
        const float dx = float(x) - 11.5f;
        const bool dome = y >= 3 && y <= 16 && std::fabs(dx) <= 3.0f + float(y - 3) * 0.45f;
        const bool rim = y >= 16 && y <= 18 && std::fabs(dx) <= 10.0f;
        const bool clapper = y >= 19 && y <= 21 && std::fabs(dx) <= 1.5f;
        return dome || rim || clapper ? eColor4ub{240, 190, 30, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, icon.get());
    eRef<eBitmap> frame = generatedPicture("ui/hud/radar_frame.tga", 128, 128, [](int x, int y) {
        const float d = std::hypot(float(x) - 63.5f, float(y) - 63.5f);
        return std::fabs(d - 61.0f) < 2.5f ? eColor4ub{230, 230, 240, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, frame.get());
    eRef<eBitmap> point = generatedPicture("ui/hud/radar_point.tga", 12, 12, [](int x, int y) {
        // An arrow pointing up the picture.
        const bool in = y >= 1 && y <= 10 && std::fabs(float(x) - 5.5f) <= float(y) * 0.5f;
        return in ? eColor4ub{255, 255, 255, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, point.get());
    eRef<eBitmap> dot = generatedPicture("ui/hud/radar_dot.tga", 10, 10, [](int x, int y) {
        const float d = std::hypot(float(x) - 4.5f, float(y) - 4.5f);
        return d < 4.5f ? eColor4ub{200, 40, 160, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeLayoutPicture(disc, dot.get());
    // The radar's own pictures: the placeholder without a map and the mask.
    eRef<eBitmap> placeholder = generatedPicture("ui/radar/placeholder.tga", 16, 16, [](int x, int y) {
        return ((x / 4) + (y / 4)) & 1 ? eColor4ub{90, 90, 90, 255} : eColor4ub{60, 60, 60, 255};
    });
    writeLayoutPicture(disc, placeholder.get());
    // The mask's opacity is its grey (the shader reads it from the red
    // channel): white in the round window, black outside.
    eRef<eBitmap> mask = generatedPicture("ui/radar/radar_alpha.tga", 64, 64, [](int x, int y) {
        const float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
        const unsigned char v = d < 31.0f ? 255 : 0;
        return eColor4ub{v, v, v, 255};
    });
    writeLayoutPicture(disc, mask.get());
    // The actor bar's pictures, where the bar gadget looks for them: the bar,
    // green to yellow along its length, and its frame, a dark box with a
    // light border.
    eRef<eBitmap> bar = generatedPicture("menu/UserInterface/AuraEnergy/pasek-aura.tga", 64, 8, [](int x, int) {
        const float t = float(x) / 63.0f;
        return eColor4ub{clampByte(60.0f + 190.0f * t), clampByte(220.0f - 20.0f * t), 40, 255};
    });
    writeLayoutPicture(disc, bar.get());
    eRef<eBitmap> barFrame =
        generatedPicture("menu/UserInterface/AuraEnergy/powerbarramka.tga", 64, 8, [](int x, int y) {
            const bool border = x == 0 || x == 63 || y == 0 || y == 7;
            return border ? eColor4ub{240, 240, 250, 255} : eColor4ub{20, 20, 30, 160};
        });
    writeLayoutPicture(disc, barFrame.get());

    eRef<eUIAsset> counter = counterLayout();
    writeLayout(disc, counter.get());
    eRef<eUIAsset> dotAsset = dotLayout();
    writeLayout(disc, dotAsset.get());
    eRef<eUIAsset> radar = radarLayout(dotAsset.get());
    writeLayout(disc, radar.get());

    disc.copy("characters/horseriding/hudhero.def");
    char min[32], max[32];
    std::snprintf(min, sizeof min, "%g", -kMapHalf);
    std::snprintf(max, sizeof max, "%g", kMapHalf);
    disc.text("levels/hud/misc.ini", {{"min", min}, {"max", max}});
}
