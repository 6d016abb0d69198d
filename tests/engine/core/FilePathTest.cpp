/*
 * Tests the path functions of eFS and two free helpers, mostly with tables of inputs and expected
 * texts. Normalizing and standardizing yield backslashes, while the script path helpers,
 * fixupPath() and the common paths work with forward slashes, so the expected separators differ
 * from test to test. Only the common paths are state that lasts between calls; the other tests
 * depend on their arguments alone.
 */
#include "engine/core/FS.h"
#include "support/TestSupport.h"

namespace {

struct NormCase
{
    const char* input;
    eFS::LetterCaseOp op;
    const char* path;
    const char* name;
};

// Both kinds of slash become a backslash, doubled and leading ones vanish, and outer spaces are
// trimmed. A "." folder stays, whereas ".." cancels the folder before it: "a/b/../../c" becomes
// "c". With no folder left to cancel, as in "../x/y", the ".." is kept. The name is what follows
// the last separator, so a path that ends in one has an empty name.
const NormCase kNormCases[] = {
    {"Media/Levels\\Forest/./x.AR", eFS::LCO_LOWER, "media\\levels\\forest\\.\\x.ar", "x.ar"},
    {"Media/Levels\\Forest/./x.AR", eFS::LCO_KEEP, "Media\\Levels\\Forest\\.\\x.AR", "x.AR"},
    {"Media/x.ar", eFS::LCO_UPPER, "MEDIA\\X.AR", "X.AR"},
    {" a/../b.txt ", eFS::LCO_LOWER, "b.txt", "b.txt"},
    {"a/b/../../c", eFS::LCO_LOWER, "c", "c"},
    {"/a//b/", eFS::LCO_LOWER, "a\\b\\", ""},
    {"../x/y", eFS::LCO_KEEP, "..\\x\\y", "y"},
    {"x/a..b", eFS::LCO_KEEP, "x\\b", "b"},
    {"a/.hidden/../b", eFS::LCO_KEEP, "b", "b"},
    {"\xC4Z/\xE4z", eFS::LCO_LOWER, "\xC4z\\\xE4z", "\xE4z"}, // bytes above 0x7F never change
    {"", eFS::LCO_LOWER, "", ""},
};

} // namespace

TEST(FilePath, NormalizationTable)
{
    for (const NormCase& c : kNormCases)
    {
        eString path, name;
        eFS::normalizeFilePath(path, name, eString(c.input), c.op);
        EXPECT_STREQ(path.c_str(), c.path) << "input '" << c.input << "'";
        EXPECT_STREQ(name.c_str(), c.name) << "input '" << c.input << "'";
    }
    // The last argument may also be a bool: false keeps the letter case and true lowers it.
    eString path, name;
    eFS::normalizeFilePath(path, name, eString("A/B"), false);
    EXPECT_STREQ(path.c_str(), "A\\B");
    eFS::normalizeFilePath(path, name, eString("A/B"), true);
    EXPECT_STREQ(path.c_str(), "a\\b");
}

TEST(FilePath, StandardizeKeepsInlineSourcesAndQuestionSuffix)
{
    // Only the part before the first question mark is standardized. The rest keeps its case, its
    // slashes and even its "..", so a text that starts with the mark comes back unchanged,
    // trailing space included.
    EXPECT_STREQ(eFS::standardizeFilePath("Scripts/Hero.def?Main", eFS::LCO_LOWER).c_str(), "scripts\\hero.def?Main");
    EXPECT_STREQ(eFS::standardizeFilePath("?Inline/Text ", eFS::LCO_LOWER).c_str(), "?Inline/Text ");
    EXPECT_STREQ(eFS::standardizeFilePath("a/../B?x/../Y", eFS::LCO_LOWER).c_str(), "b?x/../Y");
}

TEST(FilePath, ExtensionsAndSplitting)
{
    EXPECT_STREQ(addExt("tex/wood.tga", "dds").c_str(), "tex/wood.dds");
    EXPECT_STREQ(addExt("tex/wood", "dds").c_str(), "tex/wood.dds");
    EXPECT_STREQ(addExt("dir.old/file", "dds").c_str(), "dir.dds");

    eString root, rest;
    EXPECT_EQ(eFS::splitFilePath(root, rest, "C:/Game/Levels/Farm.ar"), 1);
    EXPECT_STREQ(root.c_str(), "C:\\Game\\");
    EXPECT_STREQ(rest.c_str(), "Levels\\Farm.ar");
    EXPECT_EQ(eFS::splitFilePath(root, rest, "d:/game/x"), 0);
    // root and rest still held the parts of the first call, so this shows that a failed split
    // empties them.
    EXPECT_TRUE(root.isEmpty() && rest.isEmpty());
    EXPECT_EQ(eFS::splitFilePath(root, rest, "c:/game"), 0);
}

TEST(FilePath, ScriptPaths)
{
    struct
    {
        const char* in;
        const char* out;
    } cut[] = {{"levels/farm/_scripts/horse.def", "levels/farm"},
               {"levels/farm/scripts/a.def", "levels/farm"},
               {"levels/farm/a.def", "levels/farm"},
               {"a.def", ""}};
    // The file name goes first, then a last folder called scripts or _scripts if there is one. A
    // bare file name leaves an empty text.
    for (auto& c : cut)
    {
        eString s(c.in);
        removeScriptPart(s);
        EXPECT_STREQ(s.c_str(), c.out) << c.in;
    }

    // The base is cut as by removeScriptPart(), then middle and rel are appended and ".." is
    // resolved: "levels/farm" with "../sounds/neigh.wav" gives "levels/sounds/neigh.wav". A rel
    // that starts with a slash ignores both base and middle.
    struct
    {
        const char *base, *rel, *middle, *out;
    } expand[] = {
        {"levels/farm/_scripts/horse.def", "../sounds/neigh.wav", "", "levels/sounds/neigh.wav"},
        {"levels/farm/scripts/horse.def", "x.tga", "textures", "levels/farm/textures/x.tga"},
        {"a/b.def", "/abs/x", "m", "abs/x"},
        {"levels\\farm\\horse.def", "../../x", "", "x"},
        {"a.def", "x", "", "x"},
    };
    for (auto& c : expand)
        EXPECT_STREQ(eFS::expandRelativePath(c.base, c.rel, c.middle).c_str(), c.out) << c.base << " + " << c.rel;
}

TEST(FilePath, CommonPaths)
{
    EXPECT_STREQ(eFS::fixupPath("").c_str(), "");
    EXPECT_STREQ(eFS::fixupPath("media/").c_str(), "media/");
    EXPECT_STREQ(eFS::fixupPath("media\\").c_str(), "media\\");
    EXPECT_STREQ(eFS::fixupPath("media").c_str(), "media/");

    // This expects the default, so a test that changes the common path has to put it back.
    // shutdown() does that below.
    EXPECT_STREQ(eFS::getCommonPath().c_str(), "media/");
    eFS::setCommonPath("data");
    EXPECT_STREQ(eFS::getLocalCommonPath().c_str(), "data/");
    eFS::setRemoteCommonPath("remote");
    EXPECT_STREQ(eFS::getRemoteCommonPath().c_str(), "remote/");
    eFS::shutdown();
    EXPECT_STREQ(eFS::getCommonPath().c_str(), "media/");
}
