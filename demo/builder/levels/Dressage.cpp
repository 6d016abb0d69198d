#include "levels/Dressage.h"
#include "shared/DiscWriter.h"

#include "assets/Boot.h"
#include "shared/Shapes.h"
#include "shared/SceneParts.h"

#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "game/camera/Camera.h"
#include "game/sound/gcadpcm.h"

#include <algorithm>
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

// The arena's size: the sand inside the boards.
constexpr float kHalfWidth = 600.0f, kHalfLength = 1200.0f;
// The figure and the stars lie this high over the sand, where the horse
// rides through them.
constexpr float kFigureZ = 60.0f;

eRGBAColor sandColour(int i, int j, float, float)
{
    // Raked sand: faint stripes across the arena.
    const int n = (i * 7 + j * 3) % 5;
    return (j & 1) ? eRGBAColor{(unsigned char)(128 + n), (unsigned char)(98 + n), 58, 255}
                   : eRGBAColor{(unsigned char)(120 + n), (unsigned char)(92 + n), 54, 255};
}

eRGBAColor grassColour(int i, int j, float, float)
{
    return (i + j) & 1 ? eRGBAColor{46, 100, 36, 255} : eRGBAColor{52, 108, 40, 255};
}

// The test's figure, as the rider meets it: in at A down the centre line,
// a circle of 5 m to the left at X, on to C, the turn to the right at C
// and up the long side past M and B to F, where the horse halts.
std::vector<ePoint3> figurePoints()
{
    std::vector<ePoint3> p;
    auto at = [&p](float x, float y) { p.push_back(ePoint3(x, y, kFigureZ)); };
    at(0.0f, 1100.0f);
    at(0.0f, 550.0f);
    at(0.0f, 0.0f);
    // The circle to the left (the horse's left is +x), round to X again.
    const float r = 250.0f;
    for (int k = 1; k < 8; ++k)
    {
        const float a = 3.14159265f * 0.25f * float(k);
        at(r - r * std::cos(a), -r * std::sin(a));
    }
    at(0.0f, 0.0f);
    at(0.0f, -400.0f);
    at(0.0f, -750.0f);
    // The turn to the right at C (towards -x), onto the long side.
    const float t = 250.0f;
    for (int k = 1; k < 4; ++k)
    {
        const float a = 3.14159265f * 0.25f * float(k);
        at(-t + t * std::cos(a), -750.0f - t * std::sin(a));
    }
    at(-500.0f, -750.0f);
    at(-500.0f, -250.0f);
    at(-500.0f, 250.0f);
    at(-500.0f, 800.0f);
    return p;
}

// The figure as a Bezier curve through its points, each knot's handles a
// sixth of the chord between its neighbours either way (a Catmull-Rom
// curve), so that the horse is led round without a kink.
eSpline3D* figureCurve()
{
    const std::vector<ePoint3> p = figurePoints();
    eSpline3D* curve = new eSpline3D();
    for (size_t i = 0; i < p.size(); ++i)
    {
        const ePoint3 prev = p[i == 0 ? 0 : i - 1], next = p[i + 1 < p.size() ? i + 1 : i];
        const ePoint3 d = (next - prev) * (1.0f / 6.0f);
        curve->addKnot(p[i], p[i] - d, p[i] + d, eString(("f" + std::to_string(i)).c_str()));
    }
    curve->calculateSplineLength();
    return curve;
}

// The chalk line along the figure: a strip of quads 16 wide just over the
// sand.
eGeoSet* chalkLine(eSpline3D* curve)
{
    const int n = 240;
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(n * 6);
    int v = 0;
    auto side = [curve](float t, float s) {
        const ePoint3 a = curve->getValue(std::fmax(0.0f, t - 0.002f)), b = curve->getValue(std::fmin(1.0f, t + 0.002f));
        ePoint3 d = b - a;
        d.z = 0.0f;
        d = d.normalize();
        const ePoint3 c = curve->getValue(t);
        return ePoint3(c.x - d.y * s, c.y + d.x * s, 1.0f);
    };
    for (int i = 0; i < n; ++i)
    {
        const float t0 = float(i) / float(n), t1 = float(i + 1) / float(n);
        // Counter-clockwise seen from above.
        const ePoint3 q[6] = {side(t0, 8.0f), side(t0, -8.0f), side(t1, -8.0f),
                              side(t0, 8.0f), side(t1, -8.0f), side(t1, 8.0f)};
        for (const ePoint3& x : q)
        {
            g->pointArray->items[v] = x;
            g->normalArray->items[v] = ePoint3(0.0f, 0.0f, 1.0f);
            g->colorArray->items[v] = eRGBAColor{246, 244, 236, 255};
            ++v;
        }
    }
    g->buildAB();
    return g;
}

