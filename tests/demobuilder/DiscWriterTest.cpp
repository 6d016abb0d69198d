/*
 * Checks the expansion of {{field}} and {{part name}} marks at two levels. The first test drives
 * expandTextFields directly, with strings for input and a reader that serves parts from a small
 * table in memory. The fixture tests then put real source files under a temporary media folder,
 * let eDiscWriter turn them into a disc folder beside it, and read the results back byte for byte.
 * Failures are reported differently at the two levels: expandTextFields returns false and fills an
 * error string, while eDiscWriter throws.
 */
#include "shared/DiscWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct Case
{
    const char* what;
    std::string text;
    std::vector<eTextField> fields;
    std::string expanded; // or, when it fails, a piece of the error
    bool ok;
};

std::map<std::string, std::string> parts()
{
    return {{"p/lines.def", "x\ny\n"}, {"p/word.def", "W"}, {"p/tagged.def", "say {{tag}}\n"}};
}

bool readPart(const std::string& name, std::string& out)
{
    // parts() returns its map by value, so this copy has to live as long as the iterator into it
    // is used.
    const std::map<std::string, std::string> all = parts();
    auto it = all.find(name);
    if (it == all.end())
        return false;
    // Parts expand with the same fields; the table's tag is "walk".
    std::string error;
    // Passing readPart on as the reader lets a part name further parts. The recursion ends because
    // no entry of the table names a part that leads back to itself. A failure in here reaches the
    // caller only as false, as the message stays in the local string.
    return expandTextFields(it->second, name, {{"tag", "walk"}}, readPart, out, error);
}

TEST(DiscText, ExpandsPartsAndFields)
{
    // A part alone on its line brings its own line end: "a\n{{part p/lines.def}}\nb\n" with
    // "x\ny\n" gives "a\nx\ny\nb\n", with no blank line before b. In a failing case the byte
    // offset counts from 0, so the braces in "x {{tag\n" are at byte 2.
    const std::vector<Case> cases = {
        {"plain text, single braces kept", "a {b} }} c\n", {}, "a {b} }} c\n", true},
        {"a field inside a line", "println(\"{{tag}}: trot\")\n", {{"tag", "ridingcam"}},
         "println(\"ridingcam: trot\")\n", true},
        {"a part on a line of its own is whole lines", "a\n{{part p/lines.def}}\nb\n", {}, "a\nx\ny\nb\n", true},
        {"a part at the very start", "{{part p/lines.def}}\nb\n", {}, "x\ny\nb\n", true},
        {"a part inside a line keeps the line", "a {{part p/word.def}} b\n", {}, "a W b\n", true},
        {"a part's own fields", "{{part p/tagged.def}}\n", {{"tag", "walk"}}, "say walk\n", true},
        {"an unknown field", "x {{nope}}\n", {{"tag", "a"}}, "no field 'nope'", false},
        {"an unclosed brace pair", "x {{tag\n", {{"tag", "a"}}, "'{{' without '}}' at byte 2", false},
        {"closed only on a later line", "x {{tag\n}}\n", {{"tag", "a"}}, "without '}}'", false},
        {"a missing part", "{{part p/none.def}}\n", {}, "the part 'p/none.def'", false},
    };
    for (const Case& c : cases)
    {
        std::string out, error;
        const bool ok = expandTextFields(c.text, "levels/x.def", c.fields, readPart, out, error);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(out, c.expanded) << c.what;
        else
        {
            // The reason and the file name are looked for separately, so the wording between them
            // is free to change.
            EXPECT_NE(error.find(c.expanded), std::string::npos) << c.what << ": " << error;
            EXPECT_NE(error.find("levels/x.def"), std::string::npos) << c.what << ": " << error;
        }
    }
}

class DiscWriterFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder;
        // a folder left under the same id is cleared first.
        root = fs::temp_directory_path() / ("disc_writer_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // An ofstream creates no folders, so a test that writes a source into another subfolder
        // must have it made here.
        fs::create_directories(root / "media" / "parts");
        fs::create_directories(root / "media" / "Scripts");
    }
    void TearDown() override { fs::remove_all(root); }

    void source(const std::string& relative, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a writer reads it.
        std::ofstream(root / "media" / relative, std::ios::binary) << text;
    }
    std::string onDisc(const std::string& relative)
    {
        std::ifstream in(root / "disc" / relative, std::ios::binary);
        // A file that cannot be opened reads as an empty string, which then fails the comparison
        // with the expected text.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path root;
};

// The disc's names are lower case; a part's opening comment describes it
// and stays out of the texts it goes into, a file's own comment stays.
TEST_F(DiscWriterFolders, CopiesAndExpandsSourceFiles)
{
    source("Scripts/Horse.def", "// the horse\nactor Horse {\n}\n");
    // Two comment lines and a nested part: the whole opening comment has to go, and tail.def must
    // lose its own one level further down.
    source("parts/head.def", "// what the head is\n// and why\n    gadget {{pad}} pad\n{{part parts/tail.def}}\n");
    source("parts/tail.def", "// the tail\n    gadget eTail tail\n");
    source("Scripts/Rider.def", "// the rider\nactor Rider {\n{{part parts/head.def}}\n}\n");

    eDiscWriter disc(root / "media", root / "disc");
    disc.copy("Scripts/Horse.def");
    disc.text("Scripts/Rider.def", {{"pad", "ePadGadget"}});
    // The same source again with another field value: eOther in the result shows that the fields
    // belong to one call.
    disc.textAs("Scripts/Rider.def", "scripts/second.def", {{"pad", "eOther"}});

    EXPECT_EQ(onDisc("scripts/horse.def"), "// the horse\nactor Horse {\n}\n");
    EXPECT_EQ(onDisc("scripts/rider.def"),
              "// the rider\nactor Rider {\n    gadget ePadGadget pad\n    gadget eTail tail\n}\n");
    EXPECT_EQ(onDisc("scripts/second.def"),
              "// the rider\nactor Rider {\n    gadget eOther pad\n    gadget eTail tail\n}\n");
    EXPECT_EQ(disc.part("parts/head.def", {{"pad", "p"}}), "    gadget p pad\n    gadget eTail tail\n");
}
// A part that holds itself, and a source that is not there, stop the build
// with an error naming the file, instead of recursing or writing a file.
TEST_F(DiscWriterFolders, RefusesLoopsAndMissingSources)
{
    source("parts/loop.def", "a\n{{part parts/loop.def}}\n");
    source("levels.ini", "{{part parts/loop.def}}\n");
    eDiscWriter disc(root / "media", root / "disc");
    // Turns a throw into its message. "no error" contains none of the pieces searched for, so a
    // call that returns normally fails the check.
    auto failure = [](const std::function<void()>& f) {
        try
        {
            f();
        }
        catch (const std::exception& e)
        {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(failure([&] { disc.text("levels.ini"); }).find("the part 'parts/loop.def' holds itself"),
              std::string::npos);
    EXPECT_NE(failure([&] { disc.copy("items.ini"); }).find("cannot read"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "disc" / "levels.ini"));
}
} // namespace
