// Writing a shot: a demo frame (the reference picture of the demo test) as a
// PNG file, with zlib's default level and libpng's default filter choice (as
// shots were written first), at level 1 unfiltered, and stored (the shots'
// default). Reports the time per frame and the file's size.
#include "platform/video/video.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Decodes a PNG into packed rows of 8-bit RGB, w * 3 bytes each with no padding, the stride the
// writers below are given. On false the outputs may be partly set.
bool readFrame(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this one branch frees the structs and
    // closes the file for every libpng call below it.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These conversions must be requested before png_read_update_info, which applies them to the
    // row layout. Alpha is dropped, palettes are expanded and 16-bit samples cut to 8, so a colour
    // pixel takes three bytes.
    png_set_strip_alpha(png);
    png_set_expand(png);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        png_read_row(png, rgb.data() + size_t(y) * size_t(w) * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// The writer as it was: libpng's defaults.
bool writeDefault(const char* path, const uint8_t* rgb, int w, int h)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Only the format is fixed here; with no compression level or filters set, libpng keeps its
    // own defaults, which is the case being timed.
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * size_t(w) * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides success.
    return std::fclose(f) == 0;
}

void BM_WriteShot(benchmark::State& state)
{
    // The argument -1 picks writeDefault; 0 and 1 go to vidWritePng as its level.
    const bool old = state.range(0) < 0;
    const int level = int(state.range(0));
    state.SetLabel(old ? "default level and filters" : level == 0 ? "stored" : "level 1, unfiltered");
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!readFrame(std::string(ENGINE_SOURCE_DIR) + "/tests/engine/scene/data/demo_frame.png", rgb, w, h))
    {
        state.SkipWithError("no demo frame");
        return;
    }
    const std::string path = "/tmp/engine_bench_shot.png";
    // Decoding stays outside the loop; each pass times a whole write, from opening the file to
    // closing it.
    for (auto _ : state)
    {
        const bool ok = old ? writeDefault(path.c_str(), rgb.data(), w, h)
                            : vidWritePng(path.c_str(), rgb.data(), w, h, size_t(w) * 3, level);
        if (!ok)
        {
            state.SkipWithError("cannot write");
            return;
        }
    }
    // Taken before the file is removed; the zeroed struct makes a failed stat report 0 bytes.
    struct stat st = {};
    stat(path.c_str(), &st);
    state.counters["bytes"] = double(st.st_size);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteShot)->Arg(-1)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
