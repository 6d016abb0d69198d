// The demo disc as every builder sees it: where the disc's sources lie
// (<demo>/media) and where the disc is written (<disc>/media), and the ways
// a builder puts a file on it. Scripts, settings and other texts of the disc
// are files under the sources, read here at build time: a builder copies
// them as they are, or expands their parts (text shared by several files)
// and fields (what differs between them). Also the disc's form of a name
// the game asks for, and a scene written as the level archive the game will
// open.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class eBitmap;
class eObject;
class eString;
class eScene;
template <class T>
class eRef;

// One name and the text that stands for it in a source text.
typedef std::pair<std::string, std::string> eTextField;

class eDiscWriter
{
public:
    eDiscWriter(std::filesystem::path source, std::filesystem::path disc);

    // Where --builtin= asks the font builder to write the source of the
    // fonts built into the program; empty when it is not asked.
    std::filesystem::path builtinFonts;

    // Writes bytes as the disc's file `relative`; fatal when it cannot.
    void write(const std::filesystem::path& relative, const void* data, size_t size) const;
    void write(const std::filesystem::path& relative, const std::string& text) const;

    // The source file `relative` (a path under <demo>/media); fatal,
    // naming the file, when it cannot be read.
    std::string source(const std::filesystem::path& relative) const;
    std::filesystem::path sourcePath(const std::filesystem::path& relative) const;
    // A file the disc already holds (written by an earlier builder); fatal,
    // naming it, when it is missing or empty.
    std::string onDiscAlready(const std::filesystem::path& relative) const;

    // Writes the source file `relative` to the disc under its lower-case
    // name, byte for byte.
    void copy(const std::filesystem::path& relative) const;
    // Writes the source file `relative` to the disc as `onDisc` too.
    void copyAs(const std::filesystem::path& relative, const std::filesystem::path& onDisc) const;
    // Writes the source text `relative` to the disc with its parts and
    // fields expanded (see expand()).
    void text(const std::filesystem::path& relative, const std::vector<eTextField>& fields = {}) const;
    // The source text `relative` with every "{{part FILE}}" replaced by the
    // expanded source text FILE (a path under <demo>/media, without the
    // comment lines it opens with; on a line of its own the directive stands
    // for whole lines) and every "{{NAME}}" by the field's text. An unknown field, an unclosed "{{",
    // a missing part or parts nested past a few levels are fatal, naming
    // the file.
    std::string expand(const std::filesystem::path& relative, const std::vector<eTextField>& fields = {}) const;
    // The same for a part: without the comment lines it opens with.
    std::string part(const std::filesystem::path& relative, const std::vector<eTextField>& fields = {}) const;
    // Writes the source text `relative`, expanded, as the disc's file
    // `onDisc`: one source for several files that differ in their fields.
    void textAs(const std::filesystem::path& relative, const std::filesystem::path& onDisc,
                const std::vector<eTextField>& fields) const;

private:
    std::string expandIn(const std::filesystem::path& relative, const std::vector<eTextField>& fields,
                         int depth) const;

    std::filesystem::path sourceRoot;
    std::filesystem::path discRoot;
};

// Expands "{{part FILE}}" and "{{NAME}}" in text (named `name` in errors):
// readPart gives a part's text (already expanded); false from it, or an
// unknown field or an unclosed "{{", is an error, described in `error`.
bool expandTextFields(const std::string& text, const std::string& name, const std::vector<eTextField>& fields,
                      const std::function<bool(const std::string& part, std::string& out)>& readPart,
                      std::string& out, std::string& error);

// The name the game asks for, in the disc's lower-case, slash-separated form
// without a leading slash.
std::string onDisc(const eString& gameName);

// Writes root, and everything it holds, as an archive named `name` on the disc.
void writeArchive(eDiscWriter& disc, const std::string& name, eObject* root);

// Writes the scene as the archive the game opens for `base` ("levels\\x").
void writeSceneAs(eDiscWriter& disc, eScene* scene, const char* base);

// Writes the gallery's scene, as an earlier builder wrote it on the disc,
// again as the archive of `base` ("levels\\x"): levels that only
// bring a hero script of their own over the gallery.
void copyGalleryScene(eDiscWriter& disc, const char* base);

// Puts back, when it goes, the scene that was current when it was made:
// every scene a builder makes becomes the current one.
class eKeepCurrentScene
{
public:
    eKeepCurrentScene();
    ~eKeepCurrentScene();
    eKeepCurrentScene(const eKeepCurrentScene&) = delete;
    eKeepCurrentScene& operator=(const eKeepCurrentScene&) = delete;

private:
    eScene* before;
};

// Makes a scene with make, writes it as `base` ("levels\\x") and drops it;
// the scene current before stays the current one.
void writeMadeScene(eDiscWriter& disc, eRef<eScene> (*make)(), const char* base);

// Writes "<name>.tga" and, beside it, the archived form the game reads by
// default ("<name>.ebt"). Keeps a fresh picture alive only for the call.
void writePicture(eDiscWriter& disc, const char* name, eBitmap* picture);
