/*
 * Checks image loading from raw bytes up to loading by name. The parser tests build TGA, BMP and
 * DDS files in memory, hand them straight to the parsers and compare pixels or the exact fatal
 * text. The ImageDiscTest cases write files to a temporary disc and go through eBitmap::load,
 * which adds archived forms, suffix rules, colour grading and halving. useSettings picks the load
 * path through global switches, so a test calling it needs a SettingsGuard, its own or the
 * fixture's.
 */
#include "engine/render/ImageFixtures.h"

#include "engine/core/Factory.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/MiscINI.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "platform/disc/disc.h"
#include "engine/render/ImageLoad.h"

#include <cstring>
#include <filesystem>

namespace {
// Sets all five switches at once, so nothing is left from an earlier call in the same test.
// Exactly one simulated platform is on: the PS2 if asked for, otherwise the Wii.
void useSettings(bool archived, bool ps2 = false, bool lowQuality = false)
{
    theGlobalSettings.archivedBitmaps = archived;
    theGlobalSettings.ps2Sim = ps2;
    theGlobalSettings.xboxSim = false;
    theGlobalSettings.wiiSim = !ps2;
    theGlobalSettings.textureLowQuality = lowQuality;
}

// The name reaches the parser only as text; no file is opened. The default is the one the expected
// messages quote.
eRef<eBitmap> parseTga(const Bytes& b, const char* name = "x.tga")
{
    return eRef<eBitmap>(tgaParse(name, b.data(), unsigned(b.size())));
}
eRef<eBitmap> parseBmp(const Bytes& b, const char* name = "x.bmp")
{
    return eRef<eBitmap>(bmpParse(name, b.data(), unsigned(b.size())));
}

// Serializes a bitmap as the root of an archive, giving the bytes an .ebt file holds. The
// serialization mode is a static shared by all bitmaps, so it is put back after saving, and the
// bytes are copied out because the archive is local.
Bytes archiveOf(eBitmap* b)
{
    unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(177, false);
    ar.serializeObject(b);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    return Bytes(ar.data(), ar.data() + ar.length());
}
} // namespace

