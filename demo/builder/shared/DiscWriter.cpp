/*
 * Reads source texts, expands their parts and fields, and puts the results, or archives of engine
 * objects, on the disc. Disc files all go through the byte form of write(), which makes the
 * folders it needs. Expansion recurses: expandIn() reads a file and hands it to
 * expandTextFields(), which calls back for each part, and the callback runs expandIn() one level
 * deeper. Scenes and pictures are serialized in memory before they are written.
 */
#include "shared/DiscWriter.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/core/String.h"
#include "engine/scene/Scene.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Parts hold parts only this deep: deeper is a part that holds itself.
constexpr int kMaxPartDepth = 8;

std::string lowerCase(const fs::path& relative)
{
    std::string name = relative.generic_string();
    for (char& c : name)
        c = char(std::tolower((unsigned char)c));
    return name;
}

bool readWhole(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

eDiscWriter::eDiscWriter(fs::path source, fs::path disc) : sourceRoot(std::move(source)), discRoot(std::move(disc))
{
}

void eDiscWriter::write(const fs::path& relative, const void* data, size_t size) const
{
    const fs::path out = discRoot / relative;
    // The folder's error is not looked at: when it could not be made, the file below fails to open
    // and is reported instead.
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    if (!f)
        errorf("demo_builder: cannot write '%s'.", out.c_str());
}

void eDiscWriter::write(const fs::path& relative, const std::string& text) const
{
    write(relative, text.data(), text.size());
}

fs::path eDiscWriter::sourcePath(const fs::path& relative) const
{
    return sourceRoot / relative;
}

std::string eDiscWriter::source(const fs::path& relative) const
{
    std::string text;
    if (!readWhole(sourceRoot / relative, text))
        errorf("demo_builder: cannot read '%s'.", (sourceRoot / relative).c_str());
    return text;
}

std::string eDiscWriter::onDiscAlready(const fs::path& relative) const
{
    std::string bytes;
    if (!readWhole(discRoot / relative, bytes) || bytes.empty())
        errorf("demo_builder: cannot read '%s' on the disc.", relative.c_str());
    return bytes;
}

// Only the disc's name is lowered; the source is opened as spelled, so Scripts/Hero.TXT is read
// under that name and written as scripts/hero.txt.
void eDiscWriter::copy(const fs::path& relative) const
{
    write(lowerCase(relative), source(relative));
}

void eDiscWriter::copyAs(const fs::path& relative, const fs::path& onDisc) const
{
    write(onDisc, source(relative));
}

void eDiscWriter::text(const fs::path& relative, const std::vector<eTextField>& fields) const
{
    write(lowerCase(relative), expand(relative, fields));
}

std::string eDiscWriter::expand(const fs::path& relative, const std::vector<eTextField>& fields) const
{
    return expandIn(relative, fields, 0);
}

// Starting at depth 1 is what makes expandIn() drop the opening comment lines; it also leaves one
// level less for nested parts than expand() has.
std::string eDiscWriter::part(const fs::path& relative, const std::vector<eTextField>& fields) const
{
    return expandIn(relative, fields, 1);
}

void eDiscWriter::textAs(const fs::path& relative, const fs::path& onDisc, const std::vector<eTextField>& fields) const
{
    write(onDisc, expand(relative, fields));
}

std::string eDiscWriter::expandIn(const fs::path& relative, const std::vector<eTextField>& fields, int depth) const
{
    std::string text = source(relative);
    // A part may open with lines of comment that describe it; they are not
    // part of the text it stands for.
    if (depth > 0)
        while (text.compare(0, 2, "//") == 0)
        {
            // The loop stops at the first line that does not begin with two slashes, a blank one
            // included; a last comment line without a line end empties the text.
            const size_t end = text.find('\n');
            text.erase(0, end == std::string::npos ? text.size() : end + 1);
        }
    std::string out, error;
    auto readPart = [&](const std::string& part, std::string& partText) {
        // Depths run from 0 to 7: a text at depth 7 that names another part is refused, which ends
        // a part that includes itself.
        if (depth + 1 >= kMaxPartDepth)
            return false;
        partText = expandIn(part, fields, depth + 1);
        return true;
    };
    if (!expandTextFields(text, relative.generic_string(), fields, readPart, out, error))
        errorf("demo_builder: %s", error.c_str());
    return out;
}

// Copies the plain text between directives and appends what stands for each one. The search goes
// on behind the directive in the source, so a field's text that itself holds {{ is not expanded
// again. On false, out keeps what was expanded so far.
bool expandTextFields(const std::string& text, const std::string& name, const std::vector<eTextField>& fields,
                      const std::function<bool(const std::string& part, std::string& out)>& readPart,
                      std::string& out, std::string& error)
{
    out.clear();
    size_t at = 0;
    for (;;)
    {
        const size_t open = text.find("{{", at);
        if (open == std::string::npos)
        {
            out.append(text, at, std::string::npos);
            return true;
        }
        out.append(text, at, open - at);
        size_t close = text.find("}}", open + 2);
        const size_t line = text.find('\n', open);
        // A directive has to close on its own line, so a forgotten }} is reported where it opened
        // instead of swallowing text up to the next directive's end.
        if (close == std::string::npos || (line != std::string::npos && line < close))
        {
            error = "'" + name + "': '{{' without '}}' at byte " + std::to_string(open) + ".";
            return false;
        }
        const std::string key = text.substr(open + 2, close - open - 2);
        if (key.compare(0, 5, "part ") == 0)
        {
            std::string part;
            if (!readPart(key.substr(5), part))
            {
                error = "'" + name + "': the part '" + key.substr(5) + "' holds itself or is nested too deep.";
                return false;
            }
            out += part;
            // A part on a line of its own stands for whole lines: its text
            // brings its own line ends.
            if ((open == 0 || text[open - 1] == '\n') && text.compare(close + 2, 1, "\n") == 0)
                ++close;
        }
        else
        {
            const eTextField* field = nullptr;
            // There is no break, so of two fields with the same name the later one wins.
            for (const eTextField& f : fields)
                if (f.first == key)
                    field = &f;
            if (!field)
            {
                error = "'" + name + "': no field '" + key + "' for it.";
                return false;
            }
            out += field->second;
        }
        // For {{part a}} alone on the first line, close is 8 and the line end at 10; the step
        // above makes close 9, so reading goes on at 11, past the line end.
        at = close + 2;
    }
}

// Turns \Levels\X.ar into levels/x.ar; backslashes are changed first, so the loop strips a leading
// one of either kind.
std::string onDisc(const eString& gameName)
{
    std::string name = gameName.c_str();
    for (char& c : name)
        c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
    while (!name.empty() && name[0] == '/')
        name.erase(0, 1);
    return name;
}

void writeArchive(eDiscWriter& disc, const std::string& name, eObject* root)
{
    eArchive ar;
    ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
    ar.serializeObject(root);
    ar.saveClose();
    disc.write(name, ar.data(), ar.length());
}

void writeSceneAs(eDiscWriter& disc, eScene* scene, const char* base)
{
    writeArchive(disc, onDisc(theGlobalSettings.getOutputARName(eString(base))), scene);
}

void copyGalleryScene(eDiscWriter& disc, const char* base)
{
    const std::string gallery = onDisc(theGlobalSettings.getOutputARName(eString("levels\\gallery")));
    disc.write(onDisc(theGlobalSettings.getOutputARName(eString(base))), disc.onDiscAlready(gallery));
}

eKeepCurrentScene::eKeepCurrentScene() : before(eScene::currentScene)
{
}

eKeepCurrentScene::~eKeepCurrentScene()
{
    eScene::currentScene = before;
}

void writeMadeScene(eDiscWriter& disc, eRef<eScene> (*make)(), const char* base)
{
    // Made before make() changes the current scene and, being declared first, destroyed after the
    // new scene's reference is dropped.
    eKeepCurrentScene keep;
    eRef<eScene> scene = make();
    writeSceneAs(disc, scene.get(), base);
}

// A picture the game reads through the bitmap cache: the TGA and, beside
// it, its archived form (.ebt), which the game reads by default.
void writePicture(eDiscWriter& disc, const char* name, eBitmap* picture)
{
    eRef<eBitmap> keep(picture);
    std::vector<unsigned char> bytes = tgaEncode(picture);
    if (bytes.empty())
        errorf("demo_builder: cannot encode %s.", name);
    const std::string tga = std::string(name) + ".tga";
    disc.write(onDisc(eString(tga.c_str())), bytes.data(), bytes.size());
    // The archived form is made from the encoded bytes, not from the picture, so both files on the
    // disc come from the same TGA data.
    eRef<eBitmap> read = tgaParse(tga.c_str(), bytes.data(), unsigned(bytes.size()));
    // The mode is shared by all bitmaps, so it is put back for archives written later.
    const unsigned char mode = eBitmap::_ImageSerializationMode;
    eBitmap::_ImageSerializationMode = 1; // the pixels, not only the name
    writeArchive(disc, onDisc(eString((std::string(name) + ".ebt").c_str())), read.get());
    eBitmap::_ImageSerializationMode = mode;
}