// A marker's letter, black on white, centred on a 64 x 64 plate.
eBitmap* letterPicture(char letter)
{
    const char text[2] = {letter, 0};
    eRef<eBitmap> scratch = new eBitmap(128, 128, eBitmap::RGBA8);
    scratch->clear(255, 255, 255, 255);
    const eCaptionLine line = {text, 46, 30, 90, 20, 20, 20};
    drawCaptions(scratch.get(), &line, 1);
    // Where the ink fell, to centre it on the plate.
    int x0 = 128, y0 = 128, x1 = -1, y1 = -1;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (scratch->getPixel(x, y, false, false).r < 128)
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    eBitmap* plate = new eBitmap(64, 64, eBitmap::RGBA8);
    const int dx = x1 < 0 ? 0 : (x0 + x1 + 1) / 2 - 32, dy = y1 < 0 ? 0 : (y0 + y1 + 1) / 2 - 32;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool rim = x < 3 || y < 3 || x > 60 || y > 60;
            const int sx = x + dx, sy = y + dy;
            const bool inside = sx >= 0 && sy >= 0 && sx < 128 && sy < 128;
            plate->setPixel(x, y, rim ? eColor4ub{30, 30, 30, 255}
                                      : inside ? scratch->getPixel(sx, sy, false, false) : eColor4ub{255, 255, 255, 255});
        }
    return plate;
}

// A block of half size h centred at c with the picture on its four sides,
// each the right way round seen from outside; both faces of each side are
// drawn.
eGeoSet* letterBlock(const ePoint3& c, float h)
{
    const ePoint3 normals[4] = {ePoint3(1.0f, 0.0f, 0.0f), ePoint3(-1.0f, 0.0f, 0.0f), ePoint3(0.0f, 1.0f, 0.0f),
                                ePoint3(0.0f, -1.0f, 0.0f)};
    const ePoint2 uv[4] = {ePoint2(0.0f, 0.0f), ePoint2(1.0f, 0.0f), ePoint2(1.0f, 1.0f), ePoint2(0.0f, 1.0f)};
    const int front[6] = {0, 1, 2, 0, 2, 3}, back[6] = {0, 2, 1, 0, 3, 2};
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS;
    g->setVertexCount(48);
    g->setNumTexCoordArrays(1);
    eTexCoordArray* t = new eTexCoordArray(48);
    int v = 0;
    for (const ePoint3& n : normals)
    {
        // The viewer's right, looking back along -n.
        const ePoint3 r(-n.y, n.x, 0.0f), up(0.0f, 0.0f, 1.0f), f = c + n * h;
        const ePoint3 corner[4] = {f - r * h + up * h, f + r * h + up * h, f + r * h - up * h, f - r * h - up * h};
        for (int k = 0; k < 12; ++k, ++v)
        {
            const int i = k < 6 ? front[k] : back[k - 6];
            g->pointArray->items[v] = corner[i];
            g->normalArray->items[v] = k < 6 ? n : n * -1.0f;
            t->items[v] = uv[i];
        }
    }
    g->setTexCoordArray(0, t);
    g->buildAB();
    return g;
}

struct Marker
{
    char letter;
    float x, y;
};
// Round the arena from A: K E H on the rider's left (+x), C, M B F on the
// right; the corner letters 360 in from the short sides.
const Marker kMarkers[] = {{'A', 0.0f, kHalfLength + 80.0f},  {'K', kHalfWidth + 80.0f, 840.0f},
                           {'E', kHalfWidth + 80.0f, 0.0f},    {'H', kHalfWidth + 80.0f, -840.0f},
                           {'C', 0.0f, -kHalfLength - 80.0f}, {'M', -kHalfWidth - 80.0f, -840.0f},
                           {'B', -kHalfWidth - 80.0f, 0.0f},   {'F', -kHalfWidth - 80.0f, 840.0f}};

// A letter block on its post, with a box of flowers at its foot.
void addMarker(eGroup* lit, const Marker& m)
{
    const ePoint3 at(m.x, m.y, 0.0f);
    addColourBox(lit, "markerPost", at, 10.0f, 10.0f, 0.0f, 80.0f, eRGBAColor{240, 240, 235, 255});
    eRecordedMesh* block = new eRecordedMesh((std::string("marker") + m.letter).c_str(), lit,
                                             new eMaterial(new eTexture(letterPicture(m.letter))));
    block->setGeoSet(letterBlock(at + ePoint3(0.0f, 0.0f, 80.0f + 45.0f), 45.0f));
    block->setALBox(nullptr);
    addColourBox(lit, "markerTop", at, 45.0f, 45.0f, 170.0f, 2.0f, eRGBAColor{240, 240, 235, 255});
    addColourBox(lit, "flowerBox", at, 34.0f, 34.0f, 0.0f, 22.0f, eRGBAColor{30, 80, 30, 255});
    addColourBox(lit, "flowers", at, 28.0f, 28.0f, 22.0f, 8.0f, eRGBAColor{170, 30, 50, 255});
}

