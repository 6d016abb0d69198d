// The disc's files that every level reads: the options file, the
// language list, variables, button names and language tables, and the
// checker texture.
#include "assets/Basics.h"

#include "shared/DiscWriter.h"
#include "shared/Utf8.h"

#include "engine/app/InputMapper.h"
#include "engine/core/Archive.h"
#include "engine/core/IniFile.h"
#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "levels/gallery/Meshes.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "platform/os/ByteOrder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// UTF-8 text to little-endian UTF-16 bytes; a text that does not decode
// strictly is fatal, naming the file and the byte.
std::vector<unsigned char> utf8ToUtf16le(const std::string& s, const fs::path& name)
{
    std::u32string codes;
    size_t bad = 0;
    if (!decodeUtf8(s, codes, &bad))
        errorf("demo_builder: '%s': bad UTF-8 at byte %zu.", name.c_str(), bad);
    std::vector<unsigned char> out;
    auto put = [&out](unsigned c) {
        unsigned char t[2];
        putLE16(t, uint16_t(c));
        out.insert(out.end(), t, t + 2);
    };
    for (char32_t c : codes)
    {
        if (c >= 0x10000)
        {
            c -= 0x10000;
            put(0xD800 + unsigned(c >> 10));
            put(0xDC00 + unsigned(c & 0x3FF));
        }
        else
            put(unsigned(c));
    }
    return out;
}

// A language table: its source is the table's text in UTF-8 (<name>.txt); it
// is read with the engine's table reader, which checks it, and written as the
// disc's UTF-16 table (<name>.ini).
void buildLanguageTable(eDiscWriter& disc, const fs::path& source)
{
    fs::path relative = fs::relative(source, disc.sourcePath(""));
    std::vector<unsigned char> utf16 = utf8ToUtf16le(disc.source(relative), relative);
    eLang table;
    // The tables' variables and buttons are checked against the disc's own.
    std::string variables = disc.source("localization/variables.ini");
    eIniFile ini("localization/variables.ini", variables.data(), unsigned(variables.size()));
    table.variables.parseIni(ini);
    table.parseTable(relative.c_str(), utf16.data(), unsigned(utf16.size()));
    eArray<unsigned char> bytes = eLang::formatTable(table.entries, true);
    disc.write(fs::path(relative).replace_extension(".ini"), bytes.items, size_t(bytes.count));
}

} // namespace

// The options file read at start-up.
void buildOptions(eDiscWriter& disc)
{
    disc.copy("morlakin2.ini");
}

// The language list, the language variables, the button names and every
// language table under localization/.
void buildLocalization(eDiscWriter& disc)
{
    disc.copy("localization/langs.cfg");
    disc.copy("localization/variables.ini");
    disc.copy("localization/input.xml");
    std::string input = disc.source("localization/input.xml");
    theInputMapper.loadInputXml("localization/input.xml", input.data(), unsigned(input.size()));
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(disc.sourcePath("localization")))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            buildLanguageTable(disc, e.path());
}

// The textures: generated pictures written with the engine's TGA writer.
// The level names textures/checker.tga for its checker box; the game reads
// bitmaps from their archived form by default, so beside the TGA goes
// textures/checker.ebt: an object archive of the bitmap that the TGA reader
// makes of the file written.
void buildTextures(eDiscWriter& disc)
{
    eRef<eBitmap> checker = new eCheckerboard(64, 64, 8, 8, eBitmap::RGBA8, 0xFF2080E0u, 0xFFF0F0F0u);
    std::vector<unsigned char> bytes = tgaEncode(checker);
    if (bytes.empty())
        errorf("demo_builder: cannot encode textures/checker.tga.");
    disc.write("textures/checker.tga", bytes.data(), bytes.size());

    eRef<eBitmap> read = tgaParse(kCheckerTexture, bytes.data(), unsigned(bytes.size()));
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // the pixels, not only the name
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = read.get();
    ar.serializeObject(root);
    ar.saveClose();
    eBitmap::_ImageSerializationMode = mode;
    disc.write("textures/checker.ebt", ar.data(), ar.length());
}

