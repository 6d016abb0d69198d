#include "levels/Dressage.h"
#include "shared/DiscWriter.h"

#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/render/Bitmap.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/sound/gcadpcm.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
typedef std::function<eColor4ub(float x, float y)> Painter;

// A 64 x 64 picture painted from each texel's offset from the middle, in
// units of the half width (-1 to 1, y down).
eBitmap* picture(const Painter& paint)
{
    eBitmap* b = new eBitmap(64, 64, eBitmap::RGBA8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b->setPixel(x, y, paint((float(x) - 31.5f) / 32.0f, (float(y) - 31.5f) / 32.0f));
    return b;
}

// A symbol: a round plate with a white arrow whose tip points along
// (dx, dy); pulse grows the arrow a little for the second frame.
eBitmap* symbol(float dx, float dy, eColor4ub plate, float pulse)
{
    return picture([=](float x, float y) {
        const float d = std::sqrt(x * x + y * y);
        if (d > 0.95f)
            return eColor4ub{0, 0, 0, 0};
        // Along the arrow and across it.
        const float a = x * dx + y * dy, c = -x * dy + y * dx;
        const float head = 0.65f * (1.0f + pulse);
        const bool inHead = a > 0.0f && a < head && std::fabs(c) < 0.9f * (head - a);
        const bool inShaft = a > -head && a <= 0.0f && std::fabs(c) < 0.15f;
        if (inHead || inShaft)
            return eColor4ub{255, 255, 255, 255};
        return d > 0.85f ? eColor4ub{40, 40, 40, 255} : plate;
    });
}

// The failure overlay: a red cross growing over its frames.
eBitmap* cross(float grow)
{
    return picture([=](float x, float y) {
        const float w = 0.12f + 0.06f * grow;
        const bool on = (std::fabs(x - y) < w || std::fabs(x + y) < w) && std::fabs(x) < 0.8f && std::fabs(y) < 0.8f;
        return on ? eColor4ub{230, 30, 30, 230} : eColor4ub{0, 0, 0, 0};
    });
}

// The success overlay: a green ring widening over its frames.
eBitmap* ring(float grow)
{
    return picture([=](float x, float y) {
        const float d = std::sqrt(x * x + y * y);
        const float r = 0.6f + 0.3f * grow;
        return std::fabs(d - r) < 0.08f ? eColor4ub{40, 220, 60, 230} : eColor4ub{0, 0, 0, 0};
    });
}

// Writes the frames of one image list and the list beside them.
void writeList(eDiscWriter& disc, const std::string& folder, const std::string& base,
               const std::vector<eBitmap*>& frames)
{
    std::string list = "# " + base + ": one picture a frame.\n";
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const std::string name = base + char('0' + int(i));
        writePicture(disc, (folder + "\\" + name).c_str(), frames[i]);
        list += name + ".tga\n";
    }
    std::string path = folder + "\\" + base + ".ifl";
    for (char& ch : path)
        ch = ch == '\\' ? '/' : ch;
    disc.write(onDisc(eString(path.c_str())), list.data(), list.size());
}

// A short sample of tones one after the other, each decaying, as "dsp".
void writeTones(eDiscWriter& disc, const char* path, std::initializer_list<double> tones, double seconds)
{
    const int perTone = int(seconds * 32000.0 / double(tones.size()));
    std::vector<int16_t> pcm;
    for (double hz : tones)
        for (int i = 0; i < perTone; ++i)
        {
            const double t = double(i) / 32000.0;
            const double v = std::sin(6.283185307179586 * hz * t) * std::exp(-t / (0.4 * seconds));
            pcm.push_back(int16_t(std::lrint(v * 14000.0)));
        }
    const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), int(pcm.size()), 32000, false);
    disc.write(path, bytes.data(), bytes.size());
}

eRef<eScene> makeDressage()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/dressage.scene";
    scene->backgroundColor[0] = 0.45f;
    scene->backgroundColor[1] = 0.6f;
    scene->backgroundColor[2] = 0.8f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("arena"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(-0.3f, -0.5f, 0.81f), ePoint4(0.7f, 0.68f, 0.6f, 1.0f));
    eRecordedMesh* sand = new eRecordedMesh("arena", lit, plain(0.45f, 0.38f, 0.28f));
    sand->setGeoSet(colourBox(2000.0f, 2000.0f, -20.0f, 20.0f, eRGBAColor{120, 100, 70, 255}));
    // The letters' posts round the arena.
    for (int i = 0; i < 6; ++i)
    {
        eRecordedMesh* post =
            new eRecordedMesh(("marker" + std::to_string(i)).c_str(), lit, plain(0.9f, 0.9f, 0.85f));
        const ePoint3 at(-500.0f + 200.0f * float(i), 600.0f, 0.0f);
        eGeoSet* g = colourBoxAt(at, 12.0f, 12.0f, 0.0f, 90.0f, eRGBAColor{230, 230, 220, 255});
        post->setGeoSet(g);
    }

    addHeroStart(world, ePoint3(0.0f, -200.0f, 0.0f));

    // The judge runs one combination and reports every change of the score. The
    // fourth letter is not a figure: its symbol is blank and can only fail.
    eProxy* judge = addObjectProxy(world, "judge", "scripts/demo/dressagejudge.def", ePoint3(0.0f, 400.0f, 0.0f));
    eRecordedMesh* box = new eRecordedMesh("judgesBox", judge, plain(0.5f, 0.35f, 0.25f));
    box->setGeoSet(colourBox(60.0f, 30.0f, 0.0f, 80.0f, eRGBAColor{130, 90, 60, 255}));

    const ePoint3 target(0.0f, 400.0f, 60.0f);
    addDefaultCamera(world, 1.0471976f /* 60 degrees */, ePoint3(0.0f, -500.0f, 200.0f), target);
    return scene;
}

} // namespace

void buildDressageLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeDressage, "levels\\dressage");

    // The remote's symbols: roll one way, roll the other, swing right,
    // swing left; two frames each.
    const std::string events = "ui\\hud\\dressage\\Events";
    struct Kind
    {
        const char* name;
        float dx, dy;
        eColor4ub plate;
    } kinds[4] = {{"gora", 0.0f, -1.0f, {60, 110, 200, 255}},
                  {"dol", 0.0f, 1.0f, {200, 120, 40, 255}},
                  {"lewo", -1.0f, 0.0f, {150, 60, 170, 255}},
                  {"prawo", 1.0f, 0.0f, {40, 150, 140, 255}}};
    for (const Kind& k : kinds)
        writeList(disc, events + "\\wii", k.name,
                  {symbol(k.dx, k.dy, k.plate, 0.0f), symbol(k.dx, k.dy, k.plate, 0.15f)});
    writeList(disc, events + "\\fail", "fail", {cross(0.0f), cross(0.5f), cross(1.0f)});
    writeList(disc, events + "\\success", "success", {ring(0.0f), ring(0.5f), ring(1.0f)});

    // The verdicts: a rising pair for a figure performed, a low falling
    // pair for one failed.
    writeTones(disc, "ui/_sound/figures/ok.dsp", {880.0, 1320.0}, 0.2);
    writeTones(disc, "ui/_sound/figures/wrong.dsp", {220.0, 165.0}, 0.3);

    disc.copy("levels/dressage/misc.ini");
}