// The white boards round the sand, open at A for the entry.
void addBoards(eGroup* lit)
{
    const eRGBAColor white{245, 245, 240, 255};
    const float w = kHalfWidth, l = kHalfLength, t = 6.0f, h = 36.0f;
    addColourBox(lit, "boards", ePoint3(w + t, 0.0f, 0.0f), t, l + 2.0f * t, 0.0f, h, white);
    addColourBox(lit, "boards", ePoint3(-w - t, 0.0f, 0.0f), t, l + 2.0f * t, 0.0f, h, white);
    addColourBox(lit, "boards", ePoint3(0.0f, -l - t, 0.0f), w, t, 0.0f, h, white);
    const float gap = 120.0f;
    for (float side : {-1.0f, 1.0f})
        addColourBox(lit, "boards", ePoint3(side * (w + gap) * 0.5f, l + t, 0.0f), (w - gap) * 0.5f, t, 0.0f, h, white);
}

// The judges' box behind C: a white hut with a green roof and a dark
// window towards the arena.
void addJudgesBox(eGroup* lit)
{
    const float y = -kHalfLength - 300.0f;
    addColourBox(lit, "judgesBox", ePoint3(0.0f, y, 0.0f), 170.0f, 90.0f, 0.0f, 190.0f, eRGBAColor{238, 236, 228, 255});
    addColourBox(lit, "judgesRoof", ePoint3(0.0f, y, 0.0f), 190.0f, 110.0f, 190.0f, 24.0f, eRGBAColor{40, 110, 60, 255});
    addColourBox(lit, "judgesWindow", ePoint3(0.0f, y + 91.0f, 0.0f), 130.0f, 2.0f, 90.0f, 60.0f,
                 eRGBAColor{40, 50, 70, 255});
}

eRef<eScene> makeDressage()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/dressage.scene";
    scene->backgroundColor[0] = 0.55f;
    scene->backgroundColor[1] = 0.72f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);

    eEnvironment* lit = new eEnvironment(eString("arena"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.35f, 0.45f, 0.82f).normalize(), ePoint4(0.7f, 0.68f, 0.6f, 1.0f));

    // The sand the horse stands on, and the grass round it, out of the
    // collision and a little lower.
    eRecordedMesh* sand = new eRecordedMesh("sand", lit, plain(1.0f, 1.0f, 1.0f));
    sand->setGeoSet(checkerGround(-kHalfWidth - 200.0f, -kHalfLength - 200.0f, 14, 26, 100.0f, &sandColour));
    sand->setNoCollisionFlags(eNode::COLLIDE_ALL);
    sand->getALBox()->set(eBox3(ePoint3(-kHalfWidth - 200.0f, -kHalfLength - 200.0f, -1.0f),
                                ePoint3(kHalfWidth + 200.0f, kHalfLength + 400.0f, 1.0f)));
    eRecordedMesh* grass = new eRecordedMesh("grass", lit, plain(1.0f, 1.0f, 1.0f));
    eGeoSet* field = checkerGround(-4000.0f, -4000.0f, 20, 20, 400.0f, &grassColour);
    for (int i = 0; i < field->pointArray->count; ++i)
        field->pointArray->items[i].z = -2.0f;
    grass->setGeoSet(field);
    grass->setALBox(nullptr);

    addBoards(lit);
    for (const Marker& m : kMarkers)
        addMarker(lit, m);
    addJudgesBox(lit);

    eBezierSplineNode* figure = new eBezierSplineNode();
    figure->setName("+dressage1");
    eSpline3D* curve = figureCurve();
    figure->addSpline(curve);
    world->attachChild(figure, -1);
    eRecordedMesh* chalk = new eRecordedMesh("chalkLine", lit, plain(1.0f, 1.0f, 1.0f));
    chalk->setGeoSet(chalkLine(curve));
    chalk->setALBox(nullptr);

    // The horse starts at A on the centre line, facing C.
    addHeroStart(world, ePoint3(0.0f, 1100.0f, 150.0f));
    // Behind A and above it: the whole arena, its letters and the figure.
    placedCamera(world, "dressageCamera", ePoint3(0.0f, 2350.0f, 1250.0f), ePoint3(0.0f, -250.0f, 0.0f),
                 1.0471976f /* 60 degrees */);
    return scene;
}

} // namespace

void buildDressageLevel(eDiscWriter& disc)
{
    writeMadeScene(disc, &makeDressage, "levels\\dressage");

    // The remote's symbols, an arrow each the way the remote goes: its tip
    // flicked up, flicked down, the remote swung to the left, to the right;
    // two frames each.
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

    disc.text("characters/horseriding/dressagehorse.def", {{"tag", "dressage"}});
    disc.copy("gpobjects/dressagestar/_scripts/dressagestar.def");
    disc.copy("levels/dressage/misc.ini");
}
