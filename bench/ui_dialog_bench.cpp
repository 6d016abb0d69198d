// The code-built dialogs: laying out an info box of 10 entries (µs), drawing
// 20 code-built frames (µs a frame), and one credits frame with 200 lines
// (µs). The frame pictures are written small onto a disc of the benchmark's
// own.
#include "ScreenSetup.h"

#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Credits.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIInfobox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Missing parent folders are made first, so a name with slashes in it, such as ui/frame/00, can be
// written straight away.
void writeFile(const std::string& path, const void* data, size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// A picture as the disc holds it: the TGA and its archived form.
void writePicture(const std::string& media, const std::string& name)
{
    // One 8 by 8 checkerboard serves for every name, so the pictures differ only in their paths.
    eRef<eBitmap> source = new eCheckerboard(8, 8, 4, 4, eBitmap::RGBA8, 0xFF2080E0u, 0xFFF0F0F0u);
    std::vector<unsigned char> tga = tgaEncode(source);
    writeFile(media + "/" + name + ".tga", tga.data(), tga.size());
    // The archived form is made from the picture parsed back out of the TGA bytes, not from the
    // checkerboard itself, so both files come from the same encoded data.
    eRef<eBitmap> read = tgaParse((name + ".tga").c_str(), tga.data(), unsigned(tga.size()));
    // The serialization mode is a static shared by all bitmaps. It is set to 1 for this one save
    // and put back afterwards, so that other saves keep the mode they had.
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1;
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    writeFile(media + "/" + name + ".ebt", ar.data(), size_t(ar.length()));
}

// The pictures of the frames and the info box, on a disc made once.
void useDialogDisc()
{
    // The benchmark library may call a benchmark function several times while it looks for an
    // iteration count, and all three benchmarks here call this one. The flag lets only the first
    // call do the work.
    static bool made = false;
    if (made)
        return;
    made = true;
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal. The returned pointer refers to this same array.
    char pattern[] = "/tmp/ui_dialog_benchXXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        return;
    const std::string media = std::string(dir) + "/media";
    // Each folder gets nine pieces named by row and column, "00" to "22", plus a colormask and a
    // pattern: 11 pictures, 33 over the three folders, each as two files.
    for (const char* folder : {"ui/frame/", "ui/frame_flash/", "ui/frame2/"})
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                char name[16];
                std::snprintf(name, sizeof name, "%d%d", row, column);
                writePicture(media, std::string(folder) + name);
            }
        writePicture(media, std::string(folder) + "colormask");
        writePicture(media, std::string(folder) + "pattern");
    }
    for (const char* name :
         {"ui/infobox/enlightenment", "ui/loadgame/white_line_v", "ui/menu/option_dol", "ui/menu/option",
          "ui/menu/option_gora", "ui/menu/option_kwadrat", "ui/menu/option_selected_dol", "ui/menu/option_selected",
          "ui/menu/option_selected_gora", "ui/menu/selection", "ui/menu/shadow_option_selected_dol",
          "ui/menu/shadow_option_selected", "ui/menu/shadow_option_selected_gora"})
        writePicture(media, name);
    // The disc root is switched only after every picture has been written.
    discSetRoot(dir);
    eFS::shutdown();
    // The glyph pages stay in memory: the disc holds no font pictures.
    createTheFont(FONT_BUILT_IN_BARE);
}

// Times the refilling of one box that is opened once. A pass adds ten entries: the text, four
// options, a line, a text, a line, a tooltip and a last text. The update that follows is timed
// with them.
void BM_InfoboxLayoutTenEntries(benchmark::State& state)
{
    useDialogDisc();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eRef<eUIInfobox> box = new eUIInfobox();
    box->begin(nullptr, nullptr);
    for (auto _ : state)
    {
        box->setText(eStringW("A question of some length, so that it breaks into a few lines on the way."));
        // The third option (i = 2) is the one that gets false, so both values of the flag are
        // covered.
        for (int i = 0; i < 4; ++i)
            box->addOption(eStringW("An answer"), i != 2);
        box->addLine();
        box->addText(eStringW("More words below the line."));
        box->addLine();
        box->addTooltip(eStringW("tip"));
        box->addText(eStringW("The end."));
        box->update(nullptr);
        state.PauseTiming();
        // The state is put back by hand while the clock is stopped, so that every pass starts from
        // a closed box and the reset is not measured.
        box->state = eUIInfobox::CLOSED;
        state.ResumeTiming();
    }
    box->end(nullptr, nullptr);
    eScene::currentScene = nullptr;
}
BENCHMARK(BM_InfoboxLayoutTenEntries)->Unit(benchmark::kMicrosecond);

// The frames are built, and the frame and the projection opened, before the loop, so a pass
// measures drawing alone. One pass draws all 20 frames.
void BM_DrawTwentyFrames(benchmark::State& state)
{
    useDialogDisc();
    setUpBenchScreen();
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    eRef<eUIArrayArea> area = new eUIArrayArea();
    area->setMaxSpace(ePoint2(ORTHO_W, ORTHO_H));
    // A grid of five columns and four rows: i = 7 falls in column 2, row 1, at (0.36, 0.22). The
    // new pointers are not kept, as the loop below draws through the area.
    for (int i = 0; i < 20; ++i)
        new eUIFactory::eFrame(area.get(), "ui//frame//", ePoint2(float(i % 5) * 0.18f, float(i / 5) * 0.22f),
                               ePoint2(16.0f, 16.0f), ePoint2(60.0f, 40.0f), true);
    const ePoint4 screen(0.0f, 0.0f, ORTHO_W, ORTHO_H);
    for (auto _ : state)
        area->draw(dc.get(), screen, 1.0f);
    dc->endOrtho2D();
    dc->endFrame();
}
BENCHMARK(BM_DrawTwentyFrames)->Unit(benchmark::kMicrosecond);

void BM_CreditsFrame200Lines(benchmark::State& state)
{
    useDialogDisc();
    setUpBenchScreen();
    // The count given here has to agree with the number of lines the loop below appends.
    std::string table = "num_credits, 1, \"200\"\r\n";
    for (int i = 1; i <= 200; ++i)
    {
        char line[96];
        // The number is padded to three digits, and the first two lines of every ten carry a
        // leading "1" or "2" in their text: i = 11 gives credits_011 with "1A credited person,
        // number 11".
        std::snprintf(line, sizeof line, "credits_%.3d, 1, \"%sA credited person, number %d\"\r\n", i,
                      i % 10 == 1 ? "1" : (i % 10 == 2 ? "2" : ""), i);
        table += line;
    }
    std::string bytes;
    // A zero byte after each ASCII character turns the text into little-endian UTF-16. The size
    // passed to parseTable is therefore in bytes, twice the number of characters.
    for (char c : table)
    {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    // The language table is a global, so it is emptied before the credits are loaded and again at
    // the end, which keeps repeated runs from piling up entries.
    theLang.free();
    theLang.parseTable("credits.ini", reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
    theLang.sort();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eRef<eCredits> credits = new eCredits();
    credits->begin(nullptr, nullptr);
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    credits->activate(true);
    for (auto _ : state)
    {
        // Halfway down the roll, a screenful of lines in view.
        credits->scroll = 0.0f;
        credits->firstLine = 100;
        credits->draw(dc.get());
    }
    dc->endOrtho2D();
    dc->endFrame();
    credits->end(nullptr, nullptr);
    theLang.free();
    eScene::currentScene = nullptr;
}
BENCHMARK(BM_CreditsFrame200Lines)->Unit(benchmark::kMicrosecond);
} // namespace