TEST(ImageFiles, TgaDepthsAndOrientations)
{
    Picture p = testPicture(5, 3); // odd sizes: middle rows and columns
    std::vector<eColor4ub> pal;
    // The channels follow different formulas so that a swapped pair shows up: entry 10 is red 10,
    // green 30, blue 245, alpha 80.
    for (int i = 0; i < 256; ++i)
        pal.push_back(eColor4ub{(unsigned char)i, (unsigned char)(i * 3), (unsigned char)(255 - i), (unsigned char)(i ^ 0x5A)});
    // The 32-bit colour maps below make the parser print a notice; it is captured here and checked
    // after the loops.
    testing::internal::CaptureStdout();
    for (int origin = 0; origin < 4; ++origin)
    {
        SCOPED_TRACE(origin);
        // Each case pairs a file with the format it must load as and a function that turns the
        // source pixel into the expected one. The picture is the same for all four origins, so a
        // wrong flip fails on position.
        struct
        {
            Bytes file;
            eBitmap::BitmapFormat format;
            eColor4ub (*expect)(eColor4ub c, const std::vector<eColor4ub>& pal);
        } cases[] = {
            {tgaTrueColour(p, 32, 8, origin), eBitmap::RGBA8, [](eColor4ub c, const std::vector<eColor4ub>&) { return c; }},
            {tgaTrueColour(p, 32, 0, origin), eBitmap::RGBX8, [](eColor4ub c, const std::vector<eColor4ub>&) { return c; }},
            {tgaTrueColour(p, 24, 0, origin), eBitmap::RGBX8,
             [](eColor4ub c, const std::vector<eColor4ub>&) { return eColor4ub{c.r, c.g, c.b, 255}; }},
            {tgaTrueColour(p, 16, 1, origin), eBitmap::RGBA8,
             [](eColor4ub c, const std::vector<eColor4ub>&) {
                 // Sixteen-bit pixels keep five bits a channel and one of alpha: red 100 comes
                 // back as 96, and alpha 127 as 0 but 128 as 255.
                 return eColor4ub{(unsigned char)(c.r & 0xF8), (unsigned char)(c.g & 0xF8), (unsigned char)(c.b & 0xF8),
                                  (unsigned char)(c.a >= 128 ? 255 : 0)};
             }},
            {tgaGrey(p, origin), eBitmap::RGBX8,
             [](eColor4ub c, const std::vector<eColor4ub>&) { return eColor4ub{c.r, c.r, c.r, 255}; }},
            {tgaMapped(p, pal, 0, 24, origin), eBitmap::PAL8_RGBX8,
             [](eColor4ub c, const std::vector<eColor4ub>& m) {
                 // In mapped files the picture's red channel serves as the palette index.
                 eColor4ub e = m[c.r];
                 return eColor4ub{e.r, e.g, e.b, 255};
             }},
            // 32-bit maps stay in the file's byte order (B, G, R, A).
            {tgaMapped(p, pal, 0, 32, origin), eBitmap::PAL8_RGBX8,
             [](eColor4ub c, const std::vector<eColor4ub>& m) {
                 eColor4ub e = m[c.r];
                 return eColor4ub{e.b, e.g, e.r, e.a};
             }},
        };
        for (auto& c : cases)
        {
            eRef<eBitmap> b = parseTga(c.file);
            ASSERT_EQ(b->format, c.format);
            ASSERT_EQ(b->width, 5);
            ASSERT_EQ(b->height, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    ASSERT_EQ(b->getPixel(x, y, false, false), c.expect(p.at(x, y), pal)) << x << "," << y;
        }
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("32bit indexed TARGA - please check color order\nFile: 'x.tga'."), std::string::npos);

    // 16-bit pixels 0xFFFF and 0x7C00.
    Bytes two = tgaTrueColour(Picture{2, 1, {eColor4ub{0, 0, 0, 0}, eColor4ub{0, 0, 0, 0}}}, 16, 1, 2);
    // The pixels start at byte 21, after the 18-byte header and a 3-byte ID field, and are stored
    // low byte first. In 0x7C00 the five red bits are set and the alpha bit is clear; 31 becomes
    // 31 x 8 = 248, not 255.
    two[21] = 0xFF, two[22] = 0xFF, two[23] = 0x00, two[24] = 0x7C;
    eRef<eBitmap> b = parseTga(two);
    EXPECT_EQ(b->getPixel(0, 0, false, false), (eColor4ub{248, 248, 248, 255}));
    EXPECT_EQ(b->getPixel(1, 0, false, false), (eColor4ub{248, 0, 0, 0}));

    // A colour map that starts at index 2 fills the entries from there.
    Picture idx{2, 1, {eColor4ub{2, 0, 0, 0}, eColor4ub{3, 0, 0, 0}}};
    eRef<eBitmap> m = parseTga(tgaMapped(idx, {eColor4ub{1, 2, 3, 0}, eColor4ub{4, 5, 6, 0}}, 2, 24, 2));
    EXPECT_EQ(m->getPixel(0, 0, false, false), (eColor4ub{1, 2, 3, 255}));
    EXPECT_EQ(m->getPixel(1, 0, false, false), (eColor4ub{4, 5, 6, 255}));
}

// Encodes a bitmap and parses the result, expecting the same pixels apart from alpha that the file
// does not carry.
TEST(ImageFiles, TgaWriterRoundTrip)
{
    Picture p = testPicture(4, 2);
    for (eBitmap::BitmapFormat f : {eBitmap::RGBA8, eBitmap::RGBX8, eBitmap::RGB8, eBitmap::PAL8_RGBA8})
    {
        eRef<eBitmap> b = new eBitmap(4, 2, f);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                b->setPixel(x, y, p.at(x, y));
        if (b->palette)
        {
            // The indices are written directly, 0 to 210 in steps of 30, so they reach well into
            // the palette. Entry 30 holds the bytes 30, 31, 32, 33: four different values, so a
            // wrong channel order is noticed.
            for (int i = 0; i < 8; ++i)
                b->image[i] = static_cast<unsigned char>(i * 30);
            for (int i = 0; i < 1024; ++i)
                b->palette[i] = static_cast<unsigned char>(i / 4 + i % 4);
        }
        Bytes file = tgaEncode(b);
        ASSERT_FALSE(file.empty());
        // Bit 0x20 of the descriptor byte marks rows stored from the top down.
        EXPECT_EQ(file[17] & 0x20, 0x20);
        // Adds an ID field behind the 18-byte header, with its length in byte 0, to prove that the
        // reader skips it. Without the length the pixels would be read three bytes early.
        file.insert(file.begin() + 18, {'a', 'b', 'c'});
        file[0] = 3;
        eRef<eBitmap> back = parseTga(file);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
            {
                eColor4ub want = b->getPixel(x, y, false, false);
                // RGB8 has no alpha and the palette is read back without its own, so both return
                // opaque. RGBX8 is compared with its fourth byte as it stands.
                if (f == eBitmap::PAL8_RGBA8 || f == eBitmap::RGB8)
                    want.a = 255;
                ASSERT_EQ(back->getPixel(x, y, false, false), want) << f;
            }
    }
    // Both ways to fail return false instead of ending the program: a compressed format the writer
    // does not take, and a path that cannot be opened.
    eRef<eBitmap> d = new eBitmap(8, 8, eBitmap::DXT1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tgaSave((makeTempDir("tga") + "/d.tga").c_str(), d));
    eRef<eBitmap> any = new eBitmap(4, 4, eBitmap::RGBA8);
    EXPECT_FALSE(tgaSave("/nonexistent-folder/x.tga", any));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot open /nonexistent-folder/x.tga for writing"), std::string::npos);
}

TEST(ImageFiles, TgaErrors)
{
    Picture p = testPicture(4, 4);
    Bytes good = tgaTrueColour(p, 32, 8, 2);
    // The header and ID take 21 bytes and the pixels need 4 x 4 x 4 = 64, but only 19 of those are
    // left.
    EXPECT_FATAL(parseTga(Bytes(good.begin(), good.begin() + 40)), "x.tga: reading failure at 21 (requested size is 64).");
    // The header is read field by field, so a file of ten bytes fails at the two-byte field that
    // starts at offset 10.
    EXPECT_FATAL(parseTga(Bytes(good.begin(), good.begin() + 10)), "x.tga: reading failure at 10 (requested size is 2).");
    // Each case spoils one header byte: 12 and 14 are the low bytes of width and height, 17 the
    // descriptor, 2 the image type and 16 the bits per pixel. 0x48 is the interleave bit 0x40 plus
    // 8 alpha bits.
    struct
    {
        int at;
        unsigned char value;
        const char* text;
    } cases[] = {
        {12, 0, "tgaLoad: \"x.tga\": invalid bitmap width."},
        {14, 0, "tgaLoad: \"x.tga\": invalid bitmap height."},
        {17, 0x48, "tgaLoad: \"x.tga\": interleave is not supported."},
        {2, 10, "tgaLoad: \"x.tga\": compression not supported! (cmaptype=0, imagetype=10)"},
        {16, 15, "tgaLoad: \"x.tga\": not supported TGA format! (bpp=15, bpa=8)"},
    };
    for (auto& c : cases)
    {
        // A new copy for each case, so that the one changed byte is the sole cause of the error.
        Bytes bad = good;
        bad[size_t(c.at)] = c.value;
        EXPECT_FATAL(parseTga(bad), c.text);
    }
    std::vector<eColor4ub> pal(8);
    // The range is checked, not just the count: 8 entries are few, but from index 250 they would
    // end at 258.
    Bytes mapped = tgaMapped(p, pal, 250, 24, 2);
    EXPECT_FATAL(parseTga(mapped), "tgaLoad: \"x.tga\": palette too large! (cmapid(250)+cmapcount(8)>256)\n");
    mapped = tgaMapped(p, pal, 0, 16, 2);
    EXPECT_FATAL(parseTga(mapped), "tgaLoad: \"x.tga\": need 24 / 32 bits per pallette! (bpcmap=16)\n");
    Bytes grey = tgaGrey(p, 2);
    grey[16] = 16;
    EXPECT_FATAL(parseTga(grey), "tgaLoad: \"x.tga\": not supported TGA format! (bpp=16, bpa=0, head.bpcmap=0)");
}

TEST(ImageFiles, BmpReader)
{
    Picture p = testPicture(4, 3);
    for (int bpp : {24, 32})
    {
        eRef<eBitmap> b = parseBmp(bmp(p, bpp));
        EXPECT_EQ(b->format, eBitmap::RGBX8);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
            {
                eColor4ub want = p.at(x, y);
                // A 32-bit file keeps its fourth byte in the pixel although the format is RGBX8; a
                // 24-bit file has none and reads as opaque.
                if (bpp == 24)
                    want.a = 255;
                ASSERT_EQ(b->getPixel(x, y, false, false), want);
            }
    }
    // The palette has only 16 entries, so the red channel, used as the index, is brought down to 0
    // to 15.
    Picture idx = p;
    for (auto& c : idx.px)
        c.r %= 16;
    std::vector<eColor4ub> pal;
    for (int i = 0; i < 16; ++i)
        pal.push_back(eColor4ub{(unsigned char)(i * 10), (unsigned char)i, 7, 0});
    eRef<eBitmap> m = parseBmp(bmp(idx, 8, 16, &pal));
    EXPECT_EQ(m->format, eBitmap::PAL8_RGBX8);
    EXPECT_EQ(m->getPixel(0, 2, false, false), (eColor4ub{pal[idx.at(0, 2).r].r, pal[idx.at(0, 2).r].g, 7, 255}));
    // Entries the file does not supply are filled with opaque white, so a stray index still gives
    // a defined colour.
    for (int i = 16; i < 256; ++i)
        ASSERT_EQ(std::memcmp(m->palette + 4 * i, "\xFF\xFF\xFF\xFF", 4), 0);

    // Widths 6 and 8200 are both refused. The cases after them use width 4, which passes that
    // check and lets each file reach its own error.
    Picture six = testPicture(6, 2), wide = testPicture(8200, 1), four = testPicture(4, 1);
    EXPECT_FATAL(parseBmp(bmp(six, 24)), "bmpLoad: \"x.bmp\": invalid bitmap width.");
    EXPECT_FATAL(parseBmp(bmp(wide, 24)), "bmpLoad: \"x.bmp\": invalid bitmap width.");
    Bytes flat = bmp(four, 24);
    // Bytes 22 to 25 hold the height, low byte first; clearing the first one turns 1 into 0.
    flat[22] = 0;
    EXPECT_FATAL(parseBmp(flat), "bmpLoad: \"x.bmp\": invalid bitmap height.");
    flat[22] = 0xFF, flat[23] = 0xFF, flat[24] = 0xFF, flat[25] = 0xFF; // top-down: -1
    EXPECT_FATAL(parseBmp(flat), "bmpLoad: \"x.bmp\": invalid bitmap height.");
    Bytes sixteen = bmp(four, 24);
    sixteen[28] = 16;
    EXPECT_FATAL(parseBmp(sixteen), "x.bmp: unsupported bmp bpp: 16");
    Bytes rle = bmp(four, 24);
    // Byte 30 is the compression field, where 1 means run-length encoding.
    rle[30] = 1;
    EXPECT_FATAL(parseBmp(rle), "bmpLoad: \"x.bmp\": not supported BMP format!");
    Bytes cut = bmp(four, 24);
    // The one row needs 4 x 3 = 12 bytes from offset 54, after the 14-byte and 40-byte headers,
    // and one of them is now gone.
    cut.resize(cut.size() - 1);
    EXPECT_FATAL(parseBmp(cut), "x.bmp: reading failure at 54 (requested size is 12).");
}

// A DDS file is stored as it is, header included, instead of being decoded. The notices about its
// size and format are only printed; the bitmap is still returned.
TEST(ImageFiles, DdsKeptWhole)
{
    testing::internal::CaptureStdout();
    Bytes file = dds(100, 4, 0x44585435, Bytes(64, 0)); // "DXT5" as stored
    eRef<eBitmap> b = ddsParse("x.dds", file.data(), unsigned(file.size()), true);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(b->width, 100);
    EXPECT_EQ(b->height, 100);
    EXPECT_EQ(b->format, eBitmap::DDS_FILE);
    EXPECT_EQ(b->fileBufferSize, int(file.size()));
    EXPECT_NE(out.find("Niewlaściwe wymiary textury 100 x 100\n\nPlik: x.dds"), std::string::npos);
    EXPECT_NE(out.find("Wczytano plik w formacie 'DXT5'.\n\nPlik: x.dds"), std::string::npos);
    // With nothing decoded there is no pixel to read, so the answer is opaque white, although the
    // data are all zero bytes.
    EXPECT_EQ(b->getPixel(50, 50, false, false), (eColor4ub{255, 255, 255, 255}));
    // The 128-byte header is read in one piece, so a file of 100 bytes fails at offset 0.
    Bytes shortFile(100, 0);
    EXPECT_FATAL(ddsParse("s.dds", shortFile.data(), 100, false), "s.dds: reading failure at 0 (requested size is 128).");
}

TEST_F(ImageDiscTest, LoadingByName)
{
    Picture p = testPicture(4, 4);
    put("tex/tree.tga", tgaTrueColour(p, 32, 8, 0));
    put("tex/wall.bmp", bmp(p, 24));
    put("tex/sky.dds", dds(4, 4, 0x31545844, Bytes(8, 0)));

    useSettings(false);
    eRef<eBitmap> t = eBitmap::load("tex/tree.tga");
    EXPECT_EQ(t->name, eString("tex/tree.tga"));
    EXPECT_EQ(t->getPixel(1, 2, false, false), p.at(1, 2));
    EXPECT_EQ(eBitmap::load("tex/wall.bmp")->getPixel(3, 0, false, false).r, p.at(3, 0).r);
    EXPECT_EQ(eBitmap::load("tex/sky.dds")->format, eBitmap::DDS_FILE);
    // A name needs both a known extension and something before it; a well-formed name without a
    // file gives a different error.
    EXPECT_FATAL(eBitmap::load("tex/x.png"), "eBitmap::load: invalid bitmap name \"tex/x.png\".");
    EXPECT_FATAL(eBitmap::load(".tga"), "eBitmap::load: invalid bitmap name \".tga\".");
    EXPECT_FATAL(eBitmap::load("tex/none.tga"), "'tex/none.tga': File not found.");
    // Through the resource cache: loaded once and shared.
    eRef<eBitmap> c1 = theFactory_getBitmap("Tex\\Tree.tga");
    // Case and slash direction differ from the first request, yet both must find the same cache
    // entry, hence the comparison of the references themselves.
    eRef<eBitmap> c2 = theFactory_getBitmap("tex/tree.tga");
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(c1->getPixel(1, 2, false, false), p.at(1, 2));
    theFactory.purge();

    // Archived bitmaps: tree.TGA reads tree.ebt, or tree.ebt_ps2 for the PS2.
    eRef<eBitmap> a = new eBitmap(2, 2, eBitmap::RGBA8);
    // The two archives get different colours, so the pixel read below tells which file was opened.
    a->clear(eColor4ub{1, 2, 3, 4});
    put("tex/tree.ebt", archiveOf(a));
    a->clear(eColor4ub{5, 6, 7, 8});
    put("tex/tree.ebt_ps2", archiveOf(a));
    useSettings(true);
    EXPECT_EQ(eBitmap::load("tex/tree.TGA")->getPixel(0, 0, false, false), (eColor4ub{1, 2, 3, 4}));
    useSettings(true, true);
    EXPECT_EQ(eBitmap::load("tex/tree.TGA")->getPixel(0, 0, false, false), (eColor4ub{5, 6, 7, 8}));
    useSettings(true);
    EXPECT_FATAL(eBitmap::load("tex/x.png"), "eBitmap::load: invalid bitmap name \"tex/x.png\".");
    // An archive whose root is no bitmap.
    put("tex/odd.ebt", Bytes{'q', 'u', 'i', 'b', 177, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    // The message names the .ebt file that was really opened, not the .tga that was asked for.
    EXPECT_FATAL(eBitmap::load("tex/odd.tga"), "archive tex/odd.ebt failed to read.");
}

TEST_F(ImageDiscTest, SuffixesColourCorrectionAndQuality)
{
    useSettings(false);
    // White and black show the _SM rule for 24-bit files: the colour becomes black and the alpha
    // 255 minus the grey, so white gives 0 and black 255. The 32-bit file already has alpha and
    // stays unchanged.
    Picture grey{2, 1, {eColor4ub{255, 255, 255, 255}, eColor4ub{0, 0, 0, 255}}};
    put("a_SM.tga", tgaTrueColour(grey, 24, 0, 2));
    put("b_sm.tga", tgaTrueColour(grey, 32, 8, 2));
    eRef<eBitmap> sm = eBitmap::load("a_SM.tga");
    EXPECT_EQ(sm->format, eBitmap::RGBA8);
    EXPECT_EQ(sm->getPixel(0, 0, false, false), (eColor4ub{0, 0, 0, 0}));
    EXPECT_EQ(sm->getPixel(1, 0, false, false), (eColor4ub{0, 0, 0, 255}));
    EXPECT_EQ(eBitmap::load("b_sm.tga")->getPixel(0, 0, false, false), (eColor4ub{255, 255, 255, 255}));

    // The level's colour grading, and the names exempt from it.
    Picture red{1, 1, {eColor4ub{100, 50, 50, 255}}};
    // The BMP is four pixels wide because that reader refuses some widths, such as 6; the TGA
    // files manage with one pixel.
    for (const char* n : {"plain.tga", "x_lm.tga", "x_NM.bmp", "x_Op.tga"})
        put(n, striends(n, ".bmp") ? bmp(Picture{4, 1, std::vector<eColor4ub>(4, red.px[0])}, 24)
                                   : tgaTrueColour(red, 24, 0, 2));
    put("x_LM.dds", dds(4, 0, 0, Bytes(8, 0)));
    put("level/misc.ini", Bytes{});
    EXPECT_EQ(eBitmap::load("plain.tga")->getPixel(0, 0, false, false), red.px[0]); // neutral: untouched
    std::string misc = "brightness = \"1.2\"\noffsetG = \"0.1\"\n";
    put("level/misc.ini", Bytes(misc.begin(), misc.end()));
    theMiscINI.load("level");
    eColor4ub graded = eBitmap::load("plain.tga")->getPixel(0, 0, false, false);
    // Red is 100 x 1.2 = 120. Green and blue start equal at 50, and the green offset alone parts
    // them, 85 against 61.
    EXPECT_EQ(graded, (eColor4ub{120, 85, 61, 255}));
    for (const char* n : {"x_lm.tga", "x_NM.bmp", "x_Op.tga"})
        EXPECT_EQ(eBitmap::load(n)->getPixel(0, 0, false, false), red.px[0]) << n;
    EXPECT_FATAL(eBitmap::load("x_LM.dds"), "Bitmap format not supported - 79");

    // Low quality halves the large true-colour textures only.
    useSettings(false, false, true);
    // Grading is switched off again, so the checks below depend on the quality switch alone.
    theMiscINI.free();
    put("big.tga", tgaTrueColour(testPicture(512, 128), 32, 8, 2));
    put("mid.tga", tgaTrueColour(testPicture(128, 128), 32, 8, 2));
    Picture many = testPicture(512, 512);
    // The map has all 256 entries, so whatever red value the picture holds is a valid index.
    put("pal.tga", tgaMapped(many, std::vector<eColor4ub>(256, eColor4ub{1, 1, 1, 1}), 0, 24, 2));
    eRef<eBitmap> big = eBitmap::load("big.tga");
    EXPECT_EQ(big->width, 256);
    EXPECT_EQ(big->height, 64);
    EXPECT_EQ(eBitmap::load("mid.tga")->width, 128);
    EXPECT_EQ(eBitmap::load("pal.tga")->width, 512);
}

// The hue shift is added whatever its sign and not wrapped back into
// 0..360: a hue that ends below 0 takes the conversion's sixth sector. (A
// negative shift alone counts as neutral: the brightness, capped at 1 for
// these full colours, makes the correction run.)
TEST(ImageFiles, ColourCorrectionWithANegativeHueShift)
{
    eRef<eBitmap> b = new eBitmap(3, 1, eBitmap::RGBA8);
    b->setPixel(0, 0, eColor4ub{255, 0, 0, 255});
    b->setPixel(1, 0, eColor4ub{0, 255, 0, 200});
    b->setPixel(2, 0, eColor4ub{0, 0, 255, 255});
    // Works on the bitmap in place. The three pixels start at hues 0, 120 and 240, which the shift
    // moves to -90, 30 and 150.
    eBitmap::applySaturation(b, 2.0f, 1.0f, -90.0f, 0.0f, 0.0f, 0.0f);
    // -90 / 60 = -1.5 lies halfway through sector -2, which counts as the sixth: red stays full,
    // green is 0 and blue is 255 x 0.5, cut to 127.
    EXPECT_EQ(b->getPixel(0, 0, false, false), (eColor4ub{255, 0, 127, 255})); // hue -90
    EXPECT_EQ(b->getPixel(1, 0, false, false), (eColor4ub{255, 127, 0, 200})); // hue 30, alpha kept
    EXPECT_EQ(b->getPixel(2, 0, false, false), (eColor4ub{0, 255, 127, 255})); // hue 150
    // The first call has already changed this pixel, so it is set to pure green, hue 120, before
    // the larger shift.
    b->setPixel(0, 0, eColor4ub{0, 255, 0, 255});
    eBitmap::applySaturation(b, 2.0f, 1.0f, -400.0f, 0.0f, 0.0f, 0.0f);
    // Hue -280: f = 1/3 of sector -5, blue 255 x (1 - f), a hair under 170.
    EXPECT_EQ(b->getPixel(0, 0, false, false), (eColor4ub{255, 0, 169, 255}));
}

TEST(ImageFiles, DemoDiscTexture)
{
    std::string disc = binaryDir() + "/disc";
    // The demo disc must lie beside the test binaries; without it the test stops here with a clear
    // failure.
    ASSERT_TRUE(std::filesystem::exists(disc + "/media/textures/checker.tga"));
    discSetRoot(disc.c_str());
    // Drops whatever the file system holds from an earlier root, as the disc fixture does.
    eFS::shutdown();
    SettingsGuard guard;
    useSettings(false);
    eRef<eBitmap> b = eBitmap::load("textures/checker.tga");
    // By default the game reads the archived form beside it: the same picture.
    useSettings(true);
    eRef<eBitmap> archived = eBitmap::load("textures\\checker.tga");
    // The bitmaps are held by their references, so the file system can go before they are
    // compared.
    eFS::shutdown();
    EXPECT_EQ(b->width, 64);
    EXPECT_EQ(b->height, 64);
    EXPECT_TRUE(b->isValid());
    EXPECT_NE(b->getPixel(0, 0, false, false), b->getPixel(8, 0, false, false));
    // Width and format must agree before the raw images are compared, since the byte count is
    // taken from one bitmap only.
    ASSERT_EQ(archived->width, 64);
    ASSERT_EQ(archived->format, b->format);
    EXPECT_EQ(std::memcmp(archived->getImage(), b->getImage(), size_t(b->getImageSize())), 0);
}
