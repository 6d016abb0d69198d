/*
 * Builds the customisation banks of the horse and the two riders in memory and writes each to the
 * disc at two picture sizes. A bank is a list of parts, a part holds groups, and a group holds
 * choices that share one generated picture and differ by a colour shift. The actor records then
 * pick one choice for each part by number. Those numbers follow from the order in which parts and
 * choices are built, so reordering either changes the looks in the records. makeDemoBank builds a
 * bank, demoBankArchive turns it into bytes, and buildCustomisationBanks runs both for each kind
 * and size.
 */
#include "assets/Banks.h"
#include "shared/DiscWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/String.h"
#include "game/custom/CustomizationBank.h"
#include "engine/render/Bitmap.h"

#include <cctype>
#include <string>

namespace {

struct HSVA
{
    unsigned char h, s, v, a;
};

// A palettised layer image whose palette holds hue, saturation, value and
// alpha bytes, named where the bank's layers are looked for.
eRef<eBitmap> layerImage(const char* folder, const char* name, int w, int h, HSVA (*entry)(int),
                         int (*index)(int x, int y, int w, int h))
{
    // entry gives the colour for each of the 256 palette places and index the palette place for
    // each pixel. The two must agree on what a number means, as eyeEntry and eyeDot do on 0 and 1.
    eRef<eBitmap> b(new eBitmap(w, h, eBitmap::PAL8_RGBA8));
    for (int i = 0; i < 256; ++i)
    {
        const HSVA e = entry(i);
        b->palette[4 * i] = e.h;
        b->palette[4 * i + 1] = e.s;
        b->palette[4 * i + 2] = e.v;
        b->palette[4 * i + 3] = e.a;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->image[y * w + x] = (unsigned char)index(x, y, w, h);
    // The name keeps the bank folder's own spelling with backslashes; only the disc path in
    // buildCustomisationBanks is lower-cased.
    b->setName(eString(folder) + "\\_customization\\" + name);
    return b;
}

eRef<eCustomizationBitmap> layer(const char* folder, const char* name, int w, int h, int x, int y, HSVA (*entry)(int),
                                 int (*index)(int, int, int, int), int blendMode = 0)
{
    eRef<eCustomizationBitmap> c(new eCustomizationBitmap());
    c->name = name;
    c->uid = 0;
    // x and y place the layer's top left corner within the texture it is laid on, in pixels, so
    // callers must scale them with the bank's size just as they do w and h.
    c->x = x;
    c->y = y;
    c->width = w;
    c->height = h;
    c->blendMode = blendMode;
    c->sourceBitmap = layerImage(folder, name, w, h, entry, index);
    return c;
}

eRef<eCustomizationHLS> shift(float hue, float lightness, float saturation)
{
    eRef<eCustomizationHLS> s(new eCustomizationHLS());
    s->name = "hls";
    s->uid = 0;
    s->hue = hue;
    s->lightness = lightness;
    s->saturation = saturation;
    return s;
}

// One choice of a group. The three shift values are read only if the group has a picture; the
// "None" choices carry them merely to fill the fields.
struct Choice
{
    const char* name;
    float hue, lightness, saturation;
    bool isPrivate;
};

// A group showing one mesh with one layer shared by its choices, each
// choice its own colour shift; uids continue from firstUid.
eRef<eCustomizationGroup> group(const char* name, const char* mesh, int channel, eCustomizationBitmap* bitmap,
                                std::initializer_list<Choice> choices, int& nextUid)
{
    eRef<eCustomizationGroup> g(new eCustomizationGroup());
    g->name = name;
    g->uid = 0;
    // The coat, mane, tail and rider groups use channel 0. Layers over the horse's body use 1 for
    // socks and dapples and 2 for the blaze.
    g->mapChannel = channel;
    // A null mesh makes a group that names no mesh, as the "None" patterns do.
    if (mesh)
    {
        eRef<eCustomizationMesh> m(new eCustomizationMesh());
        m->name = mesh;
        m->uid = 0;
        g->meshes.add(m);
        // The grooming horse names its body as the grooming activities look
        // for it; a model without one of the meshes skips it.
        if (std::string(mesh) == "horse_body")
        {
            eRef<eCustomizationMesh> body(new eCustomizationMesh());
            body->name = "Rivuz / new_body";
            body->uid = 0;
            g->meshes.add(body);
        }
    }
    for (const Choice& c : choices)
    {
        eRef<eCustomizationPredef> p(new eCustomizationPredef());
        p->name = c.name;
        // The counter belongs to the caller and runs on through all groups of a part. In the
        // riders' "Outfit.Top" the summer group takes 0 and 1, so the winter sweater gets 2.
        p->uid = nextUid++;
        p->isPrivate = c.isPrivate;
        if (bitmap)
        {
            // Every choice refers to the same picture, so a new colour costs only another shift
            // and no further pixels.
            p->bitmap = bitmap;
            p->hls = shift(c.hue, c.lightness, c.saturation);
        }
        g->predefs.add(p);
    }
    return g;
}

eRef<eCustomizationPart> part(const char* name, bool showsMeshes, std::initializer_list<eCustomizationGroup*> groups)
{
    eRef<eCustomizationPart> p(new eCustomizationPart());
    p->name = name;
    p->uid = 0;
    p->showsMeshes = showsMeshes;
    p->hasCamera = false;
    // The list holds plain pointers, often to groups made within the call itself. Those
    // temporaries live until the full call expression ends, so the reference taken here keeps each
    // group alive after that.
    for (eCustomizationGroup* g : groups)
        p->groups.add(eRef<eCustomizationGroup>(g));
    return p;
}

void record(eCustomizationBank* bank, const char* name, const char* prefix, std::initializer_list<int> selection,
            int bodyScale = 100, int headScale = 100)
{
    eCustomizationActor a;
    a.name = name;
    a.prefix = prefix;
    // The values follow the order in which the bank's parts were added, one number per part. The
    // list must not be longer than CUSTOMIZATION_SELECTION_SIZE, as the copy does not check;
    // places beyond it get -1, so that a part without a choice cannot be taken for choice 0.
    int i = 0;
    for (int v : selection)
        a.defaultSelection[i++] = v;
    for (; i < CUSTOMIZATION_SELECTION_SIZE; ++i)
        a.defaultSelection[i] = -1;
    a.bodyScale = bodyScale;
    a.headScale = headScale;
    bank->actors.add(a);
}

// --- Palettes (hue, saturation, value, alpha) -------------------------------------

HSVA coatEntry(int i) { return HSVA{20, 170, (unsigned char)(110 + 8 * (i & 15)), 255}; }
// The low four bits give 16 shades that repeat through the palette, here values from 80 to 230.
// The factor must keep the brightest shade below 256: cloth, starting at 150, ends at 150 + 6 * 15
// = 240.
HSVA hairEntry(int i) { return HSVA{18, 150, (unsigned char)(80 + 10 * (i & 15)), 255}; }
HSVA clothEntry(int i) { return HSVA{0, 200, (unsigned char)(150 + 6 * (i & 15)), 255}; }
HSVA eyeEntry(int i) { return i == 0 ? HSVA{0, 0, 250, 255} : HSVA{25, 200, 90, 255}; }
// Place 0 has alpha 0, so the coat shows through wherever the picture is not painted.
HSVA whiteEntry(int i) { return i == 0 ? HSVA{0, 0, 0, 0} : HSVA{0, 10, 245, 255}; }
HSVA dappleEntry(int i) { return i == 0 ? HSVA{0, 0, 255, 0} : HSVA{0, 0, 200, 255}; }
// Both places are black and differ only in alpha, so the mask's shape lies in the alpha byte
// alone.
HSVA maskEntry(int i) { return i == 0 ? HSVA{0, 0, 0, 0} : HSVA{0, 0, 0, 255}; }

// --- Pictures ------------------------------------------------------------------------

int stripes(int x, int y, int, int) { return ((x / 4) + (y / 8)) & 15; }
// The shift grows with the square of y, which bends the bands: row 16 is moved by 256 / 16 = 16
// pixels against row 0. A band is 3 pixels wide, and the 16 shades repeat every 48.
int waves(int x, int y, int, int) { return ((x + (y * y) / 16) / 3) & 15; }
int eyeDot(int x, int y, int w, int h)
{
    // Working in doubled coordinates keeps the centre exact in whole numbers. The limit w * w / 4
    // is then a radius of a quarter of the width: in a 16 by 16 picture the dot covers x = 5 to 11
    // on the middle row.
    const int dx = 2 * x - w, dy = 2 * y - h;
    return dx * dx + dy * dy < (w * w) / 4 ? 1 : 0;
}
int socks(int, int y, int, int h) { return y >= h / 3 ? 1 : 0; }
int blaze(int x, int, int w, int) { return x >= w / 4 && x < 3 * w / 4 ? 1 : 0; }
// Cells of 6 by 6 pixels are painted where column plus row divides by 3, which sets them on
// diagonals. Skipping the first two pixels each way leaves dots of 4 by 4.
int dapples(int x, int y, int, int) { return ((x / 6) + (y / 6)) % 3 == 0 && (x % 6) > 1 && (y % 6) > 1 ? 1 : 0; }
// Splits the width into eight columns, every other one opaque; at a width of 64 each is 8 pixels
// wide. The inner test keeps the divisor at 1 or more for pictures narrower than 8.
int sockMask(int x, int, int w, int) { return (x / (w / 8 > 0 ? w / 8 : 1)) % 2 == 0 ? 1 : 0; }

// s is the side of the coat texture. The other horse pictures and their places are fractions of
// it, except for the eyes, which stay 16 by 16. uid goes back to 0 before each part, so numbers
// are unique only within a part.
eRef<eCustomizationBank> horseBank(int s)
{
    const char* f = demoBankFolder(DEMO_BANK_HORSE);
    eRef<eCustomizationBank> bank(new eCustomizationBank());
    bank->name = "Rivuz";
    bank->assetName = f;
    int uid = 0;
    eRef<eCustomizationBitmap> coat = layer(f, "coat.tga", s, s, 0, 0, coatEntry, waves);
    eRef<eCustomizationGroup> coatGroup =
        group("Coat", "horse_body", 0, coat,
              {{"Bay", 0, 100, 100, false}, {"Chestnut", 12, 120, 120, false}, {"Black", 0, 25, 40, false},
               {"Golden", 25, 160, 110, true}},
              uid);
    bank->parts.add(part("COAT", true, {coatGroup}));
    uid = 0;
    eRef<eCustomizationBitmap> mane = layer(f, "mane.tga", s / 2, s / 2, 0, 0, hairEntry, stripes);
    bank->parts.add(part("MANE", true,
                         {group("Mane", "horse_mane", 0, mane,
                                {{"Dark", 0, 40, 100, false}, {"Flaxen", 20, 170, 60, false}}, uid)}));
    uid = 0;
    eRef<eCustomizationBitmap> tail = layer(f, "tail.tga", s / 2, s / 2, 0, 0, hairEntry, stripes);
    bank->parts.add(part("TAIL", true,
                         {group("Tail", "horse_tail", 0, tail,
                                {{"Dark", 0, 40, 100, false}, {"Flaxen", 20, 170, 60, false}}, uid)}));
    uid = 0;
    eRef<eCustomizationBitmap> eyes = layer(f, "eyes.tga", 16, 16, 0, 0, eyeEntry, eyeDot);
    bank->parts.add(part("EYES", true,
                         {group("Eyes", "horse_eyes", 0, eyes,
                                {{"Brown", 0, 100, 100, false}, {"Blue", 180, 120, 100, false}}, uid)}));
    // Patterns add layers to the coat's texture and show no meshes.
    uid = 0;
    // The socks fill the bottom quarter of the coat texture: with s = 64 the layer is 16 rows high
    // and starts at row 48.
    eRef<eCustomizationBitmap> sock = layer(f, "socks.tga", s, s / 4, 0, s - s / 4, whiteEntry, socks);
    sock->useMask = true;
    sock->maskBitmap = layerImage(f, "socks_mask.tga", s, s / 4, maskEntry, sockMask);
    // "None" is built before the pattern's own group and so takes uid 0, which makes 0 in a record
    // mean no pattern. The other two pattern parts do the same.
    eRef<eCustomizationGroup> none1 = group("None", nullptr, 0, nullptr, {{"None", 0, 100, 100, false}}, uid);
    bank->parts.add(part("LEG_PATTERN", false,
                         {none1, group("Socks", "horse_body", 1, sock, {{"White socks", 0, 100, 100, false}}, uid)}));
    uid = 0;
    // The layer is a quarter of the width and starts at three eighths, which centres it. With s =
    // 64 it covers columns 24 to 39, of which blaze() paints the middle half, 28 to 35.
    eRef<eCustomizationBitmap> bl = layer(f, "blaze.tga", s / 4, s / 2, 3 * s / 8, 0, whiteEntry, blaze);
    eRef<eCustomizationGroup> none2 = group("None", nullptr, 0, nullptr, {{"None", 0, 100, 100, false}}, uid);
    bank->parts.add(
        part("HEAD_PATTERN", false, {none2, group("Blaze", "horse_body", 2, bl, {{"Blaze", 0, 100, 100, false}}, uid)}));
    uid = 0;
    // The dapples cover the whole coat and are the one layer here with blend mode 1 instead of the
    // default 0.
    eRef<eCustomizationBitmap> dap = layer(f, "dapples.tga", s, s, 0, 0, dappleEntry, dapples, 1);
    eRef<eCustomizationGroup> none3 = group("None", nullptr, 0, nullptr, {{"None", 0, 100, 100, false}}, uid);
    bank->parts.add(part("COAT_PATTERN", false,
                         {none3, group("Dapples", "horse_body", 1, dap,
                                       {{"Grey dapples", 0, 100, 100, false}, {"Dark dapples", 0, 50, 100, true}},
                                       uid)}));
    // The seven numbers stand for coat, mane, tail, eyes, leg, head and coat pattern.
    record(bank, "My_Horse", "Rivuz_", {0, 0, 0, 0, 0, 0, 0});
    // Reads as black coat, flaxen mane and tail, blue eyes, socks, blaze and grey dapples, with
    // the body scaled to 105 and the head to 95.
    record(bank, "Rival_Horse", "Rival_", {2, 1, 1, 1, 1, 1, 1}, 105, 95);
    // The looks the dressing level gives its horse.
    record(bank, "Horse_Chestnut", "Chestnut_", {1, 1, 1, 0, 1, 1, 0});
    record(bank, "Horse_Black", "Black_", {2, 0, 0, 1, 0, 0, 1});
    return bank;
}

// Both riders get the same parts and choices; the kind decides only the bank's name, its folder
// and the actor records at the end.
eRef<eCustomizationBank> riderBank(eDemoBankKind kind, int s)
{
    const char* f = demoBankFolder(kind);
    const bool girl = kind == DEMO_BANK_GIRL;
    eRef<eCustomizationBank> bank(new eCustomizationBank());
    bank->name = girl ? "Girl_avatar" : "Boy_avatar";
    bank->assetName = f;
    int uid = 0;
    eRef<eCustomizationBitmap> hair = layer(f, "hair.tga", s / 2, s / 2, 0, 0, hairEntry, stripes);
    bank->parts.add(part("hair", true,
                         {group("Hair", "rider_hair", 0, hair,
                                {{"Brown", 0, 100, 100, false}, {"Blond", 25, 180, 70, false},
                                 {"Red", -15, 110, 160, false}},
                                uid)}));
    uid = 0;
    eRef<eCustomizationBitmap> jacket = layer(f, "jacket.tga", s, s, 0, 0, clothEntry, waves);
    // A choice's number is its place in this list, from Red at 0 to Crimson at 12. New jackets
    // belong at the end, since one put in between would shift the numbers that the records use.
    bank->parts.add(part("jacket", true,
                         {group("Jacket", "rider_jacket", 0, jacket,
                                {{"Red", 0, 100, 100, false}, {"Blue", 220, 100, 100, false},
                                 {"Green", 120, 90, 100, false}, {"Gala", 45, 150, 40, true},
                                 // A second page of jackets for the element screen, some of
                                 // them locked there (scripts/demo/NewRider.exaprops).
                                 {"Yellow", 55, 130, 100, false}, {"Purple", 280, 90, 100, false},
                                 {"Teal", 170, 90, 100, false}, {"Orange", 30, 120, 120, false},
                                 {"Pink", 330, 150, 90, false}, {"Navy", 230, 50, 100, false},
                                 {"Olive", 75, 70, 80, false}, {"Cream", 40, 190, 30, false},
                                 {"Crimson", 350, 70, 140, false}},
                                uid)}));
    uid = 0;
    eRef<eCustomizationBitmap> topS = layer(f, "top_summer.tga", s / 2, s / 2, 0, 0, clothEntry, stripes);
    eRef<eCustomizationBitmap> topW = layer(f, "top_winter.tga", s / 2, s / 2, 0, 0, clothEntry, waves);
    // Summer and winter tops dress the same mesh with different pictures. The groups are separate
    // statements in this order so that the shared counter numbers summer first.
    eRef<eCustomizationGroup> topSummer =
        group("Summer", "rider_top", 0, topS, {{"T-shirt", 60, 120, 100, false}, {"Polo", 200, 100, 80, false}}, uid);
    eRef<eCustomizationGroup> topWinter = group("Winter", "rider_top", 0, topW, {{"Sweater", 300, 80, 100, false}}, uid);
    bank->parts.add(part("Outfit.Top", true, {topSummer, topWinter}));
    uid = 0;
    eRef<eCustomizationBitmap> botS = layer(f, "bottom_summer.tga", s / 2, s / 2, 0, 0, clothEntry, stripes);
    eRef<eCustomizationBitmap> botW = layer(f, "bottom_winter.tga", s / 2, s / 2, 0, 0, clothEntry, waves);
    eRef<eCustomizationGroup> botSummer = group("Summer", "rider_bottom", 0, botS, {{"Shorts", 30, 90, 60, false}}, uid);
    // Breeches and Jodhpurs follow Shorts and become 1 and 2 of the part.
    eRef<eCustomizationGroup> botWinter =
        group("Winter", "rider_bottom", 0, botW, {{"Breeches", 0, 180, 10, false}, {"Jodhpurs", 35, 110, 50, false}},
              uid);
    bank->parts.add(part("Outfit.Bottom", true, {botSummer, botWinter}));
    uid = 0;
    eRef<eCustomizationBitmap> boots = layer(f, "boots.tga", s / 2, s / 2, 0, 0, hairEntry, stripes);
    bank->parts.add(part("boots", true,
                         {group("Boots", "rider_boots", 0, boots,
                                {{"Black", 0, 20, 50, false}, {"Brown", 0, 90, 100, false}}, uid)}));
    // Every rider element is previewed on the element screen through the
    // model's camera "C_<element>".
    for (int i = 0; i < bank->parts.count; ++i)
        bank->parts[i]->hasCamera = true;
    if (girl)
    {
        // The five numbers stand for hair, jacket, top, bottom and boots.
        record(bank, "My_Avatar", "Girl_", {0, 0, 0, 1, 0});
        // The looks the dressing level gives its rider.
        record(bank, "Rider_Blue", "Blue_", {1, 1, 1, 0, 1});
        // Reads as red hair, green jacket, sweater, breeches and black boots: both the 2 for the
        // top and the 1 for the bottom lie in the winter groups.
        record(bank, "Rider_Winter", "Winter_", {2, 2, 2, 1, 0});
    }
    else
        record(bank, "Boy_Avatar", "Boy_", {1, 1, 2, 2, 1}, 100, 110);
    return bank;
}

} // namespace

const char* demoBankFolder(eDemoBankKind kind)
{
    // The horse falls under default, so any value other than the two riders gives the horse's
    // folder.
    switch (kind)
    {
    case DEMO_BANK_GIRL: return "characters\\Girl_avatar";
    case DEMO_BANK_BOY: return "characters\\Boy_avatar";
    default: return "characters\\Rivuz";
    }
}

eRef<eCustomizationBank> makeDemoBank(eDemoBankKind kind, int size)
{
    return kind == DEMO_BANK_HORSE ? horseBank(size) : riderBank(kind, size);
}

std::vector<unsigned char> demoBankArchive(eCustomizationBank* bank, int version)
{
    // Layer images go whole into the bank: nothing is read from image
    // files at run time.
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    // The mode is shared by all bitmaps, so it is changed only while this bank is saved and then
    // set back for the writers that follow.
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(version, false);
    eObject* root = bank;
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    // The bytes are copied because the archive that owns them ends with this function.
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

void buildCustomisationBanks(eDiscWriter& disc)
{
    for (eDemoBankKind kind : {DEMO_BANK_GIRL, DEMO_BANK_BOY, DEMO_BANK_HORSE})
    {
        std::string folder = demoBankFolder(kind);
        // Turns the engine's spelling into the disc's: "characters\Rivuz" becomes
        // "characters/rivuz".
        for (char& c : folder)
            c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
        const struct
        {
            const char* file;
            int size;
        } files[] = {{"bank_low.car", 64}, {"bank.car", 128}};
        for (const auto& f : files)
        {
            // The bank is built anew for each file, since the size goes into the pictures, their
            // places and the layer sizes alike: 64 for the low bank and 128 for the full one.
            eRef<eCustomizationBank> bank = makeDemoBank(kind, f.size);
            const std::vector<unsigned char> bytes = demoBankArchive(bank, CUSTOMIZATION_BANK_VERSION);
            disc.write(std::filesystem::path(folder) / "_customization" / f.file, bytes.data(), bytes.size());
        }
    }
}
